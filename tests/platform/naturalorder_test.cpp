/*
 * Pins down an order of names in which runs of digits count by value, in two forms that must
 * agree: a direct comparison of two names, and a key for each name that is compared as a plain
 * string. A table of pairs fixes the single rules. A property test then compares a large mixed set
 * of names pairwise, and ties the order to listing order where no digits occur.
 */
#include "platform/listingorder.h"
#include "platform/naturalorder.h"

#include "randomnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

// The first name must come strictly before the second, so two equal names would fail as a row. The
// reason is only printed.
struct Before {
    std::string first, second;
    const char* why;
};

// GoogleTest finds this through the type of its argument, so it must stay in the same namespace as
// that type.
void PrintTo(const Before& row, std::ostream* os)
{
    *os << testing::PrintToString(row.first) << " < " << testing::PrintToString(row.second) << " ("
        << row.why << ")";
}

class NaturalOrder : public testing::TestWithParam<Before> {};

// Each row holds two names in natural order; the comparison and the keys must both say so.
TEST_P(NaturalOrder, PutsTheFirstNameFirst)
{
    const Before& row = GetParam();
    EXPECT_TRUE(platform::naturalOrderLess(row.first, row.second));
    EXPECT_FALSE(platform::naturalOrderLess(row.second, row.first));
    EXPECT_LT(platform::naturalOrderKey(row.first), platform::naturalOrderKey(row.second));
}

const std::string zeros300(300, '0');

// Value and text decide first, then the lengths of the runs, then the exact bytes. In "a01b1" and
// "a1b001" both runs equal 1 and the text is the same, so the first run decides, two digits before
// one, although the second run alone would say the opposite.
INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrder,
    testing::Values(
        Before{"Track 9.mp3", "Track 10.mp3", "runs of digits by value"},
        Before{"Track 10.mp3", "track 11.mp3", "case ignored"},
        Before{"Track2.mp3", "Track10.mp3", "no blank before the digits"},
        Before{"1.9.mp3", "1.10.mp3", "every run on its own"},
        Before{"9", "10", "digits at the end"},
        Before{"Track", "Track 1", "a name that ends first"},
        Before{"Track 1", "Track 1a", "a run at the end of the shorter name"},
        Before{"007", "07", "equal values: the longer run first"},
        Before{"07", "7", "equal values: the longer run first"},
        Before{"x00", "x0", "zero: the longer run first as well"},
        Before{"7", "08", "a smaller value first, leading zeros or not"},
        Before{"a01b1", "a1b001", "the first runs of different length decide"},
        Before{"a7b", "a007c", "the text after a run decides before its zeros"},
        Before{"a007", "A7", "leading zeros decide before case"},
        Before{"A7", "a7", "then the exact bytes, capitals first"},
        Before{"Ab 1", "aB 1", "exact bytes at the first difference"},
        Before{"a 1", "a1", "a blank (20) before a digit"},
        Before{"a-1", "a1", "a hyphen (2D) before a digit"},
        Before{"a1", "a:", "a colon (3A) after a digit"},
        Before{"a1", "a_1", "an underscore after a digit, as in listing order"},
        Before{"a1", "a\xC3\xA9", "bytes above 7F after digits"},
        Before{"99999999999999999999", "100000000000000000000", "no overflow: more digits"},
        Before{"123456789012345678901234567890", "123456789012345678901234567891",
               "no overflow: the last digit"},
        Before{"8", "123456789", "eight and nine significant digits"},
        Before{zeros300 + "1", "2", "a long run of zeros keeps its value"},
        Before{"x" + zeros300 + "5", "x" + zeros300.substr(1) + "5",
               "runs over 255 digits, equal values"},
        Before{"x" + zeros300 + "5", "x05", "a run over 255 digits against a short one"},
        Before{"", "0", "the empty name first"},
        Before{"\xD9\xA1\xD9\xA0", "\xD9\xA1\xD9\xA9", "only ASCII digits are numbers"}));

// The keys must order every pair of names as the comparison does, the order must be total, and
// names without digits must keep their listing order and key.
TEST(NaturalOrderProperties, KeysAgreeAndTheOrderIsTotal)
{
    std::string alphabet = test::nameBytes() + "0000000001112345678999";
    std::vector<std::string> names = test::randomNames(1200, alphabet, 10, 22);
    const std::vector<std::string> digitHeavy = test::randomNames(600, "0001239aA. ", 14, 23);
    names.insert(names.end(), digitHeavy.begin(), digitHeavy.end());
    // The long names have runs of 261, 256 and 255 digits, on both sides of the largest count one
    // byte can hold. An octal escape takes at most three digits, so the last name is "a", the byte
    // FF and the digit 7.
    names.insert(names.end(), {"", "0", "00", "000000001", "0000000012", "123456789", "12345678",
                               std::string(260, '0') + "7", std::string(255, '0') + "7",
                               std::string(254, '0') + "7", "7\001", "7\001a", "a\3777"});
    // Each key shares its index with its name, so the names must not be reordered until the loops
    // below are done.
    std::vector<std::string> keys;
    for (const std::string& name : names)
        keys.push_back(platform::naturalOrderKey(name));

    // Both loops start at 0, so each pair is met in both directions and each name also meets
    // itself, where neither the comparison nor the keys may say "before".
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names.size(); ++j) {
            const std::string &a = names[i], &b = names[j];
            const bool less = platform::naturalOrderLess(a, b);
            ASSERT_EQ(keys[i] < keys[j], less)
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
            // Two different names must never tie, not even "0" and "00", while a name drawn twice
            // must.
            ASSERT_EQ(a == b, !less && !platform::naturalOrderLess(b, a))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
            if (a.find_first_of("0123456789") == std::string::npos &&
                b.find_first_of("0123456789") == std::string::npos) {
                ASSERT_EQ(less, platform::listingOrderLess(a, b))
                    << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
            }
        }
    // sorted by the comparison, every neighbour is strictly before the next: the order is
    // transitive as well
    std::sort(names.begin(), names.end());
    // Removing duplicates needs equal names side by side, hence the plain sort first. A duplicate
    // left in would fail the strict check below.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::sort(names.begin(), names.end(), platform::naturalOrderLess);
    // The keys are made anew here, because those stored earlier follow the order before sorting.
    for (std::size_t i = 1; i < names.size(); ++i)
        ASSERT_LT(platform::naturalOrderKey(names[i - 1]), platform::naturalOrderKey(names[i]));
    // The loops above compare only how keys order; this asks for the same bytes in both kinds of
    // key.
    EXPECT_EQ(platform::naturalOrderKey("Ab\xC3\xA9"), platform::listingOrderKey("Ab\xC3\xA9"));
}

} // namespace
} // namespace zelvoni
