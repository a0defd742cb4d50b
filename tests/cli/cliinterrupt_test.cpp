// An interrupted zelvoni-cli run stops after the playlist it is writing and leaves no other
// trace: every playlist that exists is complete.
#include "clirun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliProcess;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(CliInterrupt, SignalDuringTheRunLeavesEveryPlaylistComplete)
{
    constexpr int kFolders = 3000;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path music = dir / "music";
        for (int i = 0; i < kFolders; ++i)
            writeFile(music / ("f" + std::to_string(i)) / "x.mp3");

        CliProcess cli({"--no-settings", "--save-to", "individual", music.string()});
        // The first playlist appears once the scan is over and writing has begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(music / "f0" / "~f0.m3u") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(kill(cli.pid(), signal), 0);
        const auto result = cli.wait();

        EXPECT_EQ(result.signal, signal) << "exit status " << result.exitStatus;
        EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
        int written = 0;
        for (int i = 0; i < kFolders; ++i) {
            const fs::path folder = music / ("f" + std::to_string(i));
            const fs::path playlist = folder / ("~f" + std::to_string(i) + ".m3u");
            if (fs::exists(playlist)) {
                ++written;
                EXPECT_EQ(readFile(playlist), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nx.mp3\r\n") << playlist;
            }
            EXPECT_EQ(test::namesIn(folder).size(), fs::exists(playlist) ? 2u : 1u) << folder;
        }
        EXPECT_GE(written, 1);
    }
}

} // namespace
} // namespace zelvoni

namespace zelvoni {
namespace {

// A signal ignored by whoever started the program (nohup) stays ignored: the run goes on.
TEST(CliInterrupt, SignalIgnoredAtStartStaysIgnored)
{
    TempDir dir;
    for (int i = 0; i < 200; ++i)
        test::writeFile(dir / "music" / ("f" + std::to_string(i)) / "x.mp3");
    test::CliLaunch launch;
    launch.ignoredSignals = {SIGHUP};
    CliProcess cli({"--no-settings", (dir / "music").string()}, launch);
    ASSERT_TRUE(cli.waitUntil([&] { return cli.blocks({SIGINT, SIGTERM}); }));
    ASSERT_EQ(kill(cli.pid(), SIGHUP), 0);
    const auto result = cli.wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 200\nPlaylists created: 200\nOld playlists deleted: 0\n");
}

} // namespace
} // namespace zelvoni
