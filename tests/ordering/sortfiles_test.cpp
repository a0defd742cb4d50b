/*
 * Checks how a folder's file names are ordered by name, size, time and tag, alone or as a primary
 * and a secondary criterion. Tests that expect an order go through sorted(), which reads tags when
 * a criterion needs them, calls applySortSpecs, and checks that each tag still sits beside its
 * file. Tests of refusals, failing queries and the empty list call sortFiles or applySortSpecs
 * directly, since they look at the list and tags passed by reference. The last test replays pairs
 * of criteria on random data against a std::stable_sort that compares them in turn.
 */
#include "ordering/sortfiles.h"

#include "mediafiles.h"
#include "platform/naturalorder.h"
#include "platform/utf16order.h"
#include "../platform/randomnames.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::makeMediaFile;
using Names = std::vector<std::string>;

}  // namespace

// Shows a criterion by its number in test output.
void PrintTo(SortKey key, std::ostream* os)
{
    *os << static_cast<int>(key);
}

namespace {

// Sets the modification time of `file` to `seconds` plus `nanoseconds` since 1970.
void setModifyTime(const fs::path& file, std::int64_t seconds, long nanoseconds = 0)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper alone: the
    // calling test runs on, marked as failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file << ": " << errno;
}

bool ordersByTag(const SortSpecs& specs)
{
    // Relies on the tag keys being numbered without a break from TagTitle to TagTrack. A tag key
    // outside that range would get no tags read, and applySortSpecs would then throw for a list
    // that is not empty.
    return std::any_of(specs.begin(), specs.end(), [](const SortSpec& spec) {
        return spec.key >= SortKey::TagTitle && spec.key <= SortKey::TagTrack;
    });
}

// readTagInfo can also be called with a second argument, so this wrapper gives sorted() a default
// reader that takes the path alone.
TagInfo plainTag(const fs::path& file)
{
    return readTagInfo(file);
}

// `files` of `folder` in the order of `specs`, their tags read through `reader` first when a
// criterion orders by tag or `withTags` says so, as a run reads them; the tags must come out in
// the files' new order.
Names sorted(const fs::path& folder, Names files, const SortSpecs& specs,
             const TagReader& reader = plainTag, bool withTags = false)
{
    // Stays empty when no tag is needed; applySortSpecs accepts that as long as no criterion
    // orders by tag.
    std::vector<TagInfo> tags;
    // The 1 is the thread count. Slot i of the result belongs to files[i], the pairing that the
    // check below relies on.
    if (withTags || ordersByTag(specs))
        tags = readFolderTags(folder, files, reader, 1);
    // Sorts the by-value copy in place, so the caller's list keeps its order and can serve for
    // several calls.
    applySortSpecs(folder, files, specs, tags);
    if (!tags.empty()) {
        EXPECT_EQ(tags.size(), files.size());
        // Reads each file a second time, now in the new order, so `reader` must give the same
        // answer for the same file. Both sizes bound the loop, so a wrong count is reported above
        // without reading past the shorter vector.
        for (std::size_t i = 0; i < files.size() && i < tags.size(); ++i)
            EXPECT_EQ(tags[i], reader(folder / files[i])) << "the tag beside " << files[i];
    }
    return files;
}

// Shorthand for one criterion. nameOrder keeps its default, which orders names by code unit.
Names sorted(const fs::path& folder, Names files, SortKey key, bool ascending)
{
    return sorted(folder, std::move(files), {{key, ascending}});
}

// --- file name -------------------------------------------------------------------------------

