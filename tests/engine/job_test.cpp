/*
 * Runs whole playlist jobs against real folders and checks the returned status, the counters, the
 * reported conversion issues and the exact bytes on disk. A test fills the music folder, adjusts
 * the settings, calls run() and then reads stats and issues. Settings last from one run to the
 * next within a test, so loops over cases set again what an earlier case changed, while the
 * counters describe the latest run. DeepTree adds a folder chain that must be built and removed
 * through directory descriptors.
 */
#include "engine/job.h"

#include "ordering/sortkey.h"
#include "runfixture.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string& kHeader = test::kPlaylistHeader;

// The music folder's last component gives the playlist name ~music seen throughout. Tests that
// leave the settings alone get a .m3u8 file in the music folder, the ~ prefix, .mp3 as the
// extension and no deletion.
class Job : public test::RunFixture {
protected:
    Job() : RunFixture("media/music") {}
};

// The three playlists hold 4 + 2 + 1 = 7 entries, yet filesFound is 4, as a file listed by several
// ancestors counts once. All three lie in the music folder, so their entries are relative to it
// and not to the folder they describe.
TEST_F(Job, WritesOnePlaylistPerFolderWithFilesAndCountsEachFileOnce)
{
    for (const char* file : {"b.mp3", "a.mp3", "Rock/r1.mp3", "Rock/Live/l1.mp3"})
        writeFile(music / file);
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(stats.filesFound, 4);
    EXPECT_EQ(stats.playlistsCreated, 3);
    EXPECT_EQ(stats.playlistsFailed, 0);
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + "a.mp3\r\nb.mp3\r\nRock/r1.mp3\r\nRock/Live/l1.mp3\r\n");
    EXPECT_EQ(readFile(music / "~Rock.m3u8"), kHeader + "Rock/r1.mp3\r\nRock/Live/l1.mp3\r\n");
    EXPECT_EQ(readFile(music / "~Live.m3u8"), kHeader + "Rock/Live/l1.mp3\r\n");
    EXPECT_TRUE(issues.empty());
}

// The same r1.mp3 is Rock/r1.mp3 in the upper playlist and plain r1.mp3 in Rock's own, because
// each playlist now lies in the folder it describes.
TEST_F(Job, IndividualFoldersGetTheirPlaylistsWithEntriesRelativeToThemselves)
{
    for (const char* file : {"a.mp3", "Rock/r1.mp3", "Rock/Live/l1.mp3"})
        writeFile(music / file);
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + "a.mp3\r\nRock/r1.mp3\r\nRock/Live/l1.mp3\r\n");
    EXPECT_EQ(readFile(music / "Rock/~Rock.m3u8"), kHeader + "r1.mp3\r\nLive/l1.mp3\r\n");
    EXPECT_EQ(readFile(music / "Rock/Live/~Live.m3u8"), kHeader + "l1.mp3\r\n");
}

struct FormatCase {
    int plFormat;
    const char* file;
    std::string bytes;
    // The entries the chosen encoding could not express, in the order written; empty when the
    // conversion lost nothing.
    std::vector<ConversionIssue> issues;
    friend std::ostream& operator<<(std::ostream& os, const FormatCase& c)
    {
        return os << "plFormat " << c.plFormat;
    }
};

class PlaylistFormats : public Job, public testing::WithParamInterface<FormatCase> {};

// One name fits Latin-1, one needs the euro sign and one is pure ASCII, so the encodings give
// different results. The euro name is listed last because its first byte is 0xE2.
TEST_P(PlaylistFormats, WriteTheExactBytes)
{
    for (const char* file : {"Bj\xC3\xB6rk.mp3", "\xE2\x82\xAC.mp3", "plain.mp3"})
        writeFile(music / file);
    settings.plFormat = GetParam().plFormat;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(music / GetParam().file), GetParam().bytes);
    EXPECT_EQ(issues, GetParam().issues);
}

const std::string kBjork = "Bj\xC3\xB6rk.mp3";
const std::string kEuro = "\xE2\x82\xAC.mp3";

