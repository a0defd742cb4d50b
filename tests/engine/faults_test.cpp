// Runs that meet a full disk, deletions the system refuses, another run on a folder above or
// below theirs, and hidden files that writers which died left behind: nothing of an earlier run
// is lost, nothing goes unreported, and nothing is left over.
#include "engine/job.h"

#include "engine/runrecorder.h"
#include "ordering/sortkey.h"
#include "platform/newfile.h"
#include "platform/uniquefd.h"
#include "support/tempdir.h"
#include "unprivileged.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <latch>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::readFile;
using test::Recorder;
using test::snapshot;
using test::TempDir;
using test::unprivileged;
using test::writeFile;

const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";
const std::string kOld = kHeader + "old\r\n"; // an earlier playlist, told apart from a new one

boost::system::error_code noSpace()
{
    return boost::system::errc::make_error_code(boost::system::errc::no_space_on_device);
}

// Disks for NewFile: one where nothing can be created, one where every second file cannot.
std::atomic<int> creates{0};
boost::system::error_code fullDisk(platform::NewFile::Method&)
{
    return noSpace();
}
boost::system::error_code everySecondFails(platform::NewFile::Method&)
{
    return creates.fetch_add(1) % 2 == 1 ? noSpace() : boost::system::error_code();
}

// Settings for runs over `music`: ".mp3" files, prefix "~", earlier playlists deleted.
JobSettings settingsFor(const fs::path& music)
{
    JobSettings settings;
    settings.srcDir = music.string();
    settings.exts = {".mp3"};
    settings.prefix = "~";
    settings.nameSep = " - ";
    settings.sort1 = static_cast<int>(SortKey::FileName);
    settings.delPrev = true;
    return settings;
}

struct Layout {
    DestinationType destination;
    bool recurse;
    unsigned threads;
};

std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    return out << "destination " << static_cast<int>(l.destination) << (l.recurse ? " with" : " without")
               << " subfolders, " << l.threads << " threads";
}

// Earlier playlists whose names the run's new ones take, in every destination: the run meets a
// disk on which its files cannot be created.
class FullDisk : public testing::TestWithParam<Layout> {
protected:
    FullDisk() : settings(settingsFor(music))
    {
        // Two CD1 folders: in the source and custom folders their names collide.
        for (const char* file : {"A/a.mp3", "A/CD1/b.mp3", "B/c.mp3", "B/CD1/d.mp3"})
            writeFile(music / file);
        settings.destType = static_cast<int>(GetParam().destination);
        settings.recurse = GetParam().recurse;
        settings.threads = GetParam().threads;
        settings.custDest = (dir / "lists").string();
    }
    void TearDown() override { platform::setNewFileHook(nullptr); }

    // The folder the run's playlists of the folder `A` land in.
    fs::path destinationOfA() const
    {
        switch (GetParam().destination) {
        case DestinationType::SourceFolder:
            return music;
        case DestinationType::IndividualFolders:
            return music / "A";
        default:
            return dir / "lists";
        }
    }

    // Writes the playlists once, then makes each one an earlier playlist of recognisable
    // content; returns what the run wrote, by path.
    std::map<std::string, std::string> writeEarlierPlaylists()
    {
        JobStats stats;
        std::vector<ConversionIssue> issues;
        EXPECT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        std::map<std::string, std::string> written;
        for (const auto& [path, content] : snapshot(dir.path()))
            if (fs::path(path).extension() == ".m3u8") {
                written[path] = content;
                writeFile(path, kOld);
            }
        EXPECT_EQ(static_cast<std::size_t>(stats.playlistsCreated), written.size());
        // And one whose name no playlist of the run takes: it goes as always.
        writeFile(destinationOfA() / "~Gone.m3u8", kHeader);
        return written;
    }

    TempDir dir;
    const fs::path music = dir / "music";
    JobSettings settings;
};

