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
