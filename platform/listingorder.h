// How folder entries are ordered, independent of the file system's own listing order (ext4 and
// most Linux file systems list a folder in hash order).
#pragma once

#include <string>
#include <string_view>

namespace zelvoni::platform {

// True when `a` is listed before `b`: the names are compared byte by byte with the ASCII
// letters a-z taken as A-Z; names equal that way are ordered by their exact bytes.
bool listingOrderLess(std::string_view a, std::string_view b);

// The sort key of `name` in listing order: a byte string whose plain comparison (std::string's
// `<`, which compares bytes as unsigned) orders names exactly as listingOrderLess does. A sort
// that makes each name's key once folds the case of every name once instead of at every
// comparison. The key is the name's length and one byte long, and an eighth of the length more
// when the name has small letters. `name` must not hold NUL, which no file name does.
std::string listingOrderKey(std::string_view name);

// Appends the key of `name` to `key`, so that many keys can share one buffer (sorting views of
// one buffer is faster than sorting strings of their own: see bench/ordering/namesort.sh).
void appendListingOrderKey(std::string& key, std::string_view name);

} // namespace zelvoni::platform
