#include "platform/folderidentity.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni::platform {

namespace {

FolderIdentity identityOf(const struct stat& info)
{
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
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
    if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0 ||
        named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return std::nullopt;
    return path;
}

bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace zelvoni::platform
