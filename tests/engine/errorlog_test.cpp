#include "engine/errorlog.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kHeader =
    "\xEF\xBB\xBF"
    "Zelvoni error log\r\n"
    "\r\n"
    "The following items could not be properly converted to the requested playlist encoding:\r\n";

TEST(ErrorLog, WritesHeaderAndOneIndentedLinePerIssue)
{
    std::ostringstream out;
    writeErrorLog(out, {"Rock/Caf\xC3\xA9.mp3", "/media/music/x.mp3"});
    EXPECT_EQ(out.str(), kHeader + "    Rock/Caf\xC3\xA9.mp3\r\n"
                                   "    /media/music/x.mp3\r\n");
}

TEST(ErrorLog, SavesJapaneseNamesAsUtf8AndReplacesOldContent)
{
    TempDir dir;
    const fs::path log = dir / "run.log";
    writeFile(log, std::string(5000, 'x'));
    // "日本語/曲.mp3"
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/\xE6\x9B\xB2.mp3";

    std::string error = "untouched";
    ASSERT_TRUE(saveErrorLogFile(log.string(), {japanese}, &error));
    EXPECT_EQ(readFile(log), kHeader + "    " + japanese + "\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"run.log"});
}

TEST(ErrorLog, SavesIntoTheCurrentFolderForABareName)
{
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const bool saved = saveErrorLogFile("bare.log", {"a.mp3"});
    fs::current_path(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readFile(dir / "bare.log"), kHeader + "    a.mp3\r\n");
}

// Paths that cannot take a log: each gives false, a reason, and leaves nothing behind.
TEST(ErrorLog, UnwritablePathGivesFalseAndReasonAndLeavesNoFile)
{
    TempDir dir;
    writeFile(dir / "plain-file", "keep");
    fs::create_directory(dir / "a-folder");

    const std::vector<std::string> paths = {
        (dir / "missing" / "run.log").string(),    // folder does not exist
        (dir / "plain-file" / "run.log").string(), // "folder" is a file
        (dir / "a-folder").string(),               // the log would replace a folder
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(saveErrorLogFile(path, {"a.mp3"}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a-folder", "plain-file"}));
        EXPECT_TRUE(fs::is_empty(dir / "a-folder"));
        EXPECT_EQ(readFile(dir / "plain-file"), "keep");
    }
}

// A write that fails half-way (here: the file size limit, as on a full disk) keeps the old log
// whole and leaves no partial file.
TEST(ErrorLog, FailedWriteKeepsOldLogAndLeavesNoPartialFile)
{
    TempDir dir;
    const fs::path log = dir / "run.log";
    writeFile(log, "old log");
    const std::vector<std::string> issues(1000, std::string(100, 'a'));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = saveErrorLogFile(log.string(), issues, &error);
        _exit(!saved && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saving did not fail with the system's reason";
    EXPECT_EQ(readFile(log), "old log");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"run.log"});
}

// What the chosen path is stays what it is; the log lands where the path leads.
TEST(ErrorLog, LinksDevicesAndFifosStayWhatTheyAre)
{
    TempDir dir;
    const std::vector<std::string> issues{"x.mp3"};
    const std::string log = kHeader + "    x.mp3\r\n";

    // a link to a log: the log it names is replaced, the link stays
    writeFile(dir / "logs" / "old.log", "old");
    fs::create_symlink("logs/old.log", dir / "link.log");
    ASSERT_TRUE(saveErrorLogFile((dir / "link.log").string(), issues));
    EXPECT_TRUE(fs::is_symlink(dir / "link.log"));
    EXPECT_EQ(readFile(dir / "logs" / "old.log"), log);

    // a dangling link: the log is created where it points
    fs::create_symlink("logs/new.log", dir / "dangling.log");
    ASSERT_TRUE(saveErrorLogFile((dir / "dangling.log").string(), issues));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.log"));
    EXPECT_EQ(readFile(dir / "logs" / "new.log"), log);

    // a FIFO with a reader gets the log through it (the log fits into the pipe, so the reader
    // takes it after the save)
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::string error;
    EXPECT_TRUE(saveErrorLogFile(fifo.string(), issues, &error)) << error;
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(readEnd);
    EXPECT_EQ(received, log);
    EXPECT_TRUE(fs::is_other(fs::symlink_status(fifo)));

    // a folder is refused
    fs::create_directory(dir / "folder.log");
    EXPECT_FALSE(saveErrorLogFile((dir / "folder.log").string(), issues, &error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"dangling.log", "fifo", "folder.log",
                                                            "link.log", "logs"}));
    EXPECT_EQ(namesIn(dir / "logs"), (std::vector<std::string>{"new.log", "old.log"}));
}

// A copy of the null device, made in a temporary folder, takes the log and stays a device.
TEST(ErrorLog, DeviceTakesTheLogAndStaysADevice)
{
    TempDir dir;
    const fs::path null = dir / "null";
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (needs CAP_MKNOD): " << std::strerror(errno);
    std::string error;
    EXPECT_TRUE(saveErrorLogFile(null.string(), {"x.mp3"}, &error)) << error;
    struct stat status {};
    ASSERT_EQ(::lstat(null.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_rdev, ::makedev(1, 3));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"null"});
}

} // namespace
} // namespace zelvoni
