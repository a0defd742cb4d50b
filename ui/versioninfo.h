// The version information of the running executable, and how version numbers are written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvoni {

// The fixed part of a version block: file and product version, each as two 32-bit words. The
// high word holds major (upper 16 bits) and minor, the low word build (upper 16 bits) and
// revision.
struct FixedVersionInfo {
    std::uint32_t fileVersionHigh = 0;
    std::uint32_t fileVersionLow = 0;
    std::uint32_t productVersionHigh = 0;
    std::uint32_t productVersionLow = 0;
};

// One entry of a block's translation table: the language identifier in the lower 16 bits and the
// code page in the upper 16 bits.
using VersionTranslation = std::uint32_t;

// The version block of one file: product name, description, copyright line and four-part version
// as the build recorded them. Only the running executable carries one; the values are compiled
// into the program, so nothing is read from disk.
class VersionInfo {
  public:
    // Loads the block of the file at `path`. True when `path` names the running executable (the
    // only file whose block is known); otherwise false, and the block is empty.
    bool load(const std::string& path);

    // The fixed record of the loaded block, or none when nothing is loaded.
    std::optional<FixedVersionInfo> fixedInfo() const;

    // The file version, high word in the upper 32 bits; 0 without a fixed record.
    std::uint64_t fileVersion() const;

    // The translations of the loaded block, in block order; empty when nothing is loaded.
    std::vector<VersionTranslation> translations() const;

    // The value named `key` ("ProductName", "FileDescription", "LegalCopyright", ...) in the
    // string table of `translation`; empty when absent.
    std::string stringValue(const std::string& key, VersionTranslation translation) const;

    // The same for the block's first translation; empty when the block has none.
    std::string stringValue(const std::string& key) const;

  private:
    struct Block {
        FixedVersionInfo fixed;
        std::vector<VersionTranslation> translations;
        // string tables by block name ("040904b0"), each mapping key to value
        std::map<std::string, std::map<std::string, std::string>> strings;
    };
    std::optional<Block> block_;
};

// A file version as text: major "." minor, then "." build when build or revision is not 0, then
// "." revision when revision is not 0 (2.4.0.0 gives "2.4", 2.4.1.0 "2.4.1", 2.4.0.7 "2.4.0.7").
std::string formatFileVersion(std::uint64_t version);

// A library version as text, always in three parts: "1.74.0".
std::string formatLibraryVersion(unsigned major, unsigned minor, unsigned patch);

} // namespace zelvoni
