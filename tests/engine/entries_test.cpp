/*
 * Checks, byte by byte, the playlist entries that an EntryFormer produces. The job settings and
 * the music folder go into its constructor; the folders and file names go into append, which fills
 * an EntryChunk, or into form, which returns a FormedFolder with the playlist's name and its
 * chunks. Two tables drive append: one varies destination, encoding and awkward names, the other
 * the start of the path. The later tests mostly call form and look at headers, information lines,
 * how a folder's chunks are shared out among playlists, and stopping early.
 */
#include "engine/entries.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

using V = std::vector<std::string>;

// Values for the plain int destType. A number outside these three counts as custom: the row with 7
// expects an absolute path.
constexpr int kSource = 0, kIndividual = 1, kCustom = 2;
// Values for plFormat. The same name gives different bytes: "ö" comes in as C3 B6, is written as
// F6 under kAnsi and as "?" under kAscii.
constexpr int kLatin1 = 0, kAnsi = 1, kAscii = 2, kUtf8 = 3;

// Both folders are relative to srcDir, and "" means the music folder itself. With playlistSub
// "Rock", folderSub "Rock/Live" and file "l1.mp3", an individual playlist gets "Live/l1.mp3", the
// source folder's gets "Rock/Live/l1.mp3" and a custom one the full path.
struct EntryCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* label;
    int destType;
    int plFormat;
    std::string srcDir;
    std::string playlistSub; // the playlist's folder below the music folder
    std::string folderSub;   // the file's folder below the music folder
    // Raw bytes, which need not be valid UTF-8.
    std::string file;
    std::string line;        // the entry's bytes in the playlist, without CR LF
    bool issue;              // reported as not converted exactly
    // Lets a failure show the label; GoogleTest would otherwise dump the struct's bytes.
    friend std::ostream& operator<<(std::ostream& os, const EntryCase& c) { return os << c.label; }
};

// The settings not named here keep their defaults; tests that need entryPaths, pathRoot or extInf
// set them on the result before building a former. The prefix shows only in the playlist names
// that form returns, not in entries.
JobSettings settingsFor(int destType, int plFormat)
{
    JobSettings settings;
    settings.destType = destType;
    settings.plFormat = plFormat;
    settings.prefix = "~";
    return settings;
}

// Holds no state, as each row brings its own. The plain tests below share the name but run as
// "EntryForms", these rows as "Destinations/EntryForms".
class EntryForms : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryForms, FollowTheDestinationGuardWhatPlayersMisreadAndConvert)
{
    const EntryCase& c = GetParam();
    const EntryFormer former(settingsFor(c.destType, c.plFormat), c.srcDir);
    EntryChunk chunk;
    ASSERT_TRUE(former.append(chunk, c.playlistSub, c.folderSub, {c.file}));
    // No header is expected: append adds entries alone, each closed by CR LF even in a UTF-8
    // playlist.
    EXPECT_EQ(chunk.bytes, c.line + "\r\n");
    EXPECT_EQ(chunk.entries, 1);
    // An issue is the entry as formed, before conversion.
    if (c.issue)
        EXPECT_EQ(chunk.issues.size(), 1u);
    else
        EXPECT_TRUE(chunk.issues.empty()) << chunk.issues.front();
}

