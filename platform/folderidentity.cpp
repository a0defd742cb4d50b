#include "platform/folderidentity.h"

#include <sys/stat.h>

namespace zelvoni::platform {

std::optional<FolderIdentity> folderIdentity(const boost::filesystem::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace zelvoni::platform
