// Sorting by keys made once per item, such as the listing-order and natural-order keys of names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvoni::platform {

// Appends the key of a text to a buffer (appendListingOrderKey, appendNaturalOrderKey).
using AppendKey = void (*)(std::string& key, std::string_view text);

// Reorders `items` by the keys that `appendKey` makes of `textOf(item)`, compared as bytes, as
// a stable sort: items with equal keys keep their order. Each key is made once; all keys share
// one buffer, and the first eight bytes of each are held beside it as a number, so that most
// comparisons look at neither the buffer nor the texts. With a million names this takes a half
// to two thirds of the time of a sort by listingOrderLess, and a third of one by
// naturalOrderLess (bench/ordering/namesort.sh).
template <class T, class TextOf>
void sortByKeys(std::vector<T>& items, TextOf textOf, AppendKey appendKey)
{
    struct Keyed {
        std::uint64_t head; // the key's first eight bytes, most significant first, zero-padded
        std::size_t start;  // the key in the buffer
        std::size_t length;
        std::size_t index; // the item's position before sorting
    };
    std::string buffer;
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t start = buffer.size();
        appendKey(buffer, textOf(std::as_const(items[i])));
        std::uint64_t head = 0;
        for (std::size_t b = start; b < start + 8; ++b)
            head = head << 8 | (b < buffer.size() ? static_cast<unsigned char>(buffer[b]) : 0u);
        keyed.push_back({head, start, buffer.size() - start, i});
    }
    // Zero padding keeps the heads in the keys' order: a key that ends within its head is a
    // prefix of any key with the same head, and so comes first anyway.
    const std::string_view keys = buffer;
    std::sort(keyed.begin(), keyed.end(), [keys](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (const int c = keys.substr(a.start, a.length).compare(keys.substr(b.start, b.length)))
            return c < 0;
        return a.index < b.index;
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(items[k.index]));
    items.swap(sorted);
}

} // namespace zelvoni::platform
