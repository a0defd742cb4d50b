#include "platform/replacefile.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using platform::replaceFile;
using platform::ReplaceStep;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Whether the file system of `folder` makes unnamed files; where it cannot, a new file has its
// temporary name from the start.
bool makesUnnamedFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

mode_t modeOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(ReplaceFile, ReplacesWholeAndKeepsThePermissionBits)
{
    TempDir dir;
    const fs::path file = dir / "Zelvoni.ini";
    EXPECT_FALSE(replaceFile(file, "first"));
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(modeOf(file), 0666 & ~umask);

    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    EXPECT_FALSE(replaceFile(file, std::string("second\0", 7)));
    EXPECT_EQ(readFile(file), std::string("second\0", 7));
    EXPECT_EQ(modeOf(file), 0604);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zelvoni.ini"});

    // a bare name is replaced in the current folder
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_FALSE(replaceFile("Zelvoni.ini", "third"));
    fs::current_path(before);
    EXPECT_EQ(readFile(file), "third");
}

// A user who may replace another user's file (in a folder open to all) cannot give the new
// file to that owner; the new file is then the user's own and must not become a set-user-ID or
// set-group-ID program of that user.
TEST(ReplaceFile, NewFileThatCannotKeepTheOwnerLosesTheSetIdBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make a file of another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const fs::path file = dir / "run.log";
    writeFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr unsigned nobody = 65534;
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
        ::_exit(!dropped ? 2 : replaceFile(file, "new") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(file), "new");
    struct stat replaced {};
    ASSERT_EQ(::stat(file.c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, 65534u);
    EXPECT_EQ(replaced.st_mode & 07777, 0755u);
}

TEST(ReplaceFile, RefusesAFolderAndReportsTheSystemsReason)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    writeFile(dir / "folder" / "inside", "kept");
    EXPECT_EQ(replaceFile(dir / "folder", "x"), boost::system::errc::is_a_directory);
    EXPECT_EQ(replaceFile(dir / "folder/", "x"), boost::system::errc::is_a_directory);
    EXPECT_EQ(readFile(dir / "folder" / "inside"), "kept");
    EXPECT_EQ(replaceFile(dir / "absent" / "file", "x"),
              boost::system::errc::no_such_file_or_directory);

    fs::create_symlink("loop", dir / "loop");
    EXPECT_EQ(replaceFile(dir / "loop", "x"), boost::system::errc::too_many_symbolic_link_levels);
}

// A FIFO never makes the writer wait for a reader, nor end with SIGPIPE when the reader leaves.
TEST(ReplaceFile, FifoWithoutReaderOrWithAReaderThatLeavesFails)
{
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(replaceFile(fifo, "x"), boost::system::errc::no_such_device_or_address);

    // A reader that takes one byte and goes; the rest cannot fit into the pipe. Its end is open
    // before the write starts, so the writer finds it there.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::thread reader([readEnd] {
        char byte = 0;
        while (::read(readEnd, &byte, 1) != 1)
            std::this_thread::yield(); // nothing written yet
        ::close(readEnd);
    });
    const boost::system::error_code error = replaceFile(fifo, std::string(1024 * 1024, 'x'));
    reader.join();
    EXPECT_EQ(error, boost::system::errc::broken_pipe);
    EXPECT_TRUE(fs::is_other(fs::symlink_status(fifo)));
}

// Kills a child process at every step of a replacement: the file is then the old one or the new
// one, whole, and a temporary file left by the kill is gone after the next replacement.
TEST(ReplaceFile, KilledAtAnyStepLeavesTheOldOrTheNewFile)
{
    const ReplaceStep steps[] = {ReplaceStep::TemporaryCreated, ReplaceStep::ContentWritten,
                                 ReplaceStep::ContentSynced,    ReplaceStep::TemporaryNamed,
                                 ReplaceStep::Renamed,          ReplaceStep::Done};
    const std::string oldContent = "old\n", newContent(100000, 'n');
    for (const ReplaceStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir;
        const fs::path file = dir / "Zelvoni.ini";
        writeFile(file, oldContent);

        static ReplaceStep killAt;
        killAt = step;
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            platform::setReplaceStepHook([](ReplaceStep reached) {
                if (reached == killAt)
                    ::raise(SIGKILL);
            });
            (void)replaceFile(file, newContent);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string content = readFile(file);
        const bool renamed = step >= ReplaceStep::Renamed;
        EXPECT_EQ(content, renamed ? newContent : oldContent);
        // Only a kill between naming the new file and the rename can leave it behind (any kill
        // before the rename, where new files are named from the start).
        const bool named =
            step == ReplaceStep::TemporaryNamed || (!renamed && !makesUnnamedFiles(dir.path()));
        EXPECT_EQ(namesIn(dir.path()).size() - 1, named ? 1u : 0u);

        EXPECT_FALSE(replaceFile(file, "next"));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zelvoni.ini"});
    }
}

