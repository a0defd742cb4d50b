/*
 * Builds small trees of files and links in temporary folders, walks them with walkFolders and
 * compares what a visitor was told with what the tree should give. Every test but the one on
 * folder identity goes through walk(), which opens the root, passes a Recorder to the walk and
 * returns the end state, the recorded lines and the failure text. The lines stand in callback
 * order, so one comparison checks content, order and the absence of extra calls. The identity test
 * calls walkFolders itself with an IdentityRecorder. Where a test needs an error or a call count,
 * it puts its own function into the options for ordering, tag reading or forming.
 */
#include "engine/readers.h"

#include "ordering/sortfiles.h"
#include "platform/folderentry.h"
#include "platform/uniquefd.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::TempDir;
using test::writeFile;

// Records the walk as lines a reader can scan: "path: file file" on entering a folder,
// "unread path: reason" for a gap. Paths are shown below the walked folder.
class Recorder final : public WalkVisitor {
public:
    // The root must be the same string that is given to walkFolders, without a trailing slash,
    // because shown() cuts it off by length.
    explicit Recorder(std::string root) : root_(std::move(root)) {}
    bool enterFolder(WalkFolder& folder) override
    {
        std::string line = shown(folder.path) + ":";
        for (const std::string& file : folder.files)
            line += " " + file;
        // Playlists stand in brackets after the files, so an expected line tells the two kinds
        // apart.
        for (const GeneratedPlaylist& playlist : folder.playlists)
            line += " [" + playlist.name + "]";
        lines.push_back(line);
        return true;
    }
    void leaveFolder(WalkFolder&) override {}
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        lines.push_back("unread " + shown(path) + ": " + reason);
    }
    std::vector<std::string> lines;

private:
    // With root "/t/music", "/t/music/B/sub" becomes "B/sub"; the 1 skips the slash. The prefix is
    // not compared, so a path other than the root must lie below it.
    std::string shown(const std::string& path) const
    {
        return path == root_ ? "." : path.substr(root_.size() + 1);
    }
    std::string root_;
};

struct WalkResult {
    WalkEnd end;
    std::vector<std::string> lines;
    std::string failure;
};

// Takes the options by value so that it can fill in the extensions without changing the caller's
// copy. An empty list never reaches the walk through here, so a test that wants no matches must
// name an extension that no file has.
WalkResult walk(const fs::path& root, WalkOptions options = {})
{
    if (options.exts.empty())
        options.exts = {".mp3"};
    auto fd = std::make_shared<platform::UniqueFd>();
    // A true result here is an error. EXPECT is used because gtest's ASSERT macros return without
    // a value and so do not compile in a function that returns one.
    EXPECT_FALSE(platform::openFolderAt(AT_FDCWD, root.c_str(), *fd));
    Recorder recorder(root.string());
    WalkResult result;
    result.end = walkFolders(root.string(), fd, options, recorder, result.failure);
    result.lines = recorder.lines;
    return result;
}

// "A.mp3" and "a.mp3" tie when case is ignored, and the capital, the lower byte, goes first. "_"
// (0x5F) follows "b", which shows that letters compare as capitals ("B" is 0x42); as small letters
// (0x62) they would come after it. The byte 0xFF comes last, so bytes compare as unsigned. "B/sub"
// before "c" shows the depth-first order.
TEST(FolderWalk, ListsByNameIgnoringAsciiCaseKeepsNamesAsBytesAndGoesDepthFirst)
{
    TempDir dir;
    for (const char* file : {"b.mp3", "_x.mp3", "a.mp3", "A.mp3", "\xFF-latin1.mp3",
                             "Bj\xC3\xB6rk.mp3", "c/1.mp3", "B/1.mp3", "B/sub/2.mp3", "cover.jpg"})
        writeFile(dir / file);
    const std::vector<std::string> expected = {
        ".: A.mp3 a.mp3 b.mp3 Bj\xC3\xB6rk.mp3 _x.mp3 \xFF-latin1.mp3", "B: 1.mp3",
        "B/sub: 2.mp3", "c: 1.mp3"};
    EXPECT_EQ(walk(dir.path()).lines, expected);
}

