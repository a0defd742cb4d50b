// Which changes of a watched folder count for --watch: media files and folders, links to
// folders; never the names a run writes its playlists under.
#include "cli/watcher.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using std::chrono::milliseconds;
using test::TempDir;
using test::writeFile;

// Puts a watcher on two folders through the calls a run makes, then lets a test change the tree
// and ask what the watcher made of it.
class WatcherTest : public testing::Test {
  protected:
    // The extensions are given in lower case; removing b.FLAC below shows that case does not
    // matter.
    WatcherTest() : watcher({".mp3", ".flac"}, std::chrono::seconds(60))
    {
        // The folders are made before they are watched, so making them is not itself a change that
        // the first wait would find.
        fs::create_directories(music / "Sub");
        watcher.runStarting();
        watcher.folderEntered(music.string());
        watcher.folderEntered((music / "Sub").string());
        watcher.runFinished();
    }

    // What waiting gives within half a second after `change`, with a settling time of 20 ms.
    CollectionWatcher::Wake after(const std::function<void()>& change)
    {
        // The change is complete before wait() begins, so the watcher has to find what happened
        // earlier, not just what happens while it waits.
        change();
        std::stop_source stop;
        // The predicate is false throughout, so this sleep ends by the 500 ms or by the thread's
        // own stop token. When after() returns early, the jthread's destructor requests that stop
        // and joins, and the rest of the half second is not waited out. `stop` is declared first
        // and so outlives the thread.
        std::jthread timeout([&stop](std::stop_token ended) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            cv.wait_for(lock, ended, milliseconds(500), [] { return false; });
            stop.request_stop();
        });
        return watcher.wait(milliseconds(20), stop.get_token());
    }

    TempDir dir;
    const fs::path music = dir / "music";
    CollectionWatcher watcher;
};

// The steps share one wait: a single one that counted would give Changed instead of Stopped.
TEST_F(WatcherTest, ThePlaylistsARunWritesCountForNothing)
{
    ASSERT_EQ(watcher.watchedFolders(), 2u);
    EXPECT_EQ(after([&] {
                  // An unnamed file written and linked in, as runs write playlists.
                  const int fd = ::open(music.c_str(), O_TMPFILE | O_WRONLY, 0644);
                  // A failed ASSERT leaves just this lambda; after() still goes on to wait.
                  ASSERT_GE(fd, 0);
                  ASSERT_EQ(::write(fd, "#EXTM3U\r\n", 9), 9);
                  // An unnamed file gets its name by linking its entry under /proc/self/fd, with
                  // the symbolic link followed.
                  const std::string self = "/proc/self/fd/" + std::to_string(fd);
                  ASSERT_EQ(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD,
                                     (music / "~music.m3u8").c_str(), AT_SYMLINK_FOLLOW),
                            0);
                  ::close(fd);
                  // Where there are no unnamed files: a hidden name first.
                  writeFile(music / "Sub" / ".zelvoni-0123456789abcdef.tmp", "#EXTM3U\r\n");
                  fs::rename(music / "Sub" / ".zelvoni-0123456789abcdef.tmp", music / "Sub" / "~Sub.M3U");
                  fs::remove(music / "~music.m3u8");
                  writeFile(music / "cover.jpg");
              }),
              CollectionWatcher::Wake::Stopped);
}

// The steps run in this order on one watcher and build on each other. No folderEntered() is called
// between them, so c.mp3 counts only if the watcher took up New and Deeper by itself in the step
// before.
TEST_F(WatcherTest, MediaFilesFoldersAndLinksToFoldersCount)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a media file made", [&] { writeFile(music / "a.mp3"); }},
        {"one written", [&] { writeFile(music / "a.mp3", "tags"); }},
        {"one renamed", [&] { fs::rename(music / "a.mp3", music / "Sub" / "b.FLAC"); }},
        {"one removed", [&] { fs::remove(music / "Sub" / "b.FLAC"); }},
        {"a folder made", [&] { fs::create_directories(music / "New" / "Deeper"); }},
        {"in a new folder below it", [&] { writeFile(music / "New" / "Deeper" / "c.mp3"); }},
        {"a folder removed", [&] { fs::remove_all(music / "New"); }},
        {"a link to a folder made", [&] { fs::create_directory_symlink("Sub", music / "Link"); }},
        {"that link removed", [&] { fs::remove(music / "Link"); }},
    };
    for (const auto& [what, change] : changes)
        EXPECT_EQ(after(change), CollectionWatcher::Wake::Changed) << what;
}

} // namespace
} // namespace zelvoni
