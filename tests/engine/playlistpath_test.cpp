#include "engine/playlistpath.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;
using test::writeFile;

PlaylistPlan plan(const std::string& folder) { return {folder, {"a.mp3"}}; }

struct NameCase {
    int nameFormat;
    std::string live;  // the name for music/Rock/Live
    std::string music; // the name for the music folder itself
    friend std::ostream& operator<<(std::ostream& os, const NameCase& c)
    {
        return os << "nameFormat " << c.nameFormat;
    }
};

class PlaylistNaming : public testing::TestWithParam<NameCase> {};

TEST_P(PlaylistNaming, TakesFolderNamesAboveTheMusicFolderToo)
{
    const fs::path srcDir = "/media/music";
    const int format = GetParam().nameFormat;
    EXPECT_EQ(playlistName(plan("music/Rock/Live"), srcDir, format, "~", " - "), GetParam().live);
    EXPECT_EQ(playlistName(plan("music"), srcDir, format, "~", " - "), GetParam().music);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlaylistNaming, testing::Values(
    NameCase{0, "~Live", "~music"},
    NameCase{1, "~Rock - Live", "~media - music"},
    NameCase{2, "~Live - Rock", "~music - media"},
    NameCase{3, "~music - Rock - Live", "~media - music"},
    NameCase{4, "~Live - Rock - music", "~music - media"},
    NameCase{5, "~Live", "~music"},
    NameCase{-1, "~Live", "~music"}));

TEST(PlaylistNaming, NamesBelowTheMusicFolderAloneGiveTheSameName)
{
    // The quick form must agree with the full one wherever it answers, and answer only where
    // the folder's own names are enough.
    for (int format = -1; format <= 5; ++format)
        for (const std::string sub : {"Live", "Rock/Live", "Pop/Rock/Live", "a b/c  d/é"}) {
            const auto quick = playlistNameBelow(sub, format, "~", " - ");
            const int names = static_cast<int>(std::count(sub.begin(), sub.end(), '/')) + 1;
            const int wanted = format == 1 || format == 2 ? 2 : format == 3 || format == 4 ? 3 : 1;
            ASSERT_EQ(quick.has_value(), names >= wanted) << format << " " << sub;
            if (quick) {
                EXPECT_EQ(*quick, playlistName(plan("music/" + sub), "/media/music", format, "~",
                                               " - "))
                    << format << " " << sub;
            }
        }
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
    EXPECT_EQ(musicFolderPath("/media/music/").filename().string(), "music");
}

TEST(PlaylistNaming, EmptyPrefixAndSeparatorJoinTheNamesDirectly)
{
    EXPECT_EQ(playlistName(plan("music/Rock/Live"), "/media/music", 3, "", ""), "musicRockLive");
}

TEST(PlaylistPlacement, PutsThePlaylistWhereTheDestinationTypeSays)
{
    const fs::path srcDir = "/media/music";
    const auto at = [&](int destType) {
        return playlistPath(plan("music/Rock/Live"), srcDir, destType, "/lists", 0, ".m3u", "~",
                            " - ");
    };
    EXPECT_EQ(at(0), fs::path("/media/music/~Live.m3u"));
    EXPECT_EQ(at(1), fs::path("/media/music/Rock/Live/~Live.m3u"));
    EXPECT_EQ(at(2), fs::path("/lists/~Live.m3u"));
    EXPECT_EQ(at(3), fs::path("~Live.m3u"));
}

TEST(PlaylistPlacement, MusicFolderAtTheRootIsNamedByThePrefixAlone)
{
    // The top node of "/" is named "/", so its plan folder is "/" and a subfolder's "/Rock".
    EXPECT_EQ(playlistPath(plan("/"), "/", 0, "", 4, ".m3u", "~", " - "), fs::path("/~.m3u"));
    for (int format = 0; format <= 4; ++format)
        EXPECT_EQ(playlistPath(plan("/Rock"), "/", 1, "", format, ".m3u8", "~", " - "),
                  fs::path("/Rock/~Rock.m3u8"))
            << format;
}

TEST(LastComponents, TakesAtMostTheLastNElementsOutermostFirst)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(lastComponents("media/music/Rock", 2), (V{"music", "Rock"}));
    EXPECT_EQ(lastComponents("media/music/Rock", 5), (V{"media", "music", "Rock"}));
    EXPECT_EQ(lastComponents("media", 1), (V{"media"}));
    EXPECT_EQ(lastComponents("media/music", 0), V{});
    EXPECT_EQ(lastComponents("", 3), V{});
}

TEST(UniquePlaylistPath, NumbersPastExistingFilesFoldersAndLinks)
{
    TempDir dir;
    EXPECT_EQ(uniquePlaylistPath(dir / "~Live.m3u"), dir / "~Live.m3u");

    writeFile(dir / "~Live.m3u");
    fs::create_directory(dir / "~Live (2).m3u");
    fs::create_symlink(dir / "nowhere", dir / "~Live (3).m3u"); // would write through the link
    EXPECT_EQ(uniquePlaylistPath(dir / "~Live.m3u"), dir / "~Live (4).m3u");

    writeFile(dir / "~Vol. 2.m3u8");
    EXPECT_EQ(uniquePlaylistPath(dir / "~Vol. 2.m3u8"), dir / "~Vol. 2 (2).m3u8");
    EXPECT_TRUE(fs::is_regular_file(dir / "~Live.m3u")); // only probed
}

TEST(UniquePlaylistPath, ANameTheFileSystemRefusesIsAnError)
{
    TempDir dir;
    EXPECT_THROW(uniquePlaylistPath(dir / (std::string(300, 'x') + ".m3u")), fs::filesystem_error);
}

} // namespace
} // namespace zelvoni
