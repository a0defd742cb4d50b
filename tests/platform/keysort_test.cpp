#include "platform/keysort.h"
#include "platform/listingorder.h"
#include "platform/naturalorder.h"

#include "randomnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvoni {
namespace {

using Item = std::pair<std::string, int>; // a name, and its place in the list before sorting

// Names shorter and longer than the eight bytes held beside each key, many of them sharing
// those eight bytes, and some twice in the list, so that only their first places tell them apart.
std::vector<Item> items()
{
    std::vector<std::string> names =
        test::randomNames(1500, test::nameBytes() + "0123456789", 12, 31);
    for (std::string& name : test::randomNames(500, "0123456789aB", 6, 32))
        names.push_back("Track 00" + name);
    names.insert(names.end(), names.begin(), names.begin() + 200);
    std::vector<Item> items;
    for (std::string& name : names)
        items.emplace_back(std::move(name), static_cast<int>(items.size()));
    return items;
}

template <class Less> void expectStableSortBy(platform::AppendKey appendKey, Less less)
{
    std::vector<Item> byKeys = items(), expected = byKeys;
    platform::sortByKeys(
        byKeys, [](const Item& item) -> std::string_view { return item.first; }, appendKey);
    std::stable_sort(expected.begin(), expected.end(),
                     [less](const Item& a, const Item& b) { return less(a.first, b.first); });
    EXPECT_EQ(byKeys, expected);
}

TEST(SortByKeys, SortsAsAStableSortByTheComparison)
{
    expectStableSortBy(platform::appendListingOrderKey, platform::listingOrderLess);
    expectStableSortBy(platform::appendNaturalOrderKey, platform::naturalOrderLess);
}

} // namespace
} // namespace zelvoni
