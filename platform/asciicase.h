// Comparison of texts with the case of the ASCII letters ignored, the same in every locale: file
// extensions, the playlist marker, INI section and key names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvoni::platform {

// The byte with a-z mapped to A-Z; every other byte as it is.
constexpr unsigned char asciiUpper(char c) noexcept
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// True when the texts are equal if the case of the ASCII letters is ignored; every other byte
// must be equal. Inline: it runs for every listed name, mostly against a short literal.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

// Appends one bit for each byte of `text`, set where the byte is a small letter a-z: eight bits a
// byte, the first in the highest bit, without the zero bytes at the end. For texts equal but for
// the case of ASCII letters, comparing these bytes orders them as their exact bytes do: where they
// first differ, the capital (41-5A) comes before the small letter (61-7A), and its bit is 0. A
// zero byte at the end changes nothing in that: it can only meet another zero byte or nothing.
inline void appendSmallLetterBits(std::string& out, std::string_view text)
{
    std::size_t kept = out.size(); // the size without the zero bytes at the end
    for (std::size_t i = 0; i < text.size(); i += 8) {
        unsigned bits = 0;
        for (std::size_t b = i; b < i + 8; ++b)
            bits = bits << 1 | (b < text.size() && text[b] >= 'a' && text[b] <= 'z' ? 1u : 0u);
        out.push_back(static_cast<char>(bits));
        if (bits != 0)
            kept = out.size();
    }
    out.resize(kept);
}

} // namespace zelvoni::platform
