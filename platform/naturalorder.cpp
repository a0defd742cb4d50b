#include "platform/naturalorder.h"

#include "platform/asciicase.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace zelvoni::platform {
namespace {

constexpr bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The end of the run of digits that starts at `from`.
std::size_t runEnd(std::string_view s, std::size_t from) noexcept
{
    while (from < s.size() && isDigit(s[from]))
        ++from;
    return from;
}

// The first digit of the run [from, end) that is not a leading zero (`end` when all are zeros).
std::size_t significantStart(std::string_view s, std::size_t from, std::size_t end) noexcept
{
    while (from < end && s[from] == '0')
        ++from;
    return from;
}

int sign(int value) noexcept
{
    return (value > 0) - (value < 0);
}

// Negative, zero or positive as `a` comes before, equals or comes after `b`.
int compareNatural(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0, j = 0;
    int widths = 0; // step 2: the first difference in the length of two runs of equal value
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t endA = runEnd(a, i), endB = runEnd(b, j);
            const std::size_t startA = significantStart(a, i, endA);
            const std::size_t startB = significantStart(b, j, endB);
            const std::size_t lengthA = endA - startA, lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            if (const int digits = a.substr(startA, lengthA).compare(b.substr(startB, lengthB)))
                return sign(digits);
            if (widths == 0 && endA - i != endB - j)
                widths = endA - i > endB - j ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // At most one of the two is a digit, standing for its whole run. Two other bytes compare
        // folded; a digit and another byte always differ and compare as bytes, like any digit.
        const unsigned char x = asciiUpper(a[i]), y = asciiUpper(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (widths != 0)
        return widths;
    return sign(a.compare(b));
}

void appendBigEndian(std::string& key, std::uint64_t value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        key.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

bool naturalOrderLess(std::string_view a, std::string_view b)
{
    return compareNatural(a, b) < 0;
}

// The key has the three steps of the comparison one after the other, each written so that plain
// byte comparison follows it, and each such that two keys can only differ in a later step when
// they are equal in all earlier ones:
// 1. Each element in turn. A byte other than a digit is its folded self (never 0-9, never NUL).
//    A run of digits is a marker byte in 0-9, so that it compares with other bytes as a digit
//    does, then its significant digits (those after the leading zeros). The marker holds their
//    count, L: "0" + L for L up to 8, else "9" and L as eight bytes, most significant first.
//    Runs thus compare by L, then digit by digit, and no run's encoding is the start of another
//    one's, so the first element that differs decides. Then one NUL, below every byte that can
//    start an element, so a name that ends first comes first.
// 2. Only reached when step 1 is equal, so both names have the same number of runs: each run's
//    length w, a longer run giving a smaller code: the byte 255 - w for w up to 254, else NUL
//    and (2^64 - 1 - w) as eight bytes.
// 3. The bits that mark the name's small letters (appendSmallLetterBits): the names have the same
//    length here and differ at most in the case of letters, and the bits order them as their
//    exact bytes do.
// A name without digits gets its folded bytes, NUL and those bits: its listing-order key.
void appendNaturalOrderKey(std::string& key, std::string_view name)
{
    bool hasRuns = false;
    for (std::size_t i = 0; i < name.size();) {
        if (!isDigit(name[i])) {
            key.push_back(static_cast<char>(asciiUpper(name[i])));
            ++i;
            continue;
        }
        hasRuns = true;
        const std::size_t end = runEnd(name, i);
        const std::size_t start = significantStart(name, i, end);
        const std::size_t length = end - start;
        if (length <= 8) {
            key.push_back(static_cast<char>('0' + length));
        } else {
            key.push_back('9');
            appendBigEndian(key, length);
        }
        key.append(name.substr(start, length));
        i = end;
    }
    key.push_back('\0');
    if (hasRuns) {
        for (std::size_t i = 0; i < name.size();) {
            if (!isDigit(name[i])) {
                ++i;
                continue;
            }
            const std::size_t end = runEnd(name, i);
            const std::size_t width = end - i;
            if (width <= 254) {
                key.push_back(static_cast<char>(255 - width));
            } else {
                key.push_back('\0');
                appendBigEndian(key, std::numeric_limits<std::uint64_t>::max() - width);
            }
            i = end;
        }
    }
    appendSmallLetterBits(key, name);
}

std::string naturalOrderKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 2 + (name.size() + 7) / 8);
    appendNaturalOrderKey(key, name);
    return key;
}

} // namespace zelvoni::platform
