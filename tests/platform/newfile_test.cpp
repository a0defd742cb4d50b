#include "platform/newfile.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The names in `folder` other than the hidden temporary ones, and how many of those there are.
std::pair<std::vector<std::string>, int> namesAndTemporaries(const fs::path& folder)
{
    std::vector<std::string> names;
    int temporaries = 0;
    for (const std::string& name : test::namesIn(folder))
        if (name.rfind(".zelvoni-", 0) == 0)
            ++temporaries;
        else
            names.push_back(name);
    return {names, temporaries};
}

class NewFiles : public testing::TestWithParam<platform::NewFile::Method> {};

TEST_P(NewFiles, AppearOnlyWholeUnderTheirNameAndNeverReplaceOne)
{
    TempDir dir;
    writeFile(dir / "taken.m3u", "kept");
    fs::create_directory(dir / "folder.m3u");
    fs::create_symlink(dir / "target.m3u", dir / "dangling.m3u");
    const platform::UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    const bool hidden = GetParam() == platform::NewFile::Method::HiddenName;
    {
        platform::NewFile file;
        ASSERT_FALSE(platform::NewFile::create(folder.get(), file, GetParam()));
        ASSERT_FALSE(file.write("#EXTM3U\r\n"));
        ASSERT_FALSE(file.write("a.mp3\r\n"));
        // Nothing under a real name while it is written.
        EXPECT_EQ(namesAndTemporaries(dir.path()),
                  std::make_pair(std::vector<std::string>{"dangling.m3u", "folder.m3u", "taken.m3u"},
                                 hidden ? 1 : 0));
        // Whatever holds a name keeps it: a file, a folder, a link that leads nowhere (which
        // would otherwise be written through).
        for (const char* name : {"taken.m3u", "folder.m3u", "dangling.m3u"})
            EXPECT_EQ(file.publish(name), boost::system::errc::file_exists) << name;
        EXPECT_EQ(readFile(dir / "taken.m3u"), "kept");
        EXPECT_FALSE(fs::exists(dir / "target.m3u"));
        EXPECT_FALSE(file.publish("new.m3u"));
    }
    EXPECT_EQ(readFile(dir / "new.m3u"), "#EXTM3U\r\na.mp3\r\n");
    {
        platform::NewFile dropped;
        ASSERT_FALSE(platform::NewFile::create(folder.get(), dropped, GetParam()));
        ASSERT_FALSE(dropped.write("half"));
    } // never published: gone
    EXPECT_EQ(namesAndTemporaries(dir.path()),
              std::make_pair(std::vector<std::string>{"dangling.m3u", "folder.m3u", "new.m3u",
                                           "taken.m3u"},
                                 0));
}

INSTANTIATE_TEST_SUITE_P(Methods, NewFiles,
                         testing::Values(platform::NewFile::Method::Unnamed,
                                         platform::NewFile::Method::HiddenName));

// The hidden names in `folder`.
std::vector<std::string> hiddenNamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : test::namesIn(folder))
        if (platform::isHiddenTemporaryName(name))
            names.push_back(name);
    return names;
}

// A file under a hidden name is locked while its writer has it (from its creation, or from the
// moment an unnamed file gets its hidden name): it is removed as abandoned only once that writer
// is gone, and nothing else is.
TEST(HiddenNames, AreRemovedAsAbandonedOnlyOnceTheirWriterIsGone)
{
    TempDir dir;
    const platform::UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    platform::NewFile hidden, named;
    ASSERT_FALSE(platform::NewFile::create(folder.get(), hidden, platform::NewFile::Method::HiddenName));
    ASSERT_FALSE(platform::NewFile::create(folder.get(), named));
    ASSERT_FALSE(named.giveHiddenName({}));
    const std::vector<std::string> live = hiddenNamesIn(dir.path());
    ASSERT_EQ(live.size(), 2u);
    for (const std::string& name : live)
        EXPECT_FALSE(platform::removeAbandonedHiddenFile(folder.get(), name.c_str())) << name;

    // A writer killed half-way leaves its file, unlocked.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        platform::NewFile file;
        if (!platform::NewFile::create(folder.get(), file, platform::NewFile::Method::HiddenName))
            (void)file.write("half");
        ::raise(SIGKILL);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    std::vector<std::string> left;
    for (const std::string& name : hiddenNamesIn(dir.path()))
        if (name != live[0] && name != live[1])
            left.push_back(name);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(platform::removeAbandonedHiddenFile(folder.get(), left[0].c_str()));
    EXPECT_EQ(hiddenNamesIn(dir.path()), live);

    // What is not a regular file keeps its name, and only the exact pattern is a hidden name.
    const std::string lookalike = ".zelvoni-00112233445566ff.tmp";
    fs::create_directory(dir / lookalike);
    EXPECT_FALSE(platform::removeAbandonedHiddenFile(folder.get(), lookalike.c_str()));
    EXPECT_TRUE(fs::is_directory(dir / lookalike));
    for (const char* name : {".zelvoni-00112233445566FF.tmp", ".zelvoni-0011223344556.tmp",
                             ".zelvoni-00112233445566ff.tmp~", "zelvoni-00112233445566ff.tmp"})
        EXPECT_FALSE(platform::isHiddenTemporaryName(name)) << name;
}

} // namespace
} // namespace zelvoni
