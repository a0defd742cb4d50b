#include "engine/errorlog.h"

#include "platform/replacefile.h"

#include <sstream>

namespace zelvoni {

namespace {

constexpr const char* kLineEnd = "\r\n";

} // namespace

void writeErrorLog(std::ostream& out, const std::vector<ConversionIssue>& issues)
{
    out << "\xEF\xBB\xBF"
        << "Zelvoni error log" << kLineEnd << kLineEnd
        << "The following items could not be properly converted to the requested playlist "
           "encoding:"
        << kLineEnd;
    // Issues are native text, which is UTF-8 by convention; their bytes go into the log as
    // they are, so even a name that is not valid UTF-8 can be found from the log.
    for (const auto& issue : issues)
        out << "    " << issue << kLineEnd;
}

bool saveErrorLogFile(const std::string& path, const std::vector<ConversionIssue>& issues,
                      std::string* error)
{
    std::ostringstream content;
    writeErrorLog(content, issues);
    // A regular file (or the one a link leads to) is replaced only once the new log is complete,
    // so a full disk never leaves a truncated log; a device or FIFO gets the log written into it.
    if (const auto failed = platform::replaceFile(path, content.str())) {
        if (error)
            *error = failed.message();
        return false;
    }
    return true;
}

} // namespace zelvoni
