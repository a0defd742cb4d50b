// Fuzz targets of the text conversions: code pages and the UTF-16 order.
#include "fuzz/fuzztargets.h"

#include "platform/codepageconverter.h"
#include "platform/utf16order.h"
#include "platform/utf8.h"

#include <algorithm>

namespace zelvoni::fuzz {
namespace {

using platform::CodePageConverter;
using platform::ConversionResult;

bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = platform::decodeUtf8(text, i);
        if (!c.valid)
            return false;
        i += c.length;
    }
    return true;
}

std::size_t charactersIn(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += platform::decodeUtf8(text, i).length;
    return count;
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

void codePageConverter(std::string_view input)
{
    if (input.empty())
        return;
    static constexpr int pages[] = {CodePageConverter::Ansi, CodePageConverter::Latin1,
                                    CodePageConverter::Ascii, CodePageConverter::Utf8, 1252};
    const int page = pages[static_cast<unsigned char>(input[0]) % std::size(pages)];
    const std::string_view text = input.substr(1);

    std::string out = "stale";
    const ConversionResult result = CodePageConverter(page).convert(text, out);
    if (text.empty()) {
        // nothing to convert: Exact in every code page, even an unknown one
        FUZZ_CHECK(result == ConversionResult::Exact && out.empty());
        return;
    }
    if (result == ConversionResult::Failed) {
        FUZZ_CHECK(page == 1252);
        FUZZ_CHECK(out.empty());
        return;
    }
    FUZZ_CHECK(page != 1252);
    const auto questionMarks = [](std::string_view s) {
        return std::count(s.begin(), s.end(), '?');
    };

    if (page == CodePageConverter::Utf8) {
        // Valid text is copied; invalid bytes are kept too, but reported.
        FUZZ_CHECK(out == text);
        FUZZ_CHECK((result == ConversionResult::Exact) == validUtf8(text));
        return;
    }
    // One byte per character, and per byte that is not valid UTF-8.
    FUZZ_CHECK(out.size() == charactersIn(text));
    FUZZ_CHECK(questionMarks(out) >= questionMarks(text));
    if (result == ConversionResult::Exact) {
        FUZZ_CHECK(validUtf8(text));
        FUZZ_CHECK(questionMarks(out) == questionMarks(text));
        if (page == CodePageConverter::Latin1)
            FUZZ_CHECK(latin1ToUtf8(out) == text);
        if (page == CodePageConverter::Ascii)
            FUZZ_CHECK(out == text);
    }
    if (page == CodePageConverter::Ascii)
        FUZZ_CHECK(std::all_of(out.begin(), out.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

void utf16Order(std::string_view input)
{
    auto parts = splitAtNul(input, 3);
    parts.resize(3);
    const auto less = [](std::string_view x, std::string_view y) {
        const bool result = platform::utf16Less(x, y);
        FUZZ_CHECK(result == (platform::utf16CodeUnits(x) < platform::utf16CodeUnits(y)));
        return result;
    };
    const std::string_view a = parts[0], b = parts[1], c = parts[2];
    FUZZ_CHECK(!less(a, a));
    FUZZ_CHECK(!(less(a, b) && less(b, a)));
    if (less(a, b) && less(b, c))
        FUZZ_CHECK(less(a, c));
    // Equal code units only for equal texts: no two byte strings share a place in the order.
    FUZZ_CHECK((platform::utf16CodeUnits(a) == platform::utf16CodeUnits(b)) == (a == b));
    // Valid UTF-8 decodes without the code units kept for invalid bytes, and a concatenation of
    // valid texts has the concatenated code units.
    if (validUtf8(a) && validUtf8(b))
        FUZZ_CHECK(platform::utf16CodeUnits(std::string(a) + std::string(b)) ==
                   platform::utf16CodeUnits(a) + platform::utf16CodeUnits(b));
}

} // namespace zelvoni::fuzz
