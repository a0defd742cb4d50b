#include "engine/jobsettings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvoni {
namespace {

struct ExtensionsCase {
    std::string text;
    std::vector<std::string> expected;
    friend std::ostream& operator<<(std::ostream& os, const ExtensionsCase& c)
    {
        return os << '"' << c.text << '"';
    }
};

class ParseExtensions : public testing::TestWithParam<ExtensionsCase> {};

TEST_P(ParseExtensions, SplitsAtEverySingleSpaceAndAddsDots)
{
    EXPECT_EQ(parseExtensions(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseExtensions, testing::Values(
    ExtensionsCase{"mp3 wma ogg flac wav", {".mp3", ".wma", ".ogg", ".flac", ".wav"}},
    ExtensionsCase{".mp3 MP3", {".mp3", ".MP3"}},
    ExtensionsCase{"mp3  .OGG", {".mp3", "", ".OGG"}},
    ExtensionsCase{"mp3 ", {".mp3", ""}},
    ExtensionsCase{" mp3", {"", ".mp3"}},
    ExtensionsCase{"", {""}},
    ExtensionsCase{"mp3\togg", {".mp3\togg"}}));

}  // namespace
}  // namespace zelvoni
