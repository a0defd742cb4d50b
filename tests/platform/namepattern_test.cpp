#include "platform/namepattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zelvoni {
namespace {

struct PatternCase {
    std::string pattern, name;
    bool matches;
};

void PrintTo(const PatternCase& row, std::ostream* os)
{
    *os << testing::PrintToString(row.pattern) << (row.matches ? " matches " : " misses ")
        << testing::PrintToString(row.name);
}

class NamePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(NamePattern, MatchesTheWholeName)
{
    const PatternCase& row = GetParam();
    EXPECT_EQ(platform::matchesNamePattern(row.pattern, row.name), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NamePattern,
    testing::Values(
        PatternCase{"Audiobooks", "Audiobooks", true},
        PatternCase{"Audiobooks", "Audiobooks 2", false}, // the whole name, not a part
        PatternCase{"podcasts", "Podcasts", true},        // ASCII letters in either case
        PatternCase{"caf\xC3\xA9", "CAF\xC3\xA9", true},
        PatternCase{"caf\xC3\xA9", "CAF\xC3\x89", false}, // other letters exactly
        PatternCase{"_*", "_incoming", true},
        PatternCase{"_*", "_", true},                     // "*" takes nothing too
        PatternCase{"_*", "a_b", false},
        PatternCase{"*live*", "Rock (Live) 1999", true},
        PatternCase{"*.bak", "a.bak.bak", true},          // the "*" takes more after a miss
        PatternCase{"a*b*c", "aXbYbZc", true},
        PatternCase{"a*b*c", "aXbYbZ", false},
        PatternCase{"CD?", "CD1", true},
        PatternCase{"CD?", "CD12", false},
        PatternCase{"Caf?", "Caf\xC3\xA9", true},          // "?" takes a character, not a byte
        PatternCase{"?", "\xFF", true},                   // a byte that is not UTF-8 is one
        PatternCase{"\xFF", "\xFF", true},
        PatternCase{"\xC3\xBF", "\xFF", false},           // U+00FF is not the byte FF
        PatternCase{"CD[12]", "CD2", true},
        PatternCase{"CD[12]", "CD3", false},
        PatternCase{"CD[0-9]", "CD7", true},
        PatternCase{"[!0-9]*", "7 Seas", false},
        PatternCase{"[^0-9]*", "Seven", true},
        PatternCase{"[a-c]x", "Bx", true},                // a range of letters in either case
        PatternCase{"[]]", "]", true},                    // "]" first stands for itself
        PatternCase{"[a-]", "-", true},                   // "-" last stands for itself
        PatternCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
        PatternCase{"[ab", "[ab", true},                  // no "]": a plain "["
        PatternCase{"\\*", "*", true},
        PatternCase{"\\*", "x", false},
        PatternCase{"Audio\\ Books", "Audio Books", true},
        PatternCase{"a\\", "a\\", true},                  // a "\" at the end is itself
        PatternCase{"*", "", true},
        PatternCase{"", "a", false}));

} // namespace
} // namespace zelvoni
