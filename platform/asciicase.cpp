/*
 * Compares two texts through asciiUpper, sizes first, so that std::equal never reads past the end
 * of `b`.
 */
#include "platform/asciicase.h"

#include <algorithm>

namespace zelvoni::platform {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiUpper(x) == asciiUpper(y);
           });
}

} // namespace zelvoni::platform
