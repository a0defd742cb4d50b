#include "platform/filesystemkind.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace zelvoni::platform {

bool onRemoteFileSystem(int fd)
{
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    // The magic numbers of linux/magic.h (and of the file systems that keep theirs apart).
    constexpr std::uint32_t kRemote[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE
        0x01021997, // 9P
        0x00C36400, // Ceph
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x73757245, // Coda
        0x564C,     // NCP
        0x47504653, // GPFS
        0x0BD00BD0, // Lustre
        0x013111A8, // IBRIX
    };
    const auto type = static_cast<std::uint32_t>(info.f_type);
    return std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote);
}

} // namespace zelvoni::platform
