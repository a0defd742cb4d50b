#include "platform/folderentry.h"

#include "platform/uniquefd.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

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

} // namespace

boost::system::error_code listFolder(const boost::filesystem::path& folder,
                                     std::vector<FolderEntry>& entries)
{
    const DirStream dir(::opendir(folder.c_str()));
    if (!dir)
        return lastSystemError();
    boost::system::error_code error;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                error = lastSystemError();
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back({entry->d_name, typeOf(entry->d_type)});
    }
    return error;
}

} // namespace zelvoni::platform
