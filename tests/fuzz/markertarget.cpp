// Fuzz target of the reader that recognises the playlists the program wrote.
#include "fuzz/fuzztargets.h"

#include "engine/playlistcleanup.h"
#include "engine/playlistwriter.h"
#include "platform/asciicase.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <unistd.h>

namespace zelvoni::fuzz {
namespace {

// The marker found line by line: lines end at LF, and a CR before the LF is not part of the line.
bool markerInLines(std::string_view bytes)
{
    while (true) {
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (platform::equalsIgnoringAsciiCase(line, kGeneratorMarker))
            return true;
        if (end == std::string_view::npos)
            return false;
        bytes.remove_prefix(end + 1);
    }
}

}  // namespace

void generatorMarker(std::string_view input)
{
    // One file per process, rewritten for every input.
    static const boost::filesystem::path file =
        boost::filesystem::temp_directory_path() /
        ("zelvoni-fuzz-marker-" + std::to_string(::getpid()) + ".m3u");
    {
        std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    FUZZ_CHECK(hasGeneratorMarker(file) == markerInLines(input));
}

} // namespace zelvoni::fuzz
