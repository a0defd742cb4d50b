/*
 * Checks how the texts of the extension and exclude settings become lists, and that a pattern
 * added to an exclude text comes back out as one pattern. The two splitters share a row type but
 * not their rules: the first keeps empty entries, the second drops them and lets a backslash hold
 * a space.
 */
#include "engine/jobsettings.h"
#include "platform/namepattern.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

struct ExtensionsCase {
    std::string text;
    std::vector<std::string> expected;
    friend std::ostream& operator<<(std::ostream& os, const ExtensionsCase& c)
    {
        return os << '"' << c.text << '"';
    }
};

class ParseExtensions : public testing::TestWithParam<ExtensionsCase> {};

TEST_P(ParseExtensions, SplitsAtEverySingleSpaceAndAddsDots)
{
    EXPECT_EQ(parseExtensions(GetParam().text), GetParam().expected);
}

// Two spaces in a row, or one at either end, leave an empty entry, which gets no dot. A tab does
// not split.
INSTANTIATE_TEST_SUITE_P(Texts, ParseExtensions, testing::Values(
    ExtensionsCase{"mp3 wma ogg flac wav", {".mp3", ".wma", ".ogg", ".flac", ".wav"}},
    ExtensionsCase{".mp3 MP3", {".mp3", ".MP3"}},
    ExtensionsCase{"mp3  .OGG", {".mp3", "", ".OGG"}},
    ExtensionsCase{"mp3 ", {".mp3", ""}},
    ExtensionsCase{" mp3", {"", ".mp3"}},
    ExtensionsCase{"", {""}},
    ExtensionsCase{"mp3\togg", {".mp3\togg"}}));

class ParseExcludes : public testing::TestWithParam<ExtensionsCase> {};

TEST_P(ParseExcludes, SplitsAtSpacesThatNoBackslashKeeps)
{
    EXPECT_EQ(parseExcludes(GetParam().text), GetParam().expected);
}

// Backslashes stay in the result. In the fourth row the text is a, two backslashes, space, b: the
// first backslash takes the second, so the space still splits.
INSTANTIATE_TEST_SUITE_P(Texts, ParseExcludes, testing::Values(
    ExtensionsCase{"Audiobooks Podcasts _*", {"Audiobooks", "Podcasts", "_*"}},
    ExtensionsCase{"  a   b ", {"a", "b"}},
    ExtensionsCase{"Audio\\ Books x", {"Audio\\ Books", "x"}},
    ExtensionsCase{"a\\\\ b", {"a\\\\", "b"}},
    ExtensionsCase{"end\\", {"end\\"}},
    ExtensionsCase{"", {}}));

// A pattern given alone (on the command line) is one pattern of the text it is added to.
TEST(AddExclude, KeepsEachPatternWholeInTheText)
{
    // Each pattern is paired with a name it must match after the round trip. The one ending in a
    // backslash must not swallow the space before "z".
    const std::pair<std::string, std::string> patterns[] = {
        {"Audio Books", "Audio Books"}, {"_*", "_new"}, {"a\\ b", "a b"}, {"end\\", "end\\"},
        {"x\\*", "x*"}};
    for (const auto& [pattern, name] : patterns) {
        const std::string text = addExclude(addExclude("Podcasts", pattern), "z");
        const std::vector<std::string> parsed = parseExcludes(text);
        ASSERT_EQ(parsed.size(), 3u) << text;
        EXPECT_EQ(parsed[0], "Podcasts") << text;
        EXPECT_TRUE(platform::matchesNamePattern(parsed[1], name)) << text;
        EXPECT_EQ(parsed[2], "z") << text;
    }
    EXPECT_EQ(addExclude("", "Audio Books"), "Audio\\ Books");
    // and is shown as it was given
    EXPECT_EQ(patternAlone("Audio\\ Books"), "Audio Books");
    EXPECT_EQ(patternAlone("x\\*"), "x\\*");
    // A text that already ends in a space gets no second one.
    EXPECT_EQ(addExclude("a ", "b"), "a b");
    EXPECT_EQ(addExclude("a", ""), "a");
}

}  // namespace
}  // namespace zelvoni
