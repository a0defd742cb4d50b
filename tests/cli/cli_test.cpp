// zelvoni-cli as a black box: its output, messages, exit statuses and the files it writes.
#include "clirun.h"

#include "buildinfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sys/stat.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::filesBelow;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;
using testing::EndsWith;
using testing::HasSubstr;

// The start of the playlists expected below, with CRLF line ends. In the utf8-bom format the three
// bytes EF BB BF come before it. It is a std::string so that a literal can be joined to it on
// either side.
const std::string kHead = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

// A music folder with two files of its own and one in a subfolder.
class CliRun : public testing::Test {
  protected:
    // No folder is created first: writeFile is relied on to make "music" and "music/sub". Two
    // folders hold music, so a default run finds 3 files and writes 2 playlists, the numbers that
    // many tests below build on.
    CliRun()
    {
        writeFile(music / "a.mp3", "a");
        writeFile(music / "b.mp3", "bb");
        writeFile(music / "sub" / "c.mp3", "c");
    }
    // Must stay declared above `music`, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    TempDir dir;
    const fs::path music = dir / "music";
};

// The expected names and entries follow from the defaults of Settings: prefix "~", no recursion,
// and playlists in the music folder itself. With --no-settings the result does not depend on a
// settings file.
TEST_F(CliRun, RunsWithDefaultSettingsAndPrintsTheSummary)
{
    const auto result = runCli({"--no-settings", music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    // The 3 files are a.mp3, b.mp3 and sub/c.mp3; the 2 playlists are one for the music folder and
    // one for its subfolder.
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 2\nOld playlists deleted: 0\n");
    EXPECT_EQ(result.err, "");
    // c.mp3 is not listed here because recursion is off; it appears only in the subfolder's own
    // playlist.
    EXPECT_EQ(readFile(music / "~music.m3u8"), kHead + "a.mp3\r\nb.mp3\r\n");
    // The subfolder's playlist lies in the music folder, not in "sub", so its entry needs the
    // "sub/" in front to lead to the file.
    EXPECT_EQ(readFile(music / "~sub.m3u8"), kHead + "sub/c.mp3\r\n");
}

// Sets many options in one run, each to something other than its default, so that an option that
// is dropped on the way shows in a file name, an entry or the summary.
TEST_F(CliRun, OptionsSetTheRunsParameters)
{
    // A second extension in the subfolder: the default list holds "ogg" as well, but here
    // --extensions must still let it through, which makes 4 files.
    writeFile(music / "sub" / "d.ogg");
    const auto result =
        runCli({"--no-settings", "--save-to", "individual", "--prefix", "", "--extensions",
                "mp3 ogg", "--format", "utf8-bom", "--name", "parent-folder", "--separator", "",
                "--order", "name:reverse", "--recurse", "--jobs", "3", music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 4\nPlaylists created: 2\nOld playlists deleted: 0\n");
    // With "individual" the playlist lies in the folder it lists, so its entries have no folder
    // part. Its name is parent, separator and folder, "music" + "" + "sub", with nothing in front
    // because the prefix is empty.
    EXPECT_EQ(readFile(music / "sub" / "musicsub.m3u8"),
              "\xEF\xBB\xBF" + kHead + "d.ogg\r\nc.mp3\r\n");
    // The music folder's parent is the temporary folder, whose name is known only while the test
    // runs.
    const std::string parent = dir.path().filename().string();
    // With --recurse this playlist also lists the subfolder. The reversed order applies within a
    // folder: b before a, then d before c, while the files of "sub" still follow the music
    // folder's own.
    EXPECT_EQ(readFile(music / (parent + "music.m3u8")),
              "\xEF\xBB\xBF" + kHead + "b.mp3\r\na.mp3\r\nsub/d.ogg\r\nsub/c.mp3\r\n");
}

// No --order is given, so the first key keeps its default and the reversed second key is what puts
// b.mp3 before a.mp3.
TEST_F(CliRun, SecondarySortKeyAndCustomFolder)
{
    // Not created here: the run has to make the folder itself.
    const fs::path lists = dir / "lists";
    const auto result = runCli({"--no-settings", "--save-to", "custom", "--custom-folder",
                                lists.string(), "--then", "name:reverse", music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The custom folder lies beside the music folder, not above it, and the entries are expected
    // as full paths.
    EXPECT_EQ(readFile(lists / "~music.m3u8"),
              kHead + music.string() + "/b.mp3\r\n" + music.string() + "/a.mp3\r\n");
}

TEST_F(CliRun, RelativeFoldersAreTakenFromTheWorkingFolder)
{
    // A relative music folder still gives entries that find the files from the custom folder,
    // and names that use the real parent folder.
    CliLaunch launch;
    // "lists" and "music/" in the arguments are resolved against this folder, so the test does not
    // depend on where the test program was started.
    launch.workingDirectory = dir.path().string();
    const auto result = runCli({"--no-settings", "--save-to", "custom", "--custom-folder", "lists",
                                "--name", "parent-folder", "music/"},
                               launch);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string parent = dir.path().filename().string();
    // The name is the prefix "~", the real parent folder, the default separator " - " and "music".
    // The slash at the end of "music/" must not leave the folder name empty.
    EXPECT_EQ(readFile(dir / "lists" / ("~" + parent + " - music.m3u8")),
              kHead + music.string() + "/a.mp3\r\n" + music.string() + "/b.mp3\r\n");
}

// Three runs in a row on one folder, where each run starts from the playlists the earlier ones
// left behind.
TEST_F(CliRun, DeletePreviousReplacesTheLastRunsPlaylists)
{
    ASSERT_EQ(runCli({"--no-settings", music.string()}).exitStatus, 0);
    const auto result = runCli({"--no-settings", "--delete-previous", music.string()});
    // The 2 deleted playlists are those of the first run. The count of files stays at 3, so
    // playlists lying in the music folder are not taken for music.
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 2\nOld playlists deleted: 2\n");
    // The new playlists have the plain names again, without a number, so the old ones were gone
    // before the new names were taken.
    EXPECT_EQ(filesBelow(music),
              (std::vector<std::string>{"a.mp3", "b.mp3", "sub/c.mp3", "~music.m3u8", "~sub.m3u8"}));

    // Now the old playlists stay and their names are taken, so the new ones get " (2)" before the
    // extension.
    runCli({"--no-settings", "--keep-previous", music.string()});
    // The expected lists are in byte order: "~music (2).m3u8" comes before "~music.m3u8" because a
    // blank sorts before a dot.
    EXPECT_EQ(filesBelow(music),
              (std::vector<std::string>{"a.mp3", "b.mp3", "sub/c.mp3", "~music (2).m3u8",
                                        "~music.m3u8", "~sub (2).m3u8", "~sub.m3u8"}));
}

// With --keep-unchanged, a playlist that would not change stays as it is and is said to be
// kept; a changed one is replaced. Without earlier playlists deleted, the option does nothing,
// which is said.
TEST_F(CliRun, KeepUnchangedLeavesPlaylistsThatWouldNotChange)
{
    // Writes the two earlier playlists that the later runs compare with.
    ASSERT_EQ(runCli({"--no-settings", music.string()}).exitStatus, 0);
    // Changes the content of one playlist only: "~sub.m3u8" now needs two entries, while
    // "~music.m3u8" stays the same because recursion is off.
    writeFile(music / "sub" / "d.mp3");
    const std::string kept = (music / "~music.m3u8").string();
    const std::string replaced = (music / "~sub.m3u8").string();
    const std::vector<std::string> keep{"--no-settings", "--delete-previous", "--keep-unchanged",
                                        music.string()};
    // Builds a new argument list with one more option in front. It works on a copy, so `keep`
    // serves unchanged for all three runs.
    const auto with = [&keep](const char* option) {
        std::vector<std::string> args = keep;
        args.insert(args.begin(), option);
        return args;
    };
    // The 4 files are a, b, c and d. One playlist, "~sub.m3u8", is deleted and written again, and
    // "~music.m3u8" is the unchanged one. The dry run and the real run must give the same numbers.
    const std::string summary = "Files found: 4\nPlaylists created: 1\nOld playlists deleted: 1\n"
                                "Playlists unchanged: 1\n";
    // The dry run has to come before the real one: since it changes nothing, the next run finds
    // the same files and must report the same actions, with "kept" in place of "would keep" and so
    // on.
    EXPECT_EQ(runCli(with("-n")).out, "would keep " + kept + "\nwould delete " + replaced +
                                          "\nwould write " + replaced + " (2 entries)\n" +
                                          summary + "Dry run: nothing was changed.\n");
    const auto result = runCli(with("-v"));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "kept " + kept + "\ndeleted " + replaced + "\nwrote " + replaced +
                              " (2 entries)\n" + summary);
    // The run before has brought "~sub.m3u8" up to date, so the playlist called `replaced` is now
    // one that is kept. The folder is given relative to the music folder.
    EXPECT_THAT(runCli(with("--json")).out,
                HasSubstr("{\"type\":\"keep\",\"path\":\"" + replaced +
                          "\",\"folder\":\"sub\",\"entries\":2,\"dryRun\":false}\n"));

    // Without --delete-previous the default applies, which keeps the earlier playlists. The
    // warning quotes that setting by its caption and its value.
    const auto ignored = runCli({"--no-settings", "--keep-unchanged", music.string()});
    EXPECT_EQ(ignored.err, "zelvoni-cli: --keep-unchanged is ignored (Delete previously created "
                           "playlists: off); add --delete-previous to leave unchanged playlists "
                           "as they are\n");
    // That run added numbered copies; rewriting all replaces every one.
    EXPECT_EQ(runCli({"--no-settings", "--delete-previous", "--rewrite-all", music.string()}).out,
              "Files found: 4\nPlaylists created: 2\nOld playlists deleted: 4\n");
}

TEST_F(CliRun, PlaylistsThatCannotBeWrittenFailTheRun)
{
    // A name longer than the file system allows.
    const auto result =
        runCli({"--no-settings", "--prefix", std::string(300, 'x'), music.string()});
    // Not being able to write a playlist gives a status of its own, though the walk itself worked
    // and the summary is still printed.
    EXPECT_EQ(result.exitStatus, 73);
    // Both playlists fail, and the second is still tried after the first. The line "Playlists not
    // written" does not appear in the summaries expected of successful runs.
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 0\nOld playlists deleted: 0\n"
                          "Playlists not written: 2\n");
    // Only the end of the message is compared, since the long prefix stands before it. The two
    // messages are looked for separately, so their order does not matter.
    EXPECT_NE(result.err.find("music.m3u8': File name too long\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("sub.m3u8': File name too long\n"), std::string::npos) << result.err;
    // The total must be the last line, after the messages for the single playlists.
    EXPECT_TRUE(result.err.ends_with("zelvoni-cli: 2 playlists could not be written\n")) << result.err;
}

// A custom folder that the run does not use is said to be ignored; the run goes on.
TEST_F(CliRun, CustomFolderWithoutSaveToCustomIsIgnoredWithAWarning)
{
    // --save-to is missing, so the default destination, the source folder, stays in force.
    const auto result =
        runCli({"--no-settings", "--custom-folder", (dir / "lists").string(), music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "zelvoni-cli: --custom-folder is ignored (Save to: Source folder); add "
                          "--save-to custom to save the playlists there\n");
    EXPECT_TRUE(fs::exists(music / "~music.m3u8"));
    // The ignored folder must not be created either.
    EXPECT_FALSE(fs::exists(dir / "lists"));
}

// Odd bytes in arguments reach the file system unchanged: a folder whose name begins with a
// dash, holds quotes, blanks and a byte that is not UTF-8; an empty prefix given as "--prefix=".
// The options that take playlists to other players and devices, and the folders left out, named
// with --verbose in the walk's order.
TEST_F(CliRun, PlaylistOptionsShapeTheEntriesAndVerboseNamesWhatIsLeftOut)
{
    // "sub 10" and "sub 9" tell the two orders apart: compared byte by byte, "sub 10" comes first
    // because '1' is less than '9'; with --natural the numbers count, and 9 comes before 10.
    writeFile(music / "sub 10" / "d.mp3");
    writeFile(music / "sub 9" / "e.mp3");
    writeFile(music / "Audio Books" / "f.mp3");
    writeFile(music / "Podcasts" / "g.mp3");
    // The presence of this file is enough to leave the whole folder out, without a pattern.
    writeFile(music / "Podcasts" / ".nomedia");
    writeFile(music / "_new" / "h.mp3");
    // The key stands in the section with the empty name, where the settings are looked for. The
    // pattern "_*" leaves out "_new".
    writeFile(dir / "saved.ini", "[]\nexcludes=_*\n");
    // --exclude adds to the saved pattern and does not replace it, as both patterns are named in
    // the output. "audio books" in small letters must match the folder "Audio Books".
    const auto result =
        runCli({"--settings", (dir / "saved.ini").string(), "--exclude", "audio books",
                "--natural", "--extinf", "--entries", "root:E:\\Music", "--recurse", "-v",
                music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string m = music.string();
    // The music folder's own playlist comes last, after its subfolders. Its 5 entries are a, b, c,
    // e and d; f, g and h lie in the folders left out. The 4 playlists are those of the three
    // "sub" folders and of the music folder.
    EXPECT_EQ(result.out, "excluded " + m + "/Audio Books (matches 'audio books')\n"
                          "excluded " + m + "/Podcasts (holds .nomedia)\n"
                          "wrote " + m + "/~sub.m3u8 (1 entry)\n"
                          "wrote " + m + "/~sub 9.m3u8 (1 entry)\n"
                          "wrote " + m + "/~sub 10.m3u8 (1 entry)\n"
                          "excluded " + m + "/_new (matches '_*')\n"
                          "wrote " + m + "/~music.m3u8 (5 entries)\n"
                          "Files found: 5\nPlaylists created: 4\nOld playlists deleted: 0\n");
    // The text after "#EXTINF:-1," is the file name without its extension. The root E:\Music takes
    // the place of the music folder, and the rest of the path gets backslashes to match.
    EXPECT_EQ(readFile(music / "~music.m3u8"),
              kHead + "#EXTINF:-1,a\r\nE:\\Music\\a.mp3\r\n#EXTINF:-1,b\r\nE:\\Music\\b.mp3\r\n"
                      "#EXTINF:-1,c\r\nE:\\Music\\sub\\c.mp3\r\n"
                      "#EXTINF:-1,e\r\nE:\\Music\\sub 9\\e.mp3\r\n"
                      "#EXTINF:-1,d\r\nE:\\Music\\sub 10\\d.mp3\r\n");

    // --no-exclude drops the saved patterns; --no-natural and --entries relative undo the rest.
    const auto plain = runCli({"--settings", (dir / "saved.ini").string(), "--no-exclude",
                               "--no-natural", "--no-extinf", "--entries", "relative", "-n", "-v",
                               music.string()});
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    // The name carries no number because the first run left "_new" out and so wrote no playlist
    // for it.
    EXPECT_THAT(plain.out, HasSubstr("would write " + m + "/~_new.m3u8 (1 entry)"));
    // --no-exclude drops patterns only; a folder that holds .nomedia is still left out.
    EXPECT_THAT(plain.out, HasSubstr("excluded " + m + "/Podcasts (holds .nomedia)"));
    // The opening parenthesis matters: "Audio Books (" occurs in a line that reports the folder as
    // excluded, while the line for its playlist has ".m3u8" between the name and the parenthesis.
    EXPECT_THAT(plain.out, testing::Not(HasSubstr("Audio Books (")));
}

TEST(CliArguments, PassesOddNamesAndEmptyValuesThrough)
{
    TempDir dir;
    // The leading dash would make this look like an option, and the byte FF cannot occur in UTF-8,
    // so any conversion of the argument on its way would change the name.
    const std::string odd = "-odd \"name\" \xFF";
    writeFile(dir / odd / "x.mp3");
    // The "--" ends the options, so what follows is taken as the music folder in spite of a dash.
    // The value after "--prefix=" is empty, which must mean no prefix and not a missing value.
    const auto result =
        runCli({"--no-settings", "--prefix=", "--format", "utf8", "--", (dir / odd).string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(dir / odd / (odd + ".m3u8")), kHead + "x.mp3\r\n");
}

// One run that is refused, with the status and the complete message expected of it.
struct RefusalCase {
    std::vector<std::string> args; // <music> stands for the music folder, <dir> for its parent
    int status;
    std::string message;
    // GoogleTest prints a parameter with this operator, so a failing case is shown by its message.
    friend std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
    {
        return os << c.message;
    }
};

class CliRefusal : public testing::TestWithParam<RefusalCase> {};

// Puts the test's folders in place of <music> (the music folder) and <dir> (its parent).
std::string placed(std::string text, const TempDir& dir)
{
    // The search goes on at the start of the path just put in, so the loop ends only as long as
    // the path does not contain the word itself. For example, "<dir>/no/such" becomes the
    // temporary folder followed by "/no/such".
    for (const auto& [word, path] : {std::pair<std::string, std::string>{"<music>", (dir / "music").string()},
                                     {"<dir>", dir.path().string()}})
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at))
            text.replace(at, word.size(), path);
    // `text` was taken by value, so the strings of the test parameters keep their placeholders.
    return text;
}

// Checks the whole of standard error, so a refusal gives exactly one message and nothing beside
// it.
TEST_P(CliRefusal, NamesThePathAndReasonAndExitsWithTheStatus)
{
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    // A regular file, for the case whose playlist folder would have to lie inside a file.
    writeFile(dir / "file");
    std::vector<std::string> args{"--no-settings"};
    for (const auto& arg : GetParam().args)
        args.push_back(placed(arg, dir));
    const auto result = runCli(args);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.err, "zelvoni-cli: " + placed(GetParam().message, dir) + "\n");
    EXPECT_EQ(result.out, "");
    // The same two files as before the run: a refused run leaves no playlist behind.
    EXPECT_EQ(filesBelow(dir.path()), (std::vector<std::string>{"file", "music/a.mp3"}));
}

// Status 1 is for the prefix, 2 for the music folder, 3 for finding no music and 4 for the
// playlist folder. In "<dir>/no/such" the parent is missing too, which is refused, whereas a
// single missing folder is created, as SecondarySortKeyAndCustomFolder shows.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CliRefusal,
    testing::Values(
        RefusalCase{{"--prefix", "a b", "<music>"}, 1,
                    "Name prefix contains illegal characters: 'a b'"},
        RefusalCase{{"<music>/missing"}, 2,
                    "Invalid Music directory '<music>/missing': No such file or directory"},
        RefusalCase{{"<music>/a.mp3"}, 2, "Invalid Music directory '<music>/a.mp3': Not a directory"},
        RefusalCase{{}, 2,
                    "Invalid Music directory: no music folder given (name one as MUSIC_FOLDER)"},
        RefusalCase{{"--extensions", "ogg", "<music>"}, 3, "No matching files found in '<music>'"},
        RefusalCase{{"--save-to", "custom", "--custom-folder", "<dir>/no/such", "<music>"}, 4,
                    "Could not create playlist folder '<dir>/no/such': No such file or directory"},
        RefusalCase{{"--save-to", "custom", "--custom-folder", "<dir>/file/x", "<music>"}, 4,
                    "Could not create playlist folder '<dir>/file/x': Not a directory"}));

// One command line that is refused before the run starts. Unlike RefusalCase it gives only a part
// of the message, because the rest includes a pointer to the help.
struct BadOptionCase {
    std::vector<std::string> args;
    std::string named; // what the message must name
    friend std::ostream& operator<<(std::ostream& os, const BadOptionCase& c)
    {
        return os << c.named;
    }
};

class CliBadOption : public testing::TestWithParam<BadOptionCase> {};

// Each row gives --no-settings or names a file with --settings, so a settings file of the user who
// runs the tests has no influence.
TEST_P(CliBadOption, ExitsWith64AndNamesTheOptionAndRunsNothing)
{
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    // The three bytes of "[]\n" and 1,048,576 semicolons make 1,048,579 bytes, just above the 1
    // MiB that a settings file may have.
    writeFile(dir / "big.ini", "[]\n" + std::string(1024 * 1024, ';'));
    // Asks for a custom folder without a custDest, so the gap comes from the file and not from an
    // option.
    writeFile(dir / "custom.ini", "[]\ndestType=2\n");
    // The same for the entries: a root is asked for, but pathRoot is missing.
    writeFile(dir / "rooted.ini", "[]\nentryPaths=2\n");
    // Nothing ever writes to this FIFO, so a program that opened it in the usual blocking way
    // would hang here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::vector<std::string> args;
    // "MUSIC" is replaced only as a whole argument, "DIR" only at the start of one: "DIR/w.ini"
    // becomes the temporary folder followed by "/w.ini". `arg` is a copy, so the parameters stay
    // as they are.
    for (auto arg : GetParam().args)
        args.push_back(arg == "MUSIC"             ? (dir / "music").string()
                       : arg.rfind("DIR", 0) == 0 ? dir.path().string() + arg.substr(3)
                                                  : arg);
    std::string named = GetParam().named;
    // Replaces the first "DIR" only, so a message part may name the folder once.
    if (const auto at = named.find("DIR"); at != std::string::npos)
        named.replace(at, 3, dir.path().string());
    const auto result = runCli(args);
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("zelvoni-cli --help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // "w.ini" is missing from the list, so a refused --write-settings writes no file. The FIFO is
    // not in it either: filesBelow leaves it out, as it does folders.
    EXPECT_EQ(filesBelow(dir.path()),
              (std::vector<std::string>{"big.ini", "custom.ini", "music/a.mp3", "rooted.ini"}));
}

// Besides unknown options and values, the rows cover pairs that contradict each other, options
// given twice and settings that lack a value they depend on. "--rec" shows that a shortened option
// is not accepted but answered with a suggestion.
INSTANTIATE_TEST_SUITE_P(
    Options, CliBadOption,
    testing::Values(
        BadOptionCase{{"--no-settings", "--shuffle", "MUSIC"}, "'--shuffle'"},
        BadOptionCase{{"--no-settings", "--rec", "MUSIC"}, "'--rec'; did you mean --recurse?"},
        // a slip of the keys is named with the option meant
        BadOptionCase{{"--no-settings", "--fromat", "utf8", "MUSIC"},
                      "unrecognised option '--fromat'; did you mean --format?"},
        BadOptionCase{{"--no-settings", "--dryrun", "MUSIC"}, "did you mean --dry-run?"},
        BadOptionCase{{"--no-settings", "-verbose", "MUSIC"}, "did you mean --verbose?"},
        // a custom folder is needed where playlists go to one
        BadOptionCase{{"--no-settings", "--save-to", "custom", "MUSIC"},
                      "--save-to custom needs a playlist folder: give --custom-folder"},
        BadOptionCase{{"--no-settings", "--save-to", "custom", "--custom-folder=", "MUSIC"},
                      "needs a playlist folder"},
        BadOptionCase{{"--settings", "DIR/custom.ini", "MUSIC"},
                      "(custDest is empty): give --custom-folder"},
        BadOptionCase{{"--no-settings", "--json", "--quiet", "MUSIC"}, "--json and --quiet"},
        BadOptionCase{{"--no-settings", "--show-settings", "--json"}, "--show-settings and --json"},
        BadOptionCase{{"--no-settings", "--write-settings", "DIR/w.ini", "-n"},
                      "--write-settings and --dry-run"},
        BadOptionCase{{"--no-settings", "--write-settings", "DIR/w.ini", "--show-settings"},
                      "--write-settings and --show-settings"},
        BadOptionCase{{"--no-settings", "--write-settings", "DIR/w.ini", "--save-to", "custom"},
                      "--save-to custom needs a playlist folder"},
        BadOptionCase{{"--no-settings", "MUSIC", "--prefix"}, "'--prefix'"},
        BadOptionCase{{"--no-settings", "--save-to", "nas", "MUSIC"}, "'nas' for --save-to"},
        BadOptionCase{{"--no-settings", "--format", "utf16", "MUSIC"}, "'utf16' for --format"},
        BadOptionCase{{"--no-settings", "--name", "artist", "MUSIC"}, "'artist' for --name"},
        BadOptionCase{{"--no-settings", "--order", "bpm", "MUSIC"}, "'bpm' for --order"},
        BadOptionCase{{"--no-settings", "--then", "name:backwards", "MUSIC"},
                      "'name:backwards' for --then"},
        BadOptionCase{{"--no-settings", "--order", ":reverse", "MUSIC"}, "':reverse' for --order"},
        BadOptionCase{{"--no-settings", "--recurse", "--no-recurse", "MUSIC"},
                      "--recurse and --no-recurse"},
        BadOptionCase{{"--no-settings", "--natural", "--no-natural", "MUSIC"},
                      "--natural and --no-natural"},
        BadOptionCase{{"--no-settings", "--extinf", "--no-extinf", "MUSIC"},
                      "--extinf and --no-extinf"},
        BadOptionCase{{"--no-settings", "--entries", "rooted", "MUSIC"}, "'rooted' for --entries"},
        BadOptionCase{{"--no-settings", "--entries", "root:", "MUSIC"},
                      "--entries root: needs the PATH"},
        BadOptionCase{{"--settings", "DIR/rooted.ini", "MUSIC"}, "(pathRoot is empty)"},
        BadOptionCase{{"--no-settings", "--exclude", "Rock/Live", "MUSIC"},
                      "'Rock/Live' for --exclude"},
        BadOptionCase{{"--no-settings", "--exclude=", "MUSIC"}, "an empty PATTERN for --exclude"},
        BadOptionCase{{"--no-settings", "--delete-previous", "--keep-previous", "MUSIC"},
                      "--delete-previous and --keep-previous"},
        BadOptionCase{{"--no-settings", "--keep-unchanged", "--rewrite-all", "MUSIC"},
                      "--keep-unchanged and --rewrite-all"},
        BadOptionCase{{"--settings", "DIR/x.ini", "--no-settings", "MUSIC"},
                      "--settings and --no-settings"},
        BadOptionCase{{"--no-settings", "--prefix", "a", "--prefix", "b", "MUSIC"}, "'--prefix'"},
        BadOptionCase{{"--no-settings", "MUSIC", "MUSIC"}, "only one MUSIC_FOLDER"},
        BadOptionCase{{"--settings", "DIR/missing.ini", "MUSIC"}, "missing.ini"},
        BadOptionCase{{"--settings", "DIR", "MUSIC"}, "Is a folder"},
        BadOptionCase{{"--no-settings", "--error-log", "DIR/no/such/run.log", "MUSIC"},
                      "--error-log"},
        BadOptionCase{{"--no-settings", "--error-log", "DIR", "MUSIC"}, "--error-log"},
        BadOptionCase{{"--no-settings", "-q", "-v", "MUSIC"}, "--quiet and --verbose"},
        BadOptionCase{{"--no-settings", "-j", "4x", "MUSIC"}, "'4x' for --jobs"},
        BadOptionCase{{"--no-settings", "--jobs=-1", "MUSIC"}, "'-1' for --jobs"},
        BadOptionCase{{"--no-settings", "--jobs", "1025", "MUSIC"}, "'1025' for --jobs"},
        BadOptionCase{{"--no-settings", "--jobs=", "MUSIC"}, "'' for --jobs"},
        // Settings files that are not one are refused at once, naming the file: a FIFO
        // would block the run forever, a device or a huge file would be read without end,
        // and a read error must not pass for "no settings".
        BadOptionCase{{"--settings", "DIR/fifo", "MUSIC"}, "'DIR/fifo'"},
        BadOptionCase{{"--settings", "/dev/zero", "MUSIC"}, "'/dev/zero'"},
        BadOptionCase{{"--settings", "DIR/big.ini", "MUSIC"}, "'DIR/big.ini'"},
        BadOptionCase{{"--settings", "/proc/self/mem", "MUSIC"}, "'/proc/self/mem'"}));

// The list is kept by hand: an option, value or exit status added to the help needs a word here to
// be checked.
TEST(CliInfo, HelpListsEveryOptionAndValue)
{
    const auto result = runCli({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // With the start position 0, rfind can match only at the beginning, so the usage line must
    // come first.
    EXPECT_EQ(result.out.rfind("Usage: zelvoni-cli [OPTIONS] [MUSIC_FOLDER]\n", 0), 0u);
    for (const char* word : {"--save-to WHERE",
                             "source",
                             "individual",
                             "custom",
                             "--custom-folder DIR",
                             "--prefix TEXT",
                             "--extensions TEXT",
                             "--recurse",
                             "--no-recurse",
                             "--delete-previous",
                             "--keep-previous",
                             "--format FORMAT",
                             "latin1",
                             "acp",
                             "ascii",
                             "utf8",
                             "utf8-bom",
                             "--name FORM",
                             "folder",
                             "parent-folder",
                             "folder-parent",
                             "grandparent-parent-folder",
                             "folder-parent-grandparent",
                             "--separator TEXT",
                             "--order KEY[:reverse]",
                             "--then KEY[:reverse]",
                             "none",
                             "name",
                             "size",
                             "created",
                             "modified",
                             "title",
                             "artist",
                             "album",
                             "comment",
                             "genre",
                             "year",
                             "track",
                             "--settings FILE",
                             "--no-settings",
                             "--error-log FILE",
                             "-n [ --dry-run ]",
                             "-v [ --verbose ]",
                             "-q [ --quiet ]",
                             "-j [ --jobs ] N",
                             "--help",
                             "-V [ --version ]",
                             "--json",
                             "--show-settings",
                             "--write-settings FILE",
                             "--natural",
                             "--no-natural",
                             "--extinf",
                             "--no-extinf",
                             "--entries FORM",
                             "relative",
                             "absolute",
                             "root:PATH",
                             "--exclude PATTERN",
                             "--no-exclude",
                             ".nomedia",
                             ".zelvoni-ignore",
                             "Exit status",
                             "64",
                             "66",
                             "74",
                             "75",
                             "128+N"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

// The expected text is put together from the build's own numbers, so the test needs no change when
// the version does. All four parts are printed, even when they are 0.
TEST(CliInfo, VersionPrintsTheBuildsVersion)
{
    for (const char* option : {"--version", "-V"}) {
        const auto result = runCli({option});
        EXPECT_EQ(result.exitStatus, 0) << option;
        EXPECT_EQ(result.out, "zelvoni-cli " + std::to_string(ZELVONI_VERSION_MAJOR) + "." +
                                  std::to_string(ZELVONI_VERSION_MINOR) + "." +
                                  std::to_string(ZELVONI_VERSION_PATCH) + "." +
                                  std::to_string(ZELVONI_VERSION_TWEAK) + "\n")
            << option;
    }
}

// Ten entries that Latin-1 cannot hold: "曲0.mp3" to "曲9.mp3".
class CliErrorLog : public testing::Test {
  protected:
    // Creates the files and, in the same order, the lines the log must have for them: four blanks,
    // the name in UTF-8 and CRLF. The digits ascend, so this is also the order by name.
    CliErrorLog()
    {
        for (char digit = '0'; digit <= '9'; ++digit) {
            const std::string name = std::string("\xE6\x9B\xB2") + digit + ".mp3";
            writeFile(music / name);
            logLines += "    " + name + "\r\n";
        }
    }
    TempDir dir;
    const fs::path music = dir / "music";
    // Only a path: the file does not exist until a run writes it, which lets tests check that none
    // was written.
    const fs::path log = dir / "run.log";
    std::string logLines;
    const std::string summary = "Files found: 10\nPlaylists created: 1\nOld playlists deleted: 0\n";
    // Has no full stop, because the message goes on differently depending on whether a log was
    // asked for and written.
    const std::string issues =
        "10 entries could not be properly converted to the requested playlist encoding";
};

TEST_F(CliErrorLog, WithoutErrorLogSaysHowToGetOne)
{
    const auto result = runCli({"--no-settings", "--format", "latin1", music.string()});
    // Entries that cannot be converted do not fail the run; the playlist is still written and
    // counted.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, summary);
    // Only the end is compared, since a list of the entries concerned comes before this line.
    EXPECT_THAT(result.err, EndsWith("zelvoni-cli: " + issues +
                                     "; use --error-log FILE to save a list of them.\n"));
}

TEST_F(CliErrorLog, WritesTheLogAndSaysWhere)
{
    const auto result = runCli(
        {"--no-settings", "--format", "latin1", "--error-log", log.string(), music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, summary);
    EXPECT_THAT(result.err,
                EndsWith("zelvoni-cli: " + issues + "; the list is in " + log.string() + "\n"));
    // The log is UTF-8 with a byte order mark whatever the playlist's format is, so it can show
    // the names that Latin-1 could not hold.
    EXPECT_EQ(readFile(log), "\xEF\xBB\xBF"
                             "Zelvoni error log\r\n\r\n"
                             "The following items could not be properly converted to the "
                             "requested playlist encoding:\r\n" +
                                 logLines);
}

TEST_F(CliErrorLog, LogThatCannotBeWrittenIsReportedWithItsOwnStatus)
{
    // Thirty more entries of thirty characters each that Latin-1 cannot hold: the playlist
    // writes each as one "?" a character, the log in three bytes of UTF-8, and standard error
    // lists only the first ten; so only the log grows beyond 3000 bytes.
    std::string longName;
    // Thirty characters of three bytes make 90 bytes; with two digits and ".mp3" a name has 96,
    // which file systems with a limit of 255 bytes accept.
    for (int i = 0; i < 30; ++i)
        longName += "\xE6\x9B\xB2";
    // Counting from 10 to 39 gives two digits throughout, so the names are equally long. With the
    // fixture's ten files there are 40 entries.
    for (int i = 10; i < 40; ++i)
        writeFile(music / (longName + std::to_string(i) + ".mp3"));
    CliLaunch launch;
    // A log line takes 4 + 96 + 2 = 102 bytes, so the thirty long names alone need 3060. In the
    // playlist such an entry is 30 question marks, 6 more characters and CRLF, 38 bytes, which
    // keeps the whole file well below the limit.
    launch.fileSizeLimit = 3000;
    const auto result = runCli(
        {"--no-settings", "--format", "latin1", "--error-log", log.string(), music.string()},
        launch);
    EXPECT_EQ(result.exitStatus, 73);
    EXPECT_EQ(result.out, "Files found: 40\nPlaylists created: 1\nOld playlists deleted: 0\n");
    // When the log fails, the first message has neither the hint to use --error-log nor a place
    // where the list is; the reason follows in a message of its own.
    EXPECT_THAT(result.err,
                EndsWith("zelvoni-cli: 40 entries could not be properly converted to the requested "
                         "playlist encoding.\nzelvoni-cli: could not write the error log '" +
                         log.string() + "': File too large\n"));
    // No half-written log may stay behind, while the finished playlist does.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(fs::exists(music / "~music.m3u"));
}

// A log named by a link, a device or the program's own standard error is written into what the
// name stands for: the link stays a link, /dev/null a device, and standard error gets the log.
TEST_F(CliErrorLog, LogGoesWhereItsNameLeadsAndReplacesNoLinkOrDevice)
{
    const std::string header = "\xEF\xBB\xBF"
                               "Zelvoni error log\r\n\r\n"
                               "The following items could not be properly converted to the "
                               "requested playlist encoding:\r\n";
    // The target is relative to the folder of the link and does not exist yet, so the run has to
    // create the file through the link.
    fs::create_symlink("target.log", dir / "link.log");
    // The three runs share one music folder without deleting earlier playlists, so the summary
    // stays the same each time: 1 created, 0 deleted.
    for (const std::string& target : {(dir / "link.log").string(), std::string("/dev/null"),
                                     std::string("/dev/stderr")}) {
        SCOPED_TRACE(target);
        const auto result = runCli(
            {"--no-settings", "--format", "latin1", "--error-log", target, music.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(result.out, summary);
        EXPECT_THAT(result.err, EndsWith("; the list is in " + target + "\n"));
        // Here the log itself is part of the captured text and must come before the closing
        // message, which the check above expects at the very end.
        if (target == "/dev/stderr") {
            EXPECT_THAT(result.err, HasSubstr(header + logLines));
        }
    }
    // Writing a new file and renaming it over the given name would have replaced the link by a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "link.log"));
    EXPECT_EQ(readFile(dir / "target.log"), header + logLines);
    // Matters when the tests run with rights to change /dev, where a replaced /dev/null would harm
    // the whole system.
    EXPECT_EQ(fs::status("/dev/null").type(), fs::character_file);
}

// The same names as in the tests above, but UTF-8 can hold them, so there is nothing to list, and
// --error-log must not leave an empty file.
TEST_F(CliErrorLog, NoLogIsWrittenWhenEverythingConverts)
{
    const auto result =
        runCli({"--no-settings", "--format", "utf8", "--error-log", log.string(), music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, summary);
    EXPECT_FALSE(fs::exists(log));
}

} // namespace
} // namespace zelvoni

namespace zelvoni {
namespace {

// One way of setting up the output streams and what the run must then give.
struct StreamCase {
    const char* name;
    test::CliLaunch::Out out;
    bool closeErr;
    std::vector<std::string> options;
    int status; // -1: ended by `signal`
    std::string err;
    // Stays 0 in the rows of runs that end by themselves; a run ended by a signal has -1 as its
    // status.
    int signal = 0;
    friend std::ostream& operator<<(std::ostream& os, const StreamCase& c) { return os << c.name; }
};

class CliStreams : public testing::TestWithParam<StreamCase> {};

// A summary that cannot be written is exit 74, after a complete run: every playlist is written
// and none receives output meant for a stream that was closed.
TEST_P(CliStreams, RunCompletesAndTheStatusSaysWhetherTheSummaryWasWritten)
{
    // Two folders with music, so that there is more than one playlist to check for completeness
    // after the output has failed.
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    writeFile(dir / "music" / "sub" / "b.mp3");
    std::vector<std::string> args{"--no-settings", "--format", "utf8"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back((dir / "music").string());
    CliLaunch launch;
    launch.out = GetParam().out;
    // A newly opened file gets the lowest free descriptor, so with standard error closed a
    // playlist could be opened under its number and receive the messages.
    launch.closeErr = GetParam().closeErr;
    const auto result = runCli(args, launch);
    EXPECT_EQ(result.signal, GetParam().signal);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.err, GetParam().err);
    // The text is compared only where it is captured; with a full device, a closed stream or a
    // broken pipe there is none to compare.
    if (GetParam().out == CliLaunch::Out::Captured) {
        // A captured run without options prints the summary; the captured row with an option is
        // "-q", which must print nothing.
        EXPECT_EQ(result.out, GetParam().options.empty()
                                  ? "Files found: 2\nPlaylists created: 2\nOld playlists deleted: 0\n"
                                  : "");
    }
    // Also holds for the rows ended by SIGPIPE, so both playlists must be finished before the
    // output first reaches the broken pipe.
    EXPECT_EQ(readFile(dir / "music" / "~music.m3u8"), kHead + "a.mp3\r\n");
    EXPECT_EQ(readFile(dir / "music" / "~sub.m3u8"), kHead + "sub/b.mp3\r\n");
}

// The last argument makes the names part of the test names, for which GoogleTest accepts only
// letters, digits and underscores. The quiet row on the full device expects 0: without output
// there is nothing that can fail.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CliStreams,
    testing::Values(
        StreamCase{"full",
                   CliLaunch::Out::DevFull,
                   false,
                   {},
                   74,
                   "zelvoni-cli: could not write to standard output: No space left on device\n"},
        StreamCase{"closed",
                   CliLaunch::Out::Closed,
                   false,
                   {},
                   74,
                   "zelvoni-cli: could not write to standard output: Bad file descriptor\n"},
        // as tools end when their reader went away: quietly, by SIGPIPE (status 141 in a shell)
        StreamCase{"nobodyReads", CliLaunch::Out::BrokenPipe, false, {}, -1, "", SIGPIPE},
        StreamCase{
            "nobodyReadsJson", CliLaunch::Out::BrokenPipe, false, {"--json"}, -1, "", SIGPIPE},
        StreamCase{"quietWritesNothing", CliLaunch::Out::Captured, false, {"-q"}, 0, ""},
        StreamCase{"quietOnAFullDevice", CliLaunch::Out::DevFull, false, {"--quiet"}, 0, ""},
        StreamCase{"errorClosed", CliLaunch::Out::Captured, true, {}, 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Piped into head, the program stops when head has what it wants, as the tools around it do:
// status 141, nothing on standard error, and each playlist it wrote complete.
TEST(CliStreams, ReaderThatLeavesEndsTheRunQuietly)
{
    TempDir dir;
    // More action lines than a pipe holds, so that the reader leaves before the run ends.
    for (int i = 0; i < 3000; ++i)
        writeFile(dir / "music" / ("folder " + std::to_string(i)) / "a.mp3");
    // The arguments after the script become $0, $1 and $2: the program, the music folder and the
    // file for standard error. PIPESTATUS holds the status of the program, where $? would give
    // that of head.
    const std::string script = "\"$0\" --no-settings -v \"$1\" 2>\"$2\" | head -1 >/dev/null;"
                               " echo \"${PIPESTATUS[0]}\"";
    // popen starts sh, which need not know PIPESTATUS, so the script is handed to bash. The single
    // quotes keep sh from expanding the script's variables; $ZELVONI_CLI stands outside them and
    // is filled in by sh from the environment. The temporary path must not contain a single quote.
    const std::string command = "bash -c '" + script + "' \"$ZELVONI_CLI\" '" +
                                (dir / "music").string() + "' '" + (dir / "err").string() + "'";
    FILE* shell = ::popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char status[16] = {};
    // The result is kept and checked only after pclose, so the shell is waited for even when
    // nothing could be read.
    const bool read = std::fgets(status, sizeof status, shell) != nullptr;
    ::pclose(shell);
    ASSERT_TRUE(read);
    // A shell reports a program ended by a signal as 128 plus its number; SIGPIPE is 13, which
    // gives 141.
    EXPECT_STREQ(status, "141\n");
    EXPECT_EQ(readFile(dir / "err"), "");
    // "~folder N.m3u8" in the music folder lists "folder N/a.mp3".
    int complete = 0, playlists = 0;
    // How far the run gets before head leaves is not fixed, so the test looks at the playlists
    // that are there and expects no particular number.
    for (const auto& file : filesBelow(dir / "music"))
        if (file.ends_with(".m3u8")) {
            ++playlists;
            // Cuts off the "~" in front and the ".m3u8" behind, 1 + 5 = 6 characters: "~folder
            // 7.m3u8" has 14 and leaves the 8 of "folder 7".
            const std::string folder = file.substr(1, file.size() - 6);
            complete += readFile(dir / "music" / file) == kHead + folder + "/a.mp3\r\n";
        }
    // A playlist cut short or left empty when the program ended would be counted in `playlists`
    // but not in `complete`.
    EXPECT_EQ(complete, playlists);
}

// The help takes a way without a run, so its output needs its own check that a failed write is
// noticed and gives the same status and message as for a summary.
TEST(CliStreams, HelpThatCannotBeWrittenIsExit74)
{
    CliLaunch launch;
    launch.out = CliLaunch::Out::DevFull;
    const auto result = runCli({"--help"}, launch);
    EXPECT_EQ(result.exitStatus, 74);
    EXPECT_EQ(result.err, "zelvoni-cli: could not write to standard output: No space left on device\n");
}

} // namespace
} // namespace zelvoni