// The files field is the tail of the expected line after ".:", so a list that isn't empty starts
// with a space.
struct ExtensionCase {
    std::vector<std::string> exts;
    std::string files;
    // gtest uses this to print the parameter when a case fails; only the extensions are shown.
    friend std::ostream& operator<<(std::ostream& os, const ExtensionCase& c)
    {
        for (const auto& e : c.exts)
            os << '"' << e << "\" ";
        return os;
    }
};

class ExtensionMatch : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionMatch, ComparesTheTextFromTheLastDotIgnoringAsciiCase)
{
    TempDir dir;
    // "d.mp3.bak" must not match ".mp3", as only the last dot counts, while the name ".mp3" is all
    // extension and does match.
    for (const char* file : {"a.MP3", "b.Mp3", "c.mp3", "d.mp3.bak", ".mp3", "README", "e.ogg",
                             "f.\xC3\xA9"})
        writeFile(dir / file);
    WalkOptions options;
    options.exts = GetParam().exts;
    // walk() would replace an empty list with ".mp3" and the case would then find files; ".none"
    // matches none of those above.
    if (options.exts.empty())
        options.exts = {".none"};
    EXPECT_EQ(walk(dir.path(), options).lines, std::vector<std::string>{".:" + GetParam().files});
}

// The second case has ".MP3" in the list and still finds "c.mp3", so case is ignored on both
// sides. In the fourth, the list has a capital E with acute (C3 89) and the file a small one (C3
// A9): they differ because only ASCII letters are folded.
INSTANTIATE_TEST_SUITE_P(Lists, ExtensionMatch, testing::Values(
    ExtensionCase{{".mp3"}, " .mp3 a.MP3 b.Mp3 c.mp3"},
    ExtensionCase{{".ogg", ".MP3"}, " .mp3 a.MP3 b.Mp3 c.mp3 e.ogg"},
    ExtensionCase{{""}, " README"},
    ExtensionCase{{".\xC3\x89"}, ""},
    ExtensionCase{{}, ""}));

TEST(FolderWalk, FollowsLinksButNeverReentersAFolderOnTheDescentPath)
{
    TempDir dir;
    writeFile(dir / "music/a.mp3");
    writeFile(dir / "music/sub/s.mp3");
    writeFile(dir / "elsewhere/e.mp3");
    writeFile(dir / "target.mp3");
    fs::create_directory_symlink(dir / "elsewhere", dir / "music/linked");
    fs::create_directory_symlink(dir / "music", dir / "music/sub/back"); // a cycle
    fs::create_symlink(dir / "target.mp3", dir / "music/filelink.mp3");
    fs::create_symlink(dir / "missing", dir / "music/dangling.mp3");     // names nothing
    // "sub/back" leads to the walked root, which is on the path down to it, so it gives no line,
    // not even an "unread" one. The dangling link is dropped just as quietly. "linked" is entered
    // although its target lies outside the walked folder.
    const std::vector<std::string> expected = {".: a.mp3 filelink.mp3", "linked: e.mp3",
                                               "sub: s.mp3"};
    EXPECT_EQ(walk(dir / "music").lines, expected);
}

// "alias" and "shared" are the same folder, but neither is above the other, so the check against
// cycles must not treat the second visit as a repeat.
TEST(FolderWalk, AFolderReachedTwiceBesideTheDescentPathIsWalkedBothTimes)
{
    TempDir dir;
    writeFile(dir / "music/shared/s.mp3");
    fs::create_directory_symlink(dir / "music/shared", dir / "music/alias");
    const std::vector<std::string> expected = {".:", "alias: s.mp3", "shared: s.mp3"};
    EXPECT_EQ(walk(dir / "music").lines, expected);
}

