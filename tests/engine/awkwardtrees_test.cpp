// Whole runs over trees that a careless walk or writer would get wrong: names players misread,
// line breaks in names, dot elements, folders in use or unreadable, and thread counts.
#include "engine/errorlog.h"
#include "engine/job.h"

#include "ordering/sortkey.h"
#include "runfixture.h"
#include "support/tempdir.h"
#include "unprivileged.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::unprivileged;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string& kHeader = test::kPlaylistHeader;

// The music folder, the settings, run() and the results it leaves (stats, issues, failure) come
// from RunFixture.
class AwkwardTree : public test::RunFixture {
protected:
    AwkwardTree() : RunFixture("music") {}
};

// A leading # reads as a comment or directive in an M3U file, leading white space may be trimmed,
// and a colon in the first element looks like the scheme of a URL. "./" in front avoids all three.
TEST_F(AwkwardTree, RelativeEntriesThatPlayersWouldMisreadStartWithDotSlash)
{
    // In ok/x:y.mp3 the colon comes after a slash and cannot end a scheme, so that entry stays as
    // it is, like plain.mp3.
    for (const char* file : {"#1 Song.mp3", " lead.mp3", "\tTab.mp3", "Intro: Part 1.mp3",
                             "#1 Hits/#1 Song.mp3", "Live: 1999/a.mp3", "ok/x:y.mp3", "plain.mp3"})
        writeFile(music / file);
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + "./\t" "Tab.mp3\r\n./ lead.mp3\r\n./#1 Song.mp3\r\n./Intro: Part 1.mp3\r\n"
                        "plain.mp3\r\n./#1 Hits/#1 Song.mp3\r\n./Live: 1999/a.mp3\r\nok/x:y.mp3\r\n");

    // In the folder's own playlist the entry is relative to the folder; in a custom folder
    // entries are absolute and need nothing.
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = false;
    ASSERT_EQ(run(), JobStatus::Ok);
    // The prefix depends on the entry as written, not on the folder: here the entry is the bare
    // file name, and its own # calls for it.
    EXPECT_EQ(readFile(music / "#1 Hits/~#1 Hits.m3u8"), kHeader + "./#1 Song.mp3\r\n");
    settings.destType = static_cast<int>(DestinationType::CustomFolder);
    settings.custDest = (dir / "lists").string();
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(dir / "lists/~#1 Hits.m3u8"),
              kHeader + "/" + (music / "#1 Hits/#1 Song.mp3").relative_path().string() + "\r\n");
}

// A playlist has one entry per line, so a line break in a name cannot be written as it is. The
// issues keep the raw names; the log shows visible symbols for the breaks.
TEST_F(AwkwardTree, LineBreaksInNamesBecomeQuestionMarksAndAreReportedOnOneLogLineEach)
{
    writeFile(music / "line\nbreak.mp3");
    writeFile(music / "cr\rname.mp3");
    writeFile(music / "plain.mp3");
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + "cr?name.mp3\r\nline?break.mp3\r\nplain.mp3\r\n");
    EXPECT_EQ(issues, (std::vector<ConversionIssue>{"cr\rname.mp3", "line\nbreak.mp3"}));
    std::ostringstream log;
    writeErrorLog(log, issues);
    // The bytes are U+240D and U+240A, the symbols for carriage return and line feed. The literal
    // is split before "break" because b is a hex digit and would be read as part of \x8A.
    EXPECT_NE(log.str().find("\r\n    cr\xE2\x90\x8Dname.mp3\r\n    line\xE2\x90\x8A" "break.mp3\r\n"),
              std::string::npos);
}

TEST_F(AwkwardTree, DotElementsInTheMusicFolderNameItsOwnFolder)
{
    writeFile(music / "Rock/a.mp3");
    const fs::path before = fs::current_path();
    for (const auto& [typed, cwd] : std::vector<std::pair<std::string, fs::path>>{
             {music.string() + "/.", dir.path()},
             {music.string() + "/Rock/..", dir.path()},
             {".", music},
             {"../music", music / "Rock"}}) {
        fs::current_path(cwd);
        const JobStatus status = run();
        fs::current_path(before);
        ASSERT_EQ(status, JobStatus::Ok) << typed;
        EXPECT_EQ(stats.playlistsCreated, 1) << typed;
        EXPECT_EQ(readFile(music / "~Rock.m3u8"), kHeader + "Rock/a.mp3\r\n") << typed;
        fs::remove(music / "~Rock.m3u8");
    }
    // With recurse on, the one playlist is named after the music folder, so the trailing "/." must
    // give "music" and not ".".
    settings.srcDir = music.string() + "/.";
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_TRUE(fs::exists(music / "~music.m3u8"));
}

