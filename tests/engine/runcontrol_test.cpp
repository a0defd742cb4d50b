// Runs watched, previewed and stopped through RunControl.
#include "engine/job.h"

#include "engine/runrecorder.h"
#include "ordering/sortkey.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::readFile;
using test::Recorder;
using test::snapshot;
using test::TempDir;
using test::writeFile;

const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

class RunControlTest : public testing::Test {
protected:
    RunControlTest()
    {
        settings.srcDir = music.string();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.sort1 = static_cast<int>(SortKey::FileName);
        settings.threads = 1;
    }
    JobStatus run(RunObserver& observer, bool dryRun = false, std::stop_token stop = {})
    {
        issues.clear();
        RunControl control{&observer, stop, dryRun};
        return runJob(settings, stats, issues, control);
    }
    TempDir dir;
    fs::path music = dir / "music";
    JobSettings settings;
    JobStats stats;
    std::vector<ConversionIssue> issues;
};

TEST_F(RunControlTest, TheObserverHearsEveryStepInTheRunsOrder)
{
    writeFile(music / "a.mp3");
    writeFile(music / "Caf\xC3\xA9/b.mp3");
    writeFile(music / "~music.m3u", kHeader);
    settings.plFormat = 2; // ASCII: the accented folder name does not convert
    settings.delPrev = true;
    Recorder recorder(dir.path().string());
    ASSERT_EQ(run(recorder), JobStatus::Ok);
    // On one thread everything is done while the scan goes on: the phase stays.
    const std::vector<std::string> expected = {
        "phase scanning", "deleted music/~music.m3u", "wrote music/~music.m3u 1 []",
        "wrote music/~Caf\xC3\xA9.m3u 1 [Caf\xC3\xA9]", "issue Caf\xC3\xA9/b.mp3"};
    EXPECT_EQ(recorder.calls, expected);
    // The music folder holds one folder: it is the whole run.
    EXPECT_EQ(recorder.shares, (std::vector<double>{0, 1}));
    EXPECT_EQ(issues, std::vector<ConversionIssue>{"Caf\xC3\xA9/b.mp3"});
    EXPECT_EQ(recorder.last.foldersScanned, 2);
    EXPECT_EQ(recorder.last.filesFound, 2);
    EXPECT_EQ(recorder.last.playlistsWritten, 2);
    EXPECT_EQ(recorder.last.playlistsTotal, 2);
}

// A tree with name collisions among folders, an earlier playlist that frees its name, a name
// taken by a file of the user's, and subfolders included.
class Collisions : public RunControlTest {
protected:
    Collisions()
    {
        for (const char* file : {"A/CD1/a.mp3", "A/CD1/CD1/b.mp3", "B/CD1/c.mp3", "B/x.mp3"})
            writeFile(music / file);
        writeFile(music / "~CD1.m3u8", kHeader);                 // frees its name
        writeFile(music / "~CD1 (2).m3u8", "#EXTM3U\r\nmine\r\n"); // stays, takes its number
        settings.recurse = true;
        settings.delPrev = true;
    }
};

TEST_F(Collisions, ADryRunChangesNothingAndAnnouncesExactlyWhatTheRunThenDoes)
{
    const auto before = snapshot(dir.path());
    Recorder preview(dir.path().string());
    ASSERT_EQ(run(preview, true), JobStatus::Ok);
    EXPECT_EQ(snapshot(dir.path()), before);
    const JobStats previewStats = stats;

    Recorder real(dir.path().string());
    ASSERT_EQ(run(real), JobStatus::Ok);
    EXPECT_EQ(preview.actions(), real.actions());
    EXPECT_EQ(previewStats.playlistsCreated, stats.playlistsCreated);
    EXPECT_EQ(previewStats.playlistsDeleted, 1);
    EXPECT_EQ(stats.playlistsDeleted, 1);
}