// Records the identity the walk gives each folder it enters, by path.
class IdentityRecorder final : public WalkVisitor {
public:
    bool enterFolder(WalkFolder& folder) override
    {
        identities[folder.path] = {folder.device, folder.inode};
        return true;
    }
    void leaveFolder(WalkFolder&) override {}
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        // Every folder in this tree is readable, so any report of a gap fails the test.
        ADD_FAILURE() << path << ": " << reason;
    }
    // Device and inode by full path. A folder entered twice under one path would count once here.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> identities;
};

// The walk takes a folder's identity from its listing where that is the folder's own, and asks
// the folder where it may not be: a folder reached through a link, those below it, a file system
// mounted inside the tree (when this test may mount a tmpfs). Each must be the folder's own, as
// the system tells it, on one thread and on several.
TEST(FolderWalk, GivesEachFolderItsOwnIdentity)
{
    TempDir dir;
    writeFile(dir / "music/a/b/1.mp3");
    writeFile(dir / "music/c/2.mp3");
    writeFile(dir / "elsewhere/deep/3.mp3");
    fs::create_directory_symlink(dir / "elsewhere", dir / "music/linked");
    const fs::path disk = dir / "music/disk", far = dir / "elsewhere/mounted";
    fs::create_directories(disk);
    fs::create_directories(far);
    std::vector<fs::path> mounts;
    // Detaches the mounts at the end of the test, also when an ASSERT returns early. Being
    // declared after the TempDir, it is destroyed first, so the mounts are gone before the tree
    // is. It refers to the vector, and so sees the points added later.
    struct Unmount {
        const std::vector<fs::path>& points;
        ~Unmount()
        {
            for (const fs::path& point : points)
                ::umount2(point.c_str(), MNT_DETACH);
        }
    } unmount{mounts};
    // Mounting usually needs privileges, so a failure is only noted. If just one of the two
    // succeeds, the test goes on as if unmounted, and that one is still detached at the end.
    for (const fs::path& point : {disk, far})
        if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") == 0)
            mounts.push_back(point);
        else
            std::cerr << "cannot mount a tmpfs here: " << std::strerror(errno) << '\n';
    const bool mounted = mounts.size() == 2;
    if (mounted) {
        writeFile(disk / "inner/deeper/4.mp3");
        writeFile(disk / "other/5.mp3");
        writeFile(far / "m/6.mp3");
        // From a tree with nothing mounted inside, a link to one with a mount inside.
        fs::create_directory_symlink(dir / "elsewhere", disk / "back");
    }
    // The music folder, and the mounted one as a music folder with nothing mounted inside.
    const std::pair<fs::path, std::size_t> walks[] = {{dir / "music", mounted ? 16 : 8},
                                                      {disk, 8}};
    // Without mounts, music holds 8 folders: itself, a, a/b, c, disk, linked, linked/deep and
    // linked/mounted. The mounts add linked/mounted/m and, below disk, inner, inner/deeper, other,
    // back, back/deep, back/mounted and back/mounted/m, which makes 16. Disk with those seven is
    // the 8 of the second walk.
    for (const auto& [music, folders] : walks) {
        // Without the mount, disk is an empty folder and the count of 8 would not hold. It is the
        // last entry, so leaving the loop skips nothing else.
        if (music == disk && !mounted)
            break;
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(music.string() + ", " + std::to_string(threads) + " threads");
            auto fd = std::make_shared<platform::UniqueFd>();
            ASSERT_FALSE(platform::openFolderAt(AT_FDCWD, music.c_str(), *fd));
            WalkOptions options;
            options.exts = {".mp3"};
            options.threads = threads;
            IdentityRecorder recorder;
            std::string failure;
            walkFolders(music.string(), fd, options, recorder, failure);
            // Checked first because the loop below only sees folders that were recorded; a missed
            // one would otherwise go unnoticed.
            EXPECT_EQ(recorder.identities.size(), folders);
            for (const auto& [path, identity] : recorder.identities) {
                struct stat info {};
                // stat follows links, so a path through "linked" gives the identity of the target
                // folder, not that of the link.
                ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
                EXPECT_EQ(identity.first, static_cast<std::uint64_t>(info.st_dev)) << path;
                EXPECT_EQ(identity.second, static_cast<std::uint64_t>(info.st_ino)) << path;
            }
        }
    }
}

