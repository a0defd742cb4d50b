/*
 * Builds small directory trees on disk, scans them by constructing a FolderNode, and checks the
 * files, subfolders, counts and playlist plans that come out. A tree has to be complete before its
 * node is constructed, since the results are read from the node straight afterwards. Tests that
 * pass the do-nothing ordering see the scan's own listing order, while ExampleTree passes sort
 * keys with a TagCache and compares plans as text. Orderings that throw show how far an error
 * travels up the tree.
 */
#include "engine/foldernode.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;
using test::writeFile;

// Leaves the names as the scan delivers them, so an expected list checks the listing order itself.
const FolderNode::FileOrdering kListingOrder = [](const fs::path&, std::vector<std::string>&) {};

// The plans as "folder: entry, entry" lines, for comparisons a reader can scan.
std::vector<std::string> describe(const std::vector<PlaylistPlan>& plans)
{
    std::vector<std::string> lines;
    for (const PlaylistPlan& plan : plans) {
        std::string line = plan.folder.string() + ":";
        for (const fs::path& entry : plan.entries)
            line += " " + entry.string();
        lines.push_back(line);
    }
    return lines;
}

// media/music with b.mp3, a.mp3, Rock (r1.mp3, Live/l1.mp3) and Jazz (Old/o1.mp3), plus files
// that do not match.
class ExampleTree : public testing::Test {
protected:
    // b.mp3 is created before a.mp3, so creation order cannot pass for sorted order. Five of the
    // seven files end in .mp3.
    ExampleTree()
    {
        for (const char* file : {"b.mp3", "a.mp3", "cover.jpg", "Rock/r1.mp3", "Rock/Live/l1.mp3",
                                 "Jazz/Old/o1.mp3", "Jazz/notes.txt"})
            writeFile(music / file);
    }
    // The count covers the whole tree whatever recurse says. Collecting starts from an empty path,
    // so plan folders begin with the root's own name, as in music/Rock.
    std::vector<std::string> plans(bool recurse)
    {
        TagCache tags;
        const FolderNode root(music, {".mp3"}, {{SortKey::FileName, true}}, tags);
        EXPECT_EQ(root.countFiles(), 5);
        std::vector<PlaylistPlan> result;
        root.collectPlaylists(fs::path(), recurse, result);
        return describe(result);
    }
    TempDir dir;
    // Must stay below dir: members are initialized in declaration order, and this path is built
    // from dir.
    fs::path music = dir / "media/music";
};

// Jazz gets no plan, as its one match lies deeper, in Old. A folder comes before its subfolders,
// and siblings follow by name.
TEST_F(ExampleTree, OnePlanPerFolderWithFilesInPreOrder)
{
    const std::vector<std::string> expected = {"music: a.mp3 b.mp3", "music/Jazz/Old: o1.mp3",
                                               "music/Rock: r1.mp3", "music/Rock/Live: l1.mp3"};
    EXPECT_EQ(plans(false), expected);
}

TEST_F(ExampleTree, RecursePutsEverySubtreeFileIntoEachAncestorsPlan)
{
    const std::vector<std::string> expected = {
        "music: a.mp3 b.mp3 Jazz/Old/o1.mp3 Rock/r1.mp3 Rock/Live/l1.mp3",
        "music/Jazz: Old/o1.mp3",
        "music/Jazz/Old: o1.mp3",
        "music/Rock: r1.mp3 Live/l1.mp3",
        "music/Rock/Live: l1.mp3",
    };
    EXPECT_EQ(plans(true), expected);
}

// Letters compare as upper case: B (0x42) sorts before the underscore (0x5F), which would come
// first if letters were lowered to b (0x62). Names equal but for case fall back to their bytes, so
// A.mp3 precedes a.mp3. Bytes count as unsigned, which puts 0xFF last.
TEST(FolderNodeScan, ListsByNameIgnoringAsciiCaseAndKeepsNamesAsBytes)
{
    TempDir dir;
    for (const char* file : {"b.mp3", "_x.mp3", "a.mp3", "A.mp3", "\xFF-latin1.mp3",
                             "Bj\xC3\xB6rk.mp3", "c/1.mp3", "B/1.mp3"})
        writeFile(dir / file);
    const FolderNode root(dir.path(), {".mp3"}, kListingOrder);
    const std::vector<std::string> files = {"A.mp3", "a.mp3", "b.mp3", "Bj\xC3\xB6rk.mp3",
                                            "_x.mp3", "\xFF-latin1.mp3"};
    EXPECT_EQ(root.files, files);
    // An assertion that stops the test, as the lines below index into the vector.
    ASSERT_EQ(root.subfolders.size(), 2u);
    EXPECT_EQ(root.subfolders[0].name, "B");
    EXPECT_EQ(root.subfolders[1].name, "c");
}

struct ExtensionCase {
    std::vector<std::string> exts;
    std::vector<std::string> matched;
    // Lets googletest print a failing case readably. The quotes keep an empty extension visible.
    friend std::ostream& operator<<(std::ostream& os, const ExtensionCase& c)
    {
        for (const auto& e : c.exts)
            os << '"' << e << "\" ";
        return os;
    }
};

class ExtensionMatch : public testing::TestWithParam<ExtensionCase> {};

// For the name .mp3 the last dot is the first character, so the whole name is its extension;
// d.mp3.bak has .bak and README has an empty one.
TEST_P(ExtensionMatch, ComparesTheTextFromTheLastDotIgnoringAsciiCase)
{
    TempDir dir;
    for (const char* file : {"a.MP3", "b.Mp3", "c.mp3", "d.mp3.bak", ".mp3", "README", "e.ogg",
                             "f.\xC3\xA9"})
        writeFile(dir / file);
    const FolderNode root(dir.path(), GetParam().exts, kListingOrder);
    EXPECT_EQ(root.files, GetParam().matched);
}