// A file that does not exist yet is linked in under its name directly: a kill at any step
// leaves it missing or whole, and never a temporary name (where unnamed files can be made).
TEST(ReplaceFile, ANewFileNeverHasATemporaryName)
{
    const std::string content(100000, 'n');
    for (int step = 0; step <= static_cast<int>(ReplaceStep::Done); ++step) {
        SCOPED_TRACE(step);
        TempDir dir;
        const fs::path file = dir / "run.log";
        static ReplaceStep killAt;
        killAt = static_cast<ReplaceStep>(step);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            platform::setReplaceStepHook([](ReplaceStep reached) {
                if (reached == killAt)
                    ::raise(SIGKILL);
            });
            (void)replaceFile(file, content);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // No step of a new file is TemporaryNamed: that run goes through.
        EXPECT_EQ(WIFSIGNALED(status), killAt != ReplaceStep::TemporaryNamed);
        const std::vector<std::string> names = namesIn(dir.path());
        if (!fs::exists(file)) {
            EXPECT_LT(killAt, ReplaceStep::Renamed);
            if (makesUnnamedFiles(dir.path())) {
                EXPECT_TRUE(names.empty());
            }
        } else {
            EXPECT_EQ(readFile(file), content);
            EXPECT_EQ(names, std::vector<std::string>{"run.log"});
        }
    }
}

// What a replacement killed before its rename leaves is removed by the next replacement of any
// file in that folder.
TEST(ReplaceFile, ATemporaryFileLeftByAKillIsRemovedByTheNextReplacementInItsFolder)
{
    TempDir dir;
    writeFile(dir / "run.log", "old");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        platform::setReplaceStepHook([](ReplaceStep reached) {
            if (reached == ReplaceStep::TemporaryNamed)
                ::raise(SIGKILL);
        });
        (void)replaceFile(dir / "run.log", "new");
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    EXPECT_FALSE(replaceFile(dir / "other.log", "other"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"other.log", "run.log"}));
    EXPECT_EQ(readFile(dir / "run.log"), "old");
}

// A temporary file that another process is still writing (it holds the lock) is not taken for
// one left by a killed process.
TEST(ReplaceFile, LeavesTheTemporaryFileOfALiveWriterAlone)
{
    TempDir dir;
    // The temporary names of today, and those of earlier versions for the same file.
    for (const char* name : {".zelvoni-0123456789abcdef.tmp", ".Zelvoni.ini.tmp-abcd1234"}) {
        const fs::path busy = dir / name;
        writeFile(busy, "being written");
        const int fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        // a lock of another open file description, as another process would hold it
        EXPECT_FALSE(replaceFile(dir / "Zelvoni.ini", "new"));
        EXPECT_TRUE(fs::exists(busy));
        ::close(fd);
        EXPECT_FALSE(replaceFile(dir / "Zelvoni.ini", "newer"));
        EXPECT_FALSE(fs::exists(busy));
    }
    // files that only look similar are never touched
    writeFile(dir / ".Zelvoni.ini.tmp-short", "x");
    writeFile(dir / ".Other.ini.tmp-abcd1234", "x");
    EXPECT_FALSE(replaceFile(dir / "Zelvoni.ini", "newest"));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{".Other.ini.tmp-abcd1234", ".Zelvoni.ini.tmp-short",
                                        "Zelvoni.ini"}));
}

} // namespace
} // namespace zelvoni
