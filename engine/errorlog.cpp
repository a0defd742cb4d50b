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
    // they are, so even a name that is not valid UTF-8 can be found from the log. Only a CR or
    // LF in a name is shown as its control picture (U+240D, U+240A), so that every issue stays
    // on one line of its own.
    for (const auto& issue : issues) {
        out << "    ";
        for (const char c : issue) {
            if (c == '\r')
                out << "\xE2\x90\x8D";
            else if (c == '\n')
                out << "\xE2\x90\x8A";
            else
                out << c;
        }
        out << kLineEnd;
    }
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