// A relative entry gets "./" in front when it starts with "#", a blank or a tab, or when its first
// element has a colon: "Live: 2001/CD1/a.mp3" is guarded, "Rock/x:y.mp3" is not. An absolute entry
// starts with "/", so it needs no guard. A character the encoding lacks becomes one "?" however
// many bytes it had, and so does each line break, even in UTF-8. A byte that is not UTF-8 is kept
// in a UTF-8 playlist but still reported, whereas 7F passes unreported.
INSTANTIATE_TEST_SUITE_P(Destinations, EntryForms, testing::Values(
    EntryCase{"SourceOwnFile", kSource, kUtf8, "/media/music", "", "", "a.mp3", "a.mp3", false},
    EntryCase{"SourceSubfolderFile", kSource, kUtf8, "/media/music", "", "Rock", "r1.mp3", "Rock/r1.mp3", false},
    EntryCase{"SourceIsRelativeToTheMusicFolder", kSource, kUtf8, "/media/music", "Rock", "Rock/Live", "l1.mp3", "Rock/Live/l1.mp3", false},
    EntryCase{"IndividualOwnFile", kIndividual, kUtf8, "/media/music", "Rock/Live", "Rock/Live", "l1.mp3", "l1.mp3", false},
    EntryCase{"IndividualIsRelativeToThePlaylist", kIndividual, kUtf8, "/media/music", "Rock", "Rock/Live", "l1.mp3", "Live/l1.mp3", false},
    EntryCase{"IndividualInTheMusicFolder", kIndividual, kUtf8, "/media/music", "", "Rock/Live", "l1.mp3", "Rock/Live/l1.mp3", false},
    EntryCase{"CustomIsAbsolute", kCustom, kUtf8, "/media/music", "Rock", "Rock/Live", "l1.mp3", "/media/music/Rock/Live/l1.mp3", false},
    EntryCase{"OtherValueIsCustom", 7, kUtf8, "/media/music", "", "", "a.mp3", "/media/music/a.mp3", false},
    EntryCase{"SourceAtTheRoot", kSource, kUtf8, "/", "", "Rock", "r.mp3", "Rock/r.mp3", false},
    EntryCase{"CustomAtTheRoot", kCustom, kUtf8, "/", "", "Rock", "a.mp3", "/Rock/a.mp3", false},
    EntryCase{"CommentMark", kIndividual, kUtf8, "/m", "", "", "#1 Song.mp3", "./#1 Song.mp3", false},
    EntryCase{"CommentMarkInAFolder", kSource, kUtf8, "/m", "", "#1 Hits", "#1 Song.mp3", "./#1 Hits/#1 Song.mp3", false},
    EntryCase{"LeadingBlank", kIndividual, kUtf8, "/m", "", "", " lead.flac", "./ lead.flac", false},
    EntryCase{"LeadingTab", kSource, kUtf8, "/m", "", "", "\tx.mp3", "./\tx.mp3", false},
    EntryCase{"ColonLooksLikeAScheme", kIndividual, kUtf8, "/m", "", "", "Intro: Part 1.mp3", "./Intro: Part 1.mp3", false},
    EntryCase{"ColonInALaterElementIsFine", kSource, kUtf8, "/m", "", "Rock", "x:y.mp3", "Rock/x:y.mp3", false},
    EntryCase{"ColonInTheFirstFolder", kIndividual, kUtf8, "/m", "", "Live: 2001/CD1", "a.mp3", "./Live: 2001/CD1/a.mp3", false},
    EntryCase{"ColonInALaterFolderIsFine", kSource, kUtf8, "/m", "", "Rock/Live: 2001", "a.mp3", "Rock/Live: 2001/a.mp3", false},
    EntryCase{"LineBreakInAFolderName", kSource, kUtf8, "/m", "", "a\nb", "c.mp3", "a?b/c.mp3", true},
    EntryCase{"AbsoluteEntriesNeedNoGuard", kCustom, kUtf8, "/m", "", "#1", "#a.mp3", "/m/#1/#a.mp3", false},
    EntryCase{"AnsiHoldsBjork", kIndividual, kAnsi, "/m", "", "", "Bj\xC3\xB6rk.mp3", "Bj\xF6rk.mp3", false},
    EntryCase{"AsciiDoesNot", kIndividual, kAscii, "/m", "", "", "Bj\xC3\xB6rk.mp3", "Bj?rk.mp3", true},
    EntryCase{"Latin1LacksLStroke", kSource, kLatin1, "/m", "", "Pol", "\xC5\x81odz.mp3", "Pol/?odz.mp3", true},
    EntryCase{"LatinFolderInAsciiPlaylist", kSource, kAscii, "/m", "", "Caf\xC3\xA9", "b.mp3", "Caf?/b.mp3", true},
    EntryCase{"LatinFileInAPlainFolder", kSource, kAscii, "/m", "", "Pol", "Caf\xC3\xA9.mp3", "Pol/Caf?.mp3", true},
    EntryCase{"Utf8KeepsWhatIsNotUtf8", kIndividual, kUtf8, "/m", "", "", "\xFF-latin1.mp3", "\xFF-latin1.mp3", true},
    EntryCase{"LineBreaksBecomeQuestionMarks", kIndividual, kUtf8, "/m", "", "", "a\rb\nc.mp3", "a?b?c.mp3", true},
    EntryCase{"DeleteCharacterIsNoPlainName", kIndividual, kAscii, "/m", "", "", "\x7F.mp3", "\x7F.mp3", false}),
    [](const testing::TestParamInfo<EntryCase>& row) { return row.param.label; });

