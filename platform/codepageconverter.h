// Conversion of the program's text (UTF-8, possibly with bytes that are not valid UTF-8) into
// the bytes of one of the playlist code pages.
#pragma once

#include <string>
#include <string_view>

namespace zelvoni::platform {

// How exactly a text was converted.
enum class ConversionResult : int {
    Exact = 0,  // every character has its exact equivalent (an empty text is always Exact)
    Lossy = 1,  // at least one character was replaced by "?", or kept as an invalid byte
    Failed = 2, // the text could not be converted at all; the output is empty
};

// Converts texts to one code page, identified by its Windows number:
//   28591  ISO-8859-1: U+0000-U+00FF as the byte of the same value
//   0      the ANSI code page, here Windows-1252 (its unassigned bytes 81, 8D, 8F, 90 and 9D
//          stand for U+0081, U+008D, U+008F, U+0090 and U+009D)
//   20127  US-ASCII: U+0000-U+007F
//   65001  UTF-8
// In the single-byte pages a character without an exact equivalent becomes one "?" (a
// character outside the Basic Multilingual Plane too), and so does every byte of the text that
// is not valid UTF-8. In UTF-8 valid text is copied; invalid bytes are copied unchanged, so
// that an entry still names its file, but make the result Lossy. Any other code page fails.
class CodePageConverter {
public:
    static constexpr int Ansi = 0;
    static constexpr int Latin1 = 28591;
    static constexpr int Ascii = 20127;
    static constexpr int Utf8 = 65001;

    explicit CodePageConverter(int codePage);

    int codePage() const { return codePage_; }

    // Replaces `out` with the converted bytes of `text`.
    ConversionResult convert(std::string_view text, std::string& out) const;

    // The text that the bytes of this code page stand for, as UTF-8: the way back of convert,
    // to show what a playlist holds. UTF-8 comes back as it is, bytes that are not valid UTF-8
    // included; any other code page gives the bytes as they are.
    std::string toUtf8(std::string_view bytes) const;

private:
    int codePage_;
};

} // namespace zelvoni::platform
