// What zelvoni-cli reports of a run through the engine: the action lines of a dry run and a
// verbose run, folders it could not read, a folder another run holds.
#include "clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::filesBelow;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;
using testing::EndsWith;
using testing::HasSubstr;

// Every file below `folder` with its bytes.
std::vector<std::pair<std::string, std::string>> treeBytes(const fs::path& folder)
{
    // Only regular files are compared, so an empty folder or a link that comes or goes would not
    // show. filesBelow sorts its paths, so two snapshots of an unchanged tree are equal whatever
    // order the directory is read in.
    std::vector<std::pair<std::string, std::string>> tree;
    for (const auto& file : filesBelow(folder))
        tree.emplace_back(file, readFile(folder / file));
    return tree;
}

// The lines of `text` that begin with `start`, without it.
std::vector<std::string> linesAfter(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // With 0 as the search position, rfind can match only at the start of the line. With start
    // "deleted ", the line "deleted /m/x" gives "/m/x", while "would delete /m/x" gives nothing.
    // The order of the lines is kept.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line.substr(start.size()));
    return lines;
}

TEST(CliDryRun, SaysWhatTheRealRunThenDoesAndChangesNothing)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "#1 Hits" / "b.mp3");
    writeFile(music / "sub" / "c.mp3");
    writeFile(music / "sub" / "d.mp3");
    const std::vector<std::string> common{"--no-settings", "--save-to", "individual", "--format",
                                          "utf8", "--delete-previous", music.string()};
    // This first run leaves one playlist in each of the three folders, so the later runs have
    // something to delete.
    ASSERT_EQ(runCli(common).exitStatus, 0);
    writeFile(music / "sub" / "~sub (2).m3u8", "a name the cleanup leaves alone");
    // Taken after the first run, so the snapshot holds its three playlists too: a dry run that
    // deleted or rewrote one with other bytes would be noticed.
    const auto before = treeBytes(music);

    std::vector<std::string> dry{"-n"};
    dry.insert(dry.end(), common.begin(), common.end());
    const auto preview = runCli(dry);
    ASSERT_EQ(preview.exitStatus, 0) << preview.err;
    EXPECT_EQ(treeBytes(music), before);
    // Three deletions, not four: the hand-written "~sub (2).m3u8" is not counted.
    EXPECT_THAT(preview.out, EndsWith("Files found: 4\nPlaylists created: 3\n"
                                      "Old playlists deleted: 3\nDry run: nothing was changed.\n"));
    EXPECT_THAT(preview.out,
                HasSubstr("would write " + (music / "sub" / "~sub.m3u8").string() + " (2 entries)\n"));

    std::vector<std::string> real{"--verbose"};
    real.insert(real.end(), common.begin(), common.end());
    const auto run = runCli(real);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Equal vectors mean the same paths in the same order, once the differing verbs are cut off.
    EXPECT_EQ(linesAfter(preview.out, "would delete "), linesAfter(run.out, "deleted "));
    EXPECT_EQ(linesAfter(preview.out, "would write "), linesAfter(run.out, "wrote "));
    // Without this count, two empty lists would also pass the comparison above.
    EXPECT_EQ(linesAfter(run.out, "deleted ").size(), 3u);
    EXPECT_THAT(run.out, EndsWith("Files found: 4\nPlaylists created: 3\nOld playlists deleted: 3\n"));
}

