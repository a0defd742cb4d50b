#include "engine/namer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelvoni {
namespace {

// The set changes how it keeps its names once it holds many: what it holds must not change
// with it. Sizes on both sides of the change, names given twice, some erased and given again.
TEST(NameSet, HoldsTheSameNamesBeforeAndAfterItIndexesThem)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, NameSet::kIndexFrom - 1, NameSet::kIndexFrom,
                                   NameSet::kIndexFrom + 1, 3 * NameSet::kIndexFrom}) {
        SCOPED_TRACE(size);
        NameSet names;
        std::set<std::string> expected;
        const auto name = [](std::size_t i) { return "~Album " + std::to_string(i) + ".m3u8"; };
        for (std::size_t i = 0; i < size; ++i) {
            names.insert(name(i));
            names.insert(name(i / 2)); // given before
            expected.insert(name(i));
        }
        for (std::size_t i = 0; i < size; i += 3) {
            names.erase(name(i));
            expected.erase(name(i));
        }
        names.erase(name(size + 7)); // never held
        for (std::size_t i = 0; i < size; i += 6) {
            names.insert(name(i));
            expected.insert(name(i));
        }
        for (std::size_t i = 0; i < size + 8; ++i)
            EXPECT_EQ(names.contains(name(i)), expected.count(name(i)) > 0) << name(i);
    }
}

} // namespace
} // namespace zelvoni
