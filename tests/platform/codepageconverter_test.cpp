#include "platform/codepageconverter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

struct ConversionCase {
    const char* label;
    int codePage;
    std::string text;
    std::string bytes;
    platform::ConversionResult result;
    friend std::ostream& operator<<(std::ostream& os, const ConversionCase& c)
    {
        return os << c.label;
    }
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, GivesTheBytesAndResult)
{
    const ConversionCase& c = GetParam();
    std::string out = "left over";
    EXPECT_EQ(platform::CodePageConverter(c.codePage).convert(c.text, out), c.result);
    EXPECT_EQ(out, c.bytes);
    // What converted exactly reads back as the text it came from.
    if (c.result == platform::ConversionResult::Exact) {
        EXPECT_EQ(platform::CodePageConverter(c.codePage).toUtf8(out), c.text);
    }
}

// Every byte of the single-byte code pages reads back as its character, and that character
// converts to the byte again; what ASCII lacks reads as U+FFFD.
TEST(Conversion, EveryByteReadsBackAsItsCharacter)
{
    for (const int page : {platform::CodePageConverter::Latin1, platform::CodePageConverter::Ansi,
                           platform::CodePageConverter::Ascii})
        for (int byte = 1; byte < 256; ++byte) {
            const platform::CodePageConverter converter(page);
            const std::string text = converter.toUtf8(std::string(1, static_cast<char>(byte)));
            std::string back;
            if (page == platform::CodePageConverter::Ascii && byte >= 0x80) {
                EXPECT_EQ(text, "\xEF\xBF\xBD") << byte;
                continue;
            }
            EXPECT_EQ(converter.convert(text, back), platform::ConversionResult::Exact)
                << page << " " << byte;
            EXPECT_EQ(back, std::string(1, static_cast<char>(byte))) << page << " " << byte;
        }
    EXPECT_EQ(platform::CodePageConverter(platform::CodePageConverter::Ansi).toUtf8("\x80\x9F"),
              "\xE2\x82\xAC\xC5\xB8");
    EXPECT_EQ(platform::CodePageConverter(platform::CodePageConverter::Utf8).toUtf8("Bj\xF6rk"),
              "Bj\xF6rk");
}

constexpr int kAnsi = platform::CodePageConverter::Ansi;
constexpr int kLatin1 = platform::CodePageConverter::Latin1;
constexpr int kAscii = platform::CodePageConverter::Ascii;
constexpr int kUtf8 = platform::CodePageConverter::Utf8;
constexpr auto kExact = platform::ConversionResult::Exact;
constexpr auto kLossy = platform::ConversionResult::Lossy;

INSTANTIATE_TEST_SUITE_P(Texts, Conversion, testing::Values(
    ConversionCase{"EmptyIsExactEverywhere", kAscii, "", "", kExact},
    ConversionCase{"AsciiLatin1", kLatin1, "Rock/a b.mp3", "Rock/a b.mp3", kExact},
    ConversionCase{"AsciiAscii", kAscii, "Rock/a b.mp3", "Rock/a b.mp3", kExact},
    ConversionCase{"AsciiAnsi", kAnsi, "Rock/a b.mp3", "Rock/a b.mp3", kExact},
    ConversionCase{"BjorkLatin1", kLatin1, "Bj\xC3\xB6rk", "Bj\xF6rk", kExact},
    ConversionCase{"BjorkAnsi", kAnsi, "Bj\xC3\xB6rk", "Bj\xF6rk", kExact},
    ConversionCase{"BjorkAscii", kAscii, "Bj\xC3\xB6rk", "Bj?rk", kLossy},
    ConversionCase{"BjorkUtf8", kUtf8, "Bj\xC3\xB6rk", "Bj\xC3\xB6rk", kExact},
    // Windows-1252 has characters of its own in 80-9F ...
    ConversionCase{"EuroAnsi", kAnsi, "\xE2\x82\xAC", "\x80", kExact},
    ConversionCase{"QuotesDashAnsi", kAnsi, "\xE2\x80\x9Cx\xE2\x80\x9D\xE2\x80\x93\xC5\xB8",
                   "\x93x\x94\x96\x9F", kExact},
    ConversionCase{"EuroLatin1", kLatin1, "\xE2\x82\xAC", "?", kLossy},
    // ... its five unassigned bytes are the C1 controls of the same value; the others are not.
    ConversionCase{"UnassignedAnsi", kAnsi, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
                   "\x81\x8D\x8F\x90\x9D", kExact},
    ConversionCase{"C1ControlAnsi", kAnsi, "a\xC2\x80", "a?", kLossy},
    ConversionCase{"C1ControlLatin1", kLatin1, "\xC2\x80", "\x80", kExact},
    ConversionCase{"LStrokeAnsi", kAnsi, "\xC5\x81odz", "?odz", kLossy},
    ConversionCase{"LStrokeLatin1", kLatin1, "\xC5\x81odz", "?odz", kLossy},
    ConversionCase{"BeyondBmpIsOneMark", kLatin1, "a\xF0\x9F\x8E\xB5z", "a?z", kLossy},
    ConversionCase{"BeyondBmpUtf8", kUtf8, "a\xF0\x9F\x8E\xB5z", "a\xF0\x9F\x8E\xB5z", kExact},
    // Bytes that are not UTF-8 (an ISO-8859-1 name, a cut sequence, an encoded surrogate, an
    // overlong slash) become one mark each, or are kept in UTF-8 but reported.
    ConversionCase{"InvalidByteLatin1", kLatin1, "Bj\xF6rk", "Bj?rk", kLossy},
    ConversionCase{"CutSequenceAnsi", kAnsi, "\xE2\x82z", "??z", kLossy},
    ConversionCase{"SurrogateAscii", kAscii, "\xED\xA0\x80", "???", kLossy},
    ConversionCase{"InvalidByteUtf8", kUtf8, "Bj\xF6rk", "Bj\xF6rk", kLossy},
    ConversionCase{"OverlongUtf8", kUtf8, "\xC0\xAF", "\xC0\xAF", kLossy},
    ConversionCase{"UnknownCodePageFails", 1251, "abc", "", platform::ConversionResult::Failed}),
    [](const testing::TestParamInfo<ConversionCase>& row) { return row.param.label; });

} // namespace
} // namespace zelvoni
