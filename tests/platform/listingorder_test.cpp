#include "platform/asciicase.h"
#include "platform/listingorder.h"

#include "randomnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

TEST(ListingOrder, TakesLowerAsUpperCaseAndBreaksTiesByExactBytes)
{
    std::vector<std::string> names = {"b.mp3", "\xC3\xA9.mp3", "_x.mp3", "a.mp3", "B.mp3",
                                      "A.mp3", "ab",    "\xFF",     "Z",      "a"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::listingOrderLess(a, b);
    });
    // '_' (5F) follows 'Z' (5A) once a-z count as A-Z; bytes above 7F come last.
    const std::vector<std::string> expected = {"a",      "A.mp3", "a.mp3",          "ab",
                                               "B.mp3",  "b.mp3", "Z",              "_x.mp3",
                                               "\xC3\xA9.mp3", "\xFF"};
    EXPECT_EQ(names, expected);
}

TEST(ListingOrder, EqualsIgnoringAsciiCaseOnly)
{
    EXPECT_TRUE(platform::equalsIgnoringAsciiCase(".MP3", ".mp3"));
    EXPECT_TRUE(platform::equalsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase(".mp3", ".mp"));
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89")); // é and É differ
    EXPECT_FALSE(platform::equalsIgnoringAsciiCase("[", "{"));              // only letters fold
}

// The keys must order every pair of names as the comparison does: random bytes (UTF-8 and not),
// mixed case, names that are prefixes of others and names equal but for case.
TEST(ListingOrder, KeysCompareAsTheNamesDo)
{
    std::vector<std::string> names = test::randomNames(1500, test::nameBytes(), 8, 20);
    // a byte of a longer name against the key's separator, and the bytes around the letters
    names.insert(names.end(), {"", "A", "a", "A\001", "a\001", "A\001a", "a\x7F", "A@", "a[", "a`",
                               "A{", "\xFF", "\xFF\x01"});
    std::vector<std::string> keys;
    for (const std::string& name : names)
        keys.push_back(platform::listingOrderKey(name));

    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < names.size(); ++j)
            ASSERT_EQ(keys[i] < keys[j], platform::listingOrderLess(names[i], names[j]))
                << testing::PrintToString(names[i]) << " vs " << testing::PrintToString(names[j]);
}

TEST(ListingOrder, KeysShareABufferAsTheyWouldStandAlone)
{
    std::string buffer = "kept";
    platform::appendListingOrderKey(buffer, "Ab\xC3\xA9");
    platform::appendListingOrderKey(buffer, "");
    // the small letter b is the second byte: bit 6 of the first byte of bits
    EXPECT_EQ(buffer, std::string("keptAB\xC3\xA9\0\x40\0", 11));
    EXPECT_EQ(platform::listingOrderKey("Ab\xC3\xA9"), std::string("AB\xC3\xA9\0\x40", 6));
}

} // namespace
} // namespace zelvoni
