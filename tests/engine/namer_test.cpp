#include "engine/namer.h"
#include "engine/playlistpath.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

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

// Each folder keeps its own names however many folders the Namer holds, on one shard or many:
// keys that differ in the device alone, in one bit of the inode, or by large powers of two, as
// a file system's folders may, past every growth of the Namer's table of folders.
TEST(Namer, KeepsEachFolderApartAmongThousands)
{
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        Namer namer(threads);
        std::vector<FolderKey> keys;
        for (std::uint64_t i = 0; i < 3000; ++i) {
            keys.push_back({i % 3, i / 3});              // neighbours, three devices
            keys.push_back({7, (i + 1) << 20});           // far apart, on a power of two
            keys.push_back({7, ((i + 1) << 20) | 1});     // one bit from the last
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Every fifth folder already holds the name its playlists want.
            const std::vector<std::string> names =
                i % 5 == 0 ? std::vector<std::string>{"~a.m3u8"} : std::vector<std::string>{};
            ASSERT_TRUE(namer.listed(keys[i], names)) << i;
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_FALSE(namer.listed(keys[i], {})) << i; // only the first listing counts
            for (const std::uint64_t number : {0u, 1u}) {
                Playlist playlist;
                playlist.dest.key = keys[i];
                playlist.wanted = "~a.m3u8";
                namer.decide(playlist);
                const std::uint64_t nth = number + (i % 5 == 0 ? 1 : 0);
                EXPECT_EQ(playlist.name, nth == 0 ? "~a.m3u8" : numberedName("~a.m3u8", nth + 1))
                    << i;
            }
        }
        // Found again by a lookup that makes nothing: an earlier playlist freed in a folder the
        // Namer knows waits there; in one it does not, it waits nowhere.
        const auto deletion = std::make_shared<Deletion>();
        deletion->playlist.name = "~b.m3u8";
        EXPECT_FALSE(namer.freed({7, 3}, deletion));
        EXPECT_TRUE(namer.unclaimed({7, 3}).empty());
        ASSERT_TRUE(namer.freed(keys.back(), deletion));
        EXPECT_EQ(namer.unclaimed(keys.back()), std::vector<std::shared_ptr<Deletion>>{deletion});
        EXPECT_TRUE(namer.unclaimed(keys.back()).empty());
    }
}

} // namespace
} // namespace zelvoni
