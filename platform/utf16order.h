// Ordering of native (UTF-8) text by UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace zelvoni::platform {

// The UTF-16 code units of native text. Valid UTF-8 is decoded (a character above U+FFFF gives
// its surrogate pair); every byte that is not part of a valid UTF-8 sequence gives the code unit
// 0xDC00 + the byte's value, so that any byte string has a definite place in the order.
std::u16string utf16CodeUnits(std::string_view text);

// True when `a` comes before `b` comparing their UTF-16 code units (see utf16CodeUnits) as
// unsigned numbers, a proper prefix first. No case folding, no locale, no numeric awareness.
bool utf16Less(std::string_view a, std::string_view b);

// Appends to `key` bytes whose plain byte order is the UTF-16 code-unit order of `text` (as
// utf16Less; equal keys for equal code units), without making the code units: each character
// becomes its rank in that order written as UTF-8 writes a code point, so ASCII stays one byte.
// A zero byte is written as 0 0xFF and the key ends in 0 0, so that no key is the beginning of
// another and keys of several texts can follow each other.
void appendUtf16OrderKey(std::string& key, std::string_view text);

} // namespace zelvoni::platform