// Entries that name the file wherever the playlist goes: its absolute path, or that path with the
// music folder's path replaced by the root of another machine.
struct PathCase {
    const char* label;
    int destType;
    int entryPaths;
    // Matters only with kUnderRoot: the relative row for the custom folder gives "/x" and expects
    // no trace of it.
    std::string root;
    std::string srcDir, playlistSub, folderSub, file;
    std::string line;
    friend std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.label; }
};

class EntryPathForms : public testing::TestWithParam<PathCase> {};

// The rows all use UTF-8 and plain names, so only the choice of path can change the line.
TEST_P(EntryPathForms, NameTheFileFromTheRoot)
{
    const PathCase& c = GetParam();
    JobSettings settings = settingsFor(c.destType, kUtf8);
    settings.entryPaths = c.entryPaths;
    settings.pathRoot = c.root;
    const EntryFormer former(settings, c.srcDir);
    EntryChunk chunk;
    ASSERT_TRUE(former.append(chunk, c.playlistSub, c.folderSub, {c.file}));
    EXPECT_EQ(chunk.bytes, c.line + "\r\n");
    EXPECT_TRUE(chunk.issues.empty());
}

// Values for entryPaths. kRelative leaves the form to the destination, so a custom folder's
// entries are absolute even then.
constexpr int kRelative = 0, kAbsolute = 1, kUnderRoot = 2;

// playlistSub never shortens these paths: a playlist in "Rock" still lists
// "/media/music/Rock/Live/a.mp3" in full. A separator at the root's end is not doubled, and an
// empty root acts like "/". A root with backslashes, such as "E:\Music", turns the separators
// after it into backslashes too, giving "E:\Music\Rock\Live\a b.mp3", while "E:/Music" keeps
// slashes.
INSTANTIATE_TEST_SUITE_P(Roots, EntryPathForms, testing::Values(
    PathCase{"AbsoluteInTheSourceFolder", kSource, kAbsolute, "", "/media/music", "", "Rock", "a.mp3", "/media/music/Rock/a.mp3"},
    PathCase{"AbsoluteInAnIndividualFolder", kIndividual, kAbsolute, "", "/media/music", "Rock", "Rock/Live", "a.mp3", "/media/music/Rock/Live/a.mp3"},
    PathCase{"AbsoluteNeedsNoGuard", kIndividual, kAbsolute, "", "/m", "", "", "#1.mp3", "/m/#1.mp3"},
    PathCase{"AbsoluteBelowTheFileSystemRoot", kSource, kAbsolute, "", "/", "", "", "a.mp3", "/a.mp3"},
    PathCase{"RelativeStaysAbsoluteInTheCustomFolder", kCustom, kRelative, "/x", "/m", "", "Rock", "a.mp3", "/m/Rock/a.mp3"},
    PathCase{"UnderAnotherRoot", kSource, kUnderRoot, "/storage/sdcard1/Music", "/media/music", "", "Rock/Live", "a.mp3", "/storage/sdcard1/Music/Rock/Live/a.mp3"},
    PathCase{"ARootsLastSeparatorIsItsOwn", kCustom, kUnderRoot, "/mnt/nas/music/", "/media/music", "", "Rock", "a.mp3", "/mnt/nas/music/Rock/a.mp3"},
    PathCase{"TheMusicFoldersOwnFiles", kIndividual, kUnderRoot, "/mnt/nas/music", "/media/music", "", "", "a.mp3", "/mnt/nas/music/a.mp3"},
    PathCase{"TheRootOfTheOtherMachine", kSource, kUnderRoot, "/", "/media/music", "", "Rock", "a.mp3", "/Rock/a.mp3"},
    PathCase{"NoRootIsTheRootToo", kSource, kUnderRoot, "", "/media/music", "", "", "a.mp3", "/a.mp3"},
    PathCase{"ARelativeRoot", kSource, kUnderRoot, "Music", "/media/music", "", "Rock", "a.mp3", "Music/Rock/a.mp3"},
    PathCase{"AWindowsDrive", kIndividual, kUnderRoot, "E:\\Music", "/media/music", "Rock", "Rock/Live", "a b.mp3", "E:\\Music\\Rock\\Live\\a b.mp3"},
    PathCase{"AWindowsDriveItself", kSource, kUnderRoot, "e:\\", "/media/music", "", "Rock", "a.mp3", "e:\\Rock\\a.mp3"},
    PathCase{"AWindowsShare", kSource, kUnderRoot, "\\\\nas\\music\\", "/media/music", "", "Rock", "a.mp3", "\\\\nas\\music\\Rock\\a.mp3"},
    PathCase{"ADriveWithSlashesIsNoWindowsPath", kSource, kUnderRoot, "E:/Music", "/media/music", "", "Rock", "a.mp3", "E:/Music/Rock/a.mp3"}),
    [](const testing::TestParamInfo<PathCase>& row) { return row.param.label; });