TEST_P(FullDisk, NoEarlierPlaylistIsLostWhenNoPlaylistCanBeCreated)
{
    const auto written = writeEarlierPlaylists();
    platform::setNewFileHook(fullDisk);
    Recorder recorder(dir.path().string());
    JobStats stats;
    std::vector<ConversionIssue> issues;
    ASSERT_EQ(runJob(settings, stats, issues, RunControl{&recorder, {}, false}), JobStatus::Ok);

    for (const auto& [path, content] : written)
        EXPECT_EQ(readFile(path), kOld) << path;
    EXPECT_FALSE(fs::exists(destinationOfA() / "~Gone.m3u8"));
    EXPECT_EQ(stats.playlistsCreated, 0);
    EXPECT_EQ(stats.playlistsFailed, static_cast<std::int32_t>(written.size()));
    EXPECT_EQ(stats.playlistsDeleted, 1);
    EXPECT_EQ(stats.playlistsNotDeleted, 0);
    int notWritten = 0;
    for (const std::string& action : recorder.actions()) {
        if (action.starts_with("not written ")) {
            ++notWritten;
            EXPECT_TRUE(action.ends_with(": No space left on device")) << action;
        } else {
            EXPECT_TRUE(action.starts_with("deleted ") && action.ends_with("/~Gone.m3u8")) << action;
        }
    }
    EXPECT_EQ(notWritten, stats.playlistsFailed);
}

// Every second playlist cannot be created: each name then holds the new playlist or still the
// earlier one, never nothing, and the counts say which.
TEST_P(FullDisk, APlaylistThatCannotBeWrittenLeavesTheEarlierOneItWouldReplace)
{
    const auto written = writeEarlierPlaylists();
    creates = 0;
    platform::setNewFileHook(everySecondFails);
    JobStats stats;
    std::vector<ConversionIssue> issues;
    ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);

    int old = 0;
    for (const auto& [path, content] : written) {
        const std::string now = readFile(path);
        old += now == kOld;
        EXPECT_TRUE(now == kOld || now == content) << path << ": " << now;
    }
    EXPECT_GT(stats.playlistsFailed, 0);
    EXPECT_EQ(old, stats.playlistsFailed);
    EXPECT_EQ(stats.playlistsCreated + stats.playlistsFailed, static_cast<std::int32_t>(written.size()));
    EXPECT_EQ(stats.playlistsDeleted, stats.playlistsCreated + 1); // and ~Gone.m3u8
    std::size_t playlists = 0;
    for (const auto& [path, content] : snapshot(dir.path()))
        playlists += fs::path(path).extension() == ".m3u8";
    EXPECT_EQ(playlists, written.size());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FullDisk,
    testing::Values(Layout{DestinationType::SourceFolder, false, 1},
                    Layout{DestinationType::SourceFolder, true, 1},
                    Layout{DestinationType::SourceFolder, true, 8},
                    Layout{DestinationType::IndividualFolders, false, 1},
                    Layout{DestinationType::IndividualFolders, true, 1},
                    Layout{DestinationType::IndividualFolders, true, 8},
                    Layout{DestinationType::CustomFolder, false, 8},
                    Layout{DestinationType::CustomFolder, true, 1}));

// A real file system that fills: a small tmpfs, mounted where the tests may mount.
class SmallDisk : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(mountPoint);
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m,nr_inodes=200") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    TempDir dir;
    const fs::path mountPoint = dir / "disk";
    bool mounted = false;
};

