/*
 * Checks the pieces behind the version and product texts: formatting version numbers, filling
 * $(name) placeholders, comparing names without regard to case, and reading the version block of
 * the running program. The first two run from tables of input and expected text. The block is
 * compared with the constants of the build, so a new version number needs no change here. A block
 * must be loaded before it is queried, and a failed load has to leave the object empty.
 */
#include "ui/placeholders.h"
#include "ui/versioninfo.h"

#include "buildinfo.h"
#include "settings/inioptionstore.h"

#include <gtest/gtest.h>

namespace zelvoni {
namespace {

struct FileVersionCase {
    std::uint64_t version;
    const char* text;
};

// Found by googletest through the argument's type, so it must stay in the same namespace; it makes
// a failing case print its expected text instead of raw bytes.
void PrintTo(const FileVersionCase& c, std::ostream* out)
{
    *out << c.text;
}

class FormatFileVersionTest : public testing::TestWithParam<FileVersionCase> {};

// Packs four 16-bit parts with the major number on top: version(2, 4, 1, 7) is 0x0002000400010007.
// A part above 65535 would run into its neighbour. The parameters are 64 bits wide because
// shifting an int by 48 is undefined.
constexpr std::uint64_t version(std::uint64_t major, std::uint64_t minor, std::uint64_t build,
                                std::uint64_t revision)
{
    return major << 48 | minor << 32 | build << 16 | revision;
}

TEST_P(FormatFileVersionTest, DropsTrailingZeroParts)
{
    EXPECT_EQ(formatFileVersion(GetParam().version), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Versions, FormatFileVersionTest,
                         testing::Values(FileVersionCase{version(2, 4, 0, 0), "2.4"},
                                         FileVersionCase{version(2, 4, 1, 0), "2.4.1"},
                                         FileVersionCase{version(2, 4, 0, 7), "2.4.0.7"},
                                         FileVersionCase{version(2, 4, 1, 7), "2.4.1.7"},
                                         FileVersionCase{version(3, 0, 0, 0), "3.0"},
                                         FileVersionCase{version(3, 0, 0, 5), "3.0.0.5"},
                                         FileVersionCase{0, "0.0"},
                                         FileVersionCase{version(65535, 65535, 65535, 65535),
                                                         "65535.65535.65535.65535"}));

TEST(FormatLibraryVersionTest, AlwaysThreeParts)
{
    EXPECT_EQ(formatLibraryVersion(1, 51, 0), "1.51.0");
    EXPECT_EQ(formatLibraryVersion(1, 6, 0), "1.6.0");
    EXPECT_EQ(formatLibraryVersion(10, 0, 12), "10.0.12");
}

struct ExpandCase {
    const char* text;
    const char* expanded;
};

void PrintTo(const ExpandCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ExpandPlaceholdersTest : public testing::TestWithParam<ExpandCase> {};

// Names match in any case. Unknown names, an empty name and a placeholder without its closing
// bracket are copied as they stand.
TEST_P(ExpandPlaceholdersTest, FillsKnownNamesOnly)
{
    // The value of "copy" contains a placeholder itself, which shows that inserted text is not
    // expanded again: "$(copy)" ends as "$(ver) (C)", not "2.4 (C)".
    const PlaceholderMap values{{"name", "Zelvoni"}, {"ver", "2.4"}, {"copy", "$(ver) (C)"}};
    EXPECT_EQ(expandPlaceholders(GetParam().text, values), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(Templates, ExpandPlaceholdersTest,
                         testing::Values(ExpandCase{"$(name) v$(ver)", "Zelvoni v2.4"},
                                         ExpandCase{"$(NAME) v$(Ver)", "Zelvoni v2.4"},
                                         ExpandCase{"$(foo) $(name) $(ver)", "$(foo) Zelvoni 2.4"},
                                         ExpandCase{"$(name) $(ver", "Zelvoni $(ver"},
                                         ExpandCase{"$(ver) $(name", "2.4 $(name"},
                                         ExpandCase{"$(copy) $(name)", "$(ver) (C) Zelvoni"},
                                         ExpandCase{"$()$(name)", "$()Zelvoni"},
                                         ExpandCase{"no placeholders", "no placeholders"}));

TEST(LessNoCaseTest, IgnoresAsciiCase)
{
    // False in both directions is what makes two spellings one key in an ordered container.
    EXPECT_FALSE(lessNoCase("NAME", "name"));
    EXPECT_FALSE(lessNoCase("name", "NAME"));
    EXPECT_TRUE(lessNoCase("Copy", "descr"));
    // A plain byte comparison would say the opposite, as capitals come before small letters in
    // ASCII; with case ignored the shorter prefix comes first.
    EXPECT_TRUE(lessNoCase("ver", "VERSION"));
}

TEST(VersionInfoTest, ServesTheBuildsValuesForTheRunningExecutable)
{
    VersionInfo info;
    ASSERT_TRUE(info.load(modulePath()));

    EXPECT_EQ(info.fileVersion(), version(ZELVONI_VERSION_MAJOR, ZELVONI_VERSION_MINOR,
                                          ZELVONI_VERSION_PATCH, ZELVONI_VERSION_TWEAK));
    ASSERT_TRUE(info.fixedInfo());
    EXPECT_EQ(info.fixedInfo()->productVersionHigh, info.fixedInfo()->fileVersionHigh);
    EXPECT_EQ(info.translations(), std::vector<VersionTranslation>{0x04B00409});
    // Without a second argument the string comes from the block's own translation, the same one
    // that is named explicitly further down.
    EXPECT_EQ(info.stringValue("ProductName"), "Zelvoni");
    EXPECT_EQ(info.stringValue("FileDescription"), "Automatic playlist generator");
    EXPECT_EQ(info.stringValue("CompanyName"), "Brentmoor");
    EXPECT_EQ(info.stringValue("LegalCopyright"), ZELVONI_COPYRIGHT);
    EXPECT_EQ(info.stringValue("ProductName", 0x04B00409), "Zelvoni");
    // A translation the block does not list gives an empty string, not the text of another one.
    EXPECT_EQ(info.stringValue("ProductName", 0x04E40407), "");
    EXPECT_EQ(info.stringValue("NoSuchKey"), "");
}

TEST(VersionInfoTest, OtherFilesHaveNoBlock)
{
    VersionInfo info;
    // Loads a valid block first, so the checks below would notice values left over from it.
    ASSERT_TRUE(info.load(modulePath()));
    EXPECT_FALSE(info.load("/bin/sh")); // a previous block does not survive a failed load
    EXPECT_FALSE(info.load("/no/such/file"));
    EXPECT_FALSE(info.load(""));

    // Queries on an empty object are allowed and answer with null, zero or empty values.
    EXPECT_FALSE(info.fixedInfo());
    EXPECT_EQ(info.fileVersion(), 0u);
    EXPECT_TRUE(info.translations().empty());
    EXPECT_EQ(info.stringValue("ProductName"), "");
}

} // namespace
} // namespace zelvoni
