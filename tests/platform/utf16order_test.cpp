/*
 * Checks an order of texts by their UTF-16 code units, although the texts themselves are held as
 * bytes. Two tables of cases pin down the decoding by utf16CodeUnits and the comparison by
 * utf16Less, which has to agree with those units. The last test takes utf16CodeUnits as its
 * reference and holds the byte keys of appendUtf16OrderKey against it on generated texts, so its
 * result means little while the decoding table fails.
 */
#include "platform/utf16order.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

// The label becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table.
struct DecodeCase {
    const char* label;
    std::string text;
    std::u16string units;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would show the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.label;
}

class Utf16CodeUnits : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf16CodeUnits, DecodesValidTextAndEscapesEveryOtherByte)
{
    EXPECT_EQ(platform::utf16CodeUnits(GetParam().text), GetParam().units);
}

// A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus its value: a lone C3 gives
// DCC3. A faulty sequence is escaped byte by byte, so the overlong C0 80 gives DCC0 DC80 and not a
// NUL. Valid characters above U+FFFF become a pair: U+1F600 less 0x10000 is 0xF600, whose upper
// ten bits give D83D and lower ten DE00. The "A" literals stand apart because a hex escape would
// otherwise take the letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16CodeUnits,
    testing::Values(DecodeCase{"ascii", "Ab1", u"Ab1"},
                    DecodeCase{"two_and_three_bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
                    DecodeCase{"above_ffff_is_a_pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                    DecodeCase{"highest_character", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                    DecodeCase{"lone_lead_byte", "a\xC3", u"a\xDCC3"},
                    DecodeCase{"lone_continuation", "\x80z", u"\xDC80z"},
                    DecodeCase{"truncated_sequence",
                               "\xE2\x82"
                               "A",
                               u"\xDCE2\xDC82"
                               "A"},
                    DecodeCase{"overlong_nul", "\xC0\x80", u"\xDCC0\xDC80"},
                    DecodeCase{"overlong_three_bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
                    DecodeCase{"encoded_surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                    DecodeCase{"above_10ffff", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
                    DecodeCase{"latin1_byte", "caf\xE9.mp3", u"caf\xDCE9.mp3"}),
    [](const auto& row) { return std::string(row.param.label); });

struct OrderCase {
    const char* label;
    std::string before;
    std::string after;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.label;
}

class Utf16Less : public testing::TestWithParam<OrderCase> {};

// Asking in both directions also catches a comparison that answers true whatever the order of its
// arguments.
TEST_P(Utf16Less, OrdersByCodeUnit)
{
    const OrderCase& c = GetParam();
    EXPECT_TRUE(platform::utf16Less(c.before, c.after));
    EXPECT_FALSE(platform::utf16Less(c.after, c.before));
    EXPECT_LT(platform::utf16CodeUnits(c.before), platform::utf16CodeUnits(c.after));
}

// Byte order and unit order differ where surrogates come in: U+1F600 starts with byte F0, above
// the EE of U+E000, yet its first unit D83D is below E000. Escaped bytes lie between the two: FF
// becomes DCFF, after D83D and before E000.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Less,
    testing::Values(OrderCase{"capitals_before_small_letters", "B.mp3", "a.mp3"},
                    OrderCase{"no_numeric_awareness", "Track10.mp3", "Track2.mp3"},
                    OrderCase{"proper_prefix_first", "Track", "Track1"},
                    OrderCase{"empty_first", "", "\x01"},
                    OrderCase{"above_ffff_before_private_use", "x\xF0\x9F\x98\x80",
                              "x\xEE\x80\x80"},
                    OrderCase{"above_ffff_before_ffxx", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD"},
                    OrderCase{"d7ff_before_above_ffff", "\xED\x9F\xBF", "\xF0\x90\x80\x80"},
                    OrderCase{"invalid_byte_after_above_ffff", "\xF0\x9F\x98\x80", "\xFF"},
                    OrderCase{"invalid_byte_before_private_use", "\xFF", "\xEE\x80\x80"},
                    OrderCase{"invalid_bytes_by_value", "\x80", "\xFF"}),
    [](const auto& row) { return std::string(row.param.label); });

// Equal texts cannot be rows of the table above, where one side must be less. A strict order, as
// std::sort requires, answers false for them.
TEST(Utf16Less, EqualTextIsNotLess)
{
    EXPECT_FALSE(platform::utf16Less("", ""));
    EXPECT_FALSE(platform::utf16Less("\xF0\x9F\x98\x80\xFF", "\xF0\x9F\x98\x80\xFF"));
}

// Keys compared as bytes give the code-unit order of their texts, on texts made of every kind
// of character: ASCII, NUL, two and three byte characters below and above the surrogates,
// characters above U+FFFF, and bytes that are not UTF-8.
TEST(Utf16OrderKey, BytesOfTheKeysOrderAsTheCodeUnits)
{
    // Pieces can join into new characters: C3 followed by 80 decodes as U+00C0, and E2 82 followed
    // by 80 as U+2080. The NUL needs the count constructor, since a plain literal would end at it
    // and give an empty string.
    const std::vector<std::string> pieces = {
        "a", "B", "z", "~", std::string(1, '\0'), "\x01", "\xC3\xA9", "\xE2\x82\xAC",
        "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "\x80", "\xFF", "\xC3", "\xE2\x82"};
    // The fixed seed and the plain remainders, instead of a distribution, give the same texts with
    // every standard library, so a failure can be repeated.
    std::mt19937 random(20261225);
    std::vector<std::string> texts = {""};
    for (int i = 0; i < 600; ++i) {
        std::string text;
        const std::size_t length = random() % 6;
        for (std::size_t j = 0; j < length; ++j)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
        // Adds 120 texts to the 600 and the empty one, 721 in all, so that starts shared with a
        // longer text are common.
        if (i % 5 == 0) // the same text with more after it
            texts.push_back(text + pieces[random() % pieces.size()]);
    }
    const auto keyOf = [](const std::string& text) {
        std::string key;
        platform::appendUtf16OrderKey(key, text);
        return key;
    };
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const std::u16string ua = platform::utf16CodeUnits(a), ub = platform::utf16CodeUnits(b);
            const int units = ua < ub ? -1 : ub < ua ? 1 : 0;
            // std::string compares its characters as unsigned bytes, so 0x80 and above sort after
            // ASCII. Only the sign of compare() has a meaning, hence the reduction to -1, 0 or 1.
            const int c = keyOf(a).compare(keyOf(b));
            const int keys = c < 0 ? -1 : c > 0 ? 1 : 0;
            // Stops at the first mismatch, as the loops go through about 520,000 pairs.
            ASSERT_EQ(keys, units) << testing::PrintToString(a) << " against " << testing::PrintToString(b);
            // Keys of two texts in a row order as the pairs do.
            if (a.size() < 4 && b.size() < 4) {
                // A key must not let what follows it change the order. For "" and "a" the first
                // pair has to stay less; if the key of "" were simply empty, the comparison would
                // be of "x" with "a" and come out the other way. With equal texts the second keys
                // decide, and "x" is less than "y".
                const std::string pairA = keyOf(a) + keyOf("x"), pairB = keyOf(b) + keyOf("y");
                EXPECT_EQ(pairA < pairB, units < 0 || (units == 0)) << testing::PrintToString(a);
            }
        }
}

}  // namespace
}  // namespace zelvoni
