// One-level folder listing that keeps the entry types the listing itself reports, so that a
// scan needs no status query per file, and the descriptor operations a walk relative to open
// folders needs.
#pragma once

#include "platform/uniquefd.h"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <string_view>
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

// A folder's listing, kept small: a folder of a million names needs little more memory for
// its listing than for the names. The names lie in one buffer, each ended by a NUL, so that
// name() can be handed to the system as it is.
class FolderListing {
public:
    struct Entry {
        std::uint64_t inode = 0; // as listed: a link's own, a mount point's underlying folder's
        std::uint32_t offset = 0; // of its name in the buffer
        std::uint16_t length = 0;
        FolderEntry::Type type = FolderEntry::Type::Unknown;
    };

    std::vector<Entry> entries;

    std::string_view name(const Entry& entry) const { return {names_.data() + entry.offset, entry.length}; }
    const char* cName(const Entry& entry) const { return names_.data() + entry.offset; }
    std::size_t size() const { return entries.size(); }
    void clear()
    {
        entries.clear();
        names_.clear();
    }
    // Gives the buffers back (a huge folder's are not kept for the next one).
    void release()
    {
        std::vector<Entry>().swap(entries);
        std::string().swap(names_);
    }
    std::size_t capacity() const { return entries.capacity(); }

    void add(std::string_view name, std::uint64_t inode, FolderEntry::Type type);

private:
    std::string names_;
};

// Appends the entries of the folder open at `folderFd` to `listing`, in the file system's
// order, without "." and "..", reading from the descriptor's current position (one freshly
// opened lists the whole folder). Returns the error that stopped the listing, if any; the
// entries read before it stay.
boost::system::error_code listFolderAt(int folderFd, FolderListing& listing);

// Opens `name` in the folder open at `dirFd` with the open(2) `flags` of a reading, leaving its
// access time as it was where the system allows that. Returns the descriptor, or -1 with errno.
int openLeavingAccessTimeAt(int dirFd, const char* name, int flags);

// Opens the folder `name` in the folder open at `dirFd` (a link to a folder is followed) for
// listing and for operations relative to it. `dirFd` may be AT_FDCWD with a whole path. Listing
// it leaves its access time as it was, where the system allows that.
boost::system::error_code openFolderAt(int dirFd, const char* name, UniqueFd& folder);

// The type of `name` in the folder open at `dirFd` with links followed: RegularFile, Folder or
// Other. On failure (a dangling link gives no_such_file_or_directory) sets `ec`.
FolderEntry::Type followedTypeAt(int dirFd, const char* name, boost::system::error_code& ec);

} // namespace zelvoni::platform
