// zelvoni-cli --watch through the real program: a change of the collection brings one run that
// rewrites what changed and nothing else, the program's own playlists bring none, a signal ends
// it, and where the system's watches run out it says so and scans the collection instead.
#include "clirun.h"

#include "platform/uniquefd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <regex>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::CliLaunch;
using test::CliProcess;
using test::readFile;
using test::TempDir;
using test::writeFile;
using testing::HasSubstr;

// The settling time of these tests, and how long after it a run must have come.
constexpr milliseconds kSettle{500};
constexpr milliseconds kRunWithin = kSettle + std::chrono::seconds(2);

// How many runs the output tells of: each summary begins with "Files found".
int runsIn(const std::string& out)
{
    int runs = 0;
    for (std::size_t at = 0; (at = out.find(" Files found: ", at)) != std::string::npos; ++at)
        ++runs;
    return runs;
}

// Each playlist below `root` by its path, with its inode and modification time.
std::map<std::string, std::pair<ino_t, std::int64_t>> playlistFiles(const fs::path& root)
{
    std::map<std::string, std::pair<ino_t, std::int64_t>> files;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        if (it->path().extension() == ".m3u8") {
            struct stat info {};
            ::stat(it->path().c_str(), &info);
            files[it->path().lexically_relative(root).string()] = {
                info.st_ino, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
        }
    return files;
}

class CliWatch : public testing::Test {
  protected:
    CliWatch()
    {
        writeFile(music / "A" / "1.mp3");
        writeFile(music / "B" / "2.mp3");
    }

    std::vector<std::string> args(const char* saveTo = "individual") const
    {
        return {"--no-settings", "--save-to", saveTo,   "--watch",
                "--settle",      "0.5",       "-v",     music.string()};
    }

    // Waits until the program has told of `runs` runs; the time it took.
    std::optional<milliseconds> waitForRuns(const CliProcess& cli, int runs,
                                            steady_clock::duration limit = std::chrono::seconds(10))
    {
        const auto start = steady_clock::now();
        if (!cli.waitUntil([&] { return runsIn(cli.outSoFar()) >= runs; }, limit))
            return std::nullopt;
        return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    }

    // No further run comes within the settling time and a second more.
    void expectNoFurtherRun(const CliProcess& cli, int runs)
    {
        EXPECT_FALSE(cli.waitUntil([&] { return runsIn(cli.outSoFar()) > runs; },
                                   kSettle + std::chrono::seconds(1)))
            << cli.outSoFar();
    }

    TempDir dir;
    const fs::path music = dir / "music";
};

// Files added to one folder: that folder's playlist is rewritten soon after, nothing else is
// touched, and what the run wrote brings no run of its own. The output has the time in front.
TEST_F(CliWatch, FilesAddedRewriteThatFoldersPlaylistAndNothingElse)
{
    CliProcess cli(args());
    ASSERT_TRUE(waitForRuns(cli, 1));
    expectNoFurtherRun(cli, 1);
    const auto before = playlistFiles(music);
    ASSERT_EQ(before.size(), 2u);

    writeFile(music / "B" / "3.mp3");
    writeFile(music / "B" / "4.mp3");
    const auto took = waitForRuns(cli, 2);
    ASSERT_TRUE(took) << cli.outSoFar();
    EXPECT_LE(*took, kRunWithin);
    expectNoFurtherRun(cli, 2);

    const auto after = playlistFiles(music);
    EXPECT_EQ(after.at("A/~A.m3u8"), before.at("A/~A.m3u8"));
    EXPECT_NE(after.at("B/~B.m3u8"), before.at("B/~B.m3u8"));
    EXPECT_EQ(readFile(music / "B" / "~B.m3u8"),
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n2.mp3\r\n3.mp3\r\n4.mp3\r\n");
    const std::string out = cli.outSoFar();
    const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_search(line, stamped)) << line;
    EXPECT_THAT(out, HasSubstr(" kept " + (music / "A" / "~A.m3u8").string() + "\n"));
    EXPECT_THAT(out, HasSubstr(" Playlists unchanged: 1\n"));
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    EXPECT_EQ(cli.wait().signal, SIGTERM);
}

// A folder that appears with media gets its playlist, and is watched from then on.
TEST_F(CliWatch, ANewFolderGetsItsPlaylistAndIsWatched)
{
    CliProcess cli(args());
    ASSERT_TRUE(waitForRuns(cli, 1));
    writeFile(music / "C" / "D" / "x.mp3");
    ASSERT_TRUE(waitForRuns(cli, 2)) << cli.outSoFar();
    EXPECT_EQ(readFile(music / "C" / "D" / "~D.m3u8"), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nx.mp3\r\n");
    writeFile(music / "C" / "D" / "y.mp3");
    ASSERT_TRUE(waitForRuns(cli, 3)) << cli.outSoFar();
    EXPECT_EQ(readFile(music / "C" / "D" / "~D.m3u8"),
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nx.mp3\r\ny.mp3\r\n");
}

// A folder removed: its playlist in the music folder goes with it.
TEST_F(CliWatch, AFolderRemovedLosesItsPlaylist)
{
    CliProcess cli(args("source"));
    ASSERT_TRUE(waitForRuns(cli, 1));
    ASSERT_TRUE(fs::exists(music / "~A.m3u8"));
    fs::remove_all(music / "A");
    ASSERT_TRUE(waitForRuns(cli, 2)) << cli.outSoFar();
    EXPECT_FALSE(fs::exists(music / "~A.m3u8"));
    EXPECT_TRUE(fs::exists(music / "~B.m3u8"));
    EXPECT_THAT(cli.outSoFar(), HasSubstr(" deleted " + (music / "~A.m3u8").string() + "\n"));
}

// A thousand files copied in one go are one run, not a thousand.
TEST_F(CliWatch, AThousandFilesInABurstAreOneRun)
{
    CliProcess cli(args());
    ASSERT_TRUE(waitForRuns(cli, 1));
    for (int i = 0; i < 1000; ++i)
        writeFile(music / "New" / ("t" + std::to_string(i) + ".mp3"), "x");
    ASSERT_TRUE(waitForRuns(cli, 2)) << cli.outSoFar();
    expectNoFurtherRun(cli, 2);
    EXPECT_THAT(cli.outSoFar(), HasSubstr(" Files found: 1002\n"));
}

// SIGTERM while the watch waits ends it at once, by the signal.
TEST_F(CliWatch, SigtermBetweenRunsEndsTheWatchAtOnce)
{
    CliProcess cli(args());
    ASSERT_TRUE(waitForRuns(cli, 1));
    const auto sent = steady_clock::now();
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    const auto result = cli.wait();
    EXPECT_LT(steady_clock::now() - sent, std::chrono::seconds(1));
    EXPECT_EQ(result.signal, SIGTERM) << "exit status " << result.exitStatus;
    EXPECT_EQ(runsIn(result.out), 1);
}

// SIGTERM during a run stops the run as without --watch: the summary of what was done, and
// the end by the signal; every playlist there is whole.
TEST(CliWatchRun, SigtermDuringARunStopsItAndEndsTheWatch)
{
    TempDir dir;
    constexpr int kFolders = 3000;
    for (int i = 0; i < kFolders; ++i)
        writeFile(dir / "music" / ("f" + std::to_string(i)) / "x.mp3");
    CliProcess cli({"--no-settings", "--save-to", "individual", "--watch", "--settle", "0.5",
                    (dir / "music").string()});
    ASSERT_TRUE(cli.waitUntil([&] { return fs::exists(dir / "music/f0/~f0.m3u8"); }));
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    const auto result = cli.wait();
    EXPECT_EQ(result.signal, SIGTERM) << "exit status " << result.exitStatus;
    EXPECT_THAT(result.err, HasSubstr("zelvoni-cli: interrupted by SIGTERM; stopping the run"));
    EXPECT_EQ(runsIn(result.out), 1);
    int written = 0;
    for (int i = 0; i < kFolders; ++i) {
        const fs::path playlist = dir / "music" / ("f" + std::to_string(i)) / ("~f" + std::to_string(i) + ".m3u8");
        if (fs::exists(playlist)) {
            ++written;
            EXPECT_EQ(readFile(playlist), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nx.mp3\r\n");
        }
    }
    EXPECT_THAT(result.out, HasSubstr(" Playlists created: " + std::to_string(written) + "\n"));
    if (written < kFolders) {
        EXPECT_THAT(result.out, HasSubstr(" Run stopped before the end\n"));
    }
}

// Runs the program with a limit of inotify watches lower than the collection needs: in a user
// namespace of its own, whose limit is its own and touches nothing else on the machine; where
// there is none, the machine's own limit, lowered while the test runs and restored after.
class LowWatchLimit {
  public:
    LowWatchLimit()
    {
        if (std::system("unshare --user --map-root-user true >/dev/null 2>&1") == 0) {
            ownNamespace_ = true;
            return;
        }
        if (::access(kMachineLimit, W_OK) != 0) {
            why_ = "neither a user namespace nor write access to " + std::string(kMachineLimit);
            return;
        }
        // One test at a time changes the machine's limit; it is put back whatever happens.
        lock_.reset(::open("/tmp/zelvoni-inotify-limit.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!lock_ || ::flock(lock_.get(), LOCK_EX) != 0) {
            why_ = "cannot take the lock of the machine's limit";
            return;
        }
        std::ifstream(kMachineLimit) >> original_;
        std::ofstream lowered(kMachineLimit);
        if (original_ <= 0 || !(lowered << 1 << std::flush)) {
            why_ = "cannot lower " + std::string(kMachineLimit);
            original_ = 0;
        }
    }
    ~LowWatchLimit()
    {
        if (original_ > 0)
            std::ofstream(kMachineLimit) << original_;
    }

    // Why it cannot be lowered here, or "".
    const std::string& whyNot() const { return why_; }

    // The command line that runs zelvoni-cli with `args` under the lowered limit.
    std::pair<CliLaunch, std::vector<std::string>> command(const std::vector<std::string>& args) const
    {
        CliLaunch launch;
        if (!ownNamespace_)
            return {launch, args};
        launch.program = "/usr/bin/unshare";
        std::vector<std::string> wrapped{
            "--user", "--map-root-user", "sh", "-c",
            "echo 3 > /proc/sys/user/max_inotify_watches && exec \"$0\" \"$@\"",
            std::getenv("ZELVONI_CLI")};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return {launch, wrapped};
    }

  private:
    static constexpr const char* kMachineLimit = "/proc/sys/fs/inotify/max_user_watches";
    bool ownNamespace_ = false;
    std::string why_;
    platform::UniqueFd lock_;
    long original_ = 0;
};

// With fewer watches than folders the program says so, with the setting to raise and the
// number it needs, and goes on by scanning the collection every twelve settling times.
TEST(CliWatchLimit, TooFewWatchesAreToldAndTheCollectionIsRescanned)
{
    TempDir dir;
    for (int i = 0; i < 20; ++i)
        writeFile(dir / "music" / ("f" + std::to_string(i)) / "x.mp3");
    LowWatchLimit limit;
    if (!limit.whyNot().empty())
        GTEST_SKIP() << limit.whyNot();
    // Rescans every 12 x 0.2 s.
    const auto [launch, args] = limit.command({"--no-settings", "--save-to", "individual",
                                               "--watch", "--settle", "0.2",
                                               (dir / "music").string()});
    CliProcess cli(args, launch);
    ASSERT_TRUE(cli.waitUntil([&] { return runsIn(cli.outSoFar()) >= 1; })) << cli.errSoFar();
    ASSERT_TRUE(cli.waitUntil([&] { return cli.errSoFar().find("max_user_watches") != std::string::npos; }));
    EXPECT_THAT(cli.errSoFar(),
                HasSubstr("zelvoni-cli: the 21 folders of the collection cannot all be watched for "
                          "changes: the limit of inotify watches is reached "
                          "(fs.inotify.max_user_watches"));
    EXPECT_THAT(cli.errSoFar(), HasSubstr("until then the collection is scanned every 2.4 seconds"));
    // A change is found by the next scan; scans come without changes too.
    writeFile(dir / "music" / "f3" / "y.mp3");
    ASSERT_TRUE(cli.waitUntil([&] { return runsIn(cli.outSoFar()) >= 2; })) << cli.outSoFar();
    EXPECT_THAT(cli.outSoFar(), HasSubstr(" Files found: 21\n"));
    ASSERT_TRUE(cli.waitUntil([&] { return runsIn(cli.outSoFar()) >= 3; })) << cli.outSoFar();
    EXPECT_EQ(cli.errSoFar().find("cannot all be watched"), cli.errSoFar().rfind("cannot all be watched"))
        << "told once";
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    EXPECT_EQ(cli.wait().signal, SIGTERM);
}

// Options that a watch contradicts are refused.
TEST(CliWatchOptions, ContradictionsAreRefused)
{
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    for (const auto& [option, named] :
         std::vector<std::pair<std::string, std::string>>{{"--keep-previous", "--watch and --keep-previous"},
                                                          {"--rewrite-all", "--watch and --rewrite-all"},
                                                          {"--dry-run", "--watch and --dry-run"}}) {
        const auto result = test::runCli({"--no-settings", "--watch", option, (dir / "music").string()});
        EXPECT_EQ(result.exitStatus, 64) << option;
        EXPECT_THAT(result.err, HasSubstr(named));
    }
    for (const char* settle : {"0", "0.05", "abc", "3601", "1e3", "."}) {
        const auto result = test::runCli(
            {"--no-settings", "--watch", "--settle", settle, (dir / "music").string()});
        EXPECT_EQ(result.exitStatus, 64) << settle;
        EXPECT_THAT(result.err, HasSubstr("for --settle"));
    }
    EXPECT_THAT(test::runCli({"--no-settings", "--settle", "1", (dir / "music").string()}).err,
                HasSubstr("--settle is for --watch only"));
    // A music folder that is not there ends the watch at its start, as it ends a run.
    const auto missing = test::runCli({"--no-settings", "--watch", (dir / "none").string()});
    EXPECT_EQ(missing.exitStatus, 2);
}

} // namespace
} // namespace zelvoni