// The character that cannot be converted is in the folder's name, so it spoils the entry of each
// file in it and must be reported once per file.
TEST(EntryForms, AnIssueIsTheEntryAsFormed)
{
    const EntryFormer former(settingsFor(kSource, kAscii), "/m");
    EntryChunk chunk;
    ASSERT_TRUE(former.append(chunk, "", "#Caf\xC3\xA9", {"a.mp3", "b.mp3"}));
    EXPECT_EQ(chunk.bytes, "./#Caf?/a.mp3\r\n./#Caf?/b.mp3\r\n");
    // The reported text has the "./" guard and the original UTF-8 bytes, but no CR LF.
    EXPECT_EQ(chunk.issues, (V{"./#Caf\xC3\xA9/a.mp3", "./#Caf\xC3\xA9/b.mp3"}));
}

TEST(EntryForms, AFolderFormsItsOwnPlaylistOrItsShareOfEachOneAboveIt)
{
    JobSettings settings = settingsFor(kIndividual, kUtf8);
    const EntryFormer former(settings, "/media/music");
    const std::string header = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

    // The last argument says whether subfolders are included. Without them the folder's chunk is
    // its whole playlist and so starts with the header.
    const FormedFolder own = former.form("Rock/Live", {"a.mp3", "b.mp3"}, false);
    // Prefix, the folder's last element and the extension: "Rock/Live" gives "~Live.m3u8".
    EXPECT_EQ(own.wanted, "~Live.m3u8");
    ASSERT_EQ(own.chunks.size(), 1u);
    EXPECT_EQ(own.chunks[0].bytes, header + "a.mp3\r\nb.mp3\r\n");
    EXPECT_EQ(own.chunks[0].entries, 2);

    // With subfolders included: one chunk per folder on the way down, music folder first.
    const FormedFolder shares = former.form("Rock/Live", {"a.mp3"}, true);
    V lines;
    for (const EntryChunk& chunk : shares.chunks)
        lines.push_back(chunk.bytes);
    // The shares carry no header, since each is only a part of a playlist that other folders add
    // to. Their order tells which playlist they belong to: the music folder's, then Rock's, then
    // Live's own.
    EXPECT_EQ(lines, (V{"Rock/Live/a.mp3\r\n", "Live/a.mp3\r\n", "a.mp3\r\n"}));
    // The music folder has none above it, so its only share is its own.
    EXPECT_EQ(former.form("", {"a.mp3"}, true).chunks.size(), 1u);

    // A folder without files contributes nothing, but with subfolders included it still
    // needs its name.
    EXPECT_TRUE(former.form("Empty", {}, false).wanted.empty());
    // Files in folders below can still fill this playlist, so the name is given although no chunk
    // is.
    EXPECT_EQ(former.form("Empty", {}, true).wanted, "~Empty.m3u8");
    EXPECT_TRUE(former.form("Empty", {}, true).chunks.empty());

    // Elsewhere every playlist lists a file alike: one chunk serves them all.
    settings.destType = kSource;
    EXPECT_EQ(EntryFormer(settings, "/media/music").form("Rock/Live", {"a.mp3"}, true).chunks.size(), 1u);
}

