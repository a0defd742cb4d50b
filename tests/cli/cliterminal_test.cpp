// zelvoni-cli with standard error on a terminal: the progress line.
#include "clirun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::CliLaunch;
using test::runCli;
using test::TempDir;
using test::writeFile;
using testing::EndsWith;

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

TEST_F(CliTerminal, ProgressLineIsRewrittenInPlaceAndErased)
{
    const auto result = runCli({"--no-settings", "--format", "utf8", music.string()}, launch);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Files found: 50\nPlaylists created: 50\nOld playlists deleted: 0\n");
    // Only carriage returns: the line never moves down the screen.
    EXPECT_EQ(result.err.find('\n'), std::string::npos) << result.err;
    EXPECT_EQ(result.err.rfind("\r", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(" folders, "), std::string::npos) << result.err;
    // The last thing written blanks the line and returns to its start.
    const auto lastText = result.err.find_last_not_of(" \r");
    ASSERT_NE(lastText, std::string::npos);
    const std::string end = result.err.substr(lastText + 1);
    EXPECT_EQ(end.front(), '\r');
    EXPECT_EQ(end.back(), '\r');
    EXPECT_GT(end.size(), 20u);
}

TEST_F(CliTerminal, QuietShowsNothingAndMessagesStandAlone)
{
    auto result = runCli({"--no-settings", "--quiet", music.string()}, launch);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    result = runCli({"--no-settings", "--extensions", "ogg", music.string()}, launch);
    EXPECT_EQ(result.exitStatus, 3);
    // The message starts a line of its own (any progress line is gone); the terminal turns each
    // line end into CR LF.
    const std::string message =
        "zelvoni-cli: No matching files found in '" + music.string() + "'\r\n";
    ASSERT_THAT(result.err, EndsWith(message));
    const std::string before = result.err.substr(0, result.err.size() - message.size());
    EXPECT_TRUE(before.empty() || before.back() == '\r') << result.err;
}

} // namespace
} // namespace zelvoni
