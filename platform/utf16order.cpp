#include "platform/utf16order.h"

#include "platform/utf8.h"

#include <cstddef>
#include <cstdint>

namespace zelvoni::platform {
namespace {

// Reads native text as a sequence of UTF-16 code units, one at a time, without allocating.
class CodeUnitReader {
public:
    explicit CodeUnitReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pendingLow_ == 0 && pos_ >= text_.size(); }

    char16_t next()
    {
        if (pendingLow_ != 0) {
            const char16_t low = pendingLow_;
            pendingLow_ = 0;
            return low;
        }
        const char32_t c = decode();
        if (c < 0x10000)
            return static_cast<char16_t>(c);
        pendingLow_ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    }

private:
    // The next character; a byte that does not start well-formed UTF-8 stands for itself as an
    // escaped code unit and is consumed alone.
    char32_t decode()
    {
        const Utf8Char c = decodeUtf8(text_, pos_);
        pos_ += c.length;
        return c.valid ? c.codePoint : 0xDC00 + c.codePoint;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    char16_t pendingLow_ = 0;
};

}  // namespace

std::u16string utf16CodeUnits(std::string_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (CodeUnitReader reader(text); !reader.atEnd();)
        units.push_back(reader.next());
    return units;
}

void appendUtf16OrderKey(std::string& key, std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        pos += c.length;
        // The rank of a character among the first code units: a character below the
        // surrogates is its own unit; one above U+FFFF starts with a high surrogate; an escaped
        // byte is a low surrogate (0xDC00 + byte, byte >= 0x80); the rest of the first plane
        // comes after all of those.
        std::uint32_t rank;
        if (!c.valid)
            rank = 0x10D800 + c.codePoint;
        else if (c.codePoint < 0xD800)
            rank = c.codePoint;
        else if (c.codePoint >= 0x10000)
            rank = 0xD800 + (c.codePoint - 0x10000);
        else
            rank = 0x10D900 + (c.codePoint - 0xE000);
        // Written as UTF-8 writes a code point: that keeps the ranks' order byte by byte.
        if (rank == 0) {
            key.push_back('\0');
            key.push_back('\xFF');
        } else if (rank < 0x80) {
            key.push_back(static_cast<char>(rank));
        } else if (rank < 0x800) {
            key.push_back(static_cast<char>(0xC0 | rank >> 6));
            key.push_back(static_cast<char>(0x80 | (rank & 0x3F)));
        } else if (rank < 0x10000) {
            key.push_back(static_cast<char>(0xE0 | rank >> 12));
            key.push_back(static_cast<char>(0x80 | (rank >> 6 & 0x3F)));
            key.push_back(static_cast<char>(0x80 | (rank & 0x3F)));
        } else {
            key.push_back(static_cast<char>(0xF0 | rank >> 18));
            key.push_back(static_cast<char>(0x80 | (rank >> 12 & 0x3F)));
            key.push_back(static_cast<char>(0x80 | (rank >> 6 & 0x3F)));
            key.push_back(static_cast<char>(0x80 | (rank & 0x3F)));
        }
    }
    key.append(2, '\0');
}

bool utf16Less(std::string_view a, std::string_view b)
{
    CodeUnitReader ra(a), rb(b);
    while (!ra.atEnd() && !rb.atEnd()) {
        const char16_t ua = ra.next(), ub = rb.next();
        if (ua != ub)
            return ua < ub;
    }
    return ra.atEnd() && !rb.atEnd();
}

} // namespace zelvoni::platform
