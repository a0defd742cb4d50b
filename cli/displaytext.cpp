/*
 * Decodes a name one character at a time and builds a printable copy: control characters and
 * invalid bytes become escapes, a backslash is doubled, and the rest is copied through.
 */
#include "cli/displaytext.h"

#include "platform/utf8.h"

namespace zelvoni {

namespace {

void appendHex(std::string& out, unsigned char byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

} // namespace

std::string displayText(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const platform::Utf8Char c = platform::decodeUtf8(name, pos);
        const bool control = c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0);
        if (!c.valid || control) {
            switch (c.codePoint) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Works on the stored bytes, not the code point: U+0085, held as C2 85, comes out
                // as \xC2\x85.
                for (std::size_t i = 0; i < c.length; ++i)
                    appendHex(out, static_cast<unsigned char>(name[pos + i]));
            }
        } else if (c.codePoint == '\\') {
            // Without the doubling, a name holding the four characters \x41 would read like an
            // escaped byte.
            out += "\\\\";
        } else {
            out.append(name.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

} // namespace zelvoni
