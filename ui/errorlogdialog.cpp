#include "ui/errorlogdialog.h"

// Placeholder until the error log lands: nothing is saved.

namespace zelvoni {

void saveErrorLog(QWidget*, const std::vector<ConversionIssue>&) {}

}  // namespace zelvoni
