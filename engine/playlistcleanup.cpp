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

// Feeds what is left of the file open at `fd` to `scanner` until it sees the marker. False when
// the marker is not there or the file cannot be read (then `error`, when given, tells why).
bool scanToMarker(int fd, GeneratorMarkerScanner& scanner, boost::system::error_code* error)
{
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
    return scanToMarker(fd, scanner, error);
}

bool readGeneratedPlaylist(int fd, std::uint64_t size, const std::shared_ptr<ContentBudget>& budget,
                           std::shared_ptr<const EarlierContent>& content,
                           boost::system::error_code* error)
{
    content.reset();
    // One byte more than the size, so that a file that did not grow is read whole by one read
    // and its end seen by the next.
    std::size_t counted = 0;
    if (budget && size < (std::uint64_t(1) << 40) && budget->take(static_cast<std::size_t>(size) + 1))
        counted = static_cast<std::size_t>(size) + 1;
    if (counted == 0)
        return hasGeneratorMarkerAt(fd, error);
    std::string bytes(counted, '\0');
    std::size_t length = 0;
    const auto dropContent = [&] {
        budget->giveBack(counted);
        counted = 0;
        std::string().swap(bytes);
    };
    GeneratorMarkerScanner scanner;
    bool found = false;
    for (;;) {
        if (length == bytes.size()) { // the file grew since its status was read
            if (!budget->take(bytes.size())) {
                dropContent();
                return found || scanToMarker(fd, scanner, error);
            }
            counted += bytes.size();
            bytes.resize(2 * bytes.size());
        }
        const ssize_t n = ::read(fd, bytes.data() + length, bytes.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = platform::lastSystemError();
            dropContent();
            return false;
        }
        if (n == 0)
            break;
        if (!found)
            found = scanner.feed({bytes.data() + length, static_cast<std::size_t>(n)});
        length += static_cast<std::size_t>(n);
    }
    if (!found && !scanner.finish()) {
        dropContent();
        return false;
    }
    bytes.resize(length);
    bytes.shrink_to_fit();
    budget->giveBack(counted - length);
    content = std::make_shared<EarlierContent>(std::move(bytes), budget, length);
    return true;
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
