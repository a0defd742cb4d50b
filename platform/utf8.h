// Decoding of UTF-8 text that may hold bytes which are not valid UTF-8 (file names are bytes).
#pragma once

#include <cstddef>
#include <string_view>

namespace zelvoni::platform {

// One step of decoding: the character at a position and how many bytes it takes.
struct Utf8Char {
    char32_t codePoint = 0; // the character, or the byte's value when `valid` is false
    std::size_t length = 1; // bytes consumed, at least 1
    bool valid = true;      // false for a byte that does not begin a well-formed sequence
};

// Decodes the character that starts at `pos` (pos < text.size()). Only well-formed UTF-8 is
// accepted: no overlong forms, no encoded surrogates, nothing above U+10FFFF. Any other byte is
// returned alone with `valid` false, so that decoding resumes at the next byte.
Utf8Char decodeUtf8(std::string_view text, std::size_t pos);

} // namespace zelvoni::platform
