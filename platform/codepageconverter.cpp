/*
 * Converts text between UTF-8 and a few code pages, one character at a time. convert decodes each
 * UTF-8 character and has singleByte find its byte; toUtf8 widens each byte to a code point and
 * encodes that. Both use the Windows-1252 table, searched by character one way and indexed by byte
 * the other. The code page number is the only state, and it is checked on each call, not at
 * construction.
 */
#include "platform/codepageconverter.h"

#include "platform/utf8.h"

#include <array>

namespace zelvoni::platform {

namespace {

// The characters of Windows-1252's bytes 80-9F; the five bytes the code page leaves unassigned
// stand for the C1 control of the same value.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of `c` in a single-byte code page, or -1 when it has none.
int singleByte(int codePage, char32_t c)
{
    switch (codePage) {
    case CodePageConverter::Ascii:
        return c < 0x80 ? static_cast<int>(c) : -1;
    case CodePageConverter::Latin1:
        return c < 0x100 ? static_cast<int>(c) : -1;
    default: // Windows-1252
        // Only 80-9F differs from Latin-1 and needs the table: U+20AC is found at index 0 and
        // gives byte 80, while U+0080 is not in it and gives -1.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100))
            return static_cast<int>(c);
        for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
            if (kWindows1252High[i] == c)
                return static_cast<int>(0x80 + i);
        return -1;
    }
}

} // namespace

CodePageConverter::CodePageConverter(int codePage) : codePage_(codePage) {}

ConversionResult CodePageConverter::convert(std::string_view text, std::string& out) const
{
    out.clear();
    // With an unknown code page only an empty text succeeds; `out` is already cleared by then.
    if (codePage_ != Ansi && codePage_ != Latin1 && codePage_ != Ascii && codePage_ != Utf8)
        return text.empty() ? ConversionResult::Exact : ConversionResult::Failed;

    out.reserve(text.size());
    bool lossy = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        if (codePage_ == Utf8) {
            // Invalid bytes are copied too, and only make the result Lossy.
            out.append(text.substr(pos, c.length));
            lossy = lossy || !c.valid;
        } else {
            const int byte = c.valid ? singleByte(codePage_, c.codePoint) : -1;
            if (byte < 0) {
                // One mark per decoded character, not per byte: U+20AC, three bytes long, becomes
                // a single '?' in Latin-1.
                out.push_back('?');
                lossy = true;
            } else {
                out.push_back(static_cast<char>(byte));
            }
        }
        pos += c.length;
    }
    return lossy ? ConversionResult::Lossy : ConversionResult::Exact;
}

std::string CodePageConverter::toUtf8(std::string_view bytes) const
{
    // UTF-8 and unknown code pages give the bytes back unchanged and unchecked.
    if (codePage_ != Ansi && codePage_ != Latin1 && codePage_ != Ascii)
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        char32_t c = static_cast<unsigned char>(byte);
        if (codePage_ == Ansi && c >= 0x80 && c < 0xA0)
            c = kWindows1252High[c - 0x80];
        else if (codePage_ == Ascii && c >= 0x80)
            c = 0xFFFD; // no character of the code page
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes are enough, as no character here exceeds U+FFFD: U+20AC becomes E2 82
            // AC.
            text.push_back(static_cast<char>(0xE0 | (c >> 12)));
            text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

} // namespace zelvoni::platform
