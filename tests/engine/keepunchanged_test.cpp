// Runs that leave unchanged playlists alone: an earlier playlist that holds exactly what the run
// would write under its name keeps its file (inode, times), every other one is replaced as
// before, and names and numbers are those of a run that rewrites everything.
#include "engine/earliercontent.h"
#include "engine/job.h"

#include "engine/runrecorder.h"
#include "engine/unprivileged.h"
#include "ordering/mediafiles.h"
#include "ordering/sortkey.h"
#include "platform/newfile.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::Recorder;
using test::readFile;
using test::snapshot;
using test::TempDir;
using test::writeFile;

const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

// What tells a file that was left alone from one written anew: its inode, its modification
// time, and those of the folder it is in (a name linked in or removed changes the folder).
struct FileMark {
    std::uint64_t inode = 0;
    std::int64_t modified = 0, folderModified = 0;
    bool operator==(const FileMark&) const = default;
};

std::int64_t modifiedAt(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Every playlist below `root` with its mark, by path below `root`.
std::map<std::string, FileMark> playlistMarks(const fs::path& root)
{
    std::map<std::string, FileMark> marks;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        if (it->path().extension() != ".m3u8")
            continue;
        struct stat info {};
        ::stat(it->path().c_str(), &info);
        marks[it->path().lexically_relative(root).string()] = {
            static_cast<std::uint64_t>(info.st_ino), modifiedAt(it->path()),
            modifiedAt(it->path().parent_path())};
    }
    return marks;
}

// Sets the modification time of every playlist and folder below `root` an hour back, so that
// a file written anew cannot have the same time by chance.
void ageTree(const fs::path& root)
{
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    std::vector<fs::path> paths{root};
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        paths.push_back(it->path());
    for (const fs::path& path : paths)
        ::utimensat(AT_FDCWD, path.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW);
}

// The paths whose mark differs between `before` and `after`, or that only one of them has.
std::set<std::string> changed(const std::map<std::string, FileMark>& before,
                              const std::map<std::string, FileMark>& after)
{
    std::set<std::string> paths;
    for (const auto& [path, mark] : before)
        if (!after.count(path) || !(after.at(path).inode == mark.inode &&
                                    after.at(path).modified == mark.modified))
            paths.insert(path);
    for (const auto& [path, mark] : after)
        if (!before.count(path))
            paths.insert(path);
    return paths;
}

boost::system::error_code noFileCanBeCreated(platform::NewFile::Method&)
{
    return boost::system::errc::make_error_code(boost::system::errc::no_space_on_device);
}

struct Layout {
    DestinationType destination;
    bool recurse;
    bool contentInMemory; // false: every earlier playlist is compared by reading its file
    unsigned threads;
    friend std::ostream& operator<<(std::ostream& os, const Layout& l)
    {
        return os << "destination " << static_cast<int>(l.destination)
                  << (l.recurse ? ", subfolders" : "")
                  << (l.contentInMemory ? "" : ", compared on disk") << ", threads " << l.threads;
    }
};

class KeepUnchanged : public testing::TestWithParam<Layout> {
protected:
    KeepUnchanged()
    {
        settings.srcDir = music.string();
        settings.custDest = (dir / "lists").string();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.sort1 = static_cast<int>(SortKey::FileName);
        settings.delPrev = true;
        settings.keepUnchanged = true;
        settings.destType = static_cast<int>(GetParam().destination);
        settings.recurse = GetParam().recurse;
        settings.threads = GetParam().threads;
        if (!GetParam().contentInMemory)
            setContentBudgetForTests(0);
        // Two folders named alike (numbered names), and one with more entries than go to a
        // playlist's file at once.
        writeFile(music / "a.mp3");
        writeFile(music / "Rock/CD1/1.mp3");
        writeFile(music / "Rock/CD1/2.mp3");
        writeFile(music / "Pop/CD1/3.mp3");
        for (int i = 0; i < 400; ++i)
            writeFile(music / "Long" / (std::string(200, 'x') + std::to_string(i) + ".mp3"));
    }
    ~KeepUnchanged() override
    {
        setContentBudgetForTests(-1);
        platform::setNewFileHook(nullptr);
    }