TEST(FolderWalk, AnEntryWhoseTypeCannotBeReadIsReportedAndSkippedAlone)
{
    TempDir dir;
    for (const char* file : {"a.mp3", "c.mp3", "d.mp3", "e.mp3", "f/1.mp3"})
        writeFile(dir / file);
    fs::create_symlink("b.mp3", dir / "b.mp3"); // resolving it fails: a loop
    // The bad entry is reported before the line of the folder that holds it, since its type is
    // needed to complete the listing that enterFolder gets. Unlike a dangling link, a loop is
    // reported.
    const std::vector<std::string> expected = {
        "unread b.mp3: Too many levels of symbolic links", ".: a.mp3 c.mp3 d.mp3 e.mp3",
        "f: 1.mp3"};
    EXPECT_EQ(walk(dir.path()).lines, expected);
}

// An ordering that fails for one folder, as a size query does when a file vanished after the
// listing.
FileOrdering failingFor(const fs::path& failing)
{
    // Captures the path by value, because the ordering outlives this call. For other folders it
    // changes nothing, so their files stay in the listed order.
    return [failing](const fs::path& folder, std::vector<std::string>&, std::vector<TagInfo>&) {
        if (folder == failing)
            throw fs::filesystem_error("file_size", folder / "gone.mp3",
                                       boost::system::errc::make_error_code(
                                           boost::system::errc::no_such_file_or_directory));
    };
}

TEST(FolderWalk, ASubfolderWhoseFilesCannotBeOrderedIsReportedAndTheRestWalked)
{
    TempDir dir;
    for (const char* file : {"a/1.mp3", "b/2.mp3", "b/deeper/3.mp3", "c/4.mp3", "x.mp3"})
        writeFile(dir / file);
    WalkOptions options;
    options.order = failingFor(dir / "b");
    const WalkResult result = walk(dir.path(), options);
    EXPECT_EQ(result.end, WalkEnd::Complete);
    // The report stands where the line of "b" would have been, and "b/deeper" is missing: a folder
    // that fails is not descended into.
    const std::vector<std::string> expected = {".: x.mp3", "a: 1.mp3",
                                               "unread b: No such file or directory", "c: 4.mp3"};
    EXPECT_EQ(result.lines, expected);
}

TEST(FolderWalk, TheMusicFolderWhoseFilesCannotBeOrderedEndsTheWalkWithPathAndReason)
{
    TempDir dir;
    writeFile(dir / "a.mp3");
    WalkOptions options;
    options.order = failingFor(dir.path());
    const WalkResult result = walk(dir.path(), options);
    EXPECT_EQ(result.end, WalkEnd::RootUnreadable);
    EXPECT_TRUE(result.lines.empty());
    // The path in the message is the one the exception carries, the missing file, not the folder
    // being walked.
    EXPECT_EQ(result.failure,
              "Could not read \"" + (dir / "gone.mp3").string() + "\": No such file or directory");
}

TEST(FolderWalk, FindsThePlaylistsOfEarlierRunsWhenAsked)
{
    TempDir dir;
    const std::string generated = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";
    writeFile(dir / "~old.m3u8", generated);
    writeFile(dir / "mine.m3u", "#EXTM3U\r\na.mp3\r\n");
    writeFile(dir / "sub/~older.M3U", generated);
    fs::create_directory(dir / "folder.m3u");
    WalkOptions options;
    options.findPlaylists = true;
    // "mine.m3u" lacks the generator line and is left out. "~older.M3U" shows that case is
    // ignored, and "folder.m3u" is entered as a folder despite its name.
    const std::vector<std::string> expected = {".: [~old.m3u8]", "folder.m3u:", "sub: [~older.M3U]"};
    EXPECT_EQ(walk(dir.path(), options).lines, expected);
}

