#include "engine/playlistcleanup.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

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

TEST_P(GeneratorMarker, IsAWholeLineIgnoringAsciiCase)
{
    TempDir dir;
    writeFile(dir / "list.m3u", GetParam().content);
    EXPECT_EQ(hasGeneratorMarker(dir / "list.m3u"), GetParam().marked);
}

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

TEST(GeneratorMarker, AMissingFileHasNone)
{
    TempDir dir;
    EXPECT_FALSE(hasGeneratorMarker(dir / "none.m3u"));
}

TEST(PreviousPlaylists, DeletesOnlyMarkedPlaylistFilesAtAnyDepth)
{
    TempDir dir;
    const fs::path music = dir / "music";
    for (const char* file : {"~music.m3u", "a/b/c/~c.m3u8", "PARTY.M3U8", "a/~a.M3u"})
        writeFile(music / file, kGenerated);
    for (const char* file : {"notes.txt", "list.m3u.bak", "old.m3u/inner.txt", "mix.m3u"})
        writeFile(music / file, file == std::string("mix.m3u") ? "#EXTM3U\r\na.mp3\r\n"
                                                               : kGenerated);
    // A link to a marked playlist elsewhere is a candidate; the link goes, its target stays.
    writeFile(dir / "outside/kept.m3u", kGenerated);
    fs::create_symlink(dir / "outside/kept.m3u", music / "link.m3u");
    // Links to folders are not descended into.
    fs::create_directory_symlink(dir / "outside", music / "outside-link");

    EXPECT_EQ(deletePreviousPlaylists(music), 5);
    for (const char* gone : {"~music.m3u", "a/b/c/~c.m3u8", "PARTY.M3U8", "a/~a.M3u", "link.m3u"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(music / gone))) << gone;
    for (const char* kept : {"notes.txt", "list.m3u.bak", "old.m3u/inner.txt", "mix.m3u"})
        EXPECT_TRUE(fs::exists(music / kept)) << kept;
    EXPECT_TRUE(fs::exists(dir / "outside/kept.m3u"));
    EXPECT_EQ(deletePreviousPlaylists(music), 0);
}

TEST(PreviousPlaylists, AMissingFolderDeletesNothingAndRaisesNothing)
{
    TempDir dir;
    EXPECT_EQ(deletePreviousPlaylists(dir / "absent"), 0);
    writeFile(dir / "file", kGenerated);
    EXPECT_EQ(deletePreviousPlaylists(dir / "file"), 0);
}

TEST(PreviousPlaylists, AnEntryWhoseStatusCannotBeReadEndsTheWalk)
{
    TempDir dir;
    fs::create_directory(dir / "music");
    fs::create_symlink("loop.m3u", dir / "music/loop.m3u"); // resolving it fails: ELOOP
    EXPECT_EQ(deletePreviousPlaylists(dir / "music"), 0);
    EXPECT_THROW(isPlaylistCandidate(fs::directory_entry(dir / "music/loop.m3u")),
                 fs::filesystem_error);
}

} // namespace
} // namespace zelvoni
