#include "engine/entries.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

using V = std::vector<std::string>;

constexpr int kSource = 0, kIndividual = 1, kCustom = 2;
constexpr int kLatin1 = 0, kAnsi = 1, kAscii = 2, kUtf8 = 3;

struct EntryCase {
    const char* label;
    int destType;
    int plFormat;
    std::string srcDir;
    std::string playlistSub; // the playlist's folder below the music folder
    std::string folderSub;   // the file's folder below the music folder
    std::string file;
    std::string line;        // the entry's bytes in the playlist, without CR LF
    bool issue;              // reported as not converted exactly
    friend std::ostream& operator<<(std::ostream& os, const EntryCase& c) { return os << c.label; }
};

JobSettings settingsFor(int destType, int plFormat)
{
    JobSettings settings;
    settings.destType = destType;
    settings.plFormat = plFormat;
    settings.prefix = "~";
    return settings;
}

class EntryForms : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryForms, FollowTheDestinationGuardWhatPlayersMisreadAndConvert)
{
    const EntryCase& c = GetParam();
    const EntryFormer former(settingsFor(c.destType, c.plFormat), c.srcDir);
    EntryChunk chunk;
    ASSERT_TRUE(former.append(chunk, c.playlistSub, c.folderSub, {c.file}));
    EXPECT_EQ(chunk.bytes, c.line + "\r\n");
    EXPECT_EQ(chunk.entries, 1);
    // An issue is the entry as formed, before conversion.
    if (c.issue)
        EXPECT_EQ(chunk.issues.size(), 1u);
    else
        EXPECT_TRUE(chunk.issues.empty()) << chunk.issues.front();
}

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
    EntryCase{"AbsoluteEntriesNeedNoGuard", kCustom, kUtf8, "/m", "", "#1", "#a.mp3", "/m/#1/#a.mp3", false},
    EntryCase{"AnsiHoldsBjork", kIndividual, kAnsi, "/m", "", "", "Bj\xC3\xB6rk.mp3", "Bj\xF6rk.mp3", false},
    EntryCase{"AsciiDoesNot", kIndividual, kAscii, "/m", "", "", "Bj\xC3\xB6rk.mp3", "Bj?rk.mp3", true},
    EntryCase{"Latin1LacksLStroke", kSource, kLatin1, "/m", "", "Pol", "\xC5\x81odz.mp3", "Pol/?odz.mp3", true},
    EntryCase{"LatinFolderInAsciiPlaylist", kSource, kAscii, "/m", "", "Caf\xC3\xA9", "b.mp3", "Caf?/b.mp3", true},
    EntryCase{"Utf8KeepsWhatIsNotUtf8", kIndividual, kUtf8, "/m", "", "", "\xFF-latin1.mp3", "\xFF-latin1.mp3", true},
    EntryCase{"LineBreaksBecomeQuestionMarks", kIndividual, kUtf8, "/m", "", "", "a\rb\nc.mp3", "a?b?c.mp3", true},
    EntryCase{"DeleteCharacterIsNoPlainName", kIndividual, kAscii, "/m", "", "", "\x7F.mp3", "\x7F.mp3", false}),
    [](const testing::TestParamInfo<EntryCase>& row) { return row.param.label; });

TEST(EntryForms, AnIssueIsTheEntryAsFormed)
{
    const EntryFormer former(settingsFor(kSource, kAscii), "/m");
    EntryChunk chunk;
    ASSERT_TRUE(former.append(chunk, "", "#Caf\xC3\xA9", {"a.mp3", "b.mp3"}));
    EXPECT_EQ(chunk.bytes, "./#Caf?/a.mp3\r\n./#Caf?/b.mp3\r\n");
    EXPECT_EQ(chunk.issues, (V{"./#Caf\xC3\xA9/a.mp3", "./#Caf\xC3\xA9/b.mp3"}));
}

TEST(EntryForms, AFolderFormsItsOwnPlaylistOrItsShareOfEachOneAboveIt)
{
    JobSettings settings = settingsFor(kIndividual, kUtf8);
    const EntryFormer former(settings, "/media/music");
    const std::string header = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

    const FormedFolder own = former.form("Rock/Live", {"a.mp3", "b.mp3"}, false);
    EXPECT_EQ(own.wanted, "~Live.m3u8");
    ASSERT_EQ(own.chunks.size(), 1u);
    EXPECT_EQ(own.chunks[0].bytes, header + "a.mp3\r\nb.mp3\r\n");
    EXPECT_EQ(own.chunks[0].entries, 2);

    // With subfolders included: one chunk per folder on the way down, music folder first.
    const FormedFolder shares = former.form("Rock/Live", {"a.mp3"}, true);
    V lines;
    for (const EntryChunk& chunk : shares.chunks)
        lines.push_back(chunk.bytes);
    EXPECT_EQ(lines, (V{"Rock/Live/a.mp3\r\n", "Live/a.mp3\r\n", "a.mp3\r\n"}));
    EXPECT_EQ(former.form("", {"a.mp3"}, true).chunks.size(), 1u);

    // A folder without files contributes nothing, but with subfolders included it still
    // needs its name.
    EXPECT_TRUE(former.form("Empty", {}, false).wanted.empty());
    EXPECT_EQ(former.form("Empty", {}, true).wanted, "~Empty.m3u8");
    EXPECT_TRUE(former.form("Empty", {}, true).chunks.empty());

    // Elsewhere every playlist lists a file alike: one chunk serves them all.
    settings.destType = kSource;
    EXPECT_EQ(EntryFormer(settings, "/media/music").form("Rock/Live", {"a.mp3"}, true).chunks.size(), 1u);
}

TEST(EntryForms, AStopAbandonsALongListPartWay)
{
    std::stop_source stop;
    stop.request_stop();
    const EntryFormer former(settingsFor(kIndividual, kUtf8), "/m", stop.get_token());
    const V files(100000, "a.mp3");
    const FormedFolder formed = former.form("x", files, false);
    EXPECT_TRUE(formed.abandoned);
    EXPECT_LT(formed.chunks.at(0).entries, 100000);
    // A folder of a few files is formed before the stop is looked at.
    EXPECT_FALSE(former.form("x", V(10, "a.mp3"), false).abandoned);
}

} // namespace
} // namespace zelvoni
