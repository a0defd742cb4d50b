/*
 * Identifies open folders by device and inode number, and judges whether a whole tree can be
 * walked without asking each folder for these. resolvedFolderPath turns a descriptor into a path
 * and checks it against that descriptor. listingIdentifiesFolders takes a resolved path, narrows
 * by file system type first, then has mountedBelow search the mount table for anything inside the
 * tree. A failed system call ends in an empty optional or false, and no state is kept between
 * calls.
 */
#include "platform/folderidentity.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zelvoni::platform {

namespace {

FolderIdentity identityOf(const struct stat& info)
{
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

// A mount point as the mount table writes it: space, tab, newline and backslash as "\ooo".
std::string unescapedMountPoint(std::string_view field)
{
    std::string point;
    point.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // At the last character substr starts at the end and gives an empty view, so a trailing
        // backslash fails the length test and is copied as it is.
        const std::string_view digits = field.substr(i + 1, 3);
        if (field[i] == '\\' && digits.size() == 3 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
            // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space. The digits are skipped here,
            // the backslash by the loop.
            point.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                              (digits[2] - '0')));
            i += 3;
        } else {
            point.push_back(field[i]);
        }
    }
    return point;
}

} // namespace

std::optional<FolderIdentity> folderIdentity(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<std::string> resolvedFolderPath(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(self.c_str(), path.data(), path.size());
    // A full buffer may be a cut path; a removed folder is named "... (deleted)".
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/')
        return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    struct stat named {}, open {};
    // The name counts only if it still leads to the open folder, which drops a path that was
    // renamed meanwhile or that another mount now covers.
    if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0 ||
        named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return std::nullopt;
    return path;
}

bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    // The general test would look for a slash at index 1 and so miss "/mnt".
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash: below "/music" lies "/music/a", but not
    // "/music2".
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool mountedBelow(std::string_view mountInfo, const std::string& folder)
{
    while (!mountInfo.empty()) {
        const std::size_t end = std::min(mountInfo.find('\n'), mountInfo.size());
        std::string_view line = mountInfo.substr(0, end);
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
        if (line.empty())
            continue;
        // "36 35 98:0 /root /mnt/point rw,noatime ...": the mount point is the fifth field.
        for (int field = 0; field < 4; ++field) {
            const std::size_t space = line.find(' ');
            // A line with fewer than five fields counts as a mount, so that doubt leads to the
            // slower, careful walk.
            if (space == std::string_view::npos)
                return true;
            line.remove_prefix(space + 1);
        }
        const std::string point = unescapedMountPoint(line.substr(0, line.find(' ')));
        if (point != folder && isAtOrBelow(point, folder))
            return true;
    }
    return false;
}

bool listingIdentifiesFolders(int fd, const std::string& path)
{
    struct statfs info {};
    if (path.empty() || ::fstatfs(fd, &info) != 0)
        return false;
    // The magic numbers of linux/magic.h.
    constexpr std::uint32_t kListedByOwnInode[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // XFS
        0x01021994, // tmpfs
    };
    const auto type = static_cast<std::uint32_t>(info.f_type);
    if (std::find(std::begin(kListedByOwnInode), std::end(kListedByOwnInode), type) ==
        std::end(kListedByOwnInode))
        return false;
    std::ifstream table("/proc/self/mountinfo");
    std::ostringstream text;
    // Inserting a stream buffer that yields no character sets failbit, so a table that could not
    // be opened or is empty ends here.
    if (!(text << table.rdbuf()))
        return false;
    return !mountedBelow(text.str(), path);
}

} // namespace zelvoni::platform
