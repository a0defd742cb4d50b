/*
 * Collects fields in one JSON object and serialises it as a line. Text is checked for valid UTF-8
 * before it is stored, because the serialiser throws on invalid bytes; text that fails is stored
 * escaped, with a marker field after it.
 */
#include "cli/jsonline.h"

#include "platform/utf8.h"

namespace zelvoni {

namespace {

bool isUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const platform::Utf8Char c = platform::decodeUtf8(text, pos);
        if (!c.valid)
            return false;
        pos += c.length;
    }
    return true;
}

// Control characters pass through unescaped, since dump() escapes them itself; a stray byte E9
// becomes \xE9.
std::string escaped(std::string_view text)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const platform::Utf8Char c = platform::decodeUtf8(text, pos);
        if (!c.valid) {
            const auto byte = static_cast<unsigned char>(text[pos]);
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else if (c.codePoint == '\\') {
            out += "\\\\";
        } else {
            out.append(text.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

} // namespace

JsonLine::JsonLine(const char* type)
{
    object_["type"] = type;
}

JsonLine& JsonLine::text(const char* name, std::string_view value)
{
    if (isUtf8(value)) {
        object_[name] = std::string(value);
    } else {
        object_[name] = escaped(value);
        object_[std::string(name) + "Escaped"] = true;
    }
    return *this;
}

JsonLine& JsonLine::number(const char* name, std::int64_t value)
{
    object_[name] = value;
    return *this;
}

JsonLine& JsonLine::flag(const char* name, bool value)
{
    object_[name] = value;
    return *this;
}

std::string JsonLine::line() const
{
    // With no indent argument dump() adds no line breaks, and it writes one inside a text as \n,
    // so the only real line end is this one.
    return object_.dump() + "\n";
}

} // namespace zelvoni
