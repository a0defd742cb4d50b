// Exclusive use of a folder by one run at a time, and of the folders around it.
#pragma once

#include "platform/folderidentity.h"
#include "platform/uniquefd.h"

#include <vector>

namespace zelvoni::platform {

enum class LockResult {
    Locked,      // this process now holds the lock
    Busy,        // another holder has it
    Unsupported, // the file system cannot lock; nothing is held
};

// Takes an exclusive advisory lock (flock) on the folder open at `folderFd`, without waiting.
// The lock lasts as long as that descriptor (and any copy of it) stays open.
LockResult lockFolder(int folderFd);

// Gives up a lock taken with lockFolder.
void unlockFolder(int folderFd);

// Shared locks on the folders above the folders a run locks exclusively, held as long as the
// object lives. A run on a folder and a run on a folder below it each meet the other's lock
// (the exclusive lock of the one on the shared lock of the other), while runs on folders side
// by side share the locks of the folders above them.
class FoldersAbove {
public:
    FoldersAbove() = default;
    FoldersAbove(const FoldersAbove&) = delete;
    FoldersAbove& operator=(const FoldersAbove&) = delete;

    // Takes a shared lock, without waiting, on every folder above the folder open at
    // `folderFd`, up to the root: `lock` for the folder itself and those above it. Passes over
    // the folders in `own` (those the caller locks exclusively itself), those already locked
    // here, and those that cannot be opened or cannot be locked. Busy when another holder has
    // an exclusive lock on one of them.
    LockResult lockAbove(int folderFd, const std::vector<FolderIdentity>& own);
    LockResult lock(int folderFd, const std::vector<FolderIdentity>& own);

    // Gives the locks up.
    void release();

private:
    std::vector<UniqueFd> held_;
    std::vector<FolderIdentity> locked_;
};

} // namespace zelvoni::platform
