// Whole runs with the options that take playlists to other players and devices: "#EXTINF:" lines
// from real tagged files, absolute and rooted entries, folders left out, natural order; and,
// with all of them off, the playlists of before, byte for byte.
#include "engine/job.h"

#include "engine/runrecorder.h"
#include "ordering/mediafiles.h"
#include "ordering/sortkey.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::makeMediaFile;
using test::readFile;
using test::Recorder;
using test::writeFile;
using V = std::vector<std::string>;

// The bytes that open a playlist without a byte order mark. The tests put the expected entries
// after it, and also write it into files that must pass for playlists of an earlier run.
const std::string kHeader = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

// Gives each test its own temporary folder with a music folder in it. A test creates files,
// changes the settings, calls run() and then compares the playlists on disk, the issues, the stats
// and the recorded actions.
class PlaylistOptions : public testing::Test {
protected:
    PlaylistOptions()
    {
        // Settings not named here keep the defaults of JobSettings. Tests that set no plFormat but
        // expect ".m3u8" names rely on such a default.
        settings.srcDir = music.string();
        settings.exts = {".mp3", ".flac", ".ogg"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.sort1 = static_cast<int>(SortKey::FileName);
        settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    }
    JobStatus run()
    {
        // A test may run more than once, so the issues and the recorder start afresh and what is
        // checked belongs to the last run alone. The recorder is given the temporary folder, and
        // the actions are expected with paths that start at "music/".
        issues.clear();
        recorder = Recorder(dir.path().string());
        return runJob(settings, stats, issues, RunControl{&recorder, {}, false});
    }
    test::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    fs::path music = dir / "music";
    JobSettings settings;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    // Only a placeholder until run() puts in a recorder for the real folder.
    Recorder recorder{""};
};

TEST_F(PlaylistOptions, ExtendedEntriesComeFromTheTagsAndLengthsOfRealFiles)
{
    // The first tag field is the title and the second the artist; the "#EXTINF:" line turns them
    // round. A file made with "long" is expected to last 2 seconds, one without it 0.
    makeMediaFile(music / "Album/01 Schrei.mp3", {"Schrei nach Liebe", "\xC3\x84rzte", "", "", "", 0, 0},
                  "long");
    makeMediaFile(music / "Album/02 Intro.flac", {"Intro", "", "", "", "", 0, 0});
    makeMediaFile(music / "Album/03 Untitled.ogg", {}, "long");
    writeFile(music / "Album/04 Not audio.mp3", "just text"); // no tag, no length
    settings.extInf = true;
    settings.plFormat = static_cast<int>(PlaylistFormat::M3u8Utf8);
    ASSERT_EQ(run(), JobStatus::Ok);
    // The four entries cover the ways a line is filled: artist and title, title alone without a
    // separator, the file name without its extension when there are no tags, and -1 as the length
    // of a file that is not audio.
    EXPECT_EQ(readFile(music / "Album/~Album.m3u8"),
              kHeader + "#EXTINF:2,\xC3\x84rzte - Schrei nach Liebe\r\n01 Schrei.mp3\r\n"
                        "#EXTINF:0,Intro\r\n02 Intro.flac\r\n"
                        "#EXTINF:2,03 Untitled\r\n03 Untitled.ogg\r\n"
                        "#EXTINF:-1,04 Not audio\r\n04 Not audio.mp3\r\n");
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(stats.filesFound, 4);
}

TEST_F(PlaylistOptions, ExtendedEntriesInLatin1ReplaceWhatItCannotHoldAndReportTheLine)
{
    // The literals are split before "d" because a hex escape takes in every hex digit that
    // follows, and "d" is one.
    makeMediaFile(music / "Pol/1.ogg", {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Caf\xC3\xA9", "", "", "", 0, 0});
    makeMediaFile(music / "Pol/2.mp3", {"Fits", "Bj\xC3\xB6rk", "", "", "", 0, 0});
    settings.extInf = true;
    settings.plFormat = static_cast<int>(PlaylistFormat::M3uLatin1);
    ASSERT_EQ(run(), JobStatus::Ok);
    // The first and last letters of the title have no place in Latin-1 and become "?", while its
    // second letter becomes the byte F3 and the accented letter of the artist E9. The second file
    // fits whole, so it must cause no issue.
    EXPECT_EQ(readFile(music / "Pol/~Pol.m3u"),
              kHeader + "#EXTINF:0,Caf\xE9 - ?\xF3" "d?\r\n1.ogg\r\n"
                        "#EXTINF:0,Bj\xF6rk - Fits\r\n2.mp3\r\n");
    // The issue holds the whole line in UTF-8, as it was before the replacement. Losing letters
    // does not make the run fail: its status is still Ok.
    EXPECT_EQ(issues, V{"#EXTINF:0,Caf\xC3\xA9 - \xC5\x81\xC3\xB3" "d\xC5\xBA"});
    // The observer hears of the same line, and after everything else it records in this run.
    EXPECT_EQ(recorder.actions().back(), "issue #EXTINF:0,Caf\xC3\xA9 - \xC5\x81\xC3\xB3" "d\xC5\xBA");
}

TEST_F(PlaylistOptions, AbsoluteAndRootedEntriesNameTheFilesUnderTheirRoot)
{
    // As a relative entry, a path that begins with "#" would read as a comment line. Here a root
    // stands in front of it, so the expected entries carry no "./".
    writeFile(music / "Rock/#1 Hit.mp3");
    writeFile(music / "Rock/Live/b.mp3");
    settings.destType = static_cast<int>(DestinationType::SourceFolder);
    settings.recurse = true;
    // entryPaths 1 puts the real path of the music folder before each entry, 2 puts pathRoot
    // there. The last root is written with backslashes: the separators below it become backslashes
    // too, and the one at its end is not doubled.
    const struct {
        int entryPaths;
        std::string root, rock, live;
    } cases[] = {
        {1, "", music.string() + "/Rock/#1 Hit.mp3", music.string() + "/Rock/Live/b.mp3"},
        {2, "/storage/sdcard1/Music", "/storage/sdcard1/Music/Rock/#1 Hit.mp3",
         "/storage/sdcard1/Music/Rock/Live/b.mp3"},
        {2, "E:\\Music\\", "E:\\Music\\Rock\\#1 Hit.mp3", "E:\\Music\\Rock\\Live\\b.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        settings.entryPaths = c.entryPaths;
        settings.pathRoot = c.root;
        // The fixture does not set delPrev, so the playlists of the case before are removed by
        // hand. The names read below are then free, and what is read comes from this run.
        for (const char* old : {"~music.m3u8", "~Rock.m3u8", "~Live.m3u8"})
            fs::remove(music / old);
        ASSERT_EQ(run(), JobStatus::Ok);
        // With recurse on, Rock lists its own file and then the one in Live, while Live lists only
        // its own. Both playlists lie in the music folder because of the destination type.
        EXPECT_EQ(readFile(music / "~Rock.m3u8"), kHeader + c.rock + "\r\n" + c.live + "\r\n");
        EXPECT_EQ(readFile(music / "~Live.m3u8"), kHeader + c.live + "\r\n");
    }
}

// Folders left out by a pattern of their name, through a link to them, and by the files that
// mark them; none is entered, counted or cleaned, and each is reported in walk order.
TEST_F(PlaylistOptions, ExcludedFoldersAreNeitherScannedNorCountedNorCleaned)
{
    writeFile(music / "a.mp3");
    writeFile(music / "Audiobooks/x.mp3");
    writeFile(music / "Audiobooks/Book/y.mp3");
    // It carries the marker and delPrev is set below, so a run that entered this folder would
    // delete it. That it is still there after the run shows the folder was left alone.
    writeFile(music / "Audiobooks/~Audiobooks.m3u8", kHeader + "x.mp3\r\n"); // an earlier run's
    writeFile(music / "Jazz/j.mp3");
    writeFile(music / "Jazz/.zelvoni-ignore");
    writeFile(music / "Podcasts/p.mp3");
    // Has no marker of its own: it is left out because the folder above it is marked.
    writeFile(music / "Podcasts/Show/q.mp3");
    fs::create_directory(music / "Podcasts/.nomedia"); // any kind of entry marks the folder
    writeFile(music / "Rock/r.mp3");
    writeFile(music / "_new/n.mp3");
    fs::create_directories(music / "Links");
    fs::create_directory_symlink("../Audiobooks", music / "Links/Books");      // its target's name
    // The link leads straight to a folder inside an excluded one. Neither its name nor its
    // target's matches a pattern, so y.mp3 is listed by this way although Audiobooks is left out.
    fs::create_directory_symlink("../Audiobooks/Book", music / "Links/Book"); // not excluded itself
    fs::create_directory_symlink("../Podcasts", music / "Links/Pods");        // marked inside
    fs::create_directory_symlink("../Rock", music / "Links/Stones");
    // Lies beside the music folder and is reached only through the link Out, so the marker has to
    // be looked for in the target of a link.
    writeFile(dir / "outside/.nomedia");
    writeFile(dir / "outside/o.mp3");
    fs::create_directory_symlink(dir / "outside", music / "Links/Out");
    // "audio*" has to match "Audiobooks", so patterns ignore case.
    settings.excludes = {"audio*", "_*"};
    settings.delPrev = true;
    ASSERT_EQ(run(), JobStatus::Ok);

    // The whole list is compared, so a folder reported twice, in another place or not at all fails
    // the test. Links has no music files directly in it and therefore gets no playlist.
    EXPECT_EQ(recorder.actions(),
              (V{"wrote music/~music.m3u8 1 []",
                 "excluded music/Audiobooks by audio*",
                 "excluded music/Jazz marked by .zelvoni-ignore",
                 "wrote music/Links/Book/~Book.m3u8 1 [Links/Book]",
                 "excluded music/Links/Books by audio*",
                 "excluded music/Links/Out marked by .nomedia",
                 "excluded music/Links/Pods marked by .nomedia",
                 "excluded music/Podcasts marked by .nomedia",
                 "wrote music/Rock/~Rock.m3u8 1 [Rock]",
                 // held back until Rock's own playlist has the plain name
                 "wrote music/Links/Stones/~Stones.m3u8 1 [Links/Stones]",
                 "excluded music/_new by _*"}));
    // These are a.mp3, y.mp3 through Links/Book, and r.mp3 twice: once in Rock and once through
    // Links/Stones.
    EXPECT_EQ(stats.filesFound, 4);
    // A folder left out on purpose is not one that could not be read.
    EXPECT_EQ(stats.foldersUnread, 0);
    EXPECT_EQ(recorder.last.foldersScanned, 5); // music, Links, Links/Book, Links/Stones, Rock
    EXPECT_EQ(readFile(music / "Audiobooks/~Audiobooks.m3u8"), kHeader + "x.mp3\r\n");
    EXPECT_FALSE(fs::exists(music / "Jazz/~Jazz.m3u8"));
    EXPECT_FALSE(fs::exists(music / "Podcasts/Show/~Show.m3u8"));

    // The music folder itself is the user's choice: it is scanned whatever it holds.
    writeFile(music / ".nomedia");
    // The pattern now matches the music folder's own name and the marker lies in it, yet neither
    // leaves it out. The first action is the deletion of the first run's playlist, since delPrev
    // is still on.
    settings.excludes = {"music"};
    ASSERT_EQ(run(), JobStatus::Ok);
    EXPECT_EQ(recorder.actions().front(), "deleted music/~music.m3u8");
}

// The names of one folder, listed and ordered by name, in natural order: digits by value, case
// ignored, ties broken as the comparison says.
TEST_F(PlaylistOptions, NaturalOrderPutsRunsOfDigitsInOrderOfValue)
{
    // The names differ in case, in leading zeros and in what follows the digits, so that each rule
    // of the comparison decides at least one pair.
    const V names = {"Track 10.mp3", "track 11.mp3", "Track 9.mp3", "Track 09.mp3",
                     "Track 009.mp3", "Track 1.mp3",  "Track.mp3",   "a10.mp3",
                     "a2.mp3",       "A2.mp3",        "Track 9a.mp3"};
    for (const std::string& name : names)
        writeFile(music / "Album" / name);
    for (const char* folder : {"CD 10", "CD 9", "cd 11", "CD 2 extra"})
        writeFile(music / folder / "x.mp3");
    settings.destType = static_cast<int>(DestinationType::SourceFolder);
    settings.recurse = true;
    settings.naturalOrder = true;
    // 009, 09 and 9 have the same value, and so do A2 and a2 without case; these ties come out in
    // code unit order. "Track 9.mp3" precedes "Track 9a.mp3" because "." is below "a", and
    // "Track.mp3" comes last because a space is below ".".
    const V natural = {"A2.mp3",       "a2.mp3",       "a10.mp3",     "Track 1.mp3",
                       "Track 009.mp3", "Track 09.mp3", "Track 9.mp3", "Track 9a.mp3",
                       "Track 10.mp3",  "track 11.mp3", "Track.mp3"};
    // Builds the full expected bytes of a playlist whose entries all lie in one folder.
    const auto lines = [](const V& entries, const std::string& folder) {
        std::string text = kHeader;
        for (const std::string& entry : entries)
            text += folder + entry + "\r\n";
        return text;
    };
    // With FileName the sort criterion has to be natural, with None the listing itself. Both must
    // give the same playlists.
    for (const int order : {static_cast<int>(SortKey::FileName), static_cast<int>(SortKey::None)}) {
        SCOPED_TRACE(order);
        settings.sort1 = order;
        ASSERT_EQ(run(), JobStatus::Ok);
        EXPECT_EQ(readFile(music / "~Album.m3u8"), lines(natural, "Album/"));
        // The folders follow natural order as well: 2, 9, 10, 11, with "cd 11" in its place
        // despite its small letters.
        EXPECT_EQ(readFile(music / "~music.m3u8"),
                  lines(natural, "Album/") + "CD 2 extra/x.mp3\r\nCD 9/x.mp3\r\nCD 10/x.mp3\r\n"
                                             "cd 11/x.mp3\r\n");
        // With this destination every playlist lies directly in the music folder, so clearing that
        // one level frees all names for the next run.
        for (const auto& entry : fs::directory_iterator(music))
            if (entry.path().extension() == ".m3u8")
                fs::remove(entry.path());
    }
    // Without it: the listing order, and the name criterion by code units.
    settings.naturalOrder = false;
    settings.sort1 = static_cast<int>(SortKey::FileName);
    ASSERT_EQ(run(), JobStatus::Ok);
    // Two orders meet here. Files in Album go by code units: capitals before small letters, and
    // "Track 1.mp3" before "Track 10.mp3" because "." is below "0". Folders keep the listing
    // order, which compares digits one by one but ignores case, so "cd 11" stands between "CD 10"
    // and "CD 2 extra".
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              lines({"A2.mp3", "Track 009.mp3", "Track 09.mp3", "Track 1.mp3", "Track 10.mp3",
                     "Track 9.mp3", "Track 9a.mp3", "Track.mp3", "a10.mp3", "a2.mp3",
                     "track 11.mp3"},
                    "Album/") +
                  "CD 10/x.mp3\r\ncd 11/x.mp3\r\nCD 2 extra/x.mp3\r\nCD 9/x.mp3\r\n");
}

// A dry run tells the first entries each playlist would list, in its bytes, for a preview; a
// playlist too long to be held whole (its content goes out in pieces) too.
TEST_F(PlaylistOptions, ADryRunTellsTheFirstEntriesOfEachPlaylist)
{
    // Keeps what it is told under the bare file name, so playlists of the same name in two folders
    // would overwrite each other; the names in this test are all different.
    class Beginnings final : public RunObserver {
    public:
        void playlistBeginning(const std::string& path, const std::string& lines) override
        {
            told[path.substr(path.rfind('/') + 1)] = lines;
        }
        std::map<std::string, std::string> told;
    };
    for (int i = 0; i < 7; ++i)
        writeFile(music / "Album" / ("Caf\xC3\xA9 " + std::to_string(i) + ".mp3"));
    // An entry takes two lines of over 200 bytes each, so the 400 entries come to about 170,000
    // bytes.
    for (int i = 0; i < 400; ++i) // more than one piece of content
        writeFile(music / "Long" / (std::string(200, 'x') + std::to_string(i) + ".mp3"));
    settings.plFormat = static_cast<int>(PlaylistFormat::M3uLatin1);
    settings.extInf = true;
    settings.recurse = true;
    Beginnings observer;
    // The last value of RunControl asks for the dry run; the fixture's run() passes false there.
    ASSERT_EQ(runJob(settings, stats, issues, RunControl{&observer, {}, true}), JobStatus::Ok);
    std::string album;
    // Five of the seven files are told, without the header lines and already in Latin-1: the
    // accented letter is the single byte E9, not the two bytes of its file name.
    for (int i = 0; i < 5; ++i)
        album += "#EXTINF:-1,Caf\xE9 " + std::to_string(i) + "\r\nCaf\xE9 " + std::to_string(i) +
                 ".mp3\r\n";
    EXPECT_EQ(observer.told["~Album.m3u"], album);
    // Seen from the music folder the entry has "Album/" in front, but the title line still has the
    // bare name.
    EXPECT_TRUE(observer.told["~music.m3u"].starts_with("#EXTINF:-1,Caf\xE9 0\r\nAlbum/Caf\xE9 0.mp3\r\n"));
    // Five entries of two lines each, the same limit as for the short playlist.
    EXPECT_EQ(std::count(observer.told["~Long.m3u"].begin(), observer.told["~Long.m3u"].end(), '\n'),
              10);
    // One each for music, Album and Long.
    EXPECT_EQ(observer.told.size(), 3u);
    EXPECT_FALSE(fs::exists(music / "Album/~Album.m3u"));

    // A run that writes its playlists tells no beginnings.
    Beginnings real;
    ASSERT_EQ(runJob(settings, stats, issues, RunControl{&real, {}, false}), JobStatus::Ok);
    EXPECT_TRUE(real.told.empty());
}

// With every new option off, a run writes what it wrote before they existed: the whole tree after
// a run into each destination, with and without subfolders, byte for byte as the program wrote
// it then. "$M" stands for the music folder's path.
TEST(PlaylistsOfBefore, AreWrittenWithEveryNewOptionOff)
{
    // A key starts with the destination type and then 1 or 0 for recurse, so "21/lists/..." is
    // type 2 with subfolders. File names on disk stay in UTF-8 (C3 A9) while the entries are in
    // Latin-1 (E9). Relative entries that start with "#", or whose file name has a colon, get "./"
    // in front; absolute ones do not need it.
    const std::map<std::string, std::string> expected = {
        {"00/music/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n./#1 Hits/#1.mp3\r\n./#1 Hits/Intro: Part 1.flac\r\n"},
        {"00/music/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCaf\xE9" "/CD 10/b.ogg\r\n"},
        {"00/music/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nAudiobooks/CD 10/b.ogg\r\n"},
        {"00/music/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCaf\xE9" "/CD 9/c.mp3\r\n"},
        {"00/music/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nAudiobooks/CD 9/c.mp3\r\n"},
        {"00/music/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n?\xF3" "d?.mp3\r\n"},
        {"01/music/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n./#1 Hits/#1.mp3\r\n./#1 Hits/Intro: Part 1.flac\r\n"},
        {"01/music/~Audiobooks.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nAudiobooks/CD 10/b.ogg\r\nAudiobooks/CD 9/c.mp3\r\n"},
        {"01/music/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCaf\xE9" "/CD 10/b.ogg\r\n"},
        {"01/music/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nAudiobooks/CD 10/b.ogg\r\n"},
        {"01/music/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCaf\xE9" "/CD 9/c.mp3\r\n"},
        {"01/music/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nAudiobooks/CD 9/c.mp3\r\n"},
        {"01/music/~Caf\xC3" "\xA9" ".m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCaf\xE9" "/CD 10/b.ogg\r\nCaf\xE9" "/CD 9/c.mp3\r\n"},
        {"01/music/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n?\xF3" "d?.mp3\r\n./#1 Hits/#1.mp3\r\n./#1 Hits/Intro: Part 1.flac\r\nAudiobooks/CD 10/b.ogg\r\nAudiobooks/CD 9/c.mp3\r\nCaf\xE9" "/CD 10/b.ogg\r\nCaf\xE9" "/CD 9/c.mp3\r\n"},
        {"10/music/#1 Hits/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n./#1.mp3\r\n./Intro: Part 1.flac\r\n"},
        {"10/music/Caf\xC3" "\xA9" "/CD 10/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nb.ogg\r\n"},
        {"10/music/Caf\xC3" "\xA9" "/CD 10/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nb.ogg\r\n"},
        {"10/music/Caf\xC3" "\xA9" "/CD 9/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nc.mp3\r\n"},
        {"10/music/Caf\xC3" "\xA9" "/CD 9/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nc.mp3\r\n"},
        {"10/music/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n?\xF3" "d?.mp3\r\n"},
        {"11/music/#1 Hits/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n./#1.mp3\r\n./Intro: Part 1.flac\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/CD 10/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nb.ogg\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/CD 10/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nb.ogg\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/CD 9/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nc.mp3\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/CD 9/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nc.mp3\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/~Audiobooks.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCD 10/b.ogg\r\nCD 9/c.mp3\r\n"},
        {"11/music/Caf\xC3" "\xA9" "/~Caf\xC3" "\xA9" ".m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\nCD 10/b.ogg\r\nCD 9/c.mp3\r\n"},
        {"11/music/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n?\xF3" "d?.mp3\r\n./#1 Hits/#1.mp3\r\n./#1 Hits/Intro: Part 1.flac\r\nAudiobooks/CD 10/b.ogg\r\nAudiobooks/CD 9/c.mp3\r\nCaf\xE9" "/CD 10/b.ogg\r\nCaf\xE9" "/CD 9/c.mp3\r\n"},
        {"20/lists/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/#1 Hits/#1.mp3\r\n$M/#1 Hits/Intro: Part 1.flac\r\n"},
        {"20/lists/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Caf\xE9" "/CD 10/b.ogg\r\n"},
        {"20/lists/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Audiobooks/CD 10/b.ogg\r\n"},
        {"20/lists/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Caf\xE9" "/CD 9/c.mp3\r\n"},
        {"20/lists/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Audiobooks/CD 9/c.mp3\r\n"},
        {"20/lists/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/a.mp3\r\n$M/?\xF3" "d?.mp3\r\n"},
        {"21/lists/~#1 Hits.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/#1 Hits/#1.mp3\r\n$M/#1 Hits/Intro: Part 1.flac\r\n"},
        {"21/lists/~Audiobooks.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Audiobooks/CD 10/b.ogg\r\n$M/Audiobooks/CD 9/c.mp3\r\n"},
        {"21/lists/~CD 10 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Caf\xE9" "/CD 10/b.ogg\r\n"},
        {"21/lists/~CD 10.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Audiobooks/CD 10/b.ogg\r\n"},
        {"21/lists/~CD 9 (2).m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Caf\xE9" "/CD 9/c.mp3\r\n"},
        {"21/lists/~CD 9.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Audiobooks/CD 9/c.mp3\r\n"},
        {"21/lists/~Caf\xC3" "\xA9" ".m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/Caf\xE9" "/CD 10/b.ogg\r\n$M/Caf\xE9" "/CD 9/c.mp3\r\n"},
        {"21/lists/~music.m3u",
         "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n$M/a.mp3\r\n$M/?\xF3" "d?.mp3\r\n$M/#1 Hits/#1.mp3\r\n$M/#1 Hits/Intro: Part 1.flac\r\n$M/Audiobooks/CD 10/b.ogg\r\n$M/Audiobooks/CD 9/c.mp3\r\n$M/Caf\xE9" "/CD 10/b.ogg\r\n$M/Caf\xE9" "/CD 9/c.mp3\r\n"},
    };
    test::TempDir dir;
    std::map<std::string, std::string> tree;
    for (const int destType : {0, 1, 2})
        for (const bool recurse : {false, true}) {
            // Each of the six combinations has a tree of its own, so no run meets the playlists of
            // another.
            const std::string name = std::to_string(destType) + (recurse ? "1" : "0");
            const fs::path music = dir / name / "music";
            for (const char* file : {"a.mp3", "\xC5\x81\xC3\xB3" "d\xC5\xBA.mp3", "#1 Hits/#1.mp3",
                                     "#1 Hits/Intro: Part 1.flac", "Caf\xC3\xA9/CD 10/b.ogg",
                                     "Caf\xC3\xA9/CD 9/c.mp3"})
                writeFile(music / file);
            // The same folders can now be reached by two names. Audiobooks is walked first and
            // gets the plain playlist names; the second way gets "(2)". With type 1 both playlists
            // end up in the same real folder.
            fs::create_directory_symlink("Caf\xC3\xA9", music / "Audiobooks");
            // Contains just the marker, so delPrev has to delete it. No key of the expected map
            // names it, so one left behind in any combination fails the comparison.
            writeFile(music / "~old.m3u", kHeader);
            JobSettings settings;
            settings.srcDir = music.string();
            settings.destType = destType;
            // Set for every type, but only type 2 is expected to write there.
            settings.custDest = (dir / name / "lists").string();
            settings.exts = {".mp3", ".flac", ".ogg"};
            settings.prefix = "~";
            settings.nameSep = " - ";
            settings.sort1 = static_cast<int>(SortKey::FileName);
            settings.plFormat = static_cast<int>(PlaylistFormat::M3uLatin1);
            settings.recurse = recurse;
            settings.delPrev = true;
            JobStats stats;
            std::vector<ConversionIssue> issues;
            ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok) << name;
            // The one name that Latin-1 cannot hold is listed in the music folder's playlist only,
            // so it is reported once with and without subfolders.
            EXPECT_EQ(issues.size(), 1u) << name;
            // Taken by value because the content is changed below.
            for (auto [path, content] : test::snapshot(dir / name)) {
                if (!path.ends_with(".m3u"))
                    continue;
                // The temporary path differs from one test run to the next, so it is replaced
                // before comparing. The search can start from the front each time, as "$M" does
                // not contain the path and the loop must end.
                for (std::size_t at; (at = content.find(music.string())) != std::string::npos;)
                    content.replace(at, music.string().size(), "$M");
                // Cuts off everything up to the combination's folder, which leaves keys such as
                // "20/lists/~music.m3u".
                tree[name + path.substr((dir / name).string().size())] = content;
            }
        }
    // Comparing the whole maps also catches a playlist too many or too few.
    EXPECT_EQ(tree, expected);
}

} // namespace
} // namespace zelvoni
