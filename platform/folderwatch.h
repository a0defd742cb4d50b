// Being told when entries of folders change: inotify, behind a small interface of its own.
#pragma once

#include "platform/uniquefd.h"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvoni::platform {

// One change of a watched folder, as the system reports it.
struct FolderChange {
    enum class Kind {
        Created,   // an entry was made: a file, a folder, a link
        Deleted,   // an entry was removed
        MovedIn,   // an entry was renamed into the folder (or within it)
        MovedOut,  // an entry was renamed out of the folder (or within it)
        Written,   // a file opened for writing was closed
        FolderGone, // the watched folder itself was deleted, moved or unmounted
        Unwatched, // the watch ended (its folder is gone, or it was removed): its id is free
        Overflow,  // the system dropped changes: anything may have changed
    };
    int watch = -1;       // the id of the watched folder; -1 for Overflow
    Kind kind = Kind::Overflow;
    bool isFolder = false; // the entry is a folder
    std::string name;      // the entry's name; empty for the folder's own changes
};

// An inotify instance watching folders for the changes above. Not copyable; one thread reads
// it while others add and remove watches.
class FolderWatch {
public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Opens the instance. EMFILE: the user's limit of instances is reached.
    boost::system::error_code open();
    bool isOpen() const { return static_cast<bool>(fd_); }
    // Closes the instance; every watch ends with it.
    void close() { fd_.reset(); }
    // The descriptor to wait on (readable when changes are there), -1 when closed.
    int fd() const { return fd_.get(); }

    // Watches the folder at `path`, links followed; `watch` gets its id, which is the same for a
    // folder watched already by another path. ENOSPC: the user's limit of watches is reached.
    boost::system::error_code add(const std::string& path, int& watch);
    void remove(int watch);

    // Appends the changes reported since the last call without waiting for any; false when
    // the instance cannot be read (then it is of no more use).
    bool read(std::vector<FolderChange>& changes);

private:
    UniqueFd fd_;
};

// The user's limit of watches (fs.inotify.max_user_watches), when it can be read.
std::optional<std::int64_t> folderWatchLimit();

} // namespace zelvoni::platform