TEST(FolderWalk, GivesTheSameWalkForAnyNumberOfThreads)
{
    TempDir dir;
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 5; ++b)
            writeFile(dir / ("artist" + std::to_string(a)) / ("album" + std::to_string(b)) /
                      (std::to_string(b) + ".mp3"));
    fs::create_directory_symlink(dir / "artist3", dir / "artist7/link");
    const std::vector<std::string> single = walk(dir.path()).lines;
    // The root, 12 artists, 60 albums, the link and the 5 albums seen through it: 79 folders.
    // Checked first so that the comparisons below cannot pass on walks that are all equally short.
    ASSERT_EQ(single.size(), 1u + 12u + 60u + 1u + 5u);
    for (unsigned threads : {2u, 8u}) {
        WalkOptions options;
        options.threads = threads;
        EXPECT_EQ(walk(dir.path(), options).lines, single) << threads << " threads";
    }
}

// Each file's tag is read once, in a folder whose tags are read on several threads too, and the
// ordering by tag and the forming after it see each file's own tag.
TEST(FolderWalk, ReadsEachTagOnceForTheOrderingAndTheForming)
{
    TempDir dir;
    for (const char* file : {"big/a.mp3", "big/b.mp3", "big/c.mp3", "big/d.mp3", "big/e.mp3",
                             "small/x.mp3", "small/y.mp3"})
        writeFile(dir / file);
    // Guards both reads and formed, as the tag reader and the forming may run on several threads
    // at once.
    std::mutex lock;
    std::map<std::string, int> reads;
    std::vector<std::string> formed;
    WalkOptions options;
    options.threads = 2;
    // "big" has 5 files and "small" 2, so they lie on either side of this value and both ways of
    // reading tags are covered.
    options.tagsApartFrom = 3;
    options.tagThreads = 4;
    // The titles run against the names, so that the order by title reverses them.
    options.tagReader = [&](const fs::path& file) {
        const std::lock_guard held(lock);
        ++reads[file.filename().string()];
        TagInfo tag;
        // Mirrors the first letter in the alphabet: "a.mp3" gets "z", "e.mp3" gets "v" and "x.mp3"
        // gets "c".
        tag.title = std::string(1, static_cast<char>('z' - file.filename().string()[0] + 'a'));
        return tag;
    };
    options.order = [](const fs::path& folder, std::vector<std::string>& files,
                       std::vector<TagInfo>& tags) {
        // The sort must move the tags along with the files; otherwise the pairs checked after the
        // walk would not match.
        applySortSpecs(folder, files, {{SortKey::TagTitle, true}}, tags);
    };
    options.form = [&](const WalkFolder& folder, const std::vector<TagInfo>& tags) {
        const std::lock_guard held(lock);
        EXPECT_EQ(tags.size(), folder.files.size()) << folder.path;
        // The second bound matters when the EXPECT above fails, since that does not stop the
        // function and the index could run past the tags.
        for (std::size_t i = 0; i < folder.files.size() && i < tags.size(); ++i)
            formed.push_back(folder.files[i] + "=" + tags[i].title);
        return FormedFolder{};
    };
    const std::vector<std::string> expected = {".:", "big: e.mp3 d.mp3 c.mp3 b.mp3 a.mp3",
                                               "small: y.mp3 x.mp3"};
    EXPECT_EQ(walk(dir.path(), options).lines, expected);
    // Folders may be formed in any order on two threads, so only the set of pairs is compared.
    std::sort(formed.begin(), formed.end());
    EXPECT_EQ(formed, (std::vector<std::string>{"a.mp3=z", "b.mp3=y", "c.mp3=x", "d.mp3=w",
                                                "e.mp3=v", "x.mp3=c", "y.mp3=b"}));
    // Counts are kept by bare file name, which works because no name occurs in both folders.
    EXPECT_EQ(reads.size(), 7u);
    for (const auto& [file, count] : reads)
        EXPECT_EQ(count, 1) << file;
}

} // namespace
} // namespace zelvoni
