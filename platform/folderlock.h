// Exclusive use of a folder by one run at a time.
#pragma once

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

} // namespace zelvoni::platform
