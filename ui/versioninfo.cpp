/*
 * Answers queries about the running executable's version from constants compiled into the program,
 * laid out like a version block. A successful load() has to come first: it fills block_, the only
 * state, which every query reads. Before that, or after a failed load, queries return none, zero
 * or empty values instead of failing. String lookups go through a table name derived from the
 * translation number, so storing and finding share one helper. The two format functions at the end
 * are independent of any loaded block.
 */
#include "ui/versioninfo.h"

#include "buildinfo.h"
#include "settings/inioptionstore.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>

namespace zelvoni {

namespace {

// US English, Unicode: the one translation the program's block carries.
constexpr VersionTranslation kTranslation = 0x04B00409;

// The name of a translation's string table: language, then code page, as eight lower-case
// hexadecimal digits.
std::string stringTableName(VersionTranslation translation)
{
    // Eight digits and the terminating null. 0x04B00409 has language 0x0409 in its lower half and
    // code page 0x04B0 in its upper half, which gives "040904b0".
    char name[9];
    std::snprintf(name, sizeof name, "%04x%04x", translation & 0xFFFFu, translation >> 16);
    return name;
}

// True when both paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    // With an error code passed, a missing file or failed lookup yields false here instead of an
    // exception.
    boost::system::error_code ec;
    return boost::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

bool VersionInfo::load(const std::string& path)
{
    // Cleared before the check, so a failed load also drops the result of an earlier successful
    // one.
    block_.reset();
    if (!sameFile(path, modulePath()))
        return false;

    constexpr std::uint32_t high = (ZELVONI_VERSION_MAJOR << 16) | ZELVONI_VERSION_MINOR;
    constexpr std::uint32_t low = (ZELVONI_VERSION_PATCH << 16) | ZELVONI_VERSION_TWEAK;
    const std::string version =
        std::to_string(ZELVONI_VERSION_MAJOR) + ", " + std::to_string(ZELVONI_VERSION_MINOR) +
        ", " + std::to_string(ZELVONI_VERSION_PATCH) + ", " + std::to_string(ZELVONI_VERSION_TWEAK);
    Block block;
    block.fixed = {high, low, high, low};
    block.translations = {kTranslation};
    block.strings[stringTableName(kTranslation)] = {
        {"CompanyName", ZELVONI_COMPANY},
        {"FileDescription", ZELVONI_DESCRIPTION},
        {"FileVersion", version},
        {"InternalName", ZELVONI_PRODUCT_NAME},
        {"LegalCopyright", ZELVONI_COPYRIGHT},
        {"OriginalFilename", "zelvoni"},
        {"ProductName", ZELVONI_PRODUCT_NAME},
        {"ProductVersion", version},
    };
    block_ = std::move(block);
    return true;
}

std::optional<FixedVersionInfo> VersionInfo::fixedInfo() const
{
    if (!block_)
        return std::nullopt;
    return block_->fixed;
}

std::uint64_t VersionInfo::fileVersion() const
{
    const auto fixed = fixedInfo();
    if (!fixed)
        return 0;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (std::uint64_t{fixed->fileVersionHigh} << 32) | fixed->fileVersionLow;
}

std::vector<VersionTranslation> VersionInfo::translations() const
{
    return block_ ? block_->translations : std::vector<VersionTranslation>{};
}

std::string VersionInfo::stringValue(const std::string& key, VersionTranslation translation) const
{
    if (!block_)
        return {};
    const auto table = block_->strings.find(stringTableName(translation));
    if (table == block_->strings.end())
        return {};
    const auto value = table->second.find(key);
    return value == table->second.end() ? std::string{} : value->second;
}

std::string VersionInfo::stringValue(const std::string& key) const
{
    const auto all = translations();
    return all.empty() ? std::string{} : stringValue(key, all.front());
}

std::string formatFileVersion(std::uint64_t version)
{
    const auto part = [version](int shift) { return std::to_string((version >> shift) & 0xFFFF); };
    const bool hasBuild = ((version >> 16) & 0xFFFF) != 0;
    const bool hasRevision = (version & 0xFFFF) != 0;
    std::string text = part(48) + "." + part(32);
    if (hasBuild || hasRevision)
        text += "." + part(16);
    if (hasRevision)
        text += "." + part(0);
    return text;
}

std::string formatLibraryVersion(unsigned major, unsigned minor, unsigned patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace zelvoni
