// Whole runs on a tree big enough that the threads really race: more than 200 folders, names
// that collide 25 times each, earlier playlists whose names the new ones take, folder links in
// and out of the music folder, a playlist too big for memory, entries that do not convert, and
// runs that leave unchanged playlists alone. A run on sixteen threads must leave the same tree
// as a run on one, and its observer must hear the same calls in the same order (but for the
// phases and counts, which say how far it is).
#include "engine/job.h"
#include "platform/newfile.h"

#include "engine/runrecorder.h"
#include "ordering/sortkey.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::Recorder;
using test::snapshot;
using test::writeFile;

const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

// The tree, below `root`: the music folder and, beside it, what links lead to and the custom
// playlist folder.
void makeTree(const fs::path& root)
{
    const fs::path music = root / "music";
    for (int artist = 0; artist < 8; ++artist)
        for (int album = 0; album < 25; ++album) {
            // Eight album names, 25 folders of each: in the music or the custom folder every
            // playlist name collides.
            const fs::path folder = music / ("Artist " + std::to_string(artist)) /
                                    ("CD" + std::to_string(album % 8)) / std::to_string(album);
            writeFile(folder / "01 a.mp3");
            writeFile(folder / "02 b.mp3");
            // Earlier playlists whose names the new ones take, and a stale one.
            if (album % 3 == 0)
                writeFile(folder / ("~" + std::to_string(album) + ".m3u"), kHeader + "x.mp3\r\n");
            if (album % 7 == 0)
                writeFile(folder / "~Gone.m3u", kHeader);
        }
    writeFile(music / "Artist 2/CD3/\xC5\x81\xC3\xB3" "d\xC5\xBA.mp3"); // not in Latin-1
    writeFile(music / "Artist 2/Caf\xC3\xA9/#1 Hit.mp3");                   // fits, with "./"
    writeFile(music / "Artist 5/CD0 (2)/x.mp3"); // named as another's numbered name
    for (int i = 0; i < 400; ++i)                // more than one piece of content to spill
        writeFile(music / "Long" / (std::string(200, 'x') + std::to_string(i) + ".mp3"));
    // Earlier playlists in the music folder: one of the run's, one of the user's.
    writeFile(music / "~CD1.m3u", kHeader);
    writeFile(music / "~CD2 (2).m3u", "#EXTM3U\r\nmine\r\n");
    writeFile(music / "Artist 1/CD5/5/~5.m3u", "#EXTM3U\r\nmine too\r\n");
    // A folder reached by its own path and through links, before and after it in the walk;
    // one that leads out of the music folder; a link back up; one that cannot be followed.
    writeFile(music / "Rock/r.mp3");
    writeFile(music / "Rock/Live/a.mp3");
    writeFile(music / "Rock/Live/Sub/b.mp3");
    fs::create_directory_symlink("../../../Rock", music / "Rock/Live/Sub/up");
    fs::create_directories(music / "Pop");
    fs::create_directories(music / "Zed");
    fs::create_directory_symlink("../Rock/Live", music / "Pop/Live");
    fs::create_directory_symlink("../Rock/Live", music / "Zed/Live");
    writeFile(root / "outside/Live/o.mp3");
    fs::create_directory_symlink(root / "outside/Live", music / "Pop/Out");
    fs::create_symlink("loop", music / "Artist 4/loop");
    // What the exclusions leave out: folders by their names, one through a link, one marked;
    // and folders whose natural order is not their listing order, one reached by a link from
    // the other (own path first in natural order only).
    writeFile(music / "Audiobooks/Book 1/b.mp3");
    writeFile(music / "_incoming/i.mp3");
    fs::create_directory_symlink("../Audiobooks", music / "Zed/Books");
    writeFile(music / "Artist 6/CD3/.nomedia");
    writeFile(music / "Disc 9/Live/d.mp3");
    writeFile(music / "Disc 10/e.mp3");
    fs::create_directory_symlink("../Disc 9/Live", music / "Disc 10/Live");
    // The custom folder's earlier playlists, in it and below it.
    writeFile(root / "lists/~CD4.m3u", kHeader);
    writeFile(root / "lists/old/~x.m3u", kHeader);
}

// The first difference of two lists, for a readable failure.
template <typename List> std::string firstDifference(const List& a, const List& b)
{
    auto ia = a.begin(), ib = b.begin();
    for (std::size_t i = 0;; ++i, ++ia, ++ib) {
        if (ia == a.end() || ib == b.end())
            return ia == a.end() && ib == b.end() ? "" : "one list ends at " + std::to_string(i);
        if (!(*ia == *ib)) {
            std::ostringstream out;
            out << "at " << i << ": " << testing::PrintToString(*ia) << " against "
                << testing::PrintToString(*ib);
            return out.str();
        }
    }
}

