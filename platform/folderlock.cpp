/*
 * Takes flock locks without waiting: an exclusive one on a folder itself, and through FoldersAbove
 * shared ones on the folders over it. lockAbove steps to the parent and hands over to lock, which
 * climbs by ".." to the root and keeps a descriptor and an identity for each lock it gets. The
 * descriptors carry the locks, so they must stay open until release() or the end of the object.
 */
#include "platform/folderlock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace zelvoni::platform {

namespace {

LockResult lockAs(int folderFd, int operation)
{
    while (::flock(folderFd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Unsupported;
    }
    return LockResult::Locked;
}

bool contains(const std::vector<FolderIdentity>& identities, const FolderIdentity& identity)
{
    return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

} // namespace

LockResult lockFolder(int folderFd)
{
    return lockAs(folderFd, LOCK_EX);
}

void unlockFolder(int folderFd)
{
    ::flock(folderFd, LOCK_UN);
}

LockResult FoldersAbove::lockAbove(int folderFd, const std::vector<FolderIdentity>& own)
{
    const UniqueFd parent(::openat(folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return parent ? lock(parent.get(), own) : LockResult::Unsupported;
}

LockResult FoldersAbove::lock(int folderFd, const std::vector<FolderIdentity>& own)
{
    // The way up goes through descriptors that need no read permission (O_PATH), so that a
    // folder that cannot be opened for the lock is passed over without ending the climb.
    UniqueFd current(::openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::optional<FolderIdentity> identity = current ? folderIdentity(current.get()) : std::nullopt;
    // Stays Unsupported when the climb adds no lock, even if that is because the folders are all
    // in `own` or already in locked_.
    LockResult result = LockResult::Unsupported;
    while (identity) {
        // flock treats separate openings of one folder as rivals even within a process, so a
        // shared request on a folder in `own` would meet the caller's exclusive lock and give
        // Busy.
        if (!contains(own, *identity) && !contains(locked_, *identity)) {
            // flock does not accept an O_PATH descriptor, hence a second, readable opening of the
            // same folder.
            UniqueFd readable(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const LockResult got = readable ? lockAs(readable.get(), LOCK_SH) : LockResult::Unsupported;
            // Locks taken lower down in this climb stay in held_ until release().
            if (got == LockResult::Busy)
                return got;
            if (got == LockResult::Locked) {
                held_.push_back(std::move(readable));
                locked_.push_back(*identity);
                result = got;
            }
        }
        UniqueFd parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        const std::optional<FolderIdentity> above = parent ? folderIdentity(parent.get()) : std::nullopt;
        if (!above || *above == *identity) // the root is its own parent
            break;
        current = std::move(parent);
        identity = above;
    }
    return result;
}

void FoldersAbove::release()
{
    held_.clear(); // closing a descriptor gives its lock up
    locked_.clear();
}

} // namespace zelvoni::platform