TEST_F(RunControlTest, WithManyThreadsTheObserverStillHearsTheRunsOrder)
{
    // Each folder's own playlist, linked on several threads; earlier playlists deleted on the
    // way; an alias whose playlists land in its target's folders.
    for (int i = 0; i < 40; ++i) {
        const fs::path folder = music / ("f" + std::to_string(i / 8)) / ("CD" + std::to_string(i % 8));
        writeFile(folder / "a.mp3");
        if (i % 3 == 0)
            writeFile(folder / ("~CD" + std::to_string(i % 8) + ".m3u8"), kHeader);
    }
    fs::create_directory_symlink("f2", music / "alias");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.delPrev = true;
    settings.threads = 8;
    Recorder preview(dir.path().string());
    ASSERT_EQ(run(preview, true), JobStatus::Ok);
    Recorder real(dir.path().string());
    ASSERT_EQ(run(real), JobStatus::Ok);
    EXPECT_EQ(preview.actions(), real.actions());
    EXPECT_EQ(stats.playlistsCreated, 48);
    EXPECT_EQ(stats.playlistsDeleted, 14);
    // The alias comes first in the folders' order, but f2's folders keep the plain names.
    const auto& actions = real.actions();
    const auto own = std::find(actions.begin(), actions.end(), "wrote music/f2/CD0/~CD0.m3u8 1 [f2/CD0]");
    const auto alias =
        std::find(actions.begin(), actions.end(), "wrote music/alias/CD0/~CD0 (2).m3u8 1 [alias/CD0]");
    EXPECT_NE(own, actions.end());
    EXPECT_NE(alias, actions.end());
    EXPECT_LT(own, alias);
}

// A folder reached through a link before its own path in the walk: "A/Live" leads to "Z/Live".
class OwnPathFirst : public RunControlTest, public testing::WithParamInterface<unsigned> {
protected:
    OwnPathFirst()
    {
        writeFile(music / "Z/Live/a.mp3");
        writeFile(dir / "outside/Live/b.mp3");
        fs::create_directories(music / "A");
        fs::create_directories(music / "B");
        fs::create_directory_symlink("../Z/Live", music / "A/Live");
        fs::create_directory_symlink(dir / "outside/Live", music / "B/Live");
        settings.destType = static_cast<int>(DestinationType::IndividualFolders);
        settings.threads = GetParam();
    }
};

TEST_P(OwnPathFirst, TheFolderOwnPathTakesThePlainNameAndTheLinkFollowsIt)
{
    // The link into the music folder waits for the folder's own path; the one out of it does not.
    const std::vector<std::string> expected = {
        "wrote music/B/Live/~Live.m3u8 1 [B/Live]",
        "wrote music/Z/Live/~Live.m3u8 1 [Z/Live]",
        "wrote music/A/Live/~Live (2).m3u8 1 [A/Live]",
    };
    Recorder preview(dir.path().string());
    ASSERT_EQ(run(preview, true), JobStatus::Ok);
    EXPECT_EQ(preview.actions(), expected);
    Recorder real(dir.path().string());
    ASSERT_EQ(run(real), JobStatus::Ok);
    EXPECT_EQ(real.actions(), expected);
    EXPECT_EQ(test::namesIn(music / "Z/Live"),
              (std::vector<std::string>{"a.mp3", "~Live (2).m3u8", "~Live.m3u8"}));
    EXPECT_EQ(test::namesIn(dir / "outside/Live"),
              (std::vector<std::string>{"b.mp3", "~Live.m3u8"}));
}

INSTANTIATE_TEST_SUITE_P(Threads, OwnPathFirst, testing::Values(1u, 16u));