struct Scenario {
    int destType;
    bool recurse;
    bool delPrev;
    bool options = false; // natural order, exclusions, "#EXTINF:" lines
    friend std::ostream& operator<<(std::ostream& os, const Scenario& s)
    {
        return os << "destType " << s.destType << (s.recurse ? ", subfolders" : "")
                  << (s.delPrev ? ", delete previous" : "")
                  << (s.options ? ", natural order, exclusions, #EXTINF" : "");
    }
};

// What one run did: its status, counters, every action heard and the whole tree after it.
struct Outcome {
    JobStatus status;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::vector<std::string> calls;
    std::map<std::string, std::string> tree;
};

// The phases and the share of the run done only ever go forward, and the share ends at 1.
void expectProgressGoesForward(const Recorder& recorder)
{
    const std::vector<std::string> order = {"phase scanning", "phase deleting", "phase writing"};
    std::size_t at = 0;
    for (const std::string& phase : recorder.phases()) {
        const auto found = std::find(order.begin() + static_cast<std::ptrdiff_t>(at), order.end(), phase);
        EXPECT_NE(found, order.end()) << phase << " after " << order[at];
        at = static_cast<std::size_t>(found - order.begin());
    }
    EXPECT_TRUE(std::is_sorted(recorder.shares.begin(), recorder.shares.end()));
    ASSERT_FALSE(recorder.shares.empty());
    EXPECT_EQ(recorder.shares.back(), 1);
    // Steps along the way, not just the end.
    EXPECT_GE(std::count_if(recorder.shares.begin(), recorder.shares.end(),
                            [](double share) { return share > 0 && share < 1; }),
              5);
}

class WholeRun : public testing::TestWithParam<Scenario> {
protected:
    WholeRun()
    {
        settings.srcDir = (root / "music").string();
        settings.custDest = (root / "lists").string();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.sort1 = static_cast<int>(SortKey::FileName);
        settings.plFormat = 0; // Latin-1, so that some entries do not convert
        settings.destType = GetParam().destType;
        settings.recurse = GetParam().recurse;
        settings.delPrev = GetParam().delPrev;
        if (GetParam().options) {
            settings.naturalOrder = true;
            settings.excludes = {"audio*", "_*"};
            settings.extInf = true;
        }
    }

    Outcome run(unsigned threads, bool dryRun = false)
    {
        settings.threads = threads;
        Outcome outcome;
        Recorder recorder(root.string());
        outcome.status = runJob(settings, outcome.stats, outcome.issues,
                                RunControl{&recorder, {}, dryRun});
        outcome.calls = recorder.actions();
        outcome.tree = snapshot(root);
        expectProgressGoesForward(recorder);
        return outcome;
    }

