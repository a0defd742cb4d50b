#include "platform/listingorder.h"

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
        return listingOrderLess(a, b);
    });
    // '_' (5F) follows 'Z' (5A) once a-z count as A-Z; bytes above 7F come last.
    const std::vector<std::string> expected = {"a",      "A.mp3", "a.mp3",          "ab",
                                               "B.mp3",  "b.mp3", "Z",              "_x.mp3",
                                               "\xC3\xA9.mp3", "\xFF"};
    EXPECT_EQ(names, expected);
}

TEST(ListingOrder, EqualsIgnoringAsciiCaseOnly)
{
    EXPECT_TRUE(equalsIgnoringAsciiCase(".MP3", ".mp3"));
    EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(equalsIgnoringAsciiCase(".mp3", ".mp"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89")); // é and É differ
    EXPECT_FALSE(equalsIgnoringAsciiCase("[", "{"));              // only letters fold
}

} // namespace
} // namespace zelvoni