    // A run, real or dry, with what the observer heard.
    JobStatus run(bool dryRun = false)
    {
        Recorder recorder(dir.path().string());
        issues.clear();
        const JobStatus status = runJob(settings, stats, issues, RunControl{&recorder, {}, dryRun});
        heard = recorder.actions();
        return status;
    }

    TempDir dir;
    const fs::path music = dir / "music";
    JobSettings settings;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::vector<std::string> heard;
};

// Nothing changed: no playlist is deleted, created or written (not even an unnamed file, which
// here could not be created), every file keeps its inode and times, and the summary says so.
TEST_P(KeepUnchanged, ASecondRunOverAnUnchangedTreeTouchesNoPlaylist)
{
    ASSERT_EQ(run(), JobStatus::Ok);
    const int written = stats.playlistsCreated;
    ASSERT_GE(written, 4);
    ageTree(dir.path());
    const auto before = playlistMarks(dir.path());
    const auto contents = snapshot(dir.path());

    platform::setNewFileHook(noFileCanBeCreated);
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real run");
        ASSERT_EQ(run(dryRun), JobStatus::Ok);
        EXPECT_EQ(stats.playlistsUnchanged, written);
        EXPECT_EQ(stats.playlistsCreated, 0);
        EXPECT_EQ(stats.playlistsDeleted, 0);
        EXPECT_EQ(stats.playlistsFailed, 0);
        EXPECT_EQ(summaryText(stats), "Files found: 404\nPlaylists created: 0\nOld playlists "
                                      "deleted: 0\nPlaylists unchanged: " +
                                          std::to_string(written));
        for (const std::string& call : heard)
            EXPECT_TRUE(call.starts_with("kept ")) << call;
        EXPECT_EQ(playlistMarks(dir.path()), before);
        EXPECT_EQ(snapshot(dir.path()), contents);
    }
}

