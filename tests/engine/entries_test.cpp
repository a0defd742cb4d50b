#include "engine/entrypaths.h"

#include "platform/codepageconverter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

using V = std::vector<std::string>;

struct EntryCase {
    const char* label;
    std::string srcDir;
    PlaylistPlan plan;
    int destType;
    V entries;
    friend std::ostream& operator<<(std::ostream& os, const EntryCase& c) { return os << c.label; }
};

class EntryForms : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryForms, FollowTheDestination)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(entryPaths(c.plan, c.destType, c.srcDir), c.entries);
}

const PlaylistPlan kMusic{"music", {"a.mp3", "Rock/r1.mp3", "Rock/Live/l1.mp3"}};
const PlaylistPlan kRock{"music/Rock", {"r1.mp3", "Live/l1.mp3"}};

INSTANTIATE_TEST_SUITE_P(Destinations, EntryForms, testing::Values(
    EntryCase{"SourceTop", "/media/music", kMusic, 0, {"a.mp3", "Rock/r1.mp3", "Rock/Live/l1.mp3"}},
    EntryCase{"SourceSub", "/media/music", kRock, 0, {"Rock/r1.mp3", "Rock/Live/l1.mp3"}},
    EntryCase{"IndividualSub", "/media/music", kRock, 1, {"r1.mp3", "Live/l1.mp3"}},
    EntryCase{"CustomSub", "/media/music", kRock, 2,
              {"/media/music/Rock/r1.mp3", "/media/music/Rock/Live/l1.mp3"}},
    EntryCase{"OtherValueIsCustom", "/media/music", kRock, 7,
              {"/media/music/Rock/r1.mp3", "/media/music/Rock/Live/l1.mp3"}},
    EntryCase{"SourceAtRoot", "/", {"/", {"a.mp3", "Rock/r.mp3"}}, 0, {"a.mp3", "Rock/r.mp3"}},
    EntryCase{"SourceAtRootSub", "/", {"/Rock", {"r.mp3"}}, 0, {"Rock/r.mp3"}},
    EntryCase{"CustomAtRoot", "/", {"/Rock", {"a.mp3"}}, 2, {"/Rock/a.mp3"}}),
    [](const testing::TestParamInfo<EntryCase>& row) { return row.param.label; });

TEST(WithoutFirstElement, DropsOnlyTheFirstElement)
{
    EXPECT_EQ(withoutFirstElement("music/Rock/Live"), boost::filesystem::path("Rock/Live"));
    EXPECT_EQ(withoutFirstElement("/Rock"), boost::filesystem::path("Rock"));
    EXPECT_TRUE(withoutFirstElement("music").empty());
    EXPECT_TRUE(withoutFirstElement("").empty());
}

TEST(EncodeEntries, ReportsEveryInexactEntryAsWrittenInThePlaylist)
{
    std::vector<ConversionIssue> issues = {"earlier"};
    const V encoded = encodeEntries({"Rock/a.mp3", "Bj\xC3\xB6rk.mp3", "\xC5\x81odz.mp3", ""},
                                    platform::CodePageConverter::Ansi, issues);
    EXPECT_EQ(encoded, (V{"Rock/a.mp3", "Bj\xF6rk.mp3", "?odz.mp3", ""}));
    EXPECT_EQ(issues, (V{"earlier", "\xC5\x81odz.mp3"}));
}

TEST(EncodeEntries, AFailedConversionGivesAnEmptyEntry)
{
    std::vector<ConversionIssue> issues;
    EXPECT_EQ(encodeEntries({"a.mp3"}, 1251, issues), V{""});
    EXPECT_EQ(issues, V{"a.mp3"});
}

TEST(PlainFileEntry, IsOnlyANameThatTheFullRulesWouldWriteUnchanged)
{
    // The quick case must never take a name that needs "./", another code page's bytes or a
    // replaced line break.
    const std::pair<std::string, bool> names[] = {
        {"a.mp3", true},     {"a b.mp3", true},    {"a#b (1).mp3", true}, {"~x", true},
        {"#1.mp3", false},   {" x.mp3", false},    {"\tx.mp3", false},    {"x:y.mp3", false},
        {"a\rb.mp3", false}, {"a\nb.mp3", false},  {"Bj\xC3\xB6rk.mp3", false},
        {"\x7F.mp3", false}, {"", false},
    };
    for (const auto& [name, plain] : names) {
        EXPECT_EQ(isPlainFileEntry(name), plain) << name;
        if (!plain)
            continue;
        EXPECT_FALSE(needsDotSlash(name)) << name;
        for (const int page : {platform::CodePageConverter::Utf8, platform::CodePageConverter::Latin1,
                               platform::CodePageConverter::Ascii, platform::CodePageConverter::Ansi}) {
            const platform::CodePageConverter converter(page);
            ASSERT_TRUE(passesAsciiThrough(converter));
            std::string out, scratch;
            EXPECT_TRUE(appendEncodedEntry(out, name, converter, scratch)) << name;
            EXPECT_EQ(out, name);
        }
    }
}

} // namespace
} // namespace zelvoni
