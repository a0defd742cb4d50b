// One-level folder listing that keeps the entry types the listing itself reports, so that a
// scan needs no status query per file, and the descriptor operations a walk relative to open
// folders needs.
#pragma once

#include "platform/uniquefd.h"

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

// Appends the entries of the folder open at `folderFd` to `entries`, in the file system's
// order, without "." and "..", reading from the descriptor's current position (one freshly
// opened lists the whole folder). Returns the error that stopped the listing, if any; the
// entries read before it stay.
boost::system::error_code listFolderAt(int folderFd, std::vector<FolderEntry>& entries);

// Opens the folder `name` in the folder open at `dirFd` (a link to a folder is followed) for
// listing and for operations relative to it. `dirFd` may be AT_FDCWD with a whole path.
boost::system::error_code openFolderAt(int dirFd, const char* name, UniqueFd& folder);

// The type of `name` in the folder open at `dirFd` with links followed: RegularFile, Folder or
// Other. On failure (a dangling link gives no_such_file_or_directory) sets `ec`.
FolderEntry::Type followedTypeAt(int dirFd, const char* name, boost::system::error_code& ec);

} // namespace zelvoni::platform