// The letter ö is the byte 0xF6 in formats 0 and 1. The euro sign is 0x80 in format 1, its place
// in Windows-1252, and a question mark in formats 0 and 2. A replaced character gives one question
// mark, however many UTF-8 bytes it had: two for ö, three for the euro. Formats 3 and 4 write the
// same UTF-8 text, but 4 puts a byte order mark before the header.
INSTANTIATE_TEST_SUITE_P(Formats, PlaylistFormats, testing::Values(
    FormatCase{0, "~music.m3u", kHeader + "Bj\xF6rk.mp3\r\nplain.mp3\r\n?.mp3\r\n", {kEuro}},
    FormatCase{1, "~music.m3u", kHeader + "Bj\xF6rk.mp3\r\nplain.mp3\r\n\x80.mp3\r\n", {}},
    FormatCase{2, "~music.m3u", kHeader + "Bj?rk.mp3\r\nplain.mp3\r\n?.mp3\r\n", {kBjork, kEuro}},
    FormatCase{3, "~music.m3u8", kHeader + kBjork + "\r\nplain.mp3\r\n" + kEuro + "\r\n", {}},
    FormatCase{4, "~music.m3u8",
               "\xEF\xBB\xBF" + kHeader + kBjork + "\r\nplain.mp3\r\n" + kEuro + "\r\n", {}}));

// A lone 0xF6 is not valid UTF-8. The two files give three issues, since x.mp3 is an entry of two
// playlists.
TEST_F(Job, NamesThatAreNotUtf8AreFoundAndWrittenByteForByte)
{
    writeFile(music / "\xF6-latin1.mp3");
    writeFile(music / "\xF6-dir/x.mp3");
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(music / "~music.m3u8"), kHeader + "\xF6-latin1.mp3\r\n\xF6-dir/x.mp3\r\n");
    EXPECT_TRUE(fs::exists(music / "~\xF6-dir.m3u8"));
    // Written unchanged, so the entry still names the file, but reported, in the order the
    // playlists are written: the subfolder's first, then the music folder's.
    const std::vector<ConversionIssue> expected = {"\xF6-dir/x.mp3", "\xF6-latin1.mp3",
                                                   "\xF6-dir/x.mp3"};
    EXPECT_EQ(issues, expected);
}