// With subfolders included too: "Pop/Live" leads to "Rock/Live", whose subfolder leads back up
// to "Rock". Seen through the link, Rock/Live lists more (the way up is open there); its own
// path still gets the plain name, and the playlists written through the link follow it.
TEST_P(OwnPathFirst, WithSubfoldersIncludedTheOwnPathTakesThePlainNameToo)
{
    fs::remove_all(music);
    writeFile(music / "Rock/r.mp3");
    writeFile(music / "Rock/Live/a.mp3");
    writeFile(music / "Rock/Live/Sub/b.mp3");
    fs::create_directory_symlink("../../../Rock", music / "Rock/Live/Sub/up");
    fs::create_directories(music / "Pop");
    fs::create_directory_symlink("../Rock/Live", music / "Pop/Live");
    settings.recurse = true;
    Recorder preview(dir.path().string());
    ASSERT_EQ(run(preview, true), JobStatus::Ok);
    Recorder real(dir.path().string());
    ASSERT_EQ(run(real), JobStatus::Ok);
    EXPECT_EQ(preview.actions(), real.actions());
    // "Pop/Live/Sub/up" is Rock through a link: its playlist, in Rock, waits for Rock's own.
    const std::vector<std::string> expected = {
        "wrote music/Pop/~Pop.m3u8 3 [Pop]",
        "wrote music/Rock/Live/Sub/~Sub.m3u8 1 [Rock/Live/Sub]",
        "wrote music/Pop/Live/Sub/~Sub (2).m3u8 2 [Pop/Live/Sub]",
        "wrote music/Rock/Live/~Live.m3u8 2 [Rock/Live]",
        "wrote music/Pop/Live/~Live (2).m3u8 3 [Pop/Live]",
        "wrote music/Rock/~Rock.m3u8 3 [Rock]",
        "wrote music/Pop/Live/Sub/up/~up.m3u8 1 [Pop/Live/Sub/up]",
        "wrote music/~music.m3u8 6 []",
    };
    EXPECT_EQ(real.actions(), expected);
    EXPECT_EQ(readFile(music / "Rock/Live/~Live.m3u8"), kHeader + "a.mp3\r\nSub/b.mp3\r\n");
    EXPECT_EQ(readFile(music / "Rock/Live/~Live (2).m3u8"),
              kHeader + "a.mp3\r\nSub/b.mp3\r\nSub/up/r.mp3\r\n");
    EXPECT_EQ(readFile(music / "Rock/Live/Sub/~Sub.m3u8"), kHeader + "b.mp3\r\n");
    EXPECT_EQ(readFile(music / "Rock/~up.m3u8"), kHeader + "r.mp3\r\n");
}

TEST_F(Collisions, NamesAreNumberedInPreOrderThoughSubfoldersFinishFirst)
{
    Recorder recorder(dir.path().string());
    ASSERT_EQ(run(recorder), JobStatus::Ok);
    // Pre-order: music, A, A/CD1, A/CD1/CD1, B, B/CD1. The outer CD1 of A comes first and takes
    // the freed plain name although its subfolder's playlist is written before it; the earlier
    // playlist of that name goes with it, once it is written.
    EXPECT_EQ(readFile(music / "~CD1.m3u8"), kHeader + "A/CD1/a.mp3\r\nA/CD1/CD1/b.mp3\r\n");
    EXPECT_EQ(readFile(music / "~CD1 (3).m3u8"), kHeader + "A/CD1/CD1/b.mp3\r\n");
    EXPECT_EQ(readFile(music / "~CD1 (4).m3u8"), kHeader + "B/CD1/c.mp3\r\n");
    EXPECT_EQ(readFile(music / "~CD1 (2).m3u8"), "#EXTM3U\r\nmine\r\n");
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHeader + "A/CD1/a.mp3\r\nA/CD1/CD1/b.mp3\r\nB/x.mp3\r\nB/CD1/c.mp3\r\n");
    const std::vector<std::string> expected = {
        "wrote music/~CD1 (3).m3u8 1 [A/CD1/CD1]",
        "deleted music/~CD1.m3u8",
        "wrote music/~CD1.m3u8 2 [A/CD1]",
        "wrote music/~A.m3u8 2 [A]",
        "wrote music/~CD1 (4).m3u8 1 [B/CD1]",
        "wrote music/~B.m3u8 2 [B]",
        "wrote music/~music.m3u8 4 []",
    };
    EXPECT_EQ(recorder.actions(), expected);
}

TEST_F(Collisions, ADryRunCreatesNoCustomFolder)
{
    settings.destType = static_cast<int>(DestinationType::CustomFolder);
    settings.custDest = (dir / "lists").string();
    Recorder preview(dir.path().string());
    ASSERT_EQ(run(preview, true), JobStatus::Ok);
    EXPECT_FALSE(fs::exists(dir / "lists"));
    Recorder real(dir.path().string());
    ASSERT_EQ(run(real), JobStatus::Ok);
    EXPECT_EQ(preview.actions(), real.actions());
    EXPECT_TRUE(fs::exists(dir / "lists/~CD1 (2).m3u8"));
}

TEST_F(Collisions, AStopBeforeTheRunChangesNothing)
{
    // The custom folder's earlier playlists are read before the music folder is walked: the
    // stop reaches that walk too.
    writeFile(dir / "lists/~old.m3u8", kHeader);
    for (const int destType : {0, 2}) {
        settings.destType = destType;
        settings.custDest = (dir / "lists").string();
        const auto before = snapshot(dir.path());
        std::stop_source stop;
        stop.request_stop();
        Recorder recorder(dir.path().string());
        EXPECT_EQ(run(recorder, false, stop.get_token()), JobStatus::Stopped) << destType;
        EXPECT_EQ(snapshot(dir.path()), before) << destType;
        EXPECT_EQ(stats.playlistsCreated + stats.playlistsDeleted, 0) << destType;
        EXPECT_TRUE(recorder.actions().empty()) << destType;
    }
}