struct NameCase {
    // Becomes part of the test's name, so it must be unique among the rows and hold just letters,
    // digits and underscores.
    const char* label;
    Names listed;
    // The descending order is taken as the exact reverse, which holds because no two names of a
    // row compare equal.
    Names ascending;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

class SortByName : public testing::TestWithParam<NameCase> {};

TEST_P(SortByName, OrdersByCodeUnitInBothDirections)
{
    // Nothing is created under /music: the order has to come from the strings alone.
    const NameCase& c = GetParam();
    EXPECT_EQ(sorted("/music", c.listed, SortKey::FileName, true), c.ascending);
    const Names descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(sorted("/music", c.listed, SortKey::FileName, false), descending);
}

// Names compare by UTF-16 code unit, not by byte or code point. U+1F600 starts with the surrogate
// D83D, so it falls between U+D7FF and U+E000, while its UTF-8 bytes would put it last. In the
// last row U+1F3B5 starts with D83C and the other valid letter is U+FF21; the lone byte E9, which
// is not valid UTF-8, must land between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortByName,
    testing::Values(
        NameCase{"capitals_first",
                 {"a.mp3", "B.mp3", "b.mp3", "A.mp3"},
                 {"A.mp3", "B.mp3", "a.mp3", "b.mp3"}},
        NameCase{"digits_as_text",
                 {"Track2.mp3", "Track10.mp3", "Track1.mp3"},
                 {"Track1.mp3", "Track10.mp3", "Track2.mp3"}},
        NameCase{"extension_counts", {"a.ogg", "a.flac", "a.mp3"}, {"a.flac", "a.mp3", "a.ogg"}},
        NameCase{"above_ffff_before_private_use",
                 {"x\xEE\x80\x80.mp3", "x\xF0\x9F\x98\x80.mp3", "x\xED\x9F\xBF.mp3"},
                 {"x\xED\x9F\xBF.mp3", "x\xF0\x9F\x98\x80.mp3", "x\xEE\x80\x80.mp3"}},
        NameCase{"invalid_byte_between",
                 {"\xEF\xBC\xA1.mp3", "\xE9.mp3", "\xF0\x9F\x8E\xB5.mp3"},
                 {"\xF0\x9F\x8E\xB5.mp3", "\xE9.mp3", "\xEF\xBC\xA1.mp3"}}),
    [](const auto& row) { return std::string(row.param.label); });

// Natural order is asked for per criterion; without it the same names stay in code-unit order.
TEST(SortFiles, NaturalNameOrderTakesRunsOfDigitsByValueAndIgnoresCase)
{
    // "Track 9" and "Track 09" have the same value, yet they are no tie: 09 comes first although
    // it is listed second.
    const Names listed{"track 11.mp3", "Track 10.mp3", "b.mp3", "Track 9.mp3", "Track 09.mp3",
                       "A.mp3"};
    const Names natural{"A.mp3",        "b.mp3",        "Track 09.mp3",
                        "Track 9.mp3",  "Track 10.mp3", "track 11.mp3"};
    std::vector<TagInfo> tags;
    Names files = listed;
    sortFiles("/music", files, SortKey::FileName, true, tags, NameOrder::Natural);
    EXPECT_EQ(files, natural);
    // Starts from the ascending result. Names that tied would keep their places here, so the exact
    // reverse also shows that natural order tells all six names apart.
    sortFiles("/music", files, SortKey::FileName, false, tags, NameOrder::Natural);
    EXPECT_EQ(files, Names(natural.rbegin(), natural.rend()));

    // A criterion that orders nothing must not disturb the other one, whether it stands first or
    // second.
    const SortSpec none{SortKey::None, true};
    EXPECT_EQ(sorted("/music", listed, {none, {SortKey::FileName, true, NameOrder::Natural}}),
              natural);
    // By code unit capitals come before small letters, and "Track 10" comes before "Track 9"
    // because 1 is less than 9.
    EXPECT_EQ(sorted("/music", listed, {{SortKey::FileName, true}, none}),
              (Names{"A.mp3", "Track 09.mp3", "Track 10.mp3", "Track 9.mp3", "b.mp3",
                     "track 11.mp3"}));
}

// --- criteria that order nothing ----------------------------------------------------------

class SortByNoKey : public testing::TestWithParam<int> {};

