/*
 * Checks where an open folder really lies, whether one path lies within another, and whether
 * something is mounted inside a folder. Two tests act on real folders held open by a descriptor;
 * the other two pass only strings, among them a mount table in the layout of /proc/self/mountinfo,
 * and so need no special rights. The last test needs the right to mount and skips itself without
 * it.
 */
#include "platform/folderidentity.h"

#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>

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
    // The temporary folder may itself lie behind a link, so the expected path starts from its
    // canonical form.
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
    // "/musical" begins with the letters of "/music", but the next character is no slash, so it is
    // another folder. "/" already ends in its slash and must still hold "/anything".
    const Case cases[] = {
        {"/music", "/music", true},        {"/music/rock", "/music", true},
        {"/musical", "/music", false},     {"/mus", "/music", false},
        {"/other/music", "/music", false}, {"/anything", "/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isAtOrBelow(c.path, c.folder), c.expected)
            << c.path << " below " << c.folder;
}

TEST(MountedBelow, FindsAMountPointBelowTheFolderAndNoneBesideIt)
{
    // The fifth field is the mount point. The doubled backslash puts a literal \040 in the table,
    // the octal escape for a space.
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid shared:2 - proc proc rw\n"
        "24 22 8:2 / /srv/music rw shared:3 - ext4 /dev/sdb1 rw\n"
        "25 22 0:30 / /srv/musical rw shared:4 - tmpfs tmpfs rw\n"
        "26 24 0:31 /sub /srv/music/my\\040disc rw shared:5 - tmpfs tmpfs rw\n";
    struct Case {
        const char* folder;
        bool expected;
    };
    const Case cases[] = {
        {"/srv/music", true},          // my disc, not the mount on the folder itself
        {"/srv/music/my disc", false}, // the escaped space read as one
        {"/srv/music/my", false},      {"/srv/musical", false},
        {"/srv", true},                {"/", true},
        {"/home", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::mountedBelow(table, c.folder), c.expected) << c.folder;
    // A line it cannot read leaves it unable to tell: something may be mounted.
    EXPECT_TRUE(platform::mountedBelow("27 22 0:40\n", "/home"));
}

// Where this test may mount (as root): a tmpfs below a folder.
TEST(ListingIdentifiesFolders, OnlyWhereNothingIsMountedInside)
{
    TempDir dir;
    const fs::path disk = dir / "music/disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const auto identifies = [](const fs::path& folder) {
        const platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
        return platform::listingIdentifiesFolders(fd.get(), fs::canonical(folder).string());
    };
    // These expectations do not end the test on failure, so the unmount below is still reached; a
    // mount point in use cannot be removed with its parent.
    EXPECT_TRUE(identifies(disk));
    EXPECT_FALSE(identifies(dir / "music"));
    ::umount2(disk.c_str(), MNT_DETACH);
}

} // namespace
} // namespace zelvoni
