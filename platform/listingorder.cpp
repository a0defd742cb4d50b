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

} // namespace zelvoni::platform