// The checks run in the order prefix, music folder, matching files, playlist folder. Rows carry
// later faults too, to show that the first one decides: an empty srcDir together with a missing
// parent still reports BadSourceFolder. filesFound is 1 only where the scan succeeded and the
// playlist folder was then refused.
TEST_F(Job, RefusalsComeInOrderAndLeaveTheCountersAtZero)
{
    struct Row {
        std::string prefix, srcDir;
        bool matchingFile;
        std::string custDest;
        JobStatus status;
        int filesFound;
    };
    const std::string file = (dir / "file.txt").string();
    const std::string missingParent = (dir / "no/lists").string();
    writeFile(file);
    writeFile(music / "a.ogg");
    // The last prefix is built with an explicit length of 3, as a plain literal would end at its
    // NUL and leave just the letter a.
    for (const Row& row : {
             Row{"a b", "", true, missingParent, JobStatus::BadPrefix, 0},
             Row{"a\tb", music.string(), true, "", JobStatus::BadPrefix, 0},
             Row{"a/b", music.string(), true, "", JobStatus::BadPrefix, 0},
             Row{"a:b", music.string(), true, "", JobStatus::BadPrefix, 0},
             Row{"\"|", "", true, missingParent, JobStatus::BadSourceFolder, 0},
             Row{"", file, true, missingParent, JobStatus::BadSourceFolder, 0},
             Row{"", (dir / "absent").string(), true, missingParent, JobStatus::BadSourceFolder, 0},
             Row{"~", music.string(), false, missingParent, JobStatus::NoMatchingFiles, 0},
             Row{"~", music.string(), true, missingParent, JobStatus::NoPlaylistFolder, 1},
             Row{"~", music.string(), true, "", JobStatus::NoPlaylistFolder, 1},
             // a custom folder that exists but is not a folder: no playlist is attempted
             Row{"~", music.string(), true, file, JobStatus::NoPlaylistFolder, 1},
             Row{"~", music.string(), true, "/dev/null", JobStatus::NoPlaylistFolder, 1},
             Row{std::string("a\0b", 3), music.string(), true, "", JobStatus::BadPrefix, 0},
         }) {
        settings.prefix = row.prefix;
        settings.srcDir = row.srcDir;
        settings.exts = {row.matchingFile ? ".ogg" : ".mp3"};
        settings.destType = static_cast<int>(DestinationType::CustomFolder);
        settings.custDest = row.custDest;
        settings.delPrev = true;
        stats.playlistsCreated = 7; // reset by the run
        EXPECT_EQ(run(), row.status) << row.prefix << " " << row.srcDir;
        EXPECT_EQ(stats.filesFound, row.filesFound);
        EXPECT_EQ(stats.playlistsCreated + stats.playlistsDeleted + stats.playlistsFailed, 0);
    }
    // A refused run leaves the disk as it was: no playlist in the music folder, and no parent
    // created for the missing custom folder.
    EXPECT_EQ(namesIn(music), std::vector<std::string>{"a.ogg"});
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(Job, CreatesAMissingCustomFolderAndDeletesEarlierPlaylistsInBothTrees)
{
    writeFile(music / "Rock/a.mp3");
    writeFile(music / "~old.m3u", kHeader);
    writeFile(dir / "lists/~older.m3u8", kHeader);
    writeFile(dir / "lists/mine.m3u", "#EXTM3U\r\nx.mp3\r\n");
    settings.destType = static_cast<int>(DestinationType::CustomFolder);
    settings.custDest = (dir / "lists").string();
    settings.delPrev = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(stats.playlistsDeleted, 2);
    EXPECT_EQ(namesIn(dir / "lists"), (std::vector<std::string>{"mine.m3u", "~Rock.m3u8"}));
    // Entries in a custom folder are absolute. relative_path() strips the root and the literal
    // puts one slash back.
    EXPECT_EQ(readFile(dir / "lists/~Rock.m3u8"),
              kHeader + "/" + (music / "Rock/a.mp3").relative_path().string() + "\r\n");

    settings.custDest = (dir / "new").string(); // created, as its parent exists
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_TRUE(fs::exists(dir / "new/~Rock.m3u8"));
}

// The generator line inside decides, not the ~ prefix: PARTY.M3U8 and small.m3u go, with case and
// line endings making no difference. A marked file needs a playlist extension as well, and a space
// before the generator line makes it no mark.
TEST_F(Job, DeletesOnlyMarkedPlaylistsAtAnyDepthAndThroughFolderLinks)
{
    writeFile(music / "a.mp3");
    const std::vector<std::string> marked = {"~music.m3u", "a/b/c/~c.m3u8", "PARTY.M3U8",
                                             "a/~a.M3u", "small.m3u"};
    for (const std::string& file : marked)
        writeFile(music / file, file == "small.m3u" ? "#EXTM3U\n#generator:zelvoni\n" : kHeader);
    for (const char* file : {"notes.txt", "list.m3u.bak", "old.m3u/inner.txt"})
        writeFile(music / file, kHeader);
    writeFile(music / "mix.m3u", "#EXTM3U\r\na.mp3\r\n");
    writeFile(music / "spaced.m3u", "#EXTM3U\r\n #GENERATOR:Zelvoni\r\n");
    // A link to a marked playlist elsewhere is one; the link goes, its target stays. Folder
    // links are followed, so the playlist behind outside-link goes too.
    writeFile(dir / "outside/kept.m3u", kHeader);
    writeFile(dir / "other/behind-link.m3u8", kHeader);
    fs::create_symlink(dir / "outside/kept.m3u", music / "link.m3u");
    fs::create_directory_symlink(dir / "other", music / "other-link");
    settings.delPrev = true;
    ASSERT_EQ(run(), JobStatus::Ok);
    // Five marked files, the link and the playlist behind the folder link.
    EXPECT_EQ(stats.playlistsDeleted, 7);
    // symlink_status looks at the name itself. Following links would report a leftover dangling
    // link as gone.
    for (const std::string& gone : marked)
        EXPECT_FALSE(fs::exists(fs::symlink_status(music / gone))) << gone;
    EXPECT_FALSE(fs::exists(fs::symlink_status(music / "link.m3u")));
    EXPECT_FALSE(fs::exists(dir / "other/behind-link.m3u8"));
    // ~music.m3u8 is this run's own playlist; the deleted ~music.m3u differs in extension.
    for (const char* kept : {"notes.txt", "list.m3u.bak", "old.m3u/inner.txt", "mix.m3u",
                             "spaced.m3u", "~music.m3u8"})
        EXPECT_TRUE(fs::exists(music / kept)) << kept;
    EXPECT_TRUE(fs::exists(dir / "outside/kept.m3u"));
}

// A run that deletes earlier playlists looks into every playlist it finds, the user's too, and
// one that keeps unchanged playlists reads its own through: from the reading of the folder when
// the playlist has settled, from its file when it was changed just now. An access time older
// than the last change is renewed by any reading but on a noatime mount: these leave it alone.
TEST_F(Job, LooksIntoPlaylistsWithoutRenewingTheirAccessTimes)
{
    const struct {
        const char* what;
        bool keepUnchanged;
        long changedSecondsAgo;
    } cases[] = {
        {"deleting earlier playlists", false, 3600},
        {"keeping a settled playlist", true, 3600},
        {"keeping a playlist changed just now", true, 0},
    };
    // Each case starts from an empty music folder, or the playlists left by the previous one would
    // change the counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(music);
        writeFile(music / "a.mp3");
        writeFile(music / "~music.m3u8", kHeader + "a.mp3\r\n");
        writeFile(music / "mix.m3u", "#EXTM3U\r\na.mp3\r\n");
        const std::time_t changed = std::time(nullptr) - c.changedSecondsAgo;
        // The access time lies in 2001, far before either modification time, so a read that renews
        // it would show. The times are set after the files are written, because writing would
        // replace them.
        const timespec times[2] = {{1'000'000'000, 0}, {changed, 0}}; // access, modification
        for (const char* file : {"~music.m3u8", "mix.m3u"})
            ASSERT_EQ(::utimensat(AT_FDCWD, (music / file).c_str(), times, 0), 0);
        settings.delPrev = true;
        settings.keepUnchanged = c.keepUnchanged;
        ASSERT_EQ(run(), JobStatus::Ok);
        // When unchanged playlists are kept, the one already matching is neither deleted nor
        // counted. Otherwise it is deleted and written anew, and mix.m3u, which has no mark,
        // survives in both modes.
        EXPECT_EQ(stats.playlistsDeleted, c.keepUnchanged ? 0 : 1);
        std::vector<const char*> lookedInto = {"mix.m3u"};
        // Without keeping, this file was created by the run itself, so its access time would say
        // nothing about reading.
        if (c.keepUnchanged)
            lookedInto.push_back("~music.m3u8");
        for (const char* file : lookedInto) {
            // The keyword struct is required here, as the function stat hides the type of the same
            // name.
            struct stat info {};
            ASSERT_EQ(::stat((music / file).c_str(), &info), 0);
            EXPECT_EQ(info.st_atim.tv_sec, 1'000'000'000) << file;
        }
    }
}

// The playlist is written into elsewhere through the link. The second and third runs must find it
// there again: otherwise numbered copies such as ~linked (2).m3u8 would pile up. The final count
// of 1 belongs to the third run alone.
TEST_F(Job, PlaylistsWrittenThroughAFolderLinkAreFoundAgainByTheNextRun)
{
    writeFile(dir / "elsewhere/e.mp3");
    fs::create_directories(music);
    fs::create_directory_symlink(dir / "elsewhere", music / "linked");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.delPrev = true;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(stats.playlistsDeleted, 1);
    EXPECT_EQ(namesIn(dir / "elsewhere"), (std::vector<std::string>{"e.mp3", "~linked.m3u8"}));
}

// The old playlist holds the bare header, so its content tells it apart from the new one, which
// takes the next free name.
TEST_F(Job, WithoutDelPrevNothingIsDeletedAndNamesAreNumbered)
{
    writeFile(music / "a.mp3");
    writeFile(music / "~music.m3u8", kHeader);
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(stats.playlistsDeleted, 0);
    EXPECT_EQ(readFile(music / "~music.m3u8"), kHeader);
    EXPECT_EQ(readFile(music / "~music (2).m3u8"), kHeader + "a.mp3\r\n");
}

// A takes the plain name. Numbers 2 and 3 are occupied, so B gets 4; C then finds 4 taken as well
// and gets 5.
TEST_F(Job, PlansOfOneRunWithTheSameNameAreNumberedInWritingOrder)
{
    writeFile(music / "A/Live/a.mp3");
    writeFile(music / "B/Live/b.mp3");
    writeFile(music / "C/Live/c.mp3");
    fs::create_directories(music / "~Live (2).m3u8"); // a folder takes a number too
    fs::create_symlink("nowhere", music / "~Live (3).m3u8"); // and a link that leads nowhere
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(stats.playlistsCreated, 3);
    EXPECT_EQ(readFile(music / "~Live.m3u8"), kHeader + "A/Live/a.mp3\r\n");
    EXPECT_EQ(readFile(music / "~Live (4).m3u8"), kHeader + "B/Live/b.mp3\r\n");
    EXPECT_EQ(readFile(music / "~Live (5).m3u8"), kHeader + "C/Live/c.mp3\r\n");
    EXPECT_FALSE(fs::exists(music / "nowhere")); // never written through the link
}

// The name must still come out as music. A path ending in separators could otherwise yield an
// empty or dot component as the parent's name.
TEST_F(Job, ATrailingSeparatorOnTheMusicFolderIsIgnored)
{
    writeFile(music / "Rock/a.mp3");
    settings.srcDir = music.string() + "//";
    settings.nameFormat = static_cast<int>(NameFormat::ParentFolder);
    settings.destType = static_cast<int>(DestinationType::CustomFolder);
    settings.custDest = (dir / "lists").string();
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(readFile(dir / "lists/~music - Rock.m3u8"),
              kHeader + "/" + (music / "Rock/a.mp3").relative_path().string() + "\r\n");
}

// A playlist that fails does not fail the run: the status stays Ok and both folders are counted as
// failures.
TEST_F(Job, PlaylistsThatCannotBeWrittenAreCountedApartAndTheRunGoesOn)
{
    writeFile(music / "a.mp3");
    writeFile(music / "Rock/r.mp3");
    writeFile(dir / "file");
    // A row carries all five settings, since what one row sets would otherwise still hold for the
    // next.
    struct Row {
        const char* label;
        int destType;
        std::string custDest, prefix, nameSep;
        int nameFormat;
    };
    // 300 bytes exceed the usual limit of 255 for one file name. The NUL separator is given the
    // length 1, because the bare literal would make an empty string.
    for (const Row& row : {
             // a name longer than the file system allows: probing it fails
             Row{"name too long", 0, "", std::string(300, 'x'), " - ", 0},
             // a separator that would make the name a path into another folder
             Row{"separator slash", 0, "", "~", "/../", 1},
             Row{"separator nul", 0, "", "~", std::string("\0", 1), 1},
         }) {
        settings.destType = row.destType;
        settings.custDest = row.custDest;
        settings.prefix = row.prefix;
        settings.nameSep = row.nameSep;
        settings.nameFormat = row.nameFormat;
        EXPECT_EQ(run(), JobStatus::Ok) << row.label;
        EXPECT_EQ(stats.playlistsCreated, 0) << row.label;
        EXPECT_EQ(stats.playlistsFailed, 2) << row.label;
        EXPECT_NE(summaryText(stats).find("\nPlaylists not written: 2"), std::string::npos);
    }
    // Neither folder, nor the one above them, may have gained a file, which also rules out a
    // separator leading the name elsewhere.
    EXPECT_EQ(namesIn(music), (std::vector<std::string>{"Rock", "a.mp3"}));
    EXPECT_EQ(namesIn(music / "Rock"), std::vector<std::string>{"r.mp3"});
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"file", "media"}));
}