// One folder changed: its playlist is written anew (and with subfolders included those of the
// folders above it), every other one stays; the dry run says so beforehand.
TEST_P(KeepUnchanged, AChangedFolderRewritesOnlyThePlaylistsThatListIt)
{
    ASSERT_EQ(run(), JobStatus::Ok);
    ageTree(dir.path());
    const auto before = playlistMarks(dir.path());
    writeFile(music / "Rock/CD1/3.mp3");

    ASSERT_EQ(run(true), JobStatus::Ok);
    const std::vector<std::string> previewed = heard;
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(heard, previewed);

    // In one folder for all, Pop's CD1 comes first in the walk and has the plain name.
    const bool individual = GetParam().destination == DestinationType::IndividualFolders;
    const std::string where = GetParam().destination == DestinationType::SourceFolder ? "music/"
                                                                                      : "lists/";
    const std::string playlist = individual ? "music/Rock/CD1/~CD1.m3u8" : where + "~CD1 (2).m3u8";
    std::set<std::string> expected{playlist};
    if (GetParam().recurse) {
        expected.insert((individual ? "music/Rock/" : where) + "~Rock.m3u8");
        expected.insert((individual ? "music/" : where) + "~music.m3u8");
    }
    EXPECT_EQ(changed(before, playlistMarks(dir.path())), expected);
    EXPECT_EQ(stats.playlistsCreated, static_cast<int>(expected.size()));
    EXPECT_EQ(stats.playlistsDeleted, static_cast<int>(expected.size()));
    EXPECT_EQ(stats.playlistsUnchanged + stats.playlistsCreated, static_cast<int>(before.size()));
    EXPECT_TRUE(readFile(dir / playlist).ends_with("3.mp3\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeepUnchanged,
    testing::Values(Layout{DestinationType::SourceFolder, false, true, 1},
                    Layout{DestinationType::SourceFolder, true, true, 8},
                    Layout{DestinationType::SourceFolder, true, false, 1},
                    Layout{DestinationType::IndividualFolders, false, true, 8},
                    Layout{DestinationType::IndividualFolders, true, true, 1},
                    Layout{DestinationType::IndividualFolders, true, false, 8},
                    Layout{DestinationType::CustomFolder, false, false, 8},
                    Layout{DestinationType::CustomFolder, true, true, 1}));

TagInfo titled(const char* title)
{
    TagInfo tags;
    tags.title = title;
    return tags;
}

// A folder's playlist is rewritten for each kind of change of its files, and only then: the
// other folders' playlists keep their files. With subfolders included, the playlist of the
// folder above lists the files too.
TEST(KeepUnchangedChanges, EachKindOfChangeRewritesThePlaylistsOfThatFolder)
{
    struct Change {
        const char* what;
        std::function<void(const fs::path& folder)> make;
    };
    const std::vector<Change> changes = {
        {"a file added", [](const fs::path& f) { test::makeMediaFile(f / "c.mp3", titled("C")); }},
        {"a file renamed", [](const fs::path& f) { fs::rename(f / "b.mp3", f / "d.mp3"); }},
        {"a file removed", [](const fs::path& f) { fs::remove(f / "b.mp3"); }},
        // Ordered by title: "Z" puts a.mp3 after b.mp3.
        {"a tag changed", [](const fs::path& f) { test::makeMediaFile(f / "a.mp3", titled("Z")); }},
    };
    for (const Change& change : changes)
        for (const bool recurse : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (recurse ? ", subfolders" : ""));
            TempDir dir;
            const fs::path music = dir / "music";
            for (const char* folder : {"Rock", "Pop"}) {
                test::makeMediaFile(music / folder / "a.mp3", titled("A"));
                test::makeMediaFile(music / folder / "b.mp3", titled("B"));
            }
            JobSettings settings;
            settings.srcDir = music.string();
            settings.exts = {".mp3"};
            settings.prefix = "~";
            settings.destType = static_cast<int>(DestinationType::IndividualFolders);
            settings.sort1 = static_cast<int>(SortKey::TagTitle);
            settings.recurse = recurse;
            settings.delPrev = true;
            settings.keepUnchanged = true;
            JobStats stats;
            std::vector<ConversionIssue> issues;
            ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
            ageTree(dir.path());
            const auto before = playlistMarks(dir.path());

            change.make(music / "Rock");
            ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
            std::set<std::string> expected{"music/Rock/~Rock.m3u8"};
            if (recurse)
                expected.insert("music/~music.m3u8");
            EXPECT_EQ(changed(before, playlistMarks(dir.path())), expected);
            EXPECT_EQ(stats.playlistsUnchanged, 1); // Pop's
        }
}

// A playlist of the user's that holds the entries a playlist of the run would, without the
// marker, is never taken for one of the run's: it stays, and the run's takes the next number,
// which the next run then keeps.
TEST(KeepUnchangedOwnership, AHandMadePlaylistWithTheSameEntriesIsNotTheRuns)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    const std::string mine = "#EXTM3U\r\na.mp3\r\n";
    writeFile(music / "~music.m3u8", mine);
    JobSettings settings;
    settings.srcDir = music.string();
    settings.exts = {".mp3"};
    settings.prefix = "~";
    settings.delPrev = true;
    settings.keepUnchanged = true;
    for (int round = 0; round < 2; ++round) {
        JobStats stats;
        std::vector<ConversionIssue> issues;
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        EXPECT_EQ(readFile(music / "~music.m3u8"), mine);
        EXPECT_EQ(readFile(music / "~music (2).m3u8"), kHeader + "a.mp3\r\n");
        EXPECT_EQ(stats.playlistsCreated, round == 0 ? 1 : 0);
        EXPECT_EQ(stats.playlistsUnchanged, round == 0 ? 0 : 1);
        EXPECT_EQ(stats.playlistsDeleted, 0);
    }
}

