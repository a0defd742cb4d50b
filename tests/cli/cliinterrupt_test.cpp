// An interrupted zelvoni-cli run stops after the playlist it is writing, prints the summary of
// what it did and ends by the signal; it leaves no other trace: every playlist that exists is
// complete.
#include "clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliProcess;
using test::readFile;
using test::TempDir;
using test::writeFile;
using testing::EndsWith;
using testing::HasSubstr;

constexpr int kFolders = 3000;

// The runs the signals interrupt: on the threads the run chooses, and on one thread, which
// takes a signal up itself between one folder and the next.
enum class Threads { Default, One };
void PrintTo(Threads threads, std::ostream* out)
{
    *out << (threads == Threads::One ? "--jobs 1" : "default threads");
}

// kFolders folders f0, f1, … of one file each.
class CliInterrupt : public testing::TestWithParam<Threads> {
  protected:
    CliInterrupt()
    {
        for (int i = 0; i < kFolders; ++i)
            writeFile(music / ("f" + std::to_string(i)) / "x.mp3");
        if (GetParam() == Threads::One)
            args.insert(args.begin(), {"--jobs", "1"});
    }

    // Checks that every playlist there is complete and alone with its file, and returns how
    // many there are.
    int completePlaylists()
    {
        int written = 0;
        for (int i = 0; i < kFolders; ++i) {
            const fs::path folder = music / ("f" + std::to_string(i));
            const fs::path playlist = folder / ("~f" + std::to_string(i) + ".m3u");
            if (fs::exists(playlist)) {
                ++written;
                EXPECT_EQ(readFile(playlist), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nx.mp3\r\n")
                    << playlist;
            }
            EXPECT_EQ(test::namesIn(folder).size(), fs::exists(playlist) ? 2u : 1u) << folder;
        }
        return written;
    }

    TempDir dir;
    const fs::path music = dir / "music";
    std::vector<std::string> args{"--no-settings", "--save-to", "individual",
                                  "--format", "latin1", music.string()};
};

INSTANTIATE_TEST_SUITE_P(, CliInterrupt, testing::Values(Threads::Default, Threads::One),
                         [](const testing::TestParamInfo<Threads>& param) {
                             return param.param == Threads::One ? "OneThread" : "DefaultThreads";
                         });

// The threads of the process `pid` but its main one, the last started first.
std::vector<pid_t> otherThreads(pid_t pid)
{
    std::vector<pid_t> threads;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        if (const pid_t tid = std::stoi(task.path().filename().string()); tid != pid)
            threads.push_back(tid);
    std::sort(threads.rbegin(), threads.rend());
    return threads;
}

TEST_P(CliInterrupt, SignalWhileWritingStopsAfterThePlaylistBeingWritten)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        for (auto& file : test::filesBelow(music))
            if (file.ends_with(".m3u"))
                fs::remove(music / file);
        CliProcess cli(args);
        ASSERT_TRUE(cli.waitUntil([&] { return fs::exists(music / "f0" / "~f0.m3u"); }));
        ASSERT_EQ(kill(cli.pid(), signal), 0);
        const auto result = cli.wait();

        EXPECT_EQ(result.signal, signal) << "exit status " << result.exitStatus;
        EXPECT_THAT(result.err, HasSubstr("zelvoni-cli: interrupted by SIG"));
        const int written = completePlaylists();
        EXPECT_GE(written, 1);
        // The summary counts what is there, and says the run did not finish (unless the signal
        // came only after the last playlist).
        EXPECT_THAT(result.out, HasSubstr("Playlists created: " + std::to_string(written) + "\n"));
        if (written < kFolders) {
            EXPECT_THAT(result.out, EndsWith("\nRun stopped before the end\n"));
        }
    }
}

// A signal sent to one thread of the program, not to the process (as tgkill, or strace's
// injection, sends it): the run stops all the same. A run on one thread has no other thread.
TEST_P(CliInterrupt, SignalToOneOfItsThreadsStopsTheRun)
{
    CliProcess cli(args);
    ASSERT_TRUE(cli.waitUntil([&] { return fs::exists(music / "f0" / "~f0.m3u"); }));
    std::vector<pid_t> threads = otherThreads(cli.pid());
    if (GetParam() == Threads::One) {
#ifndef __SANITIZE_THREAD__ // ThreadSanitizer keeps a thread of its own in every process
        EXPECT_THAT(threads, testing::IsEmpty());
#endif
        threads = {cli.pid()};
    }
    bool sent = false;
    for (const pid_t tid : threads)
        if (syscall(SYS_tgkill, cli.pid(), tid, SIGTERM) == 0) {
            sent = true;
            break;
        }
    ASSERT_TRUE(sent);
    const auto result = cli.wait();
    EXPECT_EQ(result.signal, SIGTERM) << "exit status " << result.exitStatus;
    EXPECT_THAT(result.err, HasSubstr("zelvoni-cli: interrupted by SIGTERM"));
    const int written = completePlaylists();
    EXPECT_THAT(result.out, HasSubstr("Playlists created: " + std::to_string(written) + "\n"));
}

TEST_P(CliInterrupt, SignalAtTheStartStopsTheScan)
{
    CliProcess cli(args);
    ASSERT_TRUE(cli.waitUntil([&] { return cli.catches(); }));
    ASSERT_EQ(kill(cli.pid(), SIGINT), 0);
    const auto result = cli.wait();
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_THAT(result.out, EndsWith("\nRun stopped before the end\n"));
    EXPECT_LT(completePlaylists(), kFolders);
}

// A second signal does not wait for the run: the process ends by it, and what was written is
// whole.
TEST_P(CliInterrupt, SecondSignalEndsAtOnce)
{
    CliProcess cli(args);
    ASSERT_TRUE(cli.waitUntil([&] { return cli.catches(); }));
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    ASSERT_TRUE(cli.waitUntil([&] { return cli.errSoFar().find("interrupted") != std::string::npos; }));
    kill(cli.pid(), SIGINT);
    const auto result = cli.wait();
    EXPECT_NE(result.signal, 0);
    completePlaylists();
}

// A signal ignored by whoever started the program (nohup) stays ignored: the run goes on.
TEST(CliIgnoredSignal, SignalIgnoredAtStartStaysIgnored)
{
    TempDir dir;
    for (int i = 0; i < 200; ++i)
        writeFile(dir / "music" / ("f" + std::to_string(i)) / "x.mp3");
    test::CliLaunch launch;
    launch.ignoredSignals = {SIGHUP};
    CliProcess cli({"--no-settings", (dir / "music").string()}, launch);
    ASSERT_TRUE(cli.waitUntil([&] { return cli.catches({SIGINT, SIGTERM}); }));
    ASSERT_EQ(kill(cli.pid(), SIGHUP), 0);
    const auto result = cli.wait();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 200\nPlaylists created: 200\nOld playlists deleted: 0\n");
}

} // namespace
} // namespace zelvoni
