#include "platform/folderidentity.h"

#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;

TEST(ResolvedFolderPath, NamesTheFolderALinkLeadsTo)
{
    TempDir dir;
    fs::create_directories(dir / "real/inner");
    fs::create_directory_symlink(dir / "real", dir / "link");
    const platform::UniqueFd fd(::open((dir / "link/inner").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(fd);
    EXPECT_EQ(platform::resolvedFolderPath(fd.get()),
              fs::canonical(dir.path()).string() + "/real/inner");

    // A folder removed while open has no path any more.
    fs::remove(dir / "real/inner");
    EXPECT_EQ(platform::resolvedFolderPath(fd.get()), std::nullopt);
}

TEST(IsAtOrBelow, ComparesWholeNames)
{
    struct Case {
        const char* path;
        const char* folder;
        bool expected;
    };
    const Case cases[] = {
        {"/music", "/music", true},        {"/music/rock", "/music", true},
        {"/musical", "/music", false},     {"/mus", "/music", false},
        {"/other/music", "/music", false}, {"/anything", "/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isAtOrBelow(c.path, c.folder), c.expected)
            << c.path << " below " << c.folder;
}

} // namespace
} // namespace zelvoni
