// Random names for the property tests of the name orders: any byte but NUL and "/", with the
// cases a comparison of names can get wrong made frequent.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoni::test {

// `count` names drawn from `alphabet`, up to `maxLength` bytes each; one in four is instead a
// variant of an earlier name (a prefix of it, the same with a letter's case flipped, or it with
// something appended), so that shared starts, prefixes and names equal but for case are common.
inline std::vector<std::string> randomNames(std::size_t count, std::string_view alphabet,
                                            std::size_t maxLength, unsigned seed)
{
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::vector<std::string> names;
    names.reserve(count);
    while (names.size() < count) {
        std::string name;
        if (!names.empty() && below(4) == 0) {
            name = names[below(names.size())];
            switch (below(3)) {
            case 0:
                name.resize(below(name.size() + 1));
                break;
            case 1:
                for (char& c : name)
                    if (below(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c = static_cast<char>(c ^ 0x20);
                break;
            default:
                name.push_back(alphabet[below(alphabet.size())]);
                break;
            }
        } else {
            for (std::size_t length = below(maxLength + 1); length > 0; --length)
                name.push_back(alphabet[below(alphabet.size())]);
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Every byte a file name may hold, letters and the bytes next to them (@ [ \ ] ^ _ ` { and the
// high bytes of UTF-8 and of text that is not UTF-8) weighted up.
inline std::string nameBytes()
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '/')
            bytes.push_back(static_cast<char>(b));
    bytes += "aAbBzZyYmM@[\\]^_`{\x7F\x80\xC3\xA9\xFF";
    bytes += "aAbBzZ";
    return bytes;
}

} // namespace zelvoni::test
