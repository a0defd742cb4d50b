#include "platform/asciicase.h"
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

} // namespace
} // namespace zelvoni
