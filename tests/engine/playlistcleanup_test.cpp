/*
 * Checks how a playlist is recognised as generated: by a marker line in its content, and by the
 * extension of its name. One table of contents drives both the read through a descriptor and the
 * scanner fed in pieces, so both must give the same answer.
 */
#include "engine/playlistcleanup.h"

#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;
using test::writeFile;

const std::string kGenerated = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n";

struct MarkerCase {
    const char* label;
    std::string content;
    bool marked;
    friend std::ostream& operator<<(std::ostream& os, const MarkerCase& c) { return os << c.label; }
};

class GeneratorMarker : public testing::TestWithParam<MarkerCase> {};

// Read from the file as a run reads it, through an open descriptor.
bool markedFile(const fs::path& file)
{
    // A file that cannot be opened counts as unmarked, as the descriptor is tested before it is
    // read.
    const platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return fd && hasGeneratorMarkerAt(fd.get());
}

TEST_P(GeneratorMarker, IsAWholeLineIgnoringAsciiCase)
{
    TempDir dir;
    writeFile(dir / "list.m3u", GetParam().content);
    EXPECT_EQ(markedFile(dir / "list.m3u"), GetParam().marked);
}

// "OnAnyLine" ends without a line break, so the end of the file also ends a line. In "CrWithoutLf"
// the last CR has no LF after it, so it belongs to the line and spoils the match.
INSTANTIATE_TEST_SUITE_P(Files, GeneratorMarker, testing::Values(
    MarkerCase{"Generated", kGenerated, true},
    MarkerCase{"AfterByteOrderMark", "\xEF\xBB\xBF#EXTM3U\r\n#GENERATOR:Zelvoni\r\n", true},
    MarkerCase{"SmallLettersLfOnly", "#EXTM3U\n#generator:zelvoni\n", true},
    MarkerCase{"OnAnyLine", "#EXTM3U\r\na.mp3\r\nb.mp3\r\n#GENERATOR:Zelvoni", true},
    MarkerCase{"LeadingSpace", "#EXTM3U\r\n #GENERATOR:Zelvoni\r\n", false},
    MarkerCase{"TrailingSpace", "#EXTM3U\r\n#GENERATOR:Zelvoni \r\n", false},
    MarkerCase{"CrWithoutLf", "#EXTM3U\r\n#GENERATOR:Zelvoni\r", false},
    MarkerCase{"Prefix", "#EXTM3U\r\n#GENERATOR:Zelvoni2\r\n", false},
    MarkerCase{"HandMade", "#EXTM3U\r\na.mp3\r\n", false},
    MarkerCase{"Empty", "", false}),
    [](const testing::TestParamInfo<MarkerCase>& row) { return row.param.label; });

TEST_P(GeneratorMarker, GivesTheSameAnswerForBytesInAnyPieces)
{
    const std::string& content = GetParam().content;
    EXPECT_EQ(hasGeneratorMarkerInBytes(content), GetParam().marked);
    // The cuts run from 0 to the full size, so either piece may be empty, and a cut may fall
    // inside the byte order mark, the marker or a CR LF pair.
    for (std::size_t cut = 0; cut <= content.size(); ++cut) {
        GeneratorMarkerScanner scanner;
        const bool early = scanner.feed(std::string_view(content).substr(0, cut));
        // finish() settles a last line that no LF has closed, so it has to come after the last
        // feed().
        const bool found = scanner.feed(std::string_view(content).substr(cut)) || scanner.finish();
        EXPECT_EQ(early || found, GetParam().marked) << "cut at " << cut;
    }
}

TEST(PlaylistName, HasAPlaylistExtensionIgnoringAsciiCase)
{
    for (const char* name : {"a.m3u", "PARTY.M3U8", "x.M3u", ".m3u"})
        EXPECT_TRUE(isPlaylistName(name)) << name;
    for (const char* name : {"list.m3u.bak", "m3u", "a.m3u8x", "a.pls"})
        EXPECT_FALSE(isPlaylistName(name)) << name;
}

} // namespace
} // namespace zelvoni
