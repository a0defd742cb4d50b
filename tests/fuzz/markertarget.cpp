// Fuzz target of the reader that recognises the playlists the program wrote.
#include "fuzz/fuzztargets.h"

#include "engine/playlistcleanup.h"
#include "engine/playlistformat.h"
#include "platform/asciicase.h"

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

} // namespace

void generatorMarker(std::string_view input)
{
    // The first byte cuts the rest into pieces for the scanner; any cut gives the same answer.
    if (input.empty())
        return;
    const std::size_t piece = 1 + static_cast<unsigned char>(input[0]) % 64;
    const std::string_view bytes = input.substr(1);
    const bool expected = markerInLines(bytes);
    FUZZ_CHECK(hasGeneratorMarkerInBytes(bytes) == expected);

    GeneratorMarkerScanner scanner;
    bool seen = false;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        seen = scanner.feed(bytes.substr(at, piece)) || seen;
    FUZZ_CHECK(!seen || expected); // never before the marker is complete
    FUZZ_CHECK(scanner.finish() == expected);
}

} // namespace zelvoni::fuzz
