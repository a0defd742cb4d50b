// The natural order of names: runs of digits compare by their value, so that "Track 9" comes
// before "Track 10".
#pragma once

#include <string>
#include <string_view>

namespace zelvoni::platform {

// True when `a` comes before `b` in natural order. A name is read as a sequence of runs of ASCII
// digits and single other bytes, and the names are compared in three steps:
// 1. Element by element: two runs of digits by their value (compared by the number of digits
//    after leading zeros, then digit by digit, so a run of any length compares without
//    overflow); a run of digits and a byte as a digit and that byte; two bytes with the ASCII
//    letters a-z taken as A-Z. A name that ends where the other goes on comes first.
// 2. Names equal so far (the same text but for case and leading zeros): at the first pair of
//    runs of different length, the longer run comes first ("007" before "07" before "7"), as it
//    does in listing order, where "0" sorts before every other digit.
// 3. Names equal still: their exact bytes decide, as in listing order.
// So the order is total and the same on every machine. Names without digits are in listing
// order (listingOrderLess).
bool naturalOrderLess(std::string_view a, std::string_view b);

// The sort key of `name` in natural order: a byte string whose plain comparison (std::string's
// `<`) orders names exactly as naturalOrderLess does. For a name without digits it is the
// listing-order key. `name` must not hold NUL, which no file name does.
std::string naturalOrderKey(std::string_view name);

// Appends the key of `name` to `key`, so that many keys can share one buffer.
void appendNaturalOrderKey(std::string& key, std::string_view name);

} // namespace zelvoni::platform