// A stop while the earlier playlists of the custom folder are deleted, side by side in its 2000
// subfolders: each deletion reported happened, each one not reported did not. So many that the
// sequencer waits for room in every writer's lane, so the first deletion is done and reported
// before the folder is left, whatever else the machine is doing.
TEST_F(RunControlTest, AStopWhileTheCustomFolderIsCleanedReportsExactlyWhatIsGone)
{
    class StopAtFirstDeletion : public Recorder {
    public:
        using Recorder::Recorder;
        void playlistDeleted(const std::string& path) override
        {
            Recorder::playlistDeleted(path);
            stop.request_stop();
        }
        std::stop_source stop;
    };
    writeFile(music / "a.mp3");
    constexpr int kFolders = 2000;
    for (int i = 0; i < kFolders; ++i)
        writeFile(dir / "lists" / std::to_string(i) / "~old.m3u8", kHeader);
    settings.destType = static_cast<int>(DestinationType::CustomFolder);
    settings.custDest = (dir / "lists").string();
    settings.delPrev = true;
    settings.threads = 4;
    StopAtFirstDeletion recorder(dir.path().string());
    EXPECT_EQ(run(recorder, false, recorder.stop.get_token()), JobStatus::Stopped);
    int kept = 0;
    for (int i = 0; i < kFolders; ++i)
        kept += fs::exists(dir / "lists" / std::to_string(i) / "~old.m3u8");
    EXPECT_GE(stats.playlistsDeleted, 1);
    EXPECT_EQ(stats.playlistsDeleted, kFolders - kept);
    EXPECT_GT(kept, 0);
    for (const std::string& action : recorder.actions()) {
        if (action.starts_with("deleted ")) {
            EXPECT_FALSE(fs::exists(dir / action.substr(8))) << action;
        }
    }
}

// Asks for a stop as soon as the first playlist is written.
class StopAfterFirst : public Recorder {
public:
    using Recorder::Recorder;
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override
    {
        Recorder::playlistWritten(path, folder, entries);
        stop.request_stop();
    }
    std::stop_source stop;
};

TEST_F(Collisions, AStopWhileWritingCompletesThatPlaylistAndLeavesNoOther)
{
    StopAfterFirst recorder(dir.path().string());
    EXPECT_EQ(run(recorder, false, recorder.stop.get_token()), JobStatus::Stopped);
    EXPECT_EQ(stats.playlistsCreated, 1);
    EXPECT_EQ(readFile(music / "~CD1 (3).m3u8"), kHeader + "A/CD1/CD1/b.mp3\r\n");
    // Nothing else: neither the playlists still being formed nor temporary files. The earlier
    // playlist whose name a playlist never written was to take stays.
    EXPECT_EQ(stats.playlistsDeleted, 0);
    EXPECT_EQ(test::namesIn(music), (std::vector<std::string>{"A", "B", "~CD1 (2).m3u8",
                                                              "~CD1 (3).m3u8", "~CD1.m3u8"}));
    EXPECT_EQ(readFile(music / "~CD1.m3u8"), kHeader);
    EXPECT_NE(summaryText(stats, true).find("\nRun stopped before the end"), std::string::npos);
}

TEST_F(RunControlTest, AStopWhileReadersWriteAheadReportsEveryPlaylistOnDisk)
{
    // Readers link a folder's own playlist as soon as they have read it, ahead of the walk: a
    // stop must still account for each of them, and leave nothing half-done.
    for (int i = 0; i < 300; ++i)
        writeFile(music / ("f" + std::to_string(i / 30)) / ("CD" + std::to_string(i % 30)) / "a.mp3");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.threads = 8;
    StopAfterFirst recorder(dir.path().string());
    EXPECT_EQ(run(recorder, false, recorder.stop.get_token()), JobStatus::Stopped);
    int onDisk = 0;
    for (fs::recursive_directory_iterator it(music), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (fs::is_regular_file(it->status()) && name != "a.mp3") {
            EXPECT_TRUE(name.ends_with(".m3u8")) << it->path();
            ++onDisk;
        }
    }
    EXPECT_GE(onDisk, 1);
    EXPECT_EQ(stats.playlistsCreated, onDisk);
    EXPECT_EQ(static_cast<int>(recorder.actions().size()), onDisk);
}

