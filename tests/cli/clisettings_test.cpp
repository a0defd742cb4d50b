// zelvoni-cli over a settings file written by hand: the saved values set the run, options and a
// positional folder override them, and the file is never written.
#include "clirun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::readFile;
using test::runCli;
using test::TempDir;
using test::writeFile;

const std::string kHead = "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n";

class CliSettings : public testing::Test {
  protected:
    CliSettings()
    {
        for (const auto& music : {saved, given}) {
            writeFile(music / "Album" / "1.ogg");
            writeFile(music / "Album" / "2.ogg");
            writeFile(music / "Album" / "3.mp3");
        }
        writeFile(ini, "; written by hand\n"
                       "[]\n"
                       "srcDir=" +
                           saved.string() +
                           "\n"
                           "destType=1\n"
                           "prefix=pre_\n"
                           "exts=ogg\n"
                           "plFormat=3\n"
                           "nameFormat=2\n"
                           "nameSep=\" + \"\n"
                           "sort1=1\n"
                           "sortRev1=1\n"
                           "recurse=0\n");
        iniBytes = readFile(ini);
    }
    TempDir dir;
    const fs::path saved = dir / "saved";
    const fs::path given = dir / "given";
    const fs::path ini = dir / "Zelvoni.ini";
    std::string iniBytes;
};

