#include "engine/writers.h"

#include "engine/namer.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/newfile.h"
#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;

std::atomic<int> creatingNow = 0, mostAtOnce = 0;

// Each creation lasts a few milliseconds, long enough for the writers to meet in it.
boost::system::error_code slowCreation(platform::NewFile::Method&)
{
    const int now = ++creatingNow;
    int most = mostAtOnce;
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    --creatingNow;
    return {};
}

class WritersTest : public testing::Test {
protected:
    void TearDown() override { platform::setNewFileHook(nullptr); }

    // Hands writers with `threads` threads, `creating` of which may create files at once, a
    // playlist for each of `folders` folders, each creation lasting a few milliseconds when
    // `slow`; the most creations seen at once.
    int mostCreatingAtOnce(unsigned threads, unsigned creating, int folders, bool slow = true)
    {
        creatingNow = 0;
        mostAtOnce = 0;
        if (slow)
            platform::setNewFileHook(slowCreation);
        Namer namer;
        std::vector<std::shared_ptr<Playlist>> playlists;
        {
            const std::unique_ptr<Writers> writers =
                diskWriters(threads, {}, namer, false, creating);
            for (int i = 0; i < folders; ++i) {
                const fs::path folder = dir_.path() / std::to_string(i);
                fs::create_directory(folder);
                auto fd = std::make_shared<platform::UniqueFd>();
                EXPECT_FALSE(platform::openFolderAt(AT_FDCWD, folder.c_str(), *fd));
                const auto identity = platform::folderIdentity(fd->get());
                const FolderKey key{identity->device, identity->inode};
                namer.listed(key, {});
                auto playlist = std::make_shared<Playlist>();
                playlist->dest = {folder.string(), fd, key};
                playlist->wanted = "~" + std::to_string(i) + ".m3u8";
                playlist->bytes = "#EXTM3U\r\n";
                playlists.push_back(playlist);
                writers->link(std::move(playlist));
            }
            writers->finish();
        }
        for (const std::shared_ptr<Playlist>& playlist : playlists) {
            EXPECT_FALSE(playlist->failed) << playlist->reason;
            EXPECT_TRUE(fs::exists(playlist->path())) << playlist->path();
        }
        return mostAtOnce;
    }

    TempDir dir_;
};

// A run that deletes earlier playlists has many writers, since a deletion waits for the file
// system's journal; only a few of them create files at once, since more only contend for the
// file system's inode allocation.
TEST_F(WritersTest, NoMoreThanTheGivenNumberCreateFilesAtOnce)
{
    EXPECT_LE(mostCreatingAtOnce(8, 2, 32), 2);
}

// Many writers that take and give back few turns as fast as they can: a wake-up lost on the
// way leaves writers asleep for good, and the run never ends. A watchdog ends the test then.
TEST_F(WritersTest, ManyWritersContendingForFewTurnsAllFinish)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "the writers did not finish within 60 s: a turn was lost\n");
            std::abort();
        }
    });
    mostCreatingAtOnce(32, 3, 3000, false);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
}

} // namespace
} // namespace zelvoni
