#include "engine/errorlog.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace zelvoni {

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string systemReason(int err) { return std::strerror(err); }

}  // namespace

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
    namespace fs = boost::filesystem;
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };

    std::ostringstream content;
    writeErrorLog(content, issues);
    const std::string bytes = content.str();

    // The log is written to a new file beside the target and renamed over it only when it is
    // complete, so a full disk or a failing write never leaves a truncated log (nor destroys
    // the file that was there).
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const fs::path temp = folder / fs::unique_path("." + target.filename().string() + ".%%%%%%%%");

    std::FILE* file = std::fopen(temp.c_str(), "wbx");
    if (!file)
        return fail(systemReason(errno));
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeErr = written ? 0 : errno;
    if (std::fflush(file) != 0 && written) {
        written = false;
        writeErr = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        writeErr = errno;
    }
    boost::system::error_code ec;
    if (!written) {
        fs::remove(temp, ec);
        return fail(systemReason(writeErr));
    }
    fs::rename(temp, target, ec);
    if (ec) {
        boost::system::error_code ignored;
        fs::remove(temp, ignored);
        return fail(ec.message());
    }
    return true;
}

}  // namespace zelvoni
