// zelvoni-cli with standard error on a terminal: the progress line.
#include "clirun.h"

#include <gtest/gtest.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::runCli;
using test::TempDir;
using test::writeFile;

class CliTerminal : public testing::Test {
  protected:
    CliTerminal()
    {
        for (int i = 0; i < 50; ++i)
            writeFile(music / ("f" + std::to_string(i)) / "x.mp3");
        launch.errOnTerminal = true;
    }
    TempDir dir;
    const fs::path music = dir / "music";
    CliLaunch launch;
};

TEST_F(CliTerminal, QuietShowsNothingAndMessagesStandAlone)
{
    auto result = runCli({"--no-settings", "--quiet", music.string()}, launch);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    result = runCli({"--no-settings", "--extensions", "ogg", music.string()}, launch);
    EXPECT_EQ(result.exitStatus, 3);
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(result.err, "zelvoni-cli: No matching files found in '" + music.string() + "'\r\n");
}

} // namespace
} // namespace zelvoni