// The "#EXTINF:" line before each entry: the length and the title a player shows.
TEST(EntryForms, InfoLinesCarryTheLengthAndArtistAndTitleOrWhatStandsForThem)
{
    JobSettings settings = settingsFor(kIndividual, kLatin1);
    settings.extInf = true;
    const EntryFormer former(settings, "/m");
    // Title and artist come first and the length last; the fields between them play no part here.
    const TagInfo both{"Title, with a comma", "Artist", "", "", "", 0, 0, 215};
    // The blanks around the title are expected to go, and a length of 0 is written as 0, not as
    // -1.
    const TagInfo titleOnly{"  Solo  ", "", "", "", "", 0, 0, 0};
    // An artist without a title is not used: the file's name without its extension stands in.
    const TagInfo artistOnly{"", "Artist", "", "", "", 0, 0, 59};
    // The literal is split before "d" because a hex escape takes in every hex digit that follows
    // it.
    const TagInfo polish{"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Caf\xC3\xA9", "", "", "", 0, 0, -1};
    const TagInfo broken{"a\nb", "", "", "", "", 0, 0, 3};
    const V files{"1.mp3", "2.mp3", "03 Intro.flac", "4.ogg", "5.mp3", ".hidden", "7.mp3"};
    // Matched to files by position, and one shorter on purpose: the null sixth and the absent
    // seventh both give length -1 and the file's name.
    const FileTags tags{&both, &titleOnly, &artistOnly, &polish, &broken, nullptr};
    const FormedFolder formed = former.form("", files, false, tags);
    ASSERT_EQ(formed.chunks.size(), 1u);
    // "Łódź" becomes "?", F3, "d", "?" as Latin-1 has only the "ó" and the "d". The name ".hidden"
    // stays whole, since its leading dot starts no extension.
    EXPECT_EQ(formed.chunks[0].bytes,
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n"
              "#EXTINF:215,Artist - Title, with a comma\r\n1.mp3\r\n"
              "#EXTINF:0,Solo\r\n2.mp3\r\n"
              "#EXTINF:59,03 Intro\r\n03 Intro.flac\r\n" // no title: the file's name
              "#EXTINF:-1,Caf\xE9 - ?\xF3" "d?\r\n4.ogg\r\n"  // Latin-1 lacks two letters
              "#EXTINF:3,a?b\r\n5.mp3\r\n"
              "#EXTINF:-1,.hidden\r\n.hidden\r\n" // no tags read
              "#EXTINF:-1,7\r\n7.mp3\r\n");
    // Counts files, not lines: the information lines are left out.
    EXPECT_EQ(formed.chunks[0].entries, 7);
    // Reported as entries are: the line as formed, before conversion.
    EXPECT_EQ(formed.chunks[0].issues,
              (V{"#EXTINF:-1,Caf\xC3\xA9 - \xC5\x81\xC3\xB3" "d\xC5\xBA", "#EXTINF:3,a\nb"}));

    // With subfolders included, every playlist on the way down has the lines.
    const FormedFolder shares = former.form("Rock", {"1.mp3"}, true, {&both});
    ASSERT_EQ(shares.chunks.size(), 2u);
    // Only the entry changes with the playlist's folder; the information line is the same in both
    // shares.
    EXPECT_EQ(shares.chunks[0].bytes, "#EXTINF:215,Artist - Title, with a comma\r\nRock/1.mp3\r\n");
    EXPECT_EQ(shares.chunks[1].bytes, "#EXTINF:215,Artist - Title, with a comma\r\n1.mp3\r\n");

    // Without the setting the tags change nothing.
    settings.extInf = false;
    EXPECT_EQ(EntryFormer(settings, "/m").form("", {"1.mp3"}, false, {&both}).chunks[0].bytes,
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n1.mp3\r\n");
}

TEST(EntryForms, AbsoluteEntriesServeEveryPlaylistOnTheWayDownFromOneChunk)
{
    JobSettings settings = settingsFor(kIndividual, kUtf8);
    settings.entryPaths = 1;
    const FormedFolder formed = EntryFormer(settings, "/m").form("Rock/Live", {"a.mp3"}, true);
    // An absolute path reads the same from each playlist, so one chunk does where relative entries
    // for "Rock/Live" take three.
    ASSERT_EQ(formed.chunks.size(), 1u);
    EXPECT_EQ(formed.chunks[0].bytes, "/m/Rock/Live/a.mp3\r\n");
}

TEST(EntryForms, AStopAbandonsALongListPartWay)
{
    std::stop_source stop;
    // Requested before any work starts, so the result does not depend on timing.
    stop.request_stop();
    const EntryFormer former(settingsFor(kIndividual, kUtf8), "/m", stop.get_token());
    const V files(100000, "a.mp3");
    const FormedFolder formed = former.form("x", files, false);
    EXPECT_TRUE(formed.abandoned);
    // The stop is looked at only now and then, so some entries may already be formed; at(0) also
    // requires that the unfinished chunk is there.
    EXPECT_LT(formed.chunks.at(0).entries, 100000);
    // A folder of a few files is formed before the stop is looked at.
    EXPECT_FALSE(former.form("x", V(10, "a.mp3"), false).abandoned);
}

} // namespace
} // namespace zelvoni
