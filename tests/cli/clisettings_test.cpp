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
