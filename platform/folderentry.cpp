#include "platform/folderentry.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace zelvoni {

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

} // namespace

boost::system::error_code listFolder(const boost::filesystem::path& folder,
                                     std::vector<FolderEntry>& entries)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {errno, boost::system::system_category()};
    boost::system::error_code error;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                error.assign(errno, boost::system::system_category());
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back({entry->d_name, typeOf(entry->d_type)});
    }
    ::closedir(dir);
    return error;
}

} // namespace zelvoni
