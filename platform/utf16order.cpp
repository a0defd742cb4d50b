#include "platform/utf16order.h"

#include "platform/utf8.h"

#include <cstddef>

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
