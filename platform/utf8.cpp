/*
 * Decodes one character per call: the lead byte fixes the length and the range for the second
 * byte, then each later byte adds six bits. Each failed check returns the lead byte alone with
 * length 1, so a caller advancing by the length retries at the next byte.
 */
#include "platform/utf8.h"

namespace zelvoni::platform {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

Utf8Char decodeUtf8(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const Utf8Char invalid{lead, 1, false};
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t length;
    char32_t codePoint;
    // The range the second byte must lie in; it excludes overlong forms, surrogates and values
    // above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return invalid;
    }
    // Since pos < size, the subtraction cannot wrap; a sequence cut off by the end is refused
    // before its missing bytes are read.
    if (text.size() - pos < length)
        return invalid;
    const auto second = static_cast<unsigned char>(text[pos + 1]);
    if (second < low || second > high)
        return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte))
            return invalid;
        // E2 82 AC: 0x2 becomes 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {codePoint, length, true};
}

} // namespace zelvoni::platform