TEST_F(SmallDisk, WithNoFreeInodeOrNoFreeSpaceNoEarlierPlaylistIsLost)
{
    const fs::path music = mountPoint / "music";
    for (int i = 0; i < 30; ++i)
        writeFile(music / ("f" + std::to_string(i)) / "a.mp3", std::string(1000, 'x'));
    JobSettings settings = settingsFor(music);
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = true;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
    ASSERT_EQ(stats.playlistsCreated, 31);
    const auto before = snapshot(music);

    for (const bool inodes : {true, false}) {
        SCOPED_TRACE(inodes ? "no free inode" : "no free space");
        // Fill the disk: files until no inode is left, or one file until no byte is left.
        const fs::path pad = mountPoint / "pad";
        fs::create_directories(pad);
        if (inodes) {
            for (int i = 0;; ++i) {
                const platform::UniqueFd file(::open((pad / std::to_string(i)).c_str(),
                                                     O_WRONLY | O_CREAT | O_EXCL, 0600));
                if (!file)
                    break;
            }
        } else {
            const platform::UniqueFd file(::open((pad / "big").c_str(), O_WRONLY | O_CREAT, 0600));
            const std::string block(4096, 'p');
            while (platform::writeAll(file.get(), block) == boost::system::error_code()) {
            }
        }
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        EXPECT_EQ(stats.playlistsCreated, 0);
        EXPECT_EQ(stats.playlistsFailed, 31);
        EXPECT_EQ(stats.playlistsDeleted, 0);
        EXPECT_EQ(snapshot(music), before);
        fs::remove_all(pad);
    }
    // With room again, each earlier playlist is replaced.
    ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
    EXPECT_EQ(stats.playlistsCreated, 31);
    EXPECT_EQ(stats.playlistsDeleted, 31);
    EXPECT_EQ(snapshot(music), before);
}

// Earlier playlists the system does not let the run delete or read, in a child process that
// permissions apply to: each is a warning with its path and reason, counted, and kept; a new
// playlist then takes the next free name. One whose replacement cannot be written is kept
// without a word: it was never to be deleted before that.
TEST(RefusedDeletions, AreReportedCountedAndKept)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "~music.m3u8", kHeader);       // cannot be read: the run takes "(2)"
    writeFile(music / "ro/~ro.m3u8", kHeader);       // in a folder the run may not change
    writeFile(music / "ro/b.mp3");
    writeFile(music / "sticky/~sticky.m3u8", kHeader); // another user's, in a sticky folder
    writeFile(music / "sticky/c.mp3");
    fs::permissions(music, fs::perms::all_all);
    fs::permissions(music / "~music.m3u8", fs::perms::no_perms);
    fs::permissions(music / "ro", fs::perms::remove_perms | fs::perms::owner_write |
                                      fs::perms::group_write | fs::perms::others_write);
    ::chmod((music / "sticky").c_str(), 01777);
    const bool otherUser = ::geteuid() == 0; // the child runs as nobody: root's files are another's

    const std::string result = unprivileged([&] {
        if (::access((music / "ro").c_str(), W_OK) == 0)
            return std::string("permissions do not apply");
        JobSettings settings = settingsFor(music);
        settings.destType = static_cast<int>(DestinationType::IndividualFolders);
        Recorder recorder(dir.path().string());
        JobStats stats;
        std::vector<ConversionIssue> issues;
        const JobStatus status = runJob(settings, stats, issues, RunControl{&recorder, {}, false});
        std::string heard = std::to_string(static_cast<int>(status)) + "\n";
        for (const std::string& action : recorder.actions())
            heard += action + "\n";
        return heard + summaryText(stats);
    });
    if (result == "cannot drop privileges" || result == "permissions do not apply")
        GTEST_SKIP() << result;

    std::string expected = "0\n"
                           "not deleted music/~music.m3u8: Permission denied\n"
                           "wrote music/~music (2).m3u8 1 []\n"
                           "not written music/ro/~ro.m3u8 [ro]: Permission denied\n";
    expected += otherUser ? "not deleted music/sticky/~sticky.m3u8: Operation not permitted\n"
                            "wrote music/sticky/~sticky (2).m3u8 1 [sticky]\n"
                          : "deleted music/sticky/~sticky.m3u8\n"
                            "wrote music/sticky/~sticky.m3u8 1 [sticky]\n";
    expected += "Files found: 3\nPlaylists created: 2\n";
    expected += otherUser ? "Old playlists deleted: 0\nOld playlists not deleted: 2\n"
                          : "Old playlists deleted: 1\nOld playlists not deleted: 1\n";
    expected += "Playlists not written: 1";
    EXPECT_EQ(result, expected);
    EXPECT_EQ(readFile(music / "ro/~ro.m3u8"), kHeader);
    EXPECT_EQ(test::namesIn(music / "ro"), (std::vector<std::string>{"b.mp3", "~ro.m3u8"}));
}

