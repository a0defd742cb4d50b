// Sorting by keys made once per item, such as the listing-order and natural-order keys of names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace zelvoni::platform {

// Appends the key of a text to a buffer (appendListingOrderKey, appendNaturalOrderKey).
using AppendKey = void (*)(std::string& key, std::string_view text);

// Reorders `items` by keys compared as bytes, as a stable sort: items with equal keys keep
// their order. `makeKey(key, i)` appends item i's key to `key`; each key is made once, all share
// one buffer (`reserveBytes` is room for them all, a guess), and the first eight bytes of each
// are held beside it as a number, so that most comparisons look at neither the buffer nor the
// items. At most 2^32 items and 4 GiB of keys. Each of `alongside`, as long as `items`, is put
// in the same order: its element i goes where item i goes.
template <class T, class MakeKey, class... Alongside>
void sortByMadeKeys(std::vector<T>& items, std::size_t reserveBytes, MakeKey makeKey,
                    std::vector<Alongside>&... alongside)
{
    // Small records, and the items put in order in place at the end: a folder of a million
    // names must not need much more memory for its sort than for its names.
    struct Keyed {
        std::uint64_t head;  // the key's first eight bytes, most significant first, zero-padded
        std::uint32_t index; // the item's position before sorting
    };
    // Room for the keys at once: growing the buffer step by step would hold it twice over.
    std::string buffer;
    buffer.reserve(reserveBytes);
    std::vector<std::uint32_t> starts; // item i's key is buffer[starts[i], starts[i + 1])
    starts.reserve(items.size() + 1);
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t start = buffer.size();
        starts.push_back(static_cast<std::uint32_t>(start));
        makeKey(buffer, i);
        std::uint64_t head = 0;
        for (std::size_t b = start; b < start + 8; ++b)
            head = head << 8 | (b < buffer.size() ? static_cast<unsigned char>(buffer[b]) : 0u);
        keyed.push_back({head, static_cast<std::uint32_t>(i)});
    }
    starts.push_back(static_cast<std::uint32_t>(buffer.size()));
    // Zero padding keeps the heads in the keys' order: a key that ends within its head is a
    // prefix of any key with the same head, and so comes first anyway.
    const std::string_view keys = buffer;
    const auto keyOf = [&](std::uint32_t i) { return keys.substr(starts[i], starts[i + 1] - starts[i]); };
    std::sort(keyed.begin(), keyed.end(), [&keyOf](const Keyed& a, const Keyed& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (const int c = keyOf(a.index).compare(keyOf(b.index)))
            return c < 0;
        return a.index < b.index;
    });
    std::string().swap(buffer);
    std::vector<std::uint32_t>().swap(starts);
    // The item for place p is items[keyed[p].index]: the permutation's cycles are followed in
    // place, each place visited once (a visited place is marked by its own index).
    for (std::size_t p = 0; p < keyed.size(); ++p) {
        if (keyed[p].index == p)
            continue;
        T held = std::move(items[p]);
        std::tuple<Alongside...> heldAlongside{std::move(alongside[p])...};
        std::size_t at = p;
        for (;;) {
            const std::size_t from = keyed[at].index;
            keyed[at].index = static_cast<std::uint32_t>(at);
            if (from == p) {
                items[at] = std::move(held);
                std::apply([&](auto&... saved) { ((alongside[at] = std::move(saved)), ...); },
                           heldAlongside);
                break;
            }
            items[at] = std::move(items[from]);
            ((alongside[at] = std::move(alongside[from])), ...);
            at = from;
        }
    }
}

// Reorders `items` by the keys that `appendKey` makes of `textOf(item)` (sortByMadeKeys). With a
// million names this takes a half to two thirds of the time of a sort by listingOrderLess, and
// a third of one by naturalOrderLess (bench/ordering/namesort.sh).
template <class T, class TextOf>
void sortByKeys(std::vector<T>& items, TextOf textOf, AppendKey appendKey)
{
    // A key is about a ninth longer than its text.
    std::size_t textBytes = 0;
    for (const T& item : items)
        textBytes += textOf(item).size();
    sortByMadeKeys(items, textBytes + textBytes / 8 + 2 * items.size(),
                   [&](std::string& key, std::size_t i) { appendKey(key, textOf(std::as_const(items[i]))); });
}

} // namespace zelvoni::platform