TEST_F(CliSettings, SavedValuesSetTheRun)
{
    const auto result = runCli({"--settings", ini.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 2\nPlaylists created: 1\nOld playlists deleted: 0\n");
    EXPECT_EQ(readFile(saved / "Album" / "pre_Album + saved.m3u8"), kHead + "2.ogg\r\n1.ogg\r\n");
    EXPECT_EQ(readFile(ini), iniBytes);
}

TEST_F(CliSettings, OptionsAndFolderOverrideSavedValues)
{
    const auto result = runCli({"--settings", ini.string(), "--prefix", "", "--format", "latin1",
                                "--extensions", "ogg mp3", "--order", "name", given.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 3\nPlaylists created: 1\nOld playlists deleted: 0\n");
    EXPECT_EQ(readFile(given / "Album" / "Album + given.m3u"),
              kHead + "1.ogg\r\n2.ogg\r\n3.mp3\r\n");
    EXPECT_FALSE(fs::exists(saved / "Album" / "pre_Album + saved.m3u8"));
    EXPECT_EQ(readFile(ini), iniBytes);
}

TEST_F(CliSettings, NoSettingsStartsFromTheDefaults)
{
    const auto result = runCli({"--no-settings", given.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Defaults: prefix "~", UTF-8 ".m3u8", saved in the music folder, mp3 among the extensions.
    EXPECT_EQ(readFile(given / "~Album.m3u8"),
              kHead + "Album/1.ogg\r\nAlbum/2.ogg\r\nAlbum/3.mp3\r\n");
}

TEST_F(CliSettings, ShowSettingsListsEveryKeyWithItsMeaning)
{
    const auto result = runCli({"--settings", ini.string(), "--show-settings", "--format", "acp"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "# settings file " + ini.string() +
                              "\n"
                              "srcDir=" +
                              saved.string() +
                              "  # Source folder\n"
                              "destType=1  # Save to: Individual folders\n"
                              "custDest=  # Custom save folder\n"
                              "prefix=pre_  # Prefix\n"
                              "exts=ogg  # Extensions\n"
                              "recurse=0  # For each folder include subfolder files: off\n"
                              "delPrev=0  # Delete previously created playlists: off\n"
                              "keepUnchanged=0  # Leave unchanged playlists as they are: off\n"
                              "plFormat=1  # Format: M3U (ACP)\n"
                              "nameFormat=2  # Name: Folder - Parent\n"
                              "nameSep=\" + \"  # Separator\n"
                              "sort1=1  # File order (primary): File: name\n"
                              "sortRev1=1  # Reverse (primary): on\n"
                              "sort2=0  # File order (secondary): None\n"
                              "sortRev2=0  # Reverse (secondary): off\n"
                              "extInf=0  # Extended entries (#EXTINF: length, artist, title): off\n"
                              "entryPaths=0  # Entry paths: Relative (absolute in a custom folder)\n"
                              "pathRoot=  # Root on the other device\n"
                              "excludes=  # Exclude folders\n"
                              "naturalOrder=0  # Natural order of names: off\n");
    EXPECT_EQ(readFile(ini), iniBytes);
    EXPECT_EQ(test::filesBelow(saved).size(), 3u);
}

// A file written with --write-settings holds the run of those options: run from it, the
// program does what it does with the options themselves.
TEST_F(CliSettings, WrittenSettingsGiveTheRunOfTheOptions)
{
    const std::vector<std::string> options{
        "--save-to",    "individual",        "--prefix",    "",
        "--extensions", "ogg mp3",           "--format",    "latin1",
        "--name",       "folder-parent",     "--separator", " + ",
        "--order",      "name:reverse",      "--then",      "size",
        "--recurse",    "--delete-previous", "--natural",   "--extinf",
        "--entries",    "root:/sd/Music",    "--exclude",   "Audio Books",
        given.string()};
    writeFile(given / "audio books" / "4.ogg");
    const fs::path written = dir / "etc" / "nas.ini";
    std::vector<std::string> write{"--no-settings", "--write-settings", written.string()};
    write.insert(write.end(), options.begin(), options.end());
    const auto result = runCli(write);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(test::filesBelow(given).size(), 4u); // nothing was run

    std::vector<std::string> direct{"--no-settings", "--dry-run"};
    direct.insert(direct.end(), options.begin(), options.end());
    const auto withOptions = runCli(direct);
    const auto fromFile = runCli({"--settings", written.string(), "--dry-run"});
    ASSERT_EQ(withOptions.exitStatus, 0) << withOptions.err;
    EXPECT_EQ(fromFile.out, withOptions.out);
    EXPECT_EQ(fromFile.err, withOptions.err);
    EXPECT_NE(fromFile.out.find("audio books (matches 'Audio Books')"), std::string::npos)
        << fromFile.out;

    // as cron would run it
    const auto run = runCli({"--settings", written.string(), "--quiet"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(given / "Album" / "Album + given.m3u"),
              kHead + "#EXTINF:-1,3\r\n/sd/Music/Album/3.mp3\r\n#EXTINF:-1,2\r\n"
                      "/sd/Music/Album/2.ogg\r\n#EXTINF:-1,1\r\n/sd/Music/Album/1.ogg\r\n");

    // Written again over a file of its own, the file keeps its other lines.
    writeFile(written, "; NAS\n[]\nprefix=x\n[notes]\nkept=1\n");
    ASSERT_EQ(runCli({"--settings", written.string(), "--write-settings", written.string(),
                      "--format", "utf8"})
                  .exitStatus,
              0);
    const std::string text = readFile(written);
    EXPECT_EQ(text.rfind("; NAS\n[]\nprefix=x\n", 0), 0u) << text;
    EXPECT_NE(text.find("plFormat=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[notes]\nkept=1\n"), std::string::npos) << text;
}

// Values the reader replaces, and keys it never sees, are said once each; what the run does
// stays as it was. A key the command line sets is not the file's problem for this run.
TEST_F(CliSettings, ValuesThatAreReplacedOrNeverReadAreSaidOnce)
{
    writeFile(ini, "[General]\nprefix=g_\n[]\nsrcDir=" + saved.string() +
                       "\nplFormat=99\ndestType=7\nsort1=-1\nrecurse=yes\nexts=ogg\n"
                       "[Other]\nprefix=o_\n");
    const auto result = runCli({"--settings", ini.string(), "--order", "size"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string at = "zelvoni-cli: " + ini.string() + ": ";
    EXPECT_EQ(result.err, at + "destType=7 is out of range 0\u20132; using 0\n" + at +
                              "prefix=g_ is under [General], not under []; using ~\n" + at +
                              "recurse=yes is not a number; using 0\n" + at +
                              "plFormat=99 is out of range 0\u20134; using 3\n");
    EXPECT_EQ(readFile(saved / "~Album.m3u8"), kHead + "Album/1.ogg\r\nAlbum/2.ogg\r\n");
}

// Without --settings the program reads Zelvoni.ini beside itself: a copy of it in a folder of
// the test's own shows which file that is.
class CliOwnSettingsFile : public CliSettings {
  protected:
    CliOwnSettingsFile()
    {
        fs::create_directories(dir / "bin");
        fs::copy_file(std::getenv("ZELVONI_CLI"), program);
        launch.program = program.string();
    }
    const fs::path program = dir / "bin" / "zelvoni-cli";
    const fs::path beside = dir / "bin" / "Zelvoni.ini";
    test::CliLaunch launch;
};

// An installed program (no build-folder mark beside it) keeps its settings in the user's
// configuration folder, even where it could write beside itself, as in ~/.local/bin.
TEST_F(CliOwnSettingsFile, OfAnInstalledProgramIsInTheUsersConfigurationFolder)
{
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1), 0);
    const auto result = runCli({"--show-settings"}, launch);
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "# settings file " + (dir / "config" / "zelvoni" / "Zelvoni.ini").string() +
                  " (not there: every setting starts at its default)");
    fs::copy_file(ini, beside);
    const auto besideResult = runCli({"--show-settings"}, launch);
    EXPECT_EQ(besideResult.out.substr(0, besideResult.out.find('\n')),
              "# settings file " + beside.string());
}

TEST_F(CliOwnSettingsFile, IsReadWhenThere)
{
    fs::copy_file(ini, beside);
    const auto result = runCli({}, launch);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(saved / "Album" / "pre_Album + saved.m3u8"), kHead + "2.ogg\r\n1.ogg\r\n");
    EXPECT_EQ(readFile(beside), iniBytes);
}

// A settings file that cannot be read is no reason to run with the defaults: the run would
// write playlists the user never asked for.
TEST_F(CliOwnSettingsFile, ThatCannotBeReadStopsTheProgram)
{
    ASSERT_EQ(mkfifo(beside.c_str(), 0600), 0);
    const auto result = runCli({given.string()}, launch);
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_NE(result.err.find("'" + beside.string() + "'"), std::string::npos) << result.err;
    EXPECT_EQ(test::filesBelow(given).size(), 3u);
}

} // namespace
} // namespace zelvoni