TEST_P(SortByNoKey, LeavesTheListAndEveryFileAlone)
{
    // The folder does not exist: any size, time or tag query would fail or be counted.
    const Names listed{"b.mp3", "c.flac", "a.ogg"};
    // The cast accepts a number that no criterion has, so the sort has to cope with such a key
    // instead of relying on the enum.
    const auto key = static_cast<SortKey>(GetParam());
    test::CountingReader counter;
    for (bool ascending : {true, false}) {
        EXPECT_EQ(sorted("/no/such/folder", listed, {{key, ascending}, {key, ascending}},
                         counter.reader()),
                  listed);
    }
    // sorted() hands the reader on just when a key lies in the tag range, so no reads means that
    // this number does not.
    EXPECT_TRUE(counter.reads.empty());
}

// A number that comes to stand for a real criterion has to leave this list.
INSTANTIATE_TEST_SUITE_P(Keys, SortByNoKey, testing::Values(0, 12, -1, 1000));

TEST(SortFiles, EmptyListQueriesNothing)
{
    // With no files, an empty tag vector has the right count even for TagArtist; the same vector
    // is refused once there are files to order.
    for (SortKey key : {SortKey::FileSize, SortKey::FileCreateDate, SortKey::TagArtist}) {
        Names files;
        std::vector<TagInfo> tags;
        sortFiles("/no/such/folder", files, key, false, tags);
        EXPECT_TRUE(files.empty());
    }
}

// Tags that are not one for each file are a caller's mistake, told before anything moves.
TEST(SortFiles, RefusesTagsOfAnotherCount)
{
    const Names listed{"b.mp3", "a.mp3"};
    // The name criterion does not look at tags, but a wrong count is refused there too, because
    // the tags are moved along with the files.
    for (const SortSpecs& specs : {SortSpecs{{SortKey::TagTitle, true}},
                                   SortSpecs{{SortKey::FileName, true}}}) {
        Names files = listed;
        // One record for two files.
        std::vector<TagInfo> tags(1);
        EXPECT_THROW(applySortSpecs("/music", files, specs, tags), std::invalid_argument);
        EXPECT_EQ(files, listed);
    }
    // No tags at all is fine for a name order but not for a tag order, which would have nothing to
    // compare.
    Names files = listed;
    std::vector<TagInfo> none;
    EXPECT_THROW(applySortSpecs("/music", files, {{SortKey::TagArtist, true}}, none),
                 std::invalid_argument);
}

// --- size and times -------------------------------------------------------------------------

TEST(SortFiles, EqualSizesKeepTheirOrderInBothDirections)
{
    test::TempDir dir;
    test::writeFile(dir / "x", "12345");
    test::writeFile(dir / "y", "abcde");
    test::writeFile(dir / "z", "123456789");
    test::writeFile(dir / "w", "");
    // The sizes are 5, 5, 9 and 0 bytes.
    const Names listed{"x", "y", "z", "w"};
    EXPECT_EQ(sorted(dir.path(), listed, SortKey::FileSize, true), (Names{"w", "x", "y", "z"}));
    // Not the reverse of the ascending result: x stays before y. Reversing a sorted list would
    // swap them, so descending order has to turn the comparison round instead.
    EXPECT_EQ(sorted(dir.path(), listed, SortKey::FileSize, false), (Names{"z", "x", "y", "w"}));
}

