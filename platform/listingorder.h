// How folder entries are ordered, independent of the file system's own listing order (ext4 and
// most Linux file systems list a folder in hash order).
#pragma once

#include <string_view>

namespace zelvoni::platform {

// True when `a` is listed before `b`: the names are compared byte by byte with the ASCII
// letters a-z taken as A-Z; names equal that way are ordered by their exact bytes.
bool listingOrderLess(std::string_view a, std::string_view b);

} // namespace zelvoni::platform
