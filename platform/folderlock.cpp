#include "platform/folderlock.h"

#include <cerrno>
#include <sys/file.h>

namespace zelvoni::platform {

LockResult lockFolder(int folderFd)
{
    while (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Unsupported;
    }
    return LockResult::Locked;
}

void unlockFolder(int folderFd)
{
    ::flock(folderFd, LOCK_UN);
}

} // namespace zelvoni::platform
