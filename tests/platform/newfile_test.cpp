#include "platform/newfile.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(WriteNewFile, CreatesTheFileWithItsContent)
{
    TempDir dir;
    EXPECT_FALSE(platform::writeNewFile(dir / "new.m3u", std::string("a\r\n\0b", 6)));
    EXPECT_EQ(readFile(dir / "new.m3u"), std::string("a\r\n\0b", 6));
}

TEST(WriteNewFile, NeverReplacesOrWritesThroughWhatExists)
{
    TempDir dir;
    writeFile(dir / "taken.m3u", "kept");
    fs::create_directory(dir / "folder.m3u");
    fs::create_symlink(dir / "target.m3u", dir / "dangling.m3u");
    for (const char* name : {"taken.m3u", "folder.m3u", "dangling.m3u"})
        EXPECT_EQ(platform::writeNewFile(dir / name, "new"), boost::system::errc::file_exists) << name;
    EXPECT_EQ(readFile(dir / "taken.m3u"), "kept");
    EXPECT_FALSE(fs::exists(dir / "target.m3u"));
}

TEST(WriteNewFile, ReportsAFolderThatDoesNotExist)
{
    TempDir dir;
    writeFile(dir / "file");
    EXPECT_EQ(platform::writeNewFile(dir / "file/x.m3u", "x"), boost::system::errc::not_a_directory);
    EXPECT_EQ(platform::writeNewFile(dir / "absent/x.m3u", "x"),
              boost::system::errc::no_such_file_or_directory);
}

} // namespace
} // namespace zelvoni