// With subfolders included the walk forms each playlist and, with several threads, the linking
// threads create, write and link it: the playlists, their names and what the observer hears are
// those of a run on one thread, and of a dry run. A playlist too big for its buffer gets its
// file on the way.
TEST_F(RunControlTest, WithSubfoldersIncludedManyThreadsWriteWhatOneWrites)
{
    writeFile(music / "Z/Live/a.mp3");
    writeFile(music / "Z/Live/Disc 2/b.mp3");
    fs::create_directories(music / "A");
    fs::create_directory_symlink("../Z/Live", music / "A/Live");
    for (int i = 0; i < 400; ++i) // over 80 KB of entries in ~Long and ~music
        writeFile(music / "Long" / (std::string(200, 'x') + std::to_string(i) + ".mp3"));
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = true;
    std::vector<std::vector<std::string>> heard;
    std::vector<std::map<std::string, std::string>> written;
    for (const unsigned threads : {1u, 8u}) {
        std::vector<fs::path> earlier;
        for (fs::recursive_directory_iterator it(music), end; it != end; ++it)
            if (it->path().extension() == ".m3u8")
                earlier.push_back(it->path());
        for (const fs::path& playlist : earlier)
            fs::remove(playlist);
        settings.threads = threads;
        Recorder preview(dir.path().string());
        ASSERT_EQ(run(preview, true), JobStatus::Ok) << threads;
        Recorder recorder(dir.path().string());
        ASSERT_EQ(run(recorder), JobStatus::Ok) << threads;
        EXPECT_EQ(preview.actions(), recorder.actions()) << threads;
        heard.push_back(recorder.actions());
        written.push_back(snapshot(music));
    }
    EXPECT_EQ(heard[0], heard[1]);
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(stats.playlistsCreated, 8);
    // The alias is left first; both playlists land in Z/Live.
    EXPECT_EQ(test::namesIn(music / "Z/Live"),
              (std::vector<std::string>{"Disc 2", "a.mp3", "~Live (2).m3u8", "~Live.m3u8"}));
    EXPECT_EQ(readFile(music / "Z/Live/~Live.m3u8"), kHeader + "a.mp3\r\nDisc 2/b.mp3\r\n");
    const std::string longList = readFile(music / "Long/~Long.m3u8");
    EXPECT_EQ(std::count(longList.begin(), longList.end(), '\n'), 402);
}

// Replacing the playlists of earlier runs in a folder the walk reaches twice (its own path and a
// link): the playlists a linking thread has just written there are never taken for earlier ones.
TEST_F(RunControlTest, WithSubfoldersIncludedManyThreadsReplaceEarlierPlaylistsAsOneDoes)
{
    writeFile(music / "Z/Y/X/Live/a.mp3");
    writeFile(music / "Z/Y/X/Live/Disc 2/b.mp3");
    writeFile(music / "Z/c.mp3");
    fs::create_directories(music / "A");
    fs::create_directory_symlink("../Z/Y/X/Live", music / "A/Live");
    // Enough folders between the two, and Z/Y/X/Live deep enough, that the readers mostly read
    // it after A/Live's playlists are linked into it.
    for (int i = 0; i < 200; ++i)
        writeFile(music / "M" / std::to_string(i) / "d.mp3");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = true;
    settings.delPrev = true;
    settings.threads = 1;
    Recorder first(dir.path().string());
    ASSERT_EQ(run(first), JobStatus::Ok);
    const auto written = snapshot(music);
    Recorder again(dir.path().string());
    ASSERT_EQ(run(again), JobStatus::Ok);
    EXPECT_EQ(snapshot(music), written);
    EXPECT_EQ(stats.playlistsDeleted, stats.playlistsCreated);
    // Even rounds start without earlier playlists: then every playlist the run lists is its own.
    settings.threads = 8;
    for (int round = 0; round < 10; ++round) {
        if (round % 2 == 0)
            for (const auto& [path, content] : written)
                if (path.ends_with(".m3u8"))
                    fs::remove(path);
        Recorder recorder(dir.path().string());
        ASSERT_EQ(run(recorder), JobStatus::Ok);
        EXPECT_EQ(recorder.actions(), (round % 2 == 0 ? first : again).actions()) << round;
        EXPECT_EQ(snapshot(music), written) << round;
    }
}

