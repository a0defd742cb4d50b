#include "engine/playlistcleanup.h"

#include "engine/playlistformat.h"
#include "platform/asciicase.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelvoni {

namespace {

// The longest line that can still be the marker: the marker and the CR before its line feed.
constexpr std::size_t kLongestMarkerLine = kGeneratorMarker.size() + 1;

} // namespace

bool GeneratorMarkerScanner::lineMatches(bool endedByLineFeed) const
{
    if (tooLong_)
        return false;
    std::string_view line = line_;
    if (endedByLineFeed && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return platform::equalsIgnoringAsciiCase(line, kGeneratorMarker);
}

bool GeneratorMarkerScanner::feed(std::string_view bytes)
{
    while (!found_ && !bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!tooLong_) {
            if (line_.size() + piece.size() > kLongestMarkerLine) {
                tooLong_ = true;
                line_.clear();
            } else {
                line_.append(piece);
            }
        }
        if (end == std::string_view::npos)
            break;
        found_ = lineMatches(true);
        line_.clear();
        tooLong_ = false;
        bytes.remove_prefix(end + 1);
    }
    return found_;
}

bool GeneratorMarkerScanner::finish()
{
    if (!found_ && (!line_.empty() || tooLong_))
        found_ = lineMatches(false);
    line_.clear();
    tooLong_ = false;
    return found_;
}

bool hasGeneratorMarkerInBytes(std::string_view bytes)
{
    GeneratorMarkerScanner scanner;
    return scanner.feed(bytes) || scanner.finish();
}

bool hasGeneratorMarkerAt(int fd, boost::system::error_code* error)
{
    GeneratorMarkerScanner scanner;
    // A playlist of this program has the marker on its second line: the first read of a few
    // kilobytes almost always decides.
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && error)
            *error = platform::lastSystemError();
        if (n <= 0)
            return n == 0 && scanner.finish();
        if (scanner.feed({buffer, static_cast<std::size_t>(n)}))
            return true;
    }
}

bool isPlaylistName(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = name.substr(dot);
    return platform::equalsIgnoringAsciiCase(ext, ".m3u") ||
           platform::equalsIgnoringAsciiCase(ext, ".m3u8");
}

} // namespace zelvoni