    // The same run twice on the tree made anew: on one thread and on sixteen. With earlier
    // playlists deleted, each is followed by a second run over what it wrote, and by a third
    // that leaves unchanged playlists alone, after a few folders got another file.
    void expectTheSameOnAnyThreads()
    {
        std::vector<Outcome> one, many;
        for (const unsigned threads : {1u, 16u}) {
            fs::remove_all(root);
            makeTree(root);
            std::vector<Outcome>& outcomes = threads == 1 ? one : many;
            // A dry run decides as the real run does and changes nothing.
            const auto previewFirst = [&](const Outcome& real) {
                const auto before = snapshot(root);
                const Outcome preview = run(threads, true);
                EXPECT_EQ(preview.tree, before);
                EXPECT_EQ(firstDifference(real.calls, preview.calls), "");
            };
            if (threads == 16)
                previewFirst(one.front());
            outcomes.push_back(run(threads));
            if (settings.delPrev) {
                outcomes.push_back(run(threads));
                for (int album = 0; album < 25; album += 4)
                    writeFile(root / "music/Artist 3" / ("CD" + std::to_string(album % 8)) /
                              std::to_string(album) / "03 c.mp3");
                writeFile(root / "music/Long/new.mp3");
                settings.keepUnchanged = true;
                if (threads == 16)
                    previewFirst(one.back());
                outcomes.push_back(run(threads));
                settings.keepUnchanged = false;
            }
        }
        for (std::size_t i = 0; i < one.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i + 1));
            EXPECT_EQ(one[i].status, JobStatus::Ok);
            EXPECT_EQ(many[i].status, one[i].status);
            EXPECT_EQ(firstDifference(one[i].calls, many[i].calls), "");
            EXPECT_EQ(firstDifference(one[i].issues, many[i].issues), "");
            EXPECT_EQ(firstDifference(one[i].tree, many[i].tree), "");
            EXPECT_EQ(many[i].stats.playlistsCreated, one[i].stats.playlistsCreated);
            EXPECT_EQ(many[i].stats.playlistsDeleted, one[i].stats.playlistsDeleted);
            EXPECT_EQ(many[i].stats.playlistsUnchanged, one[i].stats.playlistsUnchanged);
            EXPECT_EQ(many[i].stats.foldersUnread, 1);
        }
        // What the tree shows the runs did, so that "the same" is not "the same nothing".
        EXPECT_GE(one.front().stats.playlistsCreated, 200);
        EXPECT_FALSE(one.front().issues.empty());
        if (settings.delPrev) {
            EXPECT_EQ(one[1].stats.playlistsDeleted, one.front().stats.playlistsCreated);
            // The third run kept most playlists and replaced those that list the new files.
            const JobStats& kept = one[2].stats;
            EXPECT_GE(kept.playlistsUnchanged, 150);
            EXPECT_GE(kept.playlistsCreated, 7);
            EXPECT_EQ(kept.playlistsCreated + kept.playlistsUnchanged,
                      one[1].stats.playlistsCreated);
            EXPECT_EQ(kept.playlistsDeleted, kept.playlistsCreated);
        }
        const auto excluded = std::count_if(one.front().calls.begin(), one.front().calls.end(),
                                            [](const std::string& call) {
                                                return call.starts_with("excluded ");
                                            });
        EXPECT_EQ(excluded, settings.excludes.empty() ? 1 : 4); // the marked folder always
    }

    test::TempDir dir;
    const fs::path root = dir / "tree";
    JobSettings settings;
};

TEST_P(WholeRun, SixteenThreadsDoWhatOneDoes)
{
    expectTheSameOnAnyThreads();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WholeRun, testing::Values(
    Scenario{0, false, false}, Scenario{0, false, true}, Scenario{0, true, false}, Scenario{0, true, true},
    Scenario{1, false, false}, Scenario{1, false, true}, Scenario{1, true, false}, Scenario{1, true, true},
    Scenario{2, false, false}, Scenario{2, false, true}, Scenario{2, true, false}, Scenario{2, true, true},
    Scenario{0, false, true, true}, Scenario{0, true, false, true}, Scenario{1, false, false, true},
    Scenario{1, true, true, true}, Scenario{2, false, false, true}, Scenario{2, true, true, true}));

// A stop while several threads write: the playlists that were being linked complete, nothing
// else is started, and what the observer heard is what is on disk.
class StoppedRun : public WholeRun {};

// The stop of StoppedRun: requested by the writer that begins the kStopAt-th new file.
constexpr int kStopAt = 20;
std::atomic<int> filesBegun = 0;
std::stop_source* stopAtFile = nullptr;

boost::system::error_code stopAtTheLastFile(platform::NewFile::Method&)
{
    if (++filesBegun == kStopAt)
        stopAtFile->request_stop();
    return {};
}

// A run that `stop` can stop, with `hook` called at the start of every new file.
JobStatus runWithNewFileHook(const JobSettings& settings, Recorder& recorder, std::stop_source& stop,
                             platform::NewFileHook hook, JobStats& stats)
{
    platform::setNewFileHook(hook);
    std::vector<ConversionIssue> issues;
    const JobStatus status =
        runJob(settings, stats, issues, RunControl{&recorder, stop.get_token(), false});
    platform::setNewFileHook(nullptr);
    return status;
}

