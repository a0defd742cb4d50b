#include "platform/folderentry.h"

#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;

// A folder whose access time is older than its last change would get a new one from a listing
// on any mount but one with noatime; the walk's listing leaves it alone.
TEST(OpenFolderAt, ListingLeavesTheAccessTimeAlone)
{
    TempDir dir;
    fs::create_directory(dir / "album");
    std::ofstream((dir / "album/01.mp3").string()).put('x');
    const timespec times[2] = {{1'000'000'000, 0}, {0, UTIME_NOW}}; // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "album").c_str(), times, 0), 0);

    platform::UniqueFd folder;
    ASSERT_FALSE(platform::openFolderAt(AT_FDCWD, (dir / "album").c_str(), folder));
    platform::FolderListing listing;
    ASSERT_FALSE(platform::listFolderAt(folder.get(), listing));
    EXPECT_EQ(listing.entries.size(), 1u);

    struct stat info {};
    ASSERT_EQ(::stat((dir / "album").c_str(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, 1'000'000'000);
}

} // namespace
} // namespace zelvoni