// Where a new folder shifts the numbers of folders named alike, the playlists whose content
// moved to another name are rewritten: the tree is the one a run without the option leaves.
TEST(KeepUnchangedNames, NamesAndNumbersAreThoseOfARunThatRewritesAll)
{
    TempDir dir;
    const fs::path keep = dir / "keep" / "music", rewrite = dir / "rewrite" / "music";
    for (const char* artist : {"B", "D", "F"})
        for (const char* album : {"CD1", "CD2"})
            writeFile(keep / artist / album / (std::string(artist) + ".mp3"));
    writeFile(keep / "~CD1 (5).m3u8", kHeader + "stale.mp3\r\n"); // an earlier one nothing takes
    writeFile(keep / "~CD2 (2).m3u8", "#EXTM3U\r\nmine\r\n");    // the user's
    JobSettings settings;
    settings.exts = {".mp3"};
    settings.prefix = "~";
    settings.sort1 = static_cast<int>(SortKey::FileName);
    settings.delPrev = true;
    for (const DestinationType destination :
         {DestinationType::SourceFolder, DestinationType::IndividualFolders}) {
        SCOPED_TRACE(static_cast<int>(destination));
        settings.destType = static_cast<int>(destination);
        settings.srcDir = keep.string();
        settings.keepUnchanged = true;
        JobStats stats;
        std::vector<ConversionIssue> issues;
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        // A folder that comes first in the walk, and one that goes.
        writeFile(keep / "A/CD1/A.mp3");
        fs::remove_all(keep / "D");
        fs::remove_all(rewrite.parent_path());
        fs::create_directories(rewrite);
        fs::copy(keep, rewrite, fs::copy_options::recursive);

        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        EXPECT_GT(stats.playlistsUnchanged, 0);
        EXPECT_GT(stats.playlistsCreated, 0);
        settings.srcDir = rewrite.string();
        settings.keepUnchanged = false;
        JobStats rewritten;
        ASSERT_EQ(runJob(settings, rewritten, issues), JobStatus::Ok);
        EXPECT_EQ(rewritten.playlistsCreated, stats.playlistsCreated + stats.playlistsUnchanged);

        std::map<std::string, std::string> kept, all;
        for (const auto& [path, content] : snapshot(keep))
            kept[fs::path(path).lexically_relative(keep).string()] = content;
        for (const auto& [path, content] : snapshot(rewrite))
            all[fs::path(path).lexically_relative(rewrite).string()] = content;
        EXPECT_EQ(kept, all);
        fs::remove_all(keep / "A");
        writeFile(keep / "D/CD1/D.mp3");
        writeFile(keep / "D/CD2/D.mp3");
    }
}

// A kept playlist needs no right to change its folder: in a folder the run may not change, an
// unchanged playlist is kept where a changed one could not be written. And where an earlier
// playlist cannot be deleted, the next run keeps the playlist that took the next number.
TEST(KeepUnchangedRights, KeptPlaylistsNeedNoChangesToTheirFolder)
{
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "ro/b.mp3");
    writeFile(music / "ro/~ro.m3u8", kHeader + "b.mp3\r\n");
    writeFile(music / "~music.m3u8", kHeader); // cannot be read: the run takes "(2)"
    fs::permissions(music, fs::perms::all_all);
    fs::permissions(music / "~music.m3u8", fs::perms::no_perms);
    fs::permissions(music / "ro", fs::perms::remove_perms | fs::perms::owner_write |
                                      fs::perms::group_write | fs::perms::others_write);
    const std::string result = test::unprivileged([&] {
        if (::access((music / "ro").c_str(), W_OK) == 0)
            return std::string("permissions do not apply");
        JobSettings settings;
        settings.srcDir = music.string();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.destType = static_cast<int>(DestinationType::IndividualFolders);
        settings.delPrev = true;
        settings.keepUnchanged = true;
        return test::heardOfRuns(settings, dir.path().string(), {false, true, false});
    });
    if (result == "cannot drop privileges" || result == "permissions do not apply")
        GTEST_SKIP() << result;
    const std::string later = "not deleted music/~music.m3u8: Permission denied\n"
                              "kept music/~music (2).m3u8 1 []\n"
                              "kept music/ro/~ro.m3u8 1 [ro]\n"
                              "Files found: 2\nPlaylists created: 0\nOld playlists deleted: 0\n"
                              "Playlists unchanged: 2\nOld playlists not deleted: 1\n";
    EXPECT_EQ(result, "not deleted music/~music.m3u8: Permission denied\n"
                      "wrote music/~music (2).m3u8 1 []\n"
                      "kept music/ro/~ro.m3u8 1 [ro]\n"
                      "Files found: 2\nPlaylists created: 1\nOld playlists deleted: 0\n"
                      "Playlists unchanged: 1\nOld playlists not deleted: 1\n" +
                          later + later);
}

} // namespace
} // namespace zelvoni