// Each of A's ten entries takes 27 bytes with its line ending, 270 in all, far over the limit. B's
// single entry takes 14 and fits together with the header.
TEST_F(Job, APlaylistWhoseWritingFailsHalfWayIsRemovedAndItsNameStaysFree)
{
    // Both folders want ~Live.m3u8; A's playlist comes first and is too big for the limit below.
    for (int i = 0; i < 10; ++i)
        writeFile(music / ("A/Live/track number " + std::to_string(i) + ".mp3"));
    writeFile(music / "B/Live/b.mp3");
    // Files may grow to 64 bytes only.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into a failed write that the job can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Lowers the soft limit alone, so the saved value can be restored without privileges.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The status is kept and checked only after the limit and handler are restored. A failing
    // ASSERT returns at once and would leave both in place for later tests.
    const JobStatus status = run();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(status, JobStatus::Ok);
    EXPECT_EQ(stats.playlistsCreated, 1);
    EXPECT_EQ(stats.playlistsFailed, 1);
    // B gets the plain name rather than number 2, which shows that A's partial file was gone
    // before B's name was chosen.
    EXPECT_EQ(readFile(music / "~Live.m3u8"), kHeader + "B/Live/b.mp3\r\n");
    EXPECT_EQ(namesIn(music), (std::vector<std::string>{"A", "B", "~Live.m3u8"}));
}