// A dry run tells of the earlier playlists in folders it may not change as the real run then
// does: one whose replacement would not be written is kept without a word, another is not
// deleted.
TEST(RefusedDeletions, ADryRunTellsOfThemAsTheRunThenDoes)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "ro/b.mp3");
    writeFile(music / "ro/~ro.m3u8", kHeader);
    writeFile(music / "ro/empty/~old.m3u8", kHeader);
    fs::permissions(music, fs::perms::all_all);
    for (const char* folder : {"ro", "ro/empty"})
        fs::permissions(music / folder, fs::perms::remove_perms | fs::perms::owner_write |
                                            fs::perms::group_write | fs::perms::others_write);
    const std::string result = unprivileged([&] {
        if (::access((music / "ro").c_str(), W_OK) == 0)
            return std::string("permissions do not apply");
        JobSettings settings = settingsFor(music);
        settings.destType = static_cast<int>(DestinationType::IndividualFolders);
        return test::heardOfRuns(settings, dir.path().string(), {true, false});
    });
    if (result == "cannot drop privileges" || result == "permissions do not apply")
        GTEST_SKIP() << result;
    const std::string once = "wrote music/~music.m3u8 1 []\n"
                             "not written music/ro/~ro.m3u8 [ro]: Permission denied\n"
                             "not deleted music/ro/empty/~old.m3u8: Permission denied\n"
                             "Files found: 2\nPlaylists created: 1\nOld playlists deleted: 0\n"
                             "Old playlists not deleted: 1\nPlaylists not written: 1\n";
    EXPECT_EQ(result, once + once);
}

// Holds a run at its start, with its locks taken, until released.
class HeldAtStart : public RunObserver {
public:
    void phaseChanged(RunPhase) override
    {
        if (arrive())
            release.wait();
    }
    // Once only: the run is held (or, should it end without starting, gone).
    bool arrive()
    {
        if (arrived_.exchange(true))
            return false;
        reached.count_down();
        return true;
    }
    std::latch reached{1}, release{1};

private:
    std::atomic<bool> arrived_{false};
};

