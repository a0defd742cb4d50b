#include "engine/errorlog.h"

// Placeholder until the error log writer lands.

namespace zelvoni {

void writeErrorLog(std::ostream&, const std::vector<ConversionIssue>&) {}

bool saveErrorLogFile(const std::string&, const std::vector<ConversionIssue>&, std::string* error)
{
    if (error)
        *error = "not implemented";
    return false;
}

}  // namespace zelvoni
