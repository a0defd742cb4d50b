#include "engine/playlistcleanup.h"

#include "engine/playlistwriter.h"
#include "platform/asciicase.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <string>

namespace zelvoni {

namespace fs = boost::filesystem;

std::int32_t deletePreviousPlaylists(const fs::path& folder)
{
    std::int32_t deleted = 0;
    try {
        for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
            if (!isPlaylistCandidate(*it) || !hasGeneratorMarker(it->path()))
                continue;
            // A regular file has nothing to descend into; without this the walk would ask for
            // the status of the deleted file on its next step and fail.
            it.disable_recursion_pending();
            boost::system::error_code ec;
            if (fs::remove(it->path(), ec) && !ec)
                ++deleted;
        }
    } catch (const fs::filesystem_error&) {
        // The walk ends here; the deletions made so far stand.
    }
    return deleted;
}

bool isPlaylistCandidate(const fs::directory_entry& entry)
{
    if (!fs::is_regular_file(entry.status()))
        return false;
    const std::string ext = entry.path().extension().string();
    return platform::equalsIgnoringAsciiCase(ext, ".m3u") || platform::equalsIgnoringAsciiCase(ext, ".m3u8");
}

bool hasGeneratorMarker(const fs::path& file)
{
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A CR ends a line only together with the LF after it.
        if (!in.eof() && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (platform::equalsIgnoringAsciiCase(line, kGeneratorMarker))
            return true;
    }
    return false;
}

} // namespace zelvoni