// One run held while another starts: a run on a folder above or below the held one's folders
// is refused (Busy), one on a folder beside them goes ahead.
TEST(NestedRuns, ARunOnAFolderAboveOrBelowAnotherRunsIsRefused)
{
    TempDir dir;
    for (const char* file : {"A/sub/deep/a.mp3", "A/other/b.mp3", "X/c.mp3"})
        writeFile(dir / file);
    fs::create_directories(dir / "A/lists");
    struct Run {
        const char* music;
        const char* custom; // "" for the source folder destination
    };
    struct Case {
        Run held, later;
        bool refused;
        bool dryRun = false;
    };
    const Case cases[] = {
        {{"A/sub", ""}, {"A", ""}, true},
        {{"A/sub", ""}, {"A", ""}, true, true},
        {{"A/sub", ""}, {"A/sub/deep", ""}, true},
        {{"A", ""}, {"A/sub", ""}, true},
        {{"A/sub", ""}, {"A/other", ""}, false},
        {{"A/sub", ""}, {"X", "A/lists"}, false},         // beside it, below the same folder
        {{"A/sub", ""}, {"X", "A/sub/new lists"}, true},  // would be created inside it
        {{"X", "A"}, {"A/sub", ""}, true},                // below the folder it saves into
        {{"A/sub", "A/lists"}, {"A/other", "X/lists"}, false},
        // A run's own folders inside one another are no obstacle to it.
        {{"X", ""}, {"A", "A/lists"}, false},
        {{"X", ""}, {"A/sub", "A"}, false},
        {{"X", ""}, {"A", "A"}, false},
    };
    const auto settingsOf = [&dir](const Run& run) {
        JobSettings settings = settingsFor(dir / run.music);
        settings.recurse = true;
        if (*run.custom) {
            settings.destType = static_cast<int>(DestinationType::CustomFolder);
            settings.custDest = (dir / run.custom).string();
        }
        return settings;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held.music) + " " + c.held.custom + " / " + c.later.music + " " +
                     c.later.custom);
        HeldAtStart held;
        JobStatus heldStatus = JobStatus::Ok;
        std::thread first([&] {
            JobStats stats;
            std::vector<ConversionIssue> issues;
            heldStatus = runJob(settingsOf(c.held), stats, issues, RunControl{&held, {}, false});
            held.arrive();
        });
        held.reached.wait();
        JobStats stats;
        std::vector<ConversionIssue> issues;
        RunControl control;
        control.dryRun = c.dryRun;
        const JobStatus later = runJob(settingsOf(c.later), stats, issues, control);
        held.release.count_down();
        first.join();
        EXPECT_EQ(later, c.refused ? JobStatus::Busy : JobStatus::Ok);
        EXPECT_EQ(heldStatus, JobStatus::Ok);
    }
}

// Hidden temporary files of writers that died, in the folders a run saves playlists in, are
// removed by the run; one that a live writer holds stays, and so does a name that only looks
// like theirs. A dry run removes nothing.
TEST(Leftovers, WhatDeadWritersLeftIsRemovedWhereTheRunWrites)
{
    struct Case {
        DestinationType destination;
        const char* folder; // where the playlists go, below the temporary folder
    };
    for (const Case c : {Case{DestinationType::SourceFolder, "music"},
                         Case{DestinationType::IndividualFolders, "music/A"},
                         Case{DestinationType::CustomFolder, "lists"}}) {
        SCOPED_TRACE(c.folder);
        TempDir dir;
        writeFile(dir / "music/A/a.mp3");
        const fs::path folder = dir / c.folder;
        fs::create_directories(folder);
        const platform::UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        // One left by a process killed while it wrote.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            platform::NewFile file;
            if (!platform::NewFile::create(folderFd.get(), file, platform::NewFile::Method::HiddenName))
                (void)file.write("half");
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::vector<std::string> left;
        for (const std::string& name : test::namesIn(folder))
            if (platform::isHiddenTemporaryName(name))
                left.push_back(name);
        ASSERT_EQ(left.size(), 1u);
        // One a live writer holds, and one that only looks like theirs.
        platform::NewFile live;
        ASSERT_FALSE(platform::NewFile::create(folderFd.get(), live, platform::NewFile::Method::HiddenName));
        writeFile(folder / ".zelvoni-not-ours.tmp", "x");
        const auto names = test::namesIn(folder);

        JobSettings settings = settingsFor(dir / "music");
        settings.destType = static_cast<int>(c.destination);
        settings.custDest = (dir / "lists").string();
        JobStats stats;
        std::vector<ConversionIssue> issues;
        RunControl dryRun;
        dryRun.dryRun = true;
        ASSERT_EQ(runJob(settings, stats, issues, dryRun), JobStatus::Ok);
        EXPECT_EQ(test::namesIn(folder), names);
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        EXPECT_FALSE(fs::exists(folder / left.front()));
        EXPECT_EQ(test::namesIn(folder).size(), names.size()); // and the new playlist
        EXPECT_TRUE(fs::exists(folder / ".zelvoni-not-ours.tmp"));
    }
}

} // namespace
} // namespace zelvoni
