// Comparison of texts with the case of the ASCII letters ignored, the same in every locale: file
// extensions, the playlist marker, INI section and key names.
#pragma once

#include <cstddef>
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

} // namespace zelvoni::platform
