#include "platform/newfile.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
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

} // namespace
} // namespace zelvoni
