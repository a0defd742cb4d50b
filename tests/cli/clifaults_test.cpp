// zelvoni-cli when things go wrong around it: a deletion the system refuses, a run on a folder
// above or below another run's, every write failing. The faults are injected with strace where
// it can run, and those tests are skipped elsewhere.
#include "clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::CliProcess;
using test::filesBelow;
using test::hasEnded;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;
using testing::HasSubstr;

const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

bool straceRuns()
{
    static const bool runs = std::system("strace -f -o /dev/null true >/dev/null 2>&1") == 0;
    return runs;
}

// zelvoni-cli with `args`, under strace with the options `strace` (trace, inject).
std::vector<std::string> traced(const std::vector<std::string>& strace,
                                const std::vector<std::string>& args)
{
    // LeakSanitizer cannot work under ptrace: in a build with it, the traced program goes without.
    std::vector<std::string> all{"-f", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    all.insert(all.end(), strace.begin(), strace.end());
    all.push_back(std::getenv("ZELVONI_CLI"));
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

CliLaunch underStrace()
{
    CliLaunch launch;
    launch.program = "/usr/bin/strace";
    return launch;
}

// The process strace started: the program it traces.
pid_t tracedChild(pid_t strace)
{
    const std::string path = "/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) +
                             "/children";
    std::ifstream children(path);
    pid_t child = 0;
    return children >> child ? child : 0;
}

// Every unlink the system refuses: the earlier playlist stays, with a warning naming it and the
// reason, a summary line, exit 73; the new playlist takes the next free name.
TEST(CliRefusedDeletion, IsAWarningAndALineOfTheSummaryAndExit73)
{
    if (!straceRuns())
        GTEST_SKIP() << "strace cannot run here";
    TempDir dir;
    const fs::path music = dir / "music";
    writeFile(music / "a.mp3");
    writeFile(music / "~music.m3u8", kHeader);
    const std::vector<std::string> refuse{"-e", "trace=unlinkat", "-e", "inject=unlinkat:error=EPERM"};

    const auto text =
        runCli(traced(refuse, {"--no-settings", "--delete-previous", music.string()}), underStrace());
    EXPECT_EQ(text.exitStatus, 73) << text.err;
    EXPECT_EQ(text.out, "Files found: 1\nPlaylists created: 1\nOld playlists deleted: 0\n"
                        "Old playlists not deleted: 1\n");
    EXPECT_THAT(text.err, HasSubstr("zelvoni-cli: could not delete old playlist '" +
                                    (music / "~music.m3u8").string() +
                                    "': Operation not permitted\n"
                                    "zelvoni-cli: 1 old playlist could not be deleted\n"));
    EXPECT_EQ(filesBelow(music), (std::vector<std::string>{"a.mp3", "~music (2).m3u8", "~music.m3u8"}));
    EXPECT_EQ(readFile(music / "~music.m3u8"), kHeader);

    const auto json = runCli(
        traced(refuse, {"--no-settings", "--delete-previous", "--json", music.string()}), underStrace());
    EXPECT_EQ(json.exitStatus, 73) << json.err;
    for (const char* name : {"~music.m3u8", "~music (2).m3u8"})
        EXPECT_THAT(json.out, HasSubstr("{\"type\":\"warning\",\"kind\":\"playlistNotDeleted\",\"path\":\"" +
                                        (music / name).string() +
                                        "\",\"reason\":\"Operation not permitted\"}\n"));
    EXPECT_THAT(json.out, HasSubstr("\"playlistsDeleted\":0,\"playlistsNotDeleted\":2,"));
}

// A run held while others start (stopped once it has begun): one on a folder above its music
// folder and one on a folder below are refused with exit 75; one on a folder beside it runs.
TEST(CliNestedRuns, ARunOnAFolderAboveOrBelowAnotherIsExit75)
{
    TempDir dir;
    const fs::path held = dir / "A" / "sub";
    for (int i = 0; i < 3000; ++i)
        writeFile(held / ("f" + std::to_string(i)) / "x.mp3");
    writeFile(dir / "A" / "other" / "y.mp3");
    CliProcess first({"--no-settings", "--save-to", "individual", held.string()});
    ASSERT_TRUE(first.waitUntil([&] { return fs::exists(held / "f0" / "~f0.m3u8"); }));
    ASSERT_EQ(kill(first.pid(), SIGSTOP), 0);

    for (const fs::path& music : {dir / "A", held / "f1"}) {
        const auto later = runCli({"--no-settings", music.string()});
        EXPECT_EQ(later.exitStatus, 75) << music;
        EXPECT_THAT(later.err, HasSubstr("zelvoni-cli: Another run is using this folder"));
    }
    const auto beside = runCli({"--no-settings", (dir / "A" / "other").string()});
    EXPECT_EQ(beside.exitStatus, 0) << beside.err;

    ASSERT_EQ(kill(first.pid(), SIGCONT), 0);
    const auto result = first.wait();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 3000\nPlaylists created: 3000\nOld playlists deleted: 0\n");
}

// Every write the program makes fails (as on a device that reports a full disk for pipes too):
// the run ends, with a stop signal as without one; it never waits on its own wake-up.
TEST(CliWritesFailing, NeverHangTheRun)
{
    if (!straceRuns())
        GTEST_SKIP() << "strace cannot run here";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer checks memory with writes of its own as the program starts, "
                    "and ends it when they fail";
#endif
    TempDir dir;
    const fs::path music = dir / "music";
    for (int i = 0; i < 300; ++i)
        writeFile(music / ("f" + std::to_string(i)) / "x.mp3");
    const std::vector<std::string> failing{"-e", "trace=write", "-e", "inject=write:error=ENOSPC"};
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "stopped by SIGTERM" : "to its end");
        CliProcess cli(traced(failing, {"--no-settings", "--save-to", "individual", music.string()}),
                       underStrace());
        if (signalled) {
            pid_t program = 0;
            ASSERT_TRUE(cli.waitUntil([&] {
                program = tracedChild(cli.pid());
                return program != 0 && test::catchesSignals(program);
            }));
            ASSERT_EQ(kill(program, SIGTERM), 0);
        }
        const bool ended = cli.waitUntil([&] { return hasEnded(cli.pid()); });
        if (!ended)
            if (const pid_t program = tracedChild(cli.pid()))
                kill(program, SIGKILL); // strace would leave it running
        ASSERT_TRUE(ended) << "the run hangs";
        const auto result = cli.wait();
        if (signalled) {
            // Unless the signal came after the last playlist (a run that ends by it all the same).
            EXPECT_EQ(result.signal, SIGTERM) << result.exitStatus;
        } else {
            EXPECT_EQ(result.exitStatus, 73);
        }
    }
}

} // namespace
} // namespace zelvoni
