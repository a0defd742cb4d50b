#include "engine/errorlog.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <sys/resource.h>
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

} // namespace
} // namespace zelvoni
