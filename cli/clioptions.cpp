#include "cli/clioptions.h"
