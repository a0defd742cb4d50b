#include "platform/utf16order.h"

#include <cstddef>
#include <cstdint>

namespace zelvoni {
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
    std::uint8_t byteAt(std::size_t i) const { return static_cast<std::uint8_t>(text_[i]); }

    // Decodes the well-formed UTF-8 sequence at the read position; a byte that does not start
    // one stands for itself as an escaped code unit and is consumed alone.
    char32_t decode()
    {
        const std::uint8_t lead = byteAt(pos_);
        if (lead < 0x80) {
            ++pos_;
            return lead;
        }
        std::size_t length = 0;
        char32_t c = 0;
        // Allowed range of the second byte, which excludes overlong forms, surrogates and values
        // above U+10FFFF; later continuation bytes are always 80..BF.
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0 || text_.size() - pos_ < length)
            return escaped();
        for (std::size_t i = 1; i < length; ++i) {
            const std::uint8_t b = byteAt(pos_ + i);
            if (b < low || b > high)
                return escaped();
            low = 0x80;
            high = 0xBF;
            c = (c << 6) | (b & 0x3F);
        }
        pos_ += length;
        return c;
    }

    char32_t escaped() { return 0xDC00 + byteAt(pos_++); }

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

}  // namespace zelvoni
