#include "platform/folderidentity.h"

#include <sys/stat.h>

namespace zelvoni::platform {

namespace {

FolderIdentity identityOf(const struct stat& info)
{
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace

std::optional<FolderIdentity> folderIdentity(const boost::filesystem::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FolderIdentity> folderIdentity(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

} // namespace zelvoni::platform
