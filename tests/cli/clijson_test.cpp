// zelvoni-cli --json: every line of standard output is one JSON object, read here as a script
// would read it.
#include "clirun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using nlohmann::json;
using test::runCli;
using test::TempDir;
using test::writeFile;

// Each line of `out` parsed; a line that is not one JSON object fails the test.
std::vector<json> jsonLines(const std::string& out)
{
    std::vector<json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        json object = json::parse(line, nullptr, false);
        EXPECT_TRUE(object.is_object()) << line;
        lines.push_back(std::move(object));
    }
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    return lines;
}

// The actions of `lines` as "type path (entries)", without the dry-run flag, sorted.
std::multiset<std::string> actions(const std::vector<json>& lines)
{
    std::multiset<std::string> found;
    for (const auto& line : lines) {
        const std::string type = line["type"];
        if (type == "write")
            found.insert("write " + line["path"].get<std::string>() + " (" +
                         std::to_string(line["entries"].get<int>()) + ")");
        else if (type == "delete")
            found.insert("delete " + line["path"].get<std::string>());
    }
    return found;
}

class CliJson : public testing::Test {
  protected:
    CliJson()
    {
        writeFile(music / "a.mp3");
        writeFile(music / "Rock" / "b.mp3");
        writeFile(music / "Rock" / "Live" / "c.mp3");
    }
    TempDir dir;
    const fs::path music = dir / "music";
};

// The dry run lists exactly what the real run then does, each action as an object, and a
// summary with the counts last.
TEST_F(CliJson, DryRunAndRealRunListEveryActionAndTheSummary)
{
    ASSERT_EQ(runCli({"--no-settings", music.string()}).exitStatus, 0);
    const std::vector<std::string> args{"--no-settings", "--json", "--delete-previous",
                                        music.string()};
    std::vector<std::string> dry = args;
    dry.push_back("--dry-run");
    const auto would = runCli(dry);
    const auto did = runCli(args);
    ASSERT_EQ(would.exitStatus, 0) << would.err;
    ASSERT_EQ(did.exitStatus, 0) << did.err;
    EXPECT_EQ(did.err, "");

    const auto wouldLines = jsonLines(would.out);
    const auto didLines = jsonLines(did.out);
    const std::string m = music.string();
    const std::multiset<std::string> expected{
        "delete " + m + "/~music.m3u8",   "delete " + m + "/~Rock.m3u8",
        "delete " + m + "/~Live.m3u8",    "write " + m + "/~music.m3u8 (1)",
        "write " + m + "/~Rock.m3u8 (1)", "write " + m + "/~Live.m3u8 (1)"};
    EXPECT_EQ(actions(wouldLines), expected);
    EXPECT_EQ(actions(didLines), expected);
    for (const auto& [lines, dryRun] :
         {std::pair{&wouldLines, true}, std::pair{&didLines, false}}) {
        ASSERT_FALSE(lines->empty());
        for (const auto& line : *lines)
            EXPECT_EQ(line["dryRun"], dryRun) << line;
        const json& summary = lines->back();
        EXPECT_EQ(summary["type"], "summary");
        EXPECT_EQ(summary["filesFound"], 3);
        EXPECT_EQ(summary["playlistsCreated"], 3);
        EXPECT_EQ(summary["playlistsDeleted"], 3);
        EXPECT_EQ(summary["playlistsNotDeleted"], 0);
        EXPECT_EQ(summary["playlistsNotWritten"], 0);
        EXPECT_EQ(summary["foldersNotRead"], 0);
        EXPECT_EQ(summary["stopped"], false);
    }
    // The folder a playlist lists, below the music folder.
    std::set<std::string> folders;
    for (const auto& line : didLines)
        if (line["type"] == "write")
            folders.insert(line["folder"].get<std::string>());
    EXPECT_EQ(folders, (std::set<std::string>{"", "Rock", "Rock/Live"}));
}

// A folder left out is one object of its own, in the walk's order, with the rule that left it out.
TEST_F(CliJson, ExcludedFoldersAreObjectsWithTheirRule)
{
    writeFile(music / "Audiobooks" / "d.mp3");
    writeFile(music / "Rock" / "Live" / ".zelvoni-ignore");
    const auto result =
        runCli({"--no-settings", "--json", "--exclude", "Audio*", "--dry-run", music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::vector<json> excluded;
    for (const auto& line : jsonLines(result.out))
        if (line["type"] == "exclude")
            excluded.push_back(line);
    ASSERT_EQ(excluded.size(), 2u) << result.out;
    EXPECT_EQ(excluded[0], (json{{"type", "exclude"},
                                 {"path", (music / "Audiobooks").string()},
                                 {"pattern", "Audio*"}}));
    EXPECT_EQ(excluded[1], (json{{"type", "exclude"},
                                 {"path", (music / "Rock" / "Live").string()},
                                 {"marker", ".zelvoni-ignore"}}));
}

// A name that is not UTF-8 cannot be a JSON string as it is: its odd bytes are written as \xHH,
// its backslashes doubled, and a flag says so. A UTF-8 name, backslash and all, stays as it is.
TEST_F(CliJson, WarningsCarryNamesThatAreNotUtf8Escaped)
{
    writeFile(music / "x\xFF\\y.mp3");
    writeFile(music / "\xE6\x9B\xB2\\.mp3");
    const fs::path log = dir / "run.log";
    const auto result = runCli({"--no-settings", "--json", "--format", "latin1", "--error-log",
                                log.string(), music.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::vector<json> warnings;
    json summary;
    for (const auto& line : jsonLines(result.out)) {
        if (line["type"] == "warning")
            warnings.push_back(line);
        if (line["type"] == "summary")
            summary = line;
    }
    ASSERT_EQ(warnings.size(), 2u) << result.out;
    EXPECT_EQ(warnings[0]["kind"], "conversion");
    EXPECT_EQ(warnings[0]["entry"], "x\\xFF\\\\y.mp3");
    EXPECT_EQ(warnings[0]["entryEscaped"], true);
    EXPECT_EQ(warnings[1]["entry"], "\xE6\x9B\xB2\\.mp3");
    EXPECT_FALSE(warnings[1].contains("entryEscaped"));
    EXPECT_EQ(summary["conversionIssues"], 2);
    EXPECT_EQ(summary["errorLog"], log.string());
    // Standard error still has the warnings for the people reading it.
    EXPECT_NE(result.err.find("'x\\xFF\\\\y.mp3'"), std::string::npos) << result.err;
}

TEST_F(CliJson, RefusalIsAnErrorObjectWithTheExitStatus)
{
    const auto result = runCli({"--no-settings", "--json", "--extensions", "ogg", music.string()});
    EXPECT_EQ(result.exitStatus, 3);
    const auto lines = jsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_EQ(lines[0]["type"], "error");
    EXPECT_EQ(lines[0]["exitStatus"], 3);
    EXPECT_EQ(lines[0]["message"], "No matching files found in '" + music.string() + "'");
    EXPECT_EQ(result.err, "zelvoni-cli: No matching files found in '" + music.string() + "'\n");
}

} // namespace
} // namespace zelvoni
