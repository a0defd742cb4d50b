// How folder entries are ordered and names compared, independent of the file system's own
// listing order (ext4 and most Linux file systems list a folder in hash order).
#pragma once

#include <string_view>

namespace zelvoni {

// True when `a` is listed before `b`: the names are compared byte by byte with the ASCII
// letters a-z taken as A-Z; names equal that way are ordered by their exact bytes.
bool listingOrderLess(std::string_view a, std::string_view b);

// True when the texts are equal if the case of the ASCII letters is ignored; every other byte
// must be equal.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace zelvoni
