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

// The key is the folded name (a-z taken as A-Z), one NUL, then the name's exact bytes. Comparing
// two keys K(a) = F(a) NUL a and K(b) = F(b) NUL b gives the listing order in each case:
// - F(a) and F(b) differ at a position both have: that byte decides both, as in
//   listingOrderLess;
// - F(a) is a proper prefix of F(b): K(a) has its NUL where K(b) has a byte of F(b), which is
//   not NUL because names hold none and folding maps no other byte to NUL; so the shorter name
//   comes first, as in listingOrderLess;
// - F(a) equals F(b): the names have the same length, so the NULs meet and the exact bytes
//   decide, compared unsigned by both.
// Any separator above NUL could equal a byte of a longer name, which would then decide by what
// follows it instead of by length; so NUL it is.
void appendListingOrderKey(std::string& key, std::string_view name)
{
    const std::size_t start = key.size();
    key.resize(start + 2 * name.size() + 1);
    auto out = key.begin() + static_cast<std::ptrdiff_t>(start);
    out = std::transform(name.begin(), name.end(), out,
                         [](char c) { return static_cast<char>(asciiUpper(c)); });
    *out++ = '\0';
    std::copy(name.begin(), name.end(), out);
}

std::string listingOrderKey(std::string_view name)
{
    std::string key;
    appendListingOrderKey(key, name);
    return key;
}

} // namespace zelvoni::platform
