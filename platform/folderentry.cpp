#include "platform/folderentry.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelvoni::platform {

namespace {

FolderEntry::Type typeOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return FolderEntry::Type::RegularFile;
    case DT_DIR:
        return FolderEntry::Type::Folder;
    case DT_LNK:
        return FolderEntry::Type::Link;
    case DT_UNKNOWN:
        return FolderEntry::Type::Unknown;
    default:
        return FolderEntry::Type::Other;
    }
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

void FolderListing::add(std::string_view name, std::uint64_t inode, FolderEntry::Type type)
{
    entries.push_back({inode, static_cast<std::uint32_t>(names_.size()),
                       static_cast<std::uint16_t>(name.size()), type});
    names_.append(name).push_back('\0');
}

boost::system::error_code listFolderAt(int folderFd, FolderListing& listing)
{
    // getdents64 straight into one buffer: no folder stream to allocate and no second
    // descriptor, as a walk keeps the folder's own descriptor for what follows.
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        const ssize_t n = ::getdents64(folderFd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastSystemError();
        }
        if (n == 0)
            return {};
        for (ssize_t pos = 0; pos < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name))
                listing.add(entry->d_name, static_cast<std::uint64_t>(entry->d_ino),
                            typeOf(entry->d_type));
        }
    }
}

int openLeavingAccessTimeAt(int dirFd, const char* name, int flags)
{
    // Reading a file or listing a folder changes its access time once its contents changed
    // (relatime), which each run that writes playlists does: a journalled inode update per
    // folder and per playlist looked into, which threads side by side then queue for, and which
    // a playlist about to be deleted gets for nothing. The program has no use for that time, so
    // it asks the system to leave it where the system allows that (O_NOATIME is for the file's
    // owner); once the system refuses, it no longer asks.
    static std::atomic<bool> refused = false;
    if (!refused.load(std::memory_order_relaxed)) {
        const int fd = ::openat(dirFd, name, flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
        refused.store(true, std::memory_order_relaxed);
    }
    return ::openat(dirFd, name, flags);
}

boost::system::error_code openFolderAt(int dirFd, const char* name, UniqueFd& folder)
{
    const int fd = openLeavingAccessTimeAt(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto error = fd < 0 ? lastSystemError() : boost::system::error_code{};
    folder.reset(fd);
    return error;
}

FolderEntry::Type followedTypeAt(int dirFd, const char* name, boost::system::error_code& ec)
{
    ec.clear();
    struct stat info {};
    if (::fstatat(dirFd, name, &info, 0) != 0) {
        ec = lastSystemError();
        return FolderEntry::Type::Unknown;
    }
    if (S_ISREG(info.st_mode))
        return FolderEntry::Type::RegularFile;
    if (S_ISDIR(info.st_mode))
        return FolderEntry::Type::Folder;
    return FolderEntry::Type::Other;
}

} // namespace zelvoni::platform