// Matches come in listing order, not in the order of the extensions: asking for .ogg first still
// puts e.ogg last. The accented pair differs only in non-ASCII case (0x89 against 0xA9 in the
// second byte), so it does not match. An empty list matches nothing, unlike a list holding an
// empty extension.
INSTANTIATE_TEST_SUITE_P(Lists, ExtensionMatch, testing::Values(
    ExtensionCase{{".mp3"}, {".mp3", "a.MP3", "b.Mp3", "c.mp3"}},
    ExtensionCase{{".ogg", ".MP3"}, {".mp3", "a.MP3", "b.Mp3", "c.mp3", "e.ogg"}},
    ExtensionCase{{""}, {"README"}},
    ExtensionCase{{".\xC3\x89"}, {}},
    ExtensionCase{{}, {}}));

TEST(FolderNodeScan, FollowsLinksButNeverReentersAFolderOnTheDescentPath)
{
    TempDir dir;
    writeFile(dir / "music/a.mp3");
    writeFile(dir / "music/sub/s.mp3");
    writeFile(dir / "elsewhere/e.mp3");
    writeFile(dir / "target.mp3");
    fs::create_directory_symlink(dir / "elsewhere", dir / "music/linked");
    fs::create_directory_symlink(dir / "music", dir / "music/sub/back"); // a cycle
    fs::create_symlink(dir / "target.mp3", dir / "music/filelink.mp3");
    fs::create_symlink(dir / "missing", dir / "music/dangling.mp3");

    const FolderNode root(dir / "music", {".mp3"}, kListingOrder);
    const std::vector<std::string> files = {"a.mp3", "filelink.mp3"};
    EXPECT_EQ(root.files, files);
    ASSERT_EQ(root.subfolders.size(), 3u);
    // A dangling link is not a regular file: it is a subfolder that cannot be listed.
    EXPECT_EQ(root.subfolders[0].name, "dangling.mp3");
    EXPECT_TRUE(root.subfolders[0].files.empty());
    EXPECT_EQ(root.subfolders[1].name, "linked");
    EXPECT_EQ(root.subfolders[1].files, std::vector<std::string>{"e.mp3"});
    // The folder back leads to music, which is being scanned above it, so it stays as a node with
    // no content. The four files counted are a.mp3, filelink.mp3, e.mp3 and s.mp3.
    const FolderNode& sub = root.subfolders[2];
    ASSERT_EQ(sub.subfolders.size(), 1u);
    EXPECT_EQ(sub.subfolders[0].name, "back");
    EXPECT_TRUE(sub.subfolders[0].files.empty());
    EXPECT_TRUE(sub.subfolders[0].subfolders.empty());
    EXPECT_EQ(root.countFiles(), 4);
}

// Neither alias nor shared lies above the other, so the cycle rule does not apply and s.mp3 counts
// twice.
TEST(FolderNodeScan, AFolderReachedTwiceBesideTheDescentPathIsScannedBothTimes)
{
    TempDir dir;
    writeFile(dir / "music/shared/s.mp3");
    fs::create_directory_symlink(dir / "music/shared", dir / "music/alias");
    const FolderNode root(dir / "music", {".mp3"}, kListingOrder);
    EXPECT_EQ(root.countFiles(), 2);
}

TEST(FolderNodeScan, AMissingFolderGivesAnEmptyNode)
{
    TempDir dir;
    const FolderNode root(dir / "absent", {".mp3"}, kListingOrder);
    EXPECT_EQ(root.name, "absent");
    EXPECT_TRUE(root.files.empty());
    EXPECT_TRUE(root.subfolders.empty());
}

// An ordering that fails for one folder, as a size query does when a file vanished after the
// listing.
FolderNode::FileOrdering failingFor(fs::path failing)
{
    // Captured by value, because the returned function outlives the parameter.
    return [failing](const fs::path& folder, std::vector<std::string>&) {
        if (folder == failing)
            throw fs::filesystem_error("file_size", folder / "gone.mp3",
                                       boost::system::errc::make_error_code(
                                           boost::system::errc::no_such_file_or_directory));
    };
}

// The folders come up as a, b, c. By the time b throws, a is complete and stays; b is dropped and
// c is never reached.
TEST(FolderNodeScan, OrderingFailureDropsTheSubfolderAndEndsItsParentsListing)
{
    TempDir dir;
    for (const char* file : {"music/a/1.mp3", "music/b/2.mp3", "music/c/3.mp3", "music/x.mp3",
                             "music/z.mp3"})
        writeFile(dir / file);
    const FolderNode root(dir / "music", {".mp3"}, failingFor(dir / "music/b"));
    ASSERT_EQ(root.subfolders.size(), 1u);
    EXPECT_EQ(root.subfolders[0].name, "a");
    EXPECT_TRUE(root.files.empty()); // x.mp3 and z.mp3 come after b in the listing
}

// No parent scan stands above the top folder to absorb the error, so it leaves the constructor,
// still carrying the path given by the ordering.
TEST(FolderNodeScan, OrderingFailureOfTheTopFolderReachesTheCaller)
{
    TempDir dir;
    writeFile(dir / "music/a.mp3");
    try {
        FolderNode(dir / "music", {".mp3"}, failingFor(dir / "music"));
        FAIL() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), dir / "music/gone.mp3");
    }
}

} // namespace
} // namespace zelvoni
