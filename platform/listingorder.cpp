#include "platform/listingorder.h"

#include "platform/asciicase.h"

#include <algorithm>

namespace zelvoni::platform {

bool listingOrderLess(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue; // equal bytes are equal in any case: most names share a long start
        const unsigned char x = asciiUpper(a[i]), y = asciiUpper(b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal but for case: the exact bytes decide (char_traits<char> compares them unsigned).
    return a < b;
}

// The key K(n) is F(n), the name with a-z taken as A-Z, then one NUL, then C(n), the bits that
// mark its small letters (appendSmallLetterBits). Comparing K(a) and K(b) gives the listing
// order in each case:
// - F(a) and F(b) differ at a position both have: that byte decides both, as in
//   listingOrderLess;
// - F(a) is a proper prefix of F(b): K(a) has its NUL where K(b) has a byte of F(b), which is
//   not NUL because names hold none and folding maps no other byte to NUL; so the shorter name
//   comes first, as in listingOrderLess;
// - F(a) equals F(b): the names have the same length and differ at most in the case of letters;
//   the NULs meet, and C(a) and C(b) order them as their exact bytes do.
// A separator above NUL would not do: it may be a byte of a longer name, and where it met that
// byte, what follows (small-letter bits against the rest of the name) would decide instead of
// the length. C(n) rather than the exact bytes keeps the key short: the name's length plus one,
// plus an eighth of it for a name with small letters.
void appendListingOrderKey(std::string& key, std::string_view name)
{
    for (const char c : name)
        key.push_back(static_cast<char>(asciiUpper(c)));
    key.push_back('\0');
    appendSmallLetterBits(key, name);
}

std::string listingOrderKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 1 + (name.size() + 7) / 8);
    appendListingOrderKey(key, name);
    return key;
}

} // namespace zelvoni::platform