// A folder that cannot be read is named with its reason, counted, and is exit 66 when every
// playlist was written.
TEST(CliFoldersNotRead, AreNamedCountedAndExit66)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "locked" / "b.mp3");
    writeFile(music / "open" / "c.mp3");
    CliLaunch launch;
    // This takes effect only when the tests run as root. Any other user already has the folder's
    // permissions applied to it.
    launch.asNobody = true;
    if (geteuid() == 0) {
        // A trial start, since nobody may lack access to the folders that lead to the program. A
        // failure here says nothing about unreadable folders, so the test is skipped.
        if (runCli({"--version"}, launch).exitStatus != 0)
            GTEST_SKIP() << "the user nobody cannot run the program in this build folder";
        // The program must be able to write its playlists as nobody, so the tree is handed over.
        // The iterator does not yield the top folder itself, hence the separate chown below.
        for (fs::recursive_directory_iterator it(dir.path()), end; it != end; ++it)
            ASSERT_EQ(lchown(it->path().c_str(), test::kNobody, test::kNobody), 0);
        ASSERT_EQ(chown(dir.path().c_str(), test::kNobody, test::kNobody), 0);
    }
    fs::permissions(music / "locked", fs::no_perms);

    const auto result = runCli({"--no-settings", "--format", "utf8", music.string()}, launch);
    // Restored before the checks, so the folder is accessible again however they turn out.
    fs::permissions(music / "locked", fs::owner_all);
    EXPECT_EQ(result.exitStatus, 66) << result.err;
    // b.mp3 is missing from the count; the two files found are a.mp3 and open/c.mp3.
    EXPECT_EQ(result.out, "Files found: 2\nPlaylists created: 2\nOld playlists deleted: 0\n"
                          "Folders not read: 1\n");
    EXPECT_EQ(result.err, "zelvoni-cli: could not read folder '" + (music / "locked").string() +
                              "': Permission denied\nzelvoni-cli: 1 folder could not be read\n");
    EXPECT_TRUE(fs::exists(music / "~open.m3u8"));
}

TEST(CliBusy, AFolderAnotherRunHoldsIsExit75)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    // A flock belongs to the open file description, so the child's own open of the folder
    // conflicts with this one. O_CLOEXEC keeps this descriptor out of the program.
    const int folder = open(music.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
    const auto result = runCli({"--no-settings", music.string()});
    // Closing the descriptor releases the lock, so it must stay open until the run has ended.
    close(folder);
    EXPECT_EQ(result.exitStatus, 75);
    EXPECT_THAT(result.err, HasSubstr("zelvoni-cli: Another run is using this folder"));
    EXPECT_THAT(result.err, HasSubstr(music.string()));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(filesBelow(music), std::vector<std::string>{"a.mp3"});
}

// Warnings come on standard error in the order of the run, whatever the number of threads; so
// the ten that are listed are the same ten.
TEST(CliWarnings, ComeInTheRunsOrderOnAnyNumberOfThreads)
{
    TempDir dir;
    const fs::path music = dir / "music";
    for (int artist = 0; artist < 6; ++artist)
        for (int album = 0; album < 40; ++album) {
            const fs::path folder =
                music / ("a" + std::to_string(artist)) / ("Caf\xC3\xA9 " + std::to_string(album));
            writeFile(folder / "x.mp3");
            // The link points to itself, so resolving it fails. Albums 0, 9, 18, 27 and 36 get
            // one: 5 for each artist, 30 in all.
            if (album % 9 == 0)
                fs::create_symlink("loop", folder / "loop"); // a type that cannot be read
        }
    std::vector<std::string> heard;
    for (const std::string run : {"1", "16", "1 -v", "16 -v"}) {
        std::vector<fs::path> written;
        for (fs::recursive_directory_iterator it(music), end; it != end; ++it)
            if (it->path().extension() == ".m3u")
                written.push_back(it->path());
        // Playlists of the previous round are removed so that each run starts from the same tree.
        // They are collected first, so nothing is deleted under the iterator.
        for (const fs::path& playlist : written)
            fs::remove(playlist);
        const bool verbose = run.ends_with(" -v");
        // For "16 -v" the part before the space is "16"; for "16" find returns npos and substr
        // takes the whole string.
        std::vector<std::string> args{"--no-settings", "--format", "ascii", "--save-to", "source",
                                      "--jobs", run.substr(0, run.find(' ')), music.string()};
        if (verbose)
            args.insert(args.begin(), "--verbose");
        const auto result = runCli(args);
        EXPECT_EQ(result.exitStatus, 66) << result.err;
        heard.push_back(result.err);
    }
    // Gaps and entries that do not convert, mixed among the first ten.
    EXPECT_THAT(heard[0], HasSubstr("could not read folder"));
    EXPECT_THAT(heard[0], HasSubstr("entry not exactly representable in the playlist encoding: 'a0/Caf"));
    // 240 entries with a non-ASCII folder name and 30 unreadable links make 270 warnings; ten are
    // listed and 260 remain.
    EXPECT_THAT(heard[0], HasSubstr("and 260 more"));
    // One thread is compared with sixteen, first without --verbose and then with it; the two kinds
    // of output are not compared with each other.
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(heard[3], heard[2]);
}

} // namespace
} // namespace zelvoni