// In the source and the custom folder every playlist of a run with subfolders included lands in
// one folder, named in pre-order as the walk enters its folder; with several threads they are
// linked in any order, and still named, written and reported as on one thread.
TEST_F(RunControlTest, InTheSourceAndCustomFoldersManyThreadsNameAsOneDoes)
{
    const auto makeTree = [](const fs::path& root) {
        for (int i = 0; i < 60; ++i) // folders of three names, many of each
            writeFile(root / "music" / ("f" + std::to_string(i / 6)) / ("CD" + std::to_string(i % 3)) /
                      ("g" + std::to_string(i % 2)) / "a.mp3");
        // Folders whose own names are what others' numbered names become.
        writeFile(root / "music/f9/CD0 (2)/a.mp3");
        writeFile(root / "music/f8/CD2 (3)/a.mp3");
        writeFile(root / "music/~CD1.m3u8", kHeader);                 // an earlier one
        writeFile(root / "music/~CD1 (2).m3u8", "#EXTM3U\r\nmine\r\n"); // the user's
    };
    // Each playlist by its path below `root`, with `root` taken out of its absolute entries.
    const auto playlists = [](const fs::path& root) {
        std::map<std::string, std::string> found;
        for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
            if (it->path().extension() != ".m3u8")
                continue;
            std::string content = readFile(it->path());
            for (std::size_t at; (at = content.find(root.string())) != std::string::npos;)
                content.replace(at, root.string().size(), "ROOT");
            found[fs::relative(it->path(), root).string()] = std::move(content);
        }
        return found;
    };
    settings.recurse = true;
    for (const auto destination : {DestinationType::SourceFolder, DestinationType::CustomFolder}) {
        for (const bool deletes : {false, true}) {
            std::vector<std::vector<std::string>> heard;
            std::vector<std::map<std::string, std::string>> written;
            for (const unsigned threads : {1u, 8u}) {
                const fs::path root = dir / (std::to_string(static_cast<int>(destination)) +
                                             (deletes ? "d" : "") + "-" + std::to_string(threads));
                makeTree(root);
                settings.srcDir = (root / "music").string();
                settings.destType = static_cast<int>(destination);
                settings.custDest = (root / "lists").string();
                settings.delPrev = deletes;
                settings.threads = threads;
                Recorder recorder(root.string());
                ASSERT_EQ(run(recorder), JobStatus::Ok) << threads;
                heard.push_back(recorder.actions());
                written.push_back(playlists(root));
            }
            EXPECT_EQ(heard[0], heard[1]) << static_cast<int>(destination) << deletes;
            EXPECT_EQ(written[0], written[1]) << static_cast<int>(destination) << deletes;
            EXPECT_EQ(stats.playlistsCreated, 10 + 30 + 60 + 2 + 1) << static_cast<int>(destination) << deletes;
        }
    }
}

// After a stop, each playlist on disk is complete and reported, whichever thread linked it.
TEST_F(RunControlTest, WithSubfoldersIncludedAStopReportsEveryPlaylistOnDisk)
{
    for (int i = 0; i < 300; ++i)
        writeFile(music / ("f" + std::to_string(i / 30)) / ("CD" + std::to_string(i % 30)) / "a.mp3");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = true;
    settings.threads = 8;
    StopAfterFirst recorder(dir.path().string());
    const JobStatus status = run(recorder, false, recorder.stop.get_token());
    EXPECT_TRUE(status == JobStatus::Stopped || status == JobStatus::Ok) << static_cast<int>(status);
    std::vector<std::string> onDisk;
    for (fs::recursive_directory_iterator it(music), end; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (fs::is_regular_file(it->status()) && name != "a.mp3") {
            EXPECT_TRUE(name.ends_with(".m3u8")) << it->path();
            EXPECT_EQ(readFile(it->path()).rfind(kHeader, 0), 0u) << it->path();
            onDisk.push_back("wrote " + fs::relative(it->path(), dir.path()).string());
        }
    }
    EXPECT_GE(onDisk.size(), 1u);
    EXPECT_EQ(stats.playlistsCreated, static_cast<int>(onDisk.size()));
    std::vector<std::string> reported;
    for (const std::string& action : recorder.actions())
        reported.push_back(action.substr(0, action.rfind(' ', action.rfind(" [") - 1)));
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, onDisk);
}