TEST_P(StoppedRun, CompletesOnlyWhatWasBeingLinkedAndReportsWhatIsOnDisk)
{
    makeTree(root);
    const auto before = snapshot(root);
    settings.threads = 4; // three writing threads: few enough that a queue builds up behind them
    Recorder recorder(root.string());
    std::stop_source stop;
    filesBegun = 0;
    stopAtFile = &stop;
    JobStats stats;
    ASSERT_EQ(runWithNewFileHook(settings, recorder, stop, stopAtTheLastFile, stats),
              JobStatus::Stopped);

    // Every playlist reported is on disk, complete, and every one on disk was reported; every
    // deletion reported happened, every earlier playlist not reported is still there.
    const auto after = snapshot(root);
    std::set<std::string> written, deleted;
    for (const std::string& call : recorder.actions()) {
        if (call.starts_with("wrote ")) // "wrote PATH ENTRIES [FOLDER]"
            written.insert(call.substr(6, call.rfind(' ', call.rfind(" [") - 1) - 6));
        else if (call.starts_with("deleted "))
            deleted.insert(call.substr(8));
    }
    // A playlist of the run may have taken the name of an earlier one it replaced.
    const auto changed = [](const auto& tree, const std::pair<const std::string, std::string>& entry) {
        const auto found = tree.find(entry.first);
        return found == tree.end() || found->second != entry.second;
    };
    int onDisk = 0;
    for (const auto& entry : after) {
        const std::string shown = entry.first.substr(root.string().size() + 1);
        if (changed(before, entry)) {
            ++onDisk;
            EXPECT_TRUE(entry.second.starts_with(kHeader) && entry.second.ends_with("\r\n")) << shown;
            EXPECT_EQ(written.count(shown), 1u) << shown;
        }
    }
    for (const auto& entry : before) {
        const std::string shown = entry.first.substr(root.string().size() + 1);
        // Gone or replaced exactly when its deletion was reported.
        EXPECT_EQ(changed(after, entry), deleted.count(shown) == 1) << shown;
    }
    EXPECT_EQ(stats.playlistsCreated, onDisk);
    EXPECT_EQ(stats.playlistsDeleted, static_cast<int>(deleted.size()));
    // The playlists begun before the stop complete, and those the other threads had taken up
    // (two writers; or, where the readers write each folder's own playlist, three readers, whose
    // playlists may be ahead of the walk): nothing else is started.
    const bool readersWrite = settings.destType == 1 && !settings.delPrev;
    EXPECT_GE(onDisk, kStopAt);
    EXPECT_LE(onDisk, kStopAt + (readersWrite ? 3 : 2));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, StoppedRun, testing::Values(
    Scenario{1, false, true}, Scenario{1, true, false}, Scenario{0, false, true},
    Scenario{1, false, false}));

// A stop while the walk lags behind readers that write their folders' own playlists: the
// observer takes its time over the first playlist, the readers write on meanwhile, and the stop
// comes then. What they wrote ahead of the walk is on disk, and is reported, in walk order; with
// subfolders included, the music folder's playlist, which lists them all, is never written.
class ReadersThatWrite : public testing::TestWithParam<bool> {};

TEST_P(ReadersThatWrite, AStopReportsWhatTheyWroteAheadOfTheWalk)
{
    test::TempDir dir;
    const fs::path music = dir / "music";
    constexpr int kFolders = 300;
    for (int folder = 0; folder < kFolders; ++folder)
        writeFile(music / ("f" + std::to_string(1000 + folder)) / "a.mp3");
    JobSettings settings;
    settings.srcDir = music.string();
    settings.exts = {".mp3"};
    settings.prefix = "~";
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.recurse = GetParam();
    settings.threads = 4;

    std::stop_source stop;
    class Lagging : public Recorder {
    public:
        Lagging(std::string root, std::stop_source& stop) : Recorder(std::move(root)), stop_(stop) {}
        void playlistWritten(const std::string& path, const std::string& folder,
                             std::int64_t entries) override
        {
            Recorder::playlistWritten(path, folder, entries);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (filesBegun < 40 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stop_.request_stop();
        }

    private:
        std::stop_source& stop_;
    } recorder(dir.path().string(), stop);
    filesBegun = 0;
    const auto countFiles = [](platform::NewFile::Method&) {
        ++filesBegun;
        return boost::system::error_code();
    };
    JobStats stats;
    ASSERT_EQ(runWithNewFileHook(settings, recorder, stop, countFiles, stats), JobStatus::Stopped);

    std::vector<std::string> onDisk, reported;
    for (const auto& [path, content] : snapshot(dir.path()))
        if (path.ends_with(".m3u8")) {
            onDisk.push_back(path.substr(dir.path().string().size() + 1));
            EXPECT_EQ(content, kHeader + "a.mp3\r\n") << path;
        }
    for (const std::string& call : recorder.actions())
        if (call.starts_with("wrote "))
            reported.push_back(call.substr(6, call.find(' ', 6) - 6));
    EXPECT_EQ(firstDifference(reported, onDisk), ""); // the tree lists them in walk order too
    EXPECT_GE(onDisk.size(), 40u);
    EXPECT_LT(onDisk.size(), static_cast<std::size_t>(kFolders));
    EXPECT_EQ(stats.playlistsCreated, static_cast<int>(onDisk.size()));
    EXPECT_EQ(stats.filesFound, static_cast<int>(onDisk.size())); // one file in each
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSubfolders, ReadersThatWrite, testing::Bool());

} // namespace
} // namespace zelvoni