// A tree deeper than PATH_MAX: a chain of 200-byte folder names whose deepest folder holds one
// file, its full path longer than the system resolves.
class DeepTree : public Job {
protected:
    // Works from an open descriptor of the current folder, so each call names a single component
    // and the length of the whole path does not matter. The new folder is opened before its parent
    // is closed.
    DeepTree()
    {
        int fd = ::open(music.c_str(), O_RDONLY | O_DIRECTORY);
        std::string path = music.string();
        // A level adds 201 bytes, the name and a slash. From a music path of 40 bytes, 21 levels
        // are needed: 20 reach 4060, the next one 4261.
        while (path.size() < 4200) {
            ::mkdirat(fd, level.c_str(), 0755);
            const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path += "/" + level;
            ++depth;
        }
        // Both files go into the deepest folder. a.mp3 stays empty, so the two differ in size.
        for (const std::string& name : {file, std::string("a.mp3")}) {
            const int created = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
            if (name == file)
                (void)!::write(created, "xx", 2); // the larger one
            ::close(created);
        }
        ::close(fd);
    }
    // A derived destructor runs before those of its bases, so the chain is gone before the
    // fixture's own members are destroyed.
    ~DeepTree() override
    {
        // Removed level by level from the top: the whole path is too long for remove_all.
        const int top = ::open(music.c_str(), O_RDONLY | O_DIRECTORY);
        removeBelow(top, depth);
        ::close(top);
    }
    // Goes down to the deepest folder, empties it and removes the folders on the way back up,
    // since AT_REMOVEDIR accepts only empty ones. fd stays owned by the caller, and levels counts
    // the folders still below it.
    void removeBelow(int fd, int levels)
    {
        if (levels == 0) {
            // Names that do not exist merely make unlinkat fail, so the list may include a
            // playlist that was never written here.
            for (const std::string& name : {file, std::string("a.mp3"),
                                            "~" + level + ".m3u8"})
                ::unlinkat(fd, name.c_str(), 0);
            return;
        }
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        if (next >= 0) {
            removeBelow(next, levels - 1);
            ::close(next);
        }
        ::unlinkat(fd, level.c_str(), AT_REMOVEDIR);
    }
    // Initialized before the constructor body, which opens the music folder. The comma drops the
    // result of create_directories, as false merely means that the folder was there already.
    bool createMusic = (fs::create_directories(music), true);
    // Leaves room under the 255-byte name limit: with prefix, extension and a number such as (21),
    // a playlist name has 211 bytes.
    const std::string level = std::string(200, 'd');
    const std::string file = std::string(251, 'f') + ".mp3"; // 255 bytes
    // Levels actually made, which depends on the length of the temporary path. The destructor and
    // the expected values rely on it.
    int depth = 0;
};

