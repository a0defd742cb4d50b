// Reading and saving the settings file as a whole: what is refused, and a save that a crash
// cannot split.
#include "settings/settingstable.h"

#include "platform/replacefile.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

Settings changed()
{
    Settings s;
    s.srcDir = "/media/music";
    s.destType = 1;
    s.custDest = "/media/playlists";
    s.prefix = "";
    s.exts = "flac";
    s.recurse = true;
    s.delPrev = true;
    s.plFormat = 4;
    s.nameFormat = 2;
    s.nameSep = " _ ";
    s.sort1 = 7;
    s.sortRev1 = true;
    s.sort2 = 3;
    s.sortRev2 = true;
    return s;
}

TEST(SettingsFile, ReadsARegularFileAndTellsAMissingOneFromARefusedOne)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    SettingsFile read = readSettingsFile(ini.string());
    EXPECT_EQ(read.state, SettingsFile::Missing);
    EXPECT_EQ(read.settings, Settings{});

    ASSERT_TRUE(saveSettingsFile(ini.string(), changed()));
    read = readSettingsFile(ini.string());
    EXPECT_EQ(read.state, SettingsFile::Read);
    EXPECT_EQ(read.settings, changed());
    EXPECT_EQ(read.reason, "");

    // the largest file that is read
    writeFile(ini, "[]\nprefix=x\n;" + std::string(1024 * 1024 - 14, 'c') + "\n");
    ASSERT_EQ(fs::file_size(ini), 1024u * 1024u);
    EXPECT_EQ(readSettingsFile(ini.string()).settings.prefix, "x");
}

// Nothing but a regular file of at most 1 MiB is read, nothing waits on what is there, and each
// refusal gives the defaults and a reason.
TEST(SettingsFile, RefusesWhatIsNotASmallRegularFile)
{
    TempDir dir;
    const fs::path big = dir / "big.ini";
    const std::string bigContent = "[]\nprefix=x\n;" + std::string(1024 * 1024, 'c') + "\n";
    writeFile(big, bigContent);
    fs::create_directory(dir / "folder.ini");
    const fs::path fifo = dir / "fifo.ini"; // nobody writes to it: reading it must not wait
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeFile(dir / "file");

    struct Case {
        fs::path path;
        std::string reason;
    };
    std::vector<Case> cases{
        {big, "Larger than 1 MiB"},
        {dir / "folder.ini", "Is a folder"},
        {fifo, "Not a regular file"},
        {dir / "file" / "Zelvoni.ini", "Not a directory"},
    };
    // a copy of /dev/zero, endless: made where the test may make device nodes
    const fs::path zero = dir / "zero.ini";
    if (::mknod(zero.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0)
        cases.push_back({zero, "Not a regular file"});
    else
        std::cout << "[ SKIPPED  ] no device copy (needs CAP_MKNOD): " << std::strerror(errno)
                  << "\n";

    for (const auto& c : cases) {
        const SettingsFile read = readSettingsFile(c.path.string());
        EXPECT_EQ(read.state, SettingsFile::Refused) << c.path;
        EXPECT_EQ(read.reason, c.reason) << c.path;
        EXPECT_EQ(read.settings, Settings{}) << c.path;
        // and a save never replaces or writes into what it could not read
        std::string error;
        EXPECT_FALSE(saveSettingsFile(c.path.string(), changed(), &error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
    EXPECT_EQ(readFile(big), bigContent);
    EXPECT_TRUE(fs::is_other(fs::symlink_status(fifo)));
}

// A file that cannot be read is refused with the system's reason, never taken for no settings.
// Run as root, the reading drops to the unprivileged user "nobody" in a child process.
TEST(SettingsFile, UnreadableFileIsRefused)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    writeFile(ini, "[]\nprefix=x\n");
    fs::permissions(ini, fs::owner_write);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const SettingsFile read = readSettingsFile(ini.string());
        ::_exit(read.state == SettingsFile::Refused && read.reason == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop privileges";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable file was not refused as such";
}

int replacements = 0;

// One save is one read and one replacement of the file, with every key in it.
TEST(SettingsFile, SaveReplacesTheFileOnce)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    writeFile(ini, "; mine\n[]\nsrcDir=/old\n");
    replacements = 0;
    platform::setReplaceStepHook([](platform::ReplaceStep step) {
        if (step == platform::ReplaceStep::TemporaryCreated)
            ++replacements;
    });
    const bool saved = saveSettingsFile(ini.string(), changed());
    platform::setReplaceStepHook(nullptr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(loadSettingsFile(ini.string()), changed());
    EXPECT_TRUE(readFile(ini).starts_with("; mine\n[]\nsrcDir=/media/music\n"));
}

platform::ReplaceStep killAt;

// A child process saving the settings is killed at every step of the save: each time the file
// holds the complete old settings or the complete new ones.
TEST(SettingsFile, SaveKilledAtAnyStepLeavesTheOldOrTheNewSettings)
{
    using platform::ReplaceStep;
    Settings old;
    old.srcDir = "/old";
    old.nameSep = "-";
    for (int step = 0; step <= static_cast<int>(ReplaceStep::Done); ++step) {
        SCOPED_TRACE(step);
        TempDir dir;
        const std::string ini = (dir / "Zelvoni.ini").string();
        ASSERT_TRUE(saveSettingsFile(ini, old));

        killAt = static_cast<ReplaceStep>(step);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            platform::setReplaceStepHook([](ReplaceStep reached) {
                if (reached == killAt)
                    ::raise(SIGKILL);
            });
            saveSettingsFile(ini, changed());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const SettingsFile read = readSettingsFile(ini);
        EXPECT_EQ(read.state, SettingsFile::Read);
        EXPECT_EQ(read.settings, step >= static_cast<int>(ReplaceStep::Renamed) ? changed() : old);
        // the next save clears whatever the killed one left beside the file
        ASSERT_TRUE(saveSettingsFile(ini, changed()));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zelvoni.ini"});
    }
}

} // namespace
} // namespace zelvoni