// Earlier playlists are deleted by the threads that link, side by side: whenever a stop comes,
// each deletion reported happened, and each earlier playlist not reported is still there.
TEST_F(RunControlTest, AStopWhileDeletingOnManyThreadsReportsExactlyWhatIsGone)
{
    class StopAt : public Recorder {
    public:
        StopAt(std::string root, bool atDeletion) : Recorder(std::move(root)), atDeletion_(atDeletion) {}
        void playlistDeleted(const std::string& path) override
        {
            Recorder::playlistDeleted(path);
            if (atDeletion_)
                stop.request_stop();
        }
        void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override
        {
            Recorder::playlistWritten(path, folder, entries);
            stop.request_stop();
        }
        std::stop_source stop;

    private:
        bool atDeletion_;
    };
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.delPrev = true;
    settings.threads = 8;
    for (const bool atDeletion : {true, false}) {
        const fs::path tree = music / (atDeletion ? "stop at a deletion" : "stop at a playlist");
        settings.srcDir = tree.string();
        for (int i = 0; i < 300; ++i) {
            const fs::path folder = tree / ("f" + std::to_string(i / 30)) / ("CD" + std::to_string(i % 30));
            writeFile(folder / "a.mp3");
            writeFile(folder / "~old.m3u8", kHeader);
        }
        StopAt recorder(dir.path().string(), atDeletion);
        // Reports follow the threads' work: rarely, the stop comes when all is done.
        const JobStatus status = run(recorder, false, recorder.stop.get_token());
        EXPECT_TRUE(status == JobStatus::Stopped || status == JobStatus::Ok) << static_cast<int>(status);
        int oldLeft = 0, written = 0;
        for (fs::recursive_directory_iterator it(tree), end; it != end; ++it) {
            const std::string name = it->path().filename().string();
            if (fs::is_directory(it->status()) || name == "a.mp3")
                continue;
            if (name == "~old.m3u8")
                ++oldLeft;
            else if (name.starts_with("~CD") && name.ends_with(".m3u8"))
                ++written;
            else
                ADD_FAILURE() << "left behind: " << it->path();
        }
        EXPECT_GE(stats.playlistsDeleted, 1) << atDeletion;
        EXPECT_EQ(stats.playlistsDeleted, 300 - oldLeft) << atDeletion;
        EXPECT_EQ(stats.playlistsCreated, written) << atDeletion;
        for (const std::string& action : recorder.actions()) {
            if (action.starts_with("deleted ")) {
                EXPECT_FALSE(fs::exists(dir / action.substr(8))) << action;
            }
        }
    }
}

// A stop comes to an end quickly wherever the run is: at ten points of a run over 3,000
// folders the run returns within half a second of the request (in practice a few
// milliseconds: no single step of a run takes longer than a folder's).
TEST_F(RunControlTest, AStopAnywhereEndsTheRunAtOnce)
{
    for (int i = 0; i < 3000; ++i)
        writeFile(music / ("f" + std::to_string(i / 100)) / ("a" + std::to_string(i)) / "x.mp3");
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.delPrev = true;
    settings.threads = 16;
    // Stops the run when it is through with a given share of the folders.
    class StopAtShare : public Recorder {
    public:
        StopAtShare(std::string root, double at) : Recorder(std::move(root)), at_(at) {}
        void progressed(const RunProgress& progress) override
        {
            Recorder::progressed(progress);
            if (progress.share >= at_ && !stop.stop_requested()) {
                requested = std::chrono::steady_clock::now();
                stop.request_stop();
            }
        }
        std::stop_source stop;
        std::chrono::steady_clock::time_point requested;

    private:
        double at_;
    };
    for (int point = 0; point < 10; ++point) {
        StopAtShare recorder(dir.path().string(), point / 10.0);
        const JobStatus status = run(recorder, false, recorder.stop.get_token());
        const auto took = std::chrono::steady_clock::now() - recorder.requested;
        EXPECT_TRUE(status == JobStatus::Stopped || status == JobStatus::Ok) << point;
        EXPECT_TRUE(recorder.stop.stop_requested()) << point;
        EXPECT_LT(took, std::chrono::milliseconds(500)) << point;
    }
}

} // namespace
} // namespace zelvoni
