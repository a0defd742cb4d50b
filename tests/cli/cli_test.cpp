// zelvoni-cli as a black box: its output, messages, exit statuses and the files it writes.
#include "clirun.h"

#include "buildinfo.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::filesBelow;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;

const std::string kHead = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

// A music folder with two files of its own and one in a subfolder.
class CliRun : public testing::Test {
  protected:
    CliRun()
    {
        writeFile(music / "a.mp3", "a");
        writeFile(music / "b.mp3", "bb");
        writeFile(music / "sub" / "c.mp3", "c");
    }
    TempDir dir;
    const fs::path music = dir / "music";
};

TEST_F(CliRun, RunsWithDefaultSettingsAndPrintsTheSummary)
{
    const auto result = runCli({"--no-settings", music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 2\nOld playlists deleted: 0\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(music / "~music.m3u"), kHead + "a.mp3\r\nb.mp3\r\n");
    EXPECT_EQ(readFile(music / "~sub.m3u"), kHead + "sub/c.mp3\r\n");
}

TEST_F(CliRun, OptionsSetTheRunsParameters)
{
    writeFile(music / "sub" / "d.ogg");
    const auto result =
        runCli({"--no-settings", "--save-to", "individual", "--prefix", "", "--extensions",
                "mp3 ogg", "--format", "utf8-bom", "--name", "parent-folder", "--separator", "",
                "--order", "name:reverse", "--recurse", music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 4\nPlaylists created: 2\nOld playlists deleted: 0\n");
    EXPECT_EQ(readFile(music / "sub" / "musicsub.m3u8"),
              "\xEF\xBB\xBF" + kHead + "d.ogg\r\nc.mp3\r\n");
    const std::string parent = dir.path().filename().string();
    EXPECT_EQ(readFile(music / (parent + "music.m3u8")),
              "\xEF\xBB\xBF" + kHead + "b.mp3\r\na.mp3\r\nsub/d.ogg\r\nsub/c.mp3\r\n");
}

TEST_F(CliRun, SecondarySortKeyAndCustomFolder)
{
    const fs::path lists = dir / "lists";
    const auto result = runCli({"--no-settings", "--save-to", "custom", "--custom-folder",
                                lists.string(), "--then", "name:reverse", music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(lists / "~music.m3u"),
              kHead + music.string() + "/b.mp3\r\n" + music.string() + "/a.mp3\r\n");
}

TEST_F(CliRun, RelativeFoldersAreTakenFromTheWorkingFolder)
{
    // A relative music folder still gives entries that find the files from the custom folder,
    // and names that use the real parent folder.
    CliLaunch launch;
    launch.workingDirectory = dir.path().string();
    const auto result = runCli({"--no-settings", "--save-to", "custom", "--custom-folder", "lists",
                                "--name", "parent-folder", "music/"},
                               launch);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string parent = dir.path().filename().string();
    EXPECT_EQ(readFile(dir / "lists" / ("~" + parent + " - music.m3u")),
              kHead + music.string() + "/a.mp3\r\n" + music.string() + "/b.mp3\r\n");
}

TEST_F(CliRun, DeletePreviousReplacesTheLastRunsPlaylists)
{
    ASSERT_EQ(runCli({"--no-settings", music.string()}).exitStatus, 0);
    const auto result = runCli({"--no-settings", "--delete-previous", music.string()});
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 2\nOld playlists deleted: 2\n");
    EXPECT_EQ(filesBelow(music),
              (std::vector<std::string>{"a.mp3", "b.mp3", "sub/c.mp3", "~music.m3u", "~sub.m3u"}));

    runCli({"--no-settings", "--keep-previous", music.string()});
    EXPECT_EQ(filesBelow(music),
              (std::vector<std::string>{"a.mp3", "b.mp3", "sub/c.mp3", "~music (2).m3u",
                                        "~music.m3u", "~sub (2).m3u", "~sub.m3u"}));
}

TEST_F(CliRun, PlaylistsThatCannotBeWrittenFailTheRun)
{
    // A name longer than the file system allows.
    const auto result =
        runCli({"--no-settings", "--prefix", std::string(300, 'x'), music.string()});
    EXPECT_EQ(result.exitStatus, 73);
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 0\nOld playlists deleted: 0\n"
                          "Playlists not written: 2\n");
    EXPECT_EQ(result.err, "zelvoni-cli: 2 playlists could not be written\n");
}

// Odd bytes in arguments reach the file system unchanged: a folder whose name begins with a
// dash, holds quotes, blanks and a byte that is not UTF-8; an empty prefix given as "--prefix=".
TEST(CliArguments, PassesOddNamesAndEmptyValuesThrough)
{
    TempDir dir;
    const std::string odd = "-odd \"name\" \xFF";
    writeFile(dir / odd / "x.mp3");
    const auto result =
        runCli({"--no-settings", "--prefix=", "--format", "utf8", "--", (dir / odd).string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(dir / odd / (odd + ".m3u8")), kHead + "x.mp3\r\n");
}

struct RefusalCase {
    std::vector<std::string> args; // "MUSIC" stands for the music folder, "DIR" for its parent
    int status;
    std::string message;
    friend std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
    {
        return os << c.message;
    }
};

class CliRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliRefusal, PrintsTheMessageAndExitsWithTheStatus)
{
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    std::vector<std::string> args{"--no-settings"};
    for (auto arg : GetParam().args) {
        if (arg.rfind("MUSIC", 0) == 0)
            arg.replace(0, 5, (dir / "music").string());
        else if (arg.rfind("DIR", 0) == 0)
            arg.replace(0, 3, dir.path().string());
        args.push_back(arg);
    }
    const auto result = runCli(args);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    EXPECT_EQ(result.err, GetParam().message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(filesBelow(dir.path()), std::vector<std::string>{"music/a.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, CliRefusal,
    testing::Values(
        RefusalCase{{"--prefix", "a b", "MUSIC"}, 1, "Name prefix contains illegal characters"},
        RefusalCase{{"MUSIC/missing"}, 2, "Invalid Music directory"},
        RefusalCase{{"MUSIC/a.mp3"}, 2, "Invalid Music directory"},
        RefusalCase{{}, 2, "Invalid Music directory"},
        RefusalCase{{"--extensions", "ogg", "MUSIC"}, 3, "No matching files found"},
        RefusalCase{{"--save-to", "custom", "--custom-folder", "DIR/no/such", "MUSIC"},
                    4,
                    "Could not create playlist folder"}));

struct BadOptionCase {
    std::vector<std::string> args;
    std::string named; // what the message must name
    friend std::ostream& operator<<(std::ostream& os, const BadOptionCase& c)
    {
        return os << c.named;
    }
};

class CliBadOption : public testing::TestWithParam<BadOptionCase> {};

TEST_P(CliBadOption, ExitsWith64AndNamesTheOptionAndRunsNothing)
{
    TempDir dir;
    writeFile(dir / "music" / "a.mp3");
    std::vector<std::string> args;
    for (auto arg : GetParam().args)
        args.push_back(arg == "MUSIC"             ? (dir / "music").string()
                       : arg.rfind("DIR", 0) == 0 ? dir.path().string() + arg.substr(3)
                                                  : arg);
    const auto result = runCli(args);
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("zelvoni-cli --help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(filesBelow(dir.path()), std::vector<std::string>{"music/a.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliBadOption,
    testing::Values(
        BadOptionCase{{"--no-settings", "--shuffle", "MUSIC"}, "'--shuffle'"},
        BadOptionCase{{"--no-settings", "--rec", "MUSIC"}, "'--rec'"},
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
        BadOptionCase{{"--no-settings", "--delete-previous", "--keep-previous", "MUSIC"},
                      "--delete-previous and --keep-previous"},
        BadOptionCase{{"--settings", "DIR/x.ini", "--no-settings", "MUSIC"},
                      "--settings and --no-settings"},
        BadOptionCase{{"--no-settings", "--prefix", "a", "--prefix", "b", "MUSIC"}, "'--prefix'"},
        BadOptionCase{{"--no-settings", "MUSIC", "MUSIC"}, "only one MUSIC_FOLDER"},
        BadOptionCase{{"--settings", "DIR/missing.ini", "MUSIC"}, "missing.ini"},
        BadOptionCase{{"--settings", "DIR", "MUSIC"}, "is a folder"},
        BadOptionCase{{"--no-settings", "--error-log", "DIR/no/such/run.log", "MUSIC"},
                      "--error-log"},
        BadOptionCase{{"--no-settings", "--error-log", "DIR", "MUSIC"}, "--error-log"}));

TEST(CliInfo, HelpListsEveryOptionAndValue)
{
    const auto result = runCli({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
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
                             "--help",
                             "--version",
                             "Exit status",
                             "64"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST(CliInfo, VersionPrintsTheBuildsVersion)
{
    const auto result = runCli({"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "zelvoni-cli " + std::to_string(ZELVONI_VERSION_MAJOR) + "." +
                              std::to_string(ZELVONI_VERSION_MINOR) + "." +
                              std::to_string(ZELVONI_VERSION_PATCH) + "." +
                              std::to_string(ZELVONI_VERSION_TWEAK) + "\n");
}

// Ten entries that Latin-1 cannot hold: "曲0.mp3" to "曲9.mp3".
class CliErrorLog : public testing::Test {
  protected:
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
    const fs::path log = dir / "run.log";
    std::string logLines;
    const std::string summary = "Files found: 10\nPlaylists created: 1\nOld playlists deleted: 0\n";
    const std::string issues =
        "10 entries could not be properly converted to the requested playlist encoding";
};

TEST_F(CliErrorLog, WithoutErrorLogSaysHowToGetOne)
{
    const auto result = runCli({"--no-settings", music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, summary + issues + "; use --error-log FILE to save a list of them.\n");
}

TEST_F(CliErrorLog, WritesTheLogAndSaysWhere)
{
    const auto result = runCli({"--no-settings", "--error-log", log.string(), music.string()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, summary + issues + "; the list is in " + log.string() + "\n");
    EXPECT_EQ(readFile(log), "\xEF\xBB\xBF"
                             "Zelvoni error log\r\n\r\n"
                             "The following items could not be properly converted to the "
                             "requested playlist encoding:\r\n" +
                                 logLines);
}

TEST_F(CliErrorLog, LogThatCannotBeWrittenIsReportedWithItsOwnStatus)
{
    // The playlist and the captured output stay below 200 bytes; the log does not.
    const auto result =
        runCli({"--no-settings", "--error-log", log.string(), music.string()}, CliLaunch{200, {}});
    EXPECT_EQ(result.exitStatus, 73);
    EXPECT_EQ(result.out, summary + issues + ".\n");
    EXPECT_EQ(result.err, "zelvoni-cli: could not write the error log '" + log.string() +
                              "': File too large\n");
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(fs::exists(music / "~music.m3u"));
}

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
