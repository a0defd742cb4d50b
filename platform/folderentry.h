// One-level folder listing that keeps the entry types the listing itself reports, so that a
// scan needs no status query per file.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <string>
#include <vector>

namespace zelvoni::platform {

// One entry of a folder listing.
struct FolderEntry {
    // The entry's type as listed; links are not followed. Unknown when the file system does
    // not report types in its listings.
    enum class Type { RegularFile, Folder, Link, Other, Unknown };

    std::string name; // the entry's name, its bytes unchanged
    Type type = Type::Unknown;
};

// Appends the entries of `folder` to `entries`, in the file system's order, without "." and
// "..". Returns the error that stopped the listing, if any; the entries read before it stay.
boost::system::error_code listFolder(const boost::filesystem::path& folder,
                                     std::vector<FolderEntry>& entries);

} // namespace zelvoni::platform
