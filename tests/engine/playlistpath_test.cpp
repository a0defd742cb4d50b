/*
 * Checks how a playlist gets its name from the folders of a path, how a number is put into a name
 * that is taken, and how the typed music folder is tidied first. The last matters to the first,
 * since the music folder's own name can be part of a playlist name.
 */
#include "engine/playlistpath.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;

struct NameCase {
    int nameFormat;
    std::string live;  // the name for Rock/Live below /media/music
    std::string deep;  // for A/B/Rock/Live, whose own names are enough for every format
    std::string music; // for the music folder itself
    std::string root;  // for Rock below the music folder "/"
    friend std::ostream& operator<<(std::ostream& os, const NameCase& c)
    {
        return os << "nameFormat " << c.nameFormat;
    }
};

class PlaylistNaming : public testing::TestWithParam<NameCase> {};

TEST_P(PlaylistNaming, TakesFolderNamesAboveTheMusicFolderTooButNeverTheRoot)
{
    const fs::path srcDir = "/media/music";
    const int format = GetParam().nameFormat;
    EXPECT_EQ(playlistName(srcDir, "Rock/Live", format, "~", " - "), GetParam().live);
    EXPECT_EQ(playlistName(srcDir, "A/B/Rock/Live", format, "~", " - "), GetParam().deep);
    EXPECT_EQ(playlistName(srcDir, "", format, "~", " - "), GetParam().music);
    EXPECT_EQ(playlistName("/", "Rock", format, "~", " - "), GetParam().root);
    // The root has no name to give, so only the prefix is left.
    EXPECT_EQ(playlistName("/", "", format, "~", " - "), "~");
}

// Formats 1 and 2 take up to two names and 3 and 4 up to three, the even ones with the innermost
// first. For A/B/Rock/Live format 3 stops at B; for Rock/Live it needs "music" from above. 5 and
// -1 act like 0.
INSTANTIATE_TEST_SUITE_P(Formats, PlaylistNaming, testing::Values(
    NameCase{0, "~Live", "~Live", "~music", "~Rock"},
    NameCase{1, "~Rock - Live", "~Rock - Live", "~media - music", "~Rock"},
    NameCase{2, "~Live - Rock", "~Live - Rock", "~music - media", "~Rock"},
    NameCase{3, "~music - Rock - Live", "~B - Rock - Live", "~media - music", "~Rock"},
    NameCase{4, "~Live - Rock - music", "~Live - Rock - B", "~music - media", "~Rock"},
    NameCase{5, "~Live", "~Live", "~music", "~Rock"},
    NameCase{-1, "~Live", "~Live", "~music", "~Rock"}));

TEST(PlaylistNaming, EmptyPrefixAndSeparatorJoinTheNamesDirectly)
{
    EXPECT_EQ(playlistName("/media/music", "Rock/Live", 3, "", ""), "musicRockLive");
    // Spaces, even two in a row, and UTF-8 bytes pass through unchanged.
    EXPECT_EQ(playlistName("/media/music", "a b/c  d/\xC3\xA9", 1, "", ""), "c  d\xC3\xA9");
}

TEST(PlaylistNaming, NumbersGoBetweenStemAndExtension)
{
    // The first playlist of a name carries no number.
    EXPECT_EQ(numberedName("~Live.m3u", 1), "~Live.m3u");
    EXPECT_EQ(numberedName("~Live.m3u", 2), "~Live (2).m3u");
    // The extension begins at the last dot, so the one after "Vol" stays in the stem.
    EXPECT_EQ(numberedName("~Vol. 2.m3u8", 10), "~Vol. 2 (10).m3u8");
}

TEST(MusicFolderPath, DropsTrailingSeparatorsButKeepsTheRoot)
{
    for (const auto& [typed, used] : std::vector<std::pair<std::string, std::string>>{
             {"/media/music/", "/media/music"},
             {"/media/music//", "/media/music"},
             {"/media/music", "/media/music"},
             {"music/", "music"},
             {"/", "/"},
             {"", ""}})
        EXPECT_EQ(musicFolderPath(typed).string(), used) << typed;
    // With the slash left on, filename() would not give "music".
    EXPECT_EQ(musicFolderPath("/media/music/").filename().string(), "music");
}

} // namespace
} // namespace zelvoni