// By name a.mp3 would come first. Reversed size order puts the two-byte file ahead of the empty
// one, so the result proves that sizes could be read even this deep.
TEST_F(DeepTree, IsWalkedOrderedAndWrittenBelowThePathLimit)
{
    settings.sort1 = static_cast<int>(SortKey::FileSize); // a query on each file, by descriptor
    settings.sortRev1 = true;
    settings.recurse = true;
    ASSERT_EQ(run(), JobStatus::Ok) << failure;
    EXPECT_EQ(stats.filesFound, 2);
    EXPECT_EQ(stats.foldersUnread, 0);
    // One playlist per level; the deepest lies in the music folder too (SourceFolder).
    EXPECT_EQ(stats.playlistsCreated, depth + 1);
    std::string below;
    for (int i = 0; i < depth; ++i)
        below += level + "/";
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + below + file + "\r\n" + below + "a.mp3\r\n");
}

// The extra text is used for FileSystemError; without it, or for a value outside the enumeration,
// the answer is the general message. The line on unwritten playlists is left out of the summary
// while their count is zero.
TEST(JobTexts, StatusAndSummary)
{
    EXPECT_EQ(statusText(JobStatus::BadPrefix), "Name prefix contains illegal characters");
    EXPECT_EQ(statusText(JobStatus::BadSourceFolder), "Invalid Music directory");
    EXPECT_EQ(statusText(JobStatus::NoMatchingFiles), "No matching files found");
    EXPECT_EQ(statusText(JobStatus::NoPlaylistFolder), "Could not create playlist folder");
    EXPECT_EQ(statusText(JobStatus::FileSystemError, "Could not read"), "Could not read");
    EXPECT_EQ(statusText(JobStatus::FileSystemError), "Unknown error");
    EXPECT_EQ(statusText(static_cast<JobStatus>(9)), "Unknown error");

    JobStats stats;
    stats.filesFound = 12;
    stats.playlistsCreated = 3;
    stats.playlistsDeleted = 1;
    EXPECT_EQ(summaryText(stats),
              "Files found: 12\nPlaylists created: 3\nOld playlists deleted: 1");
    stats.playlistsFailed = 2;
    EXPECT_EQ(summaryText(stats), "Files found: 12\nPlaylists created: 3\nOld playlists deleted: 1"
                                  "\nPlaylists not written: 2");
}

} // namespace
} // namespace zelvoni