TEST_F(AwkwardTree, AFolderLockedByAnotherRunRefusesTheRunAndChangesNothing)
{
    writeFile(music / "a.mp3");
    writeFile(music / "~old.m3u8", kHeader);
    fs::create_directories(dir / "lists");
    // With this set, a run that went ahead would delete ~old.m3u8, so the names checked at the end
    // show that the refusal came first.
    settings.delPrev = true;
    // Each round locks the folder the playlists would go to: the music folder, then the custom
    // one.
    for (const fs::path& locked : {music, dir / "lists"}) {
        const int fd = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY);
        // flock belongs to the open file description, so this lock holds off a run in the same
        // process as it would one in another. Closing the descriptor releases it.
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        settings.destType = static_cast<int>(locked == music ? DestinationType::SourceFolder
                                                             : DestinationType::CustomFolder);
        settings.custDest = (dir / "lists").string();
        // A dry run writes nothing and is refused all the same.
        for (const bool dryRun : {false, true}) {
            RunControl control;
            control.dryRun = dryRun;
            EXPECT_EQ(runJob(settings, stats, issues, control), JobStatus::Busy) << locked;
            EXPECT_EQ(stats.playlistsDeleted + stats.playlistsCreated, 0);
        }
        ::close(fd);
    }
    EXPECT_EQ(namesIn(music), (std::vector<std::string>{"a.mp3", "~old.m3u8"}));
    EXPECT_EQ(statusText(JobStatus::Busy), "Another run is using this folder");
    ASSERT_EQ(run(), JobStatus::Ok); // free again
}

// Notes what the observer hears of gaps.
class GapRecorder : public RunObserver {
public:
    // Gathers the reports in one string, so that they can be returned from the unprivileged call
    // together with the status and the summary.
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        heard += "not read " + path + ": " + reason + "\n";
    }
    std::string heard;
};

// A folder below the music folder that cannot be read costs its own files and no more: the status
// stays Ok, and the gap is told to the observer and counted in the summary.
TEST_F(AwkwardTree, AnUnreadableFolderIsReportedAndEverythingElseStillScanned)
{
    for (const char* file : {"a.mp3", "locked/x.mp3", "z/z.mp3"})
        writeFile(music / file);
    // The run takes place under reduced rights, so the folders it is to use are opened to everyone
    // and `locked` is closed to everyone.
    fs::permissions(music, fs::perms::all_all);
    fs::permissions(music / "z", fs::perms::all_all);
    fs::permissions(music / "locked", fs::perms::no_perms);
    const std::string result = unprivileged([this] {
        // Where the folder can be read despite its mode, the test has nothing to show; this text
        // makes it skip below instead of fail.
        if (::access((music / "locked").c_str(), R_OK) == 0)
            return std::string("permissions do not apply");
        GapRecorder gaps;
        RunControl control;
        control.observer = &gaps;
        const JobStatus status = runJob(settings, stats, issues, control);
        return std::to_string(static_cast<int>(status)) + "\n" + gaps.heard + summaryText(stats);
    });
    if (result == "cannot drop privileges" || result == "permissions do not apply")
        GTEST_SKIP() << result;
    // The leading 0 is the number of JobStatus::Ok. Two files are found, a.mp3 and z/z.mp3, each
    // in a playlist of its own; locked/x.mp3 is not counted, its folder is.
    EXPECT_EQ(result, "0\nnot read " + (music / "locked").string() +
                          ": Permission denied\nFiles found: 2\nPlaylists created: 2\n"
                          "Old playlists deleted: 0\nFolders not read: 1");
    EXPECT_EQ(readFile(music / "~music.m3u8"), kHeader + "a.mp3\r\n");
    EXPECT_EQ(readFile(music / "~z.m3u8"), kHeader + "z/z.mp3\r\n");
}

// Unlike a folder further down, the music folder itself leaves nothing to scan, so here the same
// lack of permission is the failure of the whole run.
TEST_F(AwkwardTree, AMusicFolderThatCannotBeListedEndsTheRunWithItsPathAndReason)
{
    writeFile(music / "a.mp3");
    fs::permissions(music, fs::perms::no_perms);
    const std::string result = unprivileged([this] {
        if (::access(music.c_str(), R_OK) == 0)
            return std::string("permissions do not apply");
        const JobStatus status = run();
        // Status and failure text go back as one string, which the check below compares whole.
        return std::to_string(static_cast<int>(status)) + " " + failure;
    });
    if (result == "cannot drop privileges" || result == "permissions do not apply")
        GTEST_SKIP() << result;
    EXPECT_EQ(result, "5 Could not read \"" + music.string() + "\": Permission denied");
}

} // namespace
} // namespace zelvoni