TEST(SortFiles, ModifyTimesCompareInWholeSignedSeconds)
{
    test::TempDir dir;
    for (const char* name : {"late", "early_in_second", "before_1970", "late_in_second"})
        test::writeFile(dir / name);
    setModifyTime(dir / "late", 1'700'000'000);
    // the same whole second, the first listed being later in it
    setModifyTime(dir / "early_in_second", 1'000'000'000, 900'000'000);
    // .9 s and .1 s of the same second count as equal, so the listed order decides in both
    // directions. Comparing nanoseconds would put this file first in ascending order.
    setModifyTime(dir / "late_in_second", 1'000'000'000, 100'000'000);
    // Negative, so it sorts first; read as an unsigned number it would come last.
    setModifyTime(dir / "before_1970", -315'619'200);  // 1960-01-01
    const Names listed{"late", "early_in_second", "before_1970", "late_in_second"};

    EXPECT_EQ(sorted(dir.path(), listed, SortKey::FileModifyDate, true),
              (Names{"before_1970", "early_in_second", "late_in_second", "late"}));
    EXPECT_EQ(sorted(dir.path(), listed, SortKey::FileModifyDate, false),
              (Names{"late", "early_in_second", "late_in_second", "before_1970"}));
}

// Whether the file system records birth times; where it does not, the modification time
// stands in for the creation time.
bool recordsBirthTime(const fs::path& file)
{
    struct statx sx {};
    // statx can succeed without a birth time, so the bit in stx_mask has to be checked as well as
    // the return value.
    return ::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME);
}

TEST(SortFiles, CreateDateIsTheBirthTimeNotALaterChange)
{
    test::TempDir dir;
    // This reading and the one after the write enclose the moment of birth.
    const std::time_t bornAfter = std::time(nullptr);
    test::writeFile(dir / "older");
    const std::time_t bornBefore = std::time(nullptr);
    // More than a second, so that the two births differ even when counted in whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    test::writeFile(dir / "newer");
    // Changing the older file's times changes its status-change time to now, after the newer
    // file's birth; its birth time stays.
    setModifyTime(dir / "older", 631'152'000);  // 1990-01-01

    const std::int64_t created = fileCreateTime(dir / "older");
    if (recordsBirthTime(dir / "older")) {
        EXPECT_GE(created, bornAfter - 1);  // the file system's clock may lag a tick behind
        EXPECT_LE(created, bornBefore + 1); // and the two clocks tick apart
    } else {
        // Without birth times the result is the modification time just set. 1990 is still before
        // the newer file's time, so the orders expected below hold on either kind of file system.
        EXPECT_EQ(created, 631'152'000);
    }
    // Both calls list the files in the wrong order, so a sort that saw a tie and left them alone
    // would fail.
    EXPECT_EQ(sorted(dir.path(), {"newer", "older"}, SortKey::FileCreateDate, true),
              (Names{"older", "newer"}));
    EXPECT_EQ(sorted(dir.path(), {"older", "newer"}, SortKey::FileCreateDate, false),
              (Names{"newer", "older"}));
}

// --- failing queries ------------------------------------------------------------------------

struct FailureCase {
    SortKey key;
    // The start of the expected error text; it also labels the row in test output.
    const char* operation;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.operation;
}

class SortByVanishedFile : public testing::TestWithParam<FailureCase> {};

TEST_P(SortByVanishedFile, RaisesAndLeavesTheListUnchanged)
{
    test::TempDir dir;
    test::writeFile(dir / "b.mp3", "123");
    test::writeFile(dir / "a.mp3", "1");
    // The missing file stands in the middle, so the query fails after one file has already
    // answered if they are asked in listed order.
    const Names listed{"b.mp3", "gone.mp3", "a.mp3"};
    for (bool ascending : {true, false}) {
        Names files = listed;
        std::vector<TagInfo> tags;
        try {
            // the failing criterion is the secondary one, which runs first
            applySortSpecs(dir.path(), files,
                           {{SortKey::FileName, true}, {GetParam().key, ascending}}, tags);
            ADD_FAILURE() << "no error raised";
        } catch (const fs::filesystem_error& e) {
            // what() of a filesystem_error starts with the name of the failed operation, followed
            // by a colon.
            EXPECT_THAT(e.what(), testing::StartsWith(std::string(GetParam().operation) + ":"));
            EXPECT_EQ(e.path1(), dir / "gone.mp3");
            EXPECT_EQ(e.code().value(), ENOENT);
        }
        // Sorting by name would have given a, b, gone, so the untouched list shows that nothing
        // was moved before the error.
        EXPECT_EQ(files, listed);
    }
}

// The creation date of a missing file ends in the same last_write_time error as the modification
// date, in line with the modification time standing in for it. Since two rows share an operation,
// the tests are named by key number, which is unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortByVanishedFile,
    testing::Values(FailureCase{SortKey::FileSize, "boost::filesystem::file_size"},
                    FailureCase{SortKey::FileModifyDate, "boost::filesystem::last_write_time"},
                    FailureCase{SortKey::FileCreateDate, "boost::filesystem::last_write_time"}),
    [](const auto& row) { return std::to_string(static_cast<int>(row.param.key)); });

// --- tags -----------------------------------------------------------------------------------

TagInfo tagged(std::string artist, std::string title, std::string album = {},
               std::uint32_t track = 0)
{
    // The record starts with title and then artist, the other way round from the parameters.
    // Comment and genre stay empty and the year is 0.
    return {std::move(title), std::move(artist), std::move(album), "", "", 0, track};
}

TEST(SortFiles, ArtistThenTitleKeepsScanOrderOfFullTies)
{
    test::TempDir dir;
    makeMediaFile(dir / "1.mp3", tagged("B", "y"));
    makeMediaFile(dir / "2.flac", tagged("A", "z"));
    makeMediaFile(dir / "3.ogg", tagged("B", "x"));
    makeMediaFile(dir / "4.mp3", tagged("A", "z"));
    makeMediaFile(dir / "5.flac", tagged("A", "a"));
    makeMediaFile(dir / "6.ogg", tagged(" A", "b"));  // a leading space counts
    makeMediaFile(dir / "7.ogg", tagged("a", "c"));   // so does letter case
    makeMediaFile(dir / "8.mp3");                     // no tag: empty artist
    const Names listed{"1.mp3", "2.flac", "3.ogg", "4.mp3", "5.flac", "6.ogg", "7.ogg", "8.mp3"};
    // The artists come out as empty, " A", "A", "B", "a", since a space is below the capitals and
    // they are below small letters. Within "A", title "a" puts 5.flac first; 2.flac and 4.mp3
    // agree in both fields and stay as listed. Within "B", "x" comes before "y".
    EXPECT_EQ(
        sorted(dir.path(), listed, {{SortKey::TagArtist, true}, {SortKey::TagTitle, true}}),
        (Names{"8.mp3", "6.ogg", "5.flac", "2.flac", "4.mp3", "3.ogg", "1.mp3", "7.ogg"}));
}

TEST(SortFiles, AlbumThenTrackDescending)
{
    test::TempDir dir;
    makeMediaFile(dir / "x1.mp3", tagged("", "", "X", 1));
    makeMediaFile(dir / "w2.ogg", tagged("", "", "W", 2));
    makeMediaFile(dir / "x3.flac", tagged("", "", "X", 3));
    makeMediaFile(dir / "w10.mp3", tagged("", "", "W", 10));
    makeMediaFile(dir / "x2.ogg", tagged("", "", "X", 2));
    makeMediaFile(dir / "untagged.flac");
    const Names listed{"x1.mp3", "w2.ogg", "x3.flac", "w10.mp3", "x2.ogg", "untagged.flac"};
    // Each criterion has its own direction: albums ascend, the empty one first, while tracks
    // descend inside an album. Tracks compare as numbers, so 10 comes before 2; as text the two
    // would change places.
    EXPECT_EQ(
        sorted(dir.path(), listed, {{SortKey::TagAlbum, true}, {SortKey::TagTrack, false}}),
        (Names{"untagged.flac", "w10.mp3", "w2.ogg", "x3.flac", "x2.ogg", "x1.mp3"}));
}

// Every tag criterion puts files without a tag (or with the field empty) first in ascending and
// last in descending order; equal files keep their listed order both ways.
class SortByTagKey : public testing::TestWithParam<SortKey> {};

TEST_P(SortByTagKey, PutsUntaggedFilesFirstAscendingAndLastDescending)
{
    // An empty name gives the fixture folder itself. The three tagged files carry the same values,
    // and so do the three plain ones, so every key here sees two groups of ties.
    const fs::path folder = test::mediaFixture("");
    const Names listed{"tagged.mp3", "plain.flac",  "tagged.ogg",
                       "plain.ogg",  "tagged.flac", "plain.mp3"};
    EXPECT_EQ(
        sorted(folder, listed, {{GetParam(), true}}),
        (Names{"plain.flac", "plain.ogg", "plain.mp3", "tagged.mp3", "tagged.ogg", "tagged.flac"}));
    // The groups change places, but inside each one the listed order stays, so this is not the
    // ascending list reversed.
    EXPECT_EQ(
        sorted(folder, listed, {{GetParam(), false}}),
        (Names{"tagged.mp3", "tagged.ogg", "tagged.flac", "plain.flac", "plain.ogg", "plain.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, SortByTagKey,
                         testing::Values(SortKey::TagTitle, SortKey::TagArtist, SortKey::TagAlbum,
                                         SortKey::TagComment, SortKey::TagGenre, SortKey::TagYear,
                                         SortKey::TagTrack),
                         [](const auto& row) {
                             return std::to_string(static_cast<int>(row.param));
                         });

TEST(SortFiles, SameKeyTwiceOrdersLikeTheKeyAlone)
{
    test::TempDir dir;
    makeMediaFile(dir / "1.mp3", tagged("B", ""));
    makeMediaFile(dir / "2.ogg", tagged("A", ""));
    makeMediaFile(dir / "3.flac", tagged("B", ""));
    makeMediaFile(dir / "4.mp3", tagged("A", ""));
    const Names listed{"1.mp3", "2.ogg", "3.flac", "4.mp3"};
    // The second pass by the same key finds the list already in order and must leave the ties, 1
    // and 3, 2 and 4, where they are.
    for (bool ascending : {true, false}) {
        EXPECT_EQ(sorted(dir.path(), listed,
                         {{SortKey::TagArtist, ascending}, {SortKey::TagArtist, ascending}}),
                  sorted(dir.path(), listed, {{SortKey::TagArtist, ascending}}));
    }
}

// The order of one byte key per file is the order of comparing the criteria one after another:
// random tags (texts sharing starts, differing in case, empty; numbers at their extremes), every
// criterion in both directions, two at a time, against a stable sort by that comparison.
TEST(SortFiles, KeysOrderAsTheCriteriaCompareInTurn)
{
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(20);
    // Gives an index from 0 to n - 1. n must not be 0, because n - 1 would wrap round to the
    // largest value.
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Adds the bytes of U+1F3B5 and U+E000, two characters that UTF-16 and UTF-8 put in opposite
    // order.
    const std::string alphabet = test::nameBytes() + "\xF0\x9F\x8E\xB5\xEE\x80\x80";
    // The text fields of all files draw from this one pool, so equal fields turn up and leave the
    // decision to the second criterion.
    const Names texts = test::randomNames(40, alphabet, 6, 21);
    // The largest value would become -1 if it were compared as signed, and 2, 9, 10 would come out
    // wrong if compared as text.
    const std::uint32_t numbers[] = {0, 1, 2, 9, 10, 0x7FFFFFFF, 0xFFFFFFFF};
    Names names = test::randomNames(300, alphabet, 8, 22);
    // The reader finds a record by the last part of the path, and an empty name adds no such part
    // to the folder.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    std::map<std::string, TagInfo> infos;
    // A name that occurs twice keeps the record written last, so both copies carry the same tag
    // and it does not matter which comes first.
    for (const std::string& name : names)
        infos[name] = {texts[below(texts.size())], texts[below(texts.size())],
                       texts[below(texts.size())], texts[below(texts.size())],
                       texts[below(texts.size())], numbers[below(std::size(numbers))],
                       numbers[below(std::size(numbers))]};
    const fs::path folder = "/nowhere";
    // Serves the records from memory, so the folder need not exist. An unknown name makes at()
    // throw.
    const TagReader reader = [&](const fs::path& file) { return infos.at(file.filename().string()); };

    // -1, 0, 1 as a criterion puts a before, with, after b.
    const auto compare = [&](const SortSpec& spec, const std::string& a, const std::string& b) {
        const TagInfo& x = infos.at(a);
        const TagInfo& y = infos.at(b);
        // Makes a three-way result out of a less-than: if neither text is less than the other,
        // they are equal.
        const auto byUnits = [](const std::string& p, const std::string& q) {
            return platform::utf16Less(p, q) ? -1 : platform::utf16Less(q, p) ? 1 : 0;
        };
        int order = 0;
        switch (spec.key) {
        case SortKey::FileName:
            // The inner test yields true or false, which turns into 1 or 0 beside the -1.
            order = spec.nameOrder == NameOrder::Natural
                        ? (platform::naturalOrderLess(a, b) ? -1 : platform::naturalOrderLess(b, a))
                        : byUnits(a, b);
            break;
        case SortKey::TagTitle: order = byUnits(x.title, y.title); break;
        case SortKey::TagArtist: order = byUnits(x.artist, y.artist); break;
        case SortKey::TagAlbum: order = byUnits(x.album, y.album); break;
        case SortKey::TagComment: order = byUnits(x.comment, y.comment); break;
        case SortKey::TagGenre: order = byUnits(x.genre, y.genre); break;
        // Does not subtract the years: 0xFFFFFFFF - 0 turned into an int would be -1, the wrong
        // sign.
        case SortKey::TagYear: order = (x.year > y.year) - (x.year < y.year); break;
        case SortKey::TagTrack: order = (x.track > y.track) - (x.track < y.track); break;
        default: break;
        }
        // Negating leaves 0 as it is, so files that tie in ascending order tie in descending order
        // too.
        return spec.ascending ? order : -order;
    };
    // Nine criteria paired with each other in four combinations of direction make 324 sorts, among
    // them a key paired with itself in opposite directions. Size and times are left out because
    // they would need real files.
    const SortSpec criteria[] = {
        {SortKey::FileName, true, NameOrder::Natural}, {SortKey::FileName, true},
        {SortKey::TagTitle, true}, {SortKey::TagArtist, true}, {SortKey::TagAlbum, true},
        {SortKey::TagComment, true}, {SortKey::TagGenre, true}, {SortKey::TagYear, true},
        {SortKey::TagTrack, true}};
    for (const SortSpec& first : criteria)
        for (const SortSpec& second : criteria)
            for (const int directions : {0, 1, 2, 3}) {
                SortSpecs specs{first, second};
                // Bit 0 is the first criterion's direction and bit 1 the second's: 2 means first
                // descending, second ascending.
                specs[0].ascending = directions & 1;
                specs[1].ascending = directions & 2;
                Names expected = names;
                // Has to be stable: files equal in both criteria must keep the order of `names`,
                // as applySortSpecs keeps it.
                std::stable_sort(expected.begin(), expected.end(),
                                 [&](const std::string& a, const std::string& b) {
                                     const int order = compare(specs[0], a, b);
                                     // The second criterion is asked just when the first one gives
                                     // 0.
                                     return order != 0 ? order < 0 : compare(specs[1], a, b) < 0;
                                 });
                // The tags are read for the names' criteria too: they move with the files.
                ASSERT_EQ(sorted(folder, names, specs, reader, true), expected)
                    << static_cast<int>(specs[0].key) << (specs[0].ascending ? "+" : "-") << " "
                    << static_cast<int>(specs[1].key) << (specs[1].ascending ? "+" : "-");
            }
}

}  // namespace
}  // namespace zelvoni
