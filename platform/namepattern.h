// Shell-style patterns matched against the name of one folder entry, the same in every locale.
#pragma once

#include <string_view>

namespace zelvoni::platform {

// True when `name` matches `pattern` as a whole:
//   *       any run of characters, none too
//   ?       one character
//   [...]   one of the characters listed; "a-z" stands for a range, a "!" or "^" first for
//           every character not listed, and a "]" first for itself. A "[" without its "]"
//           stands for itself.
//   \c      the character c itself ("\*", "\ ", "\\"); a "\" at the end stands for itself
// Any other character stands for itself, the ASCII letters in either case ("podcasts" matches
// "Podcasts"). Characters are UTF-8 sequences, so "?" matches "é" whole; a byte that is not
// valid UTF-8 is a character of its own.
bool matchesNamePattern(std::string_view pattern, std::string_view name);

} // namespace zelvoni::platform
