#include "platform/filetimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelvoni::platform {

std::int64_t fileBirthTime(const boost::filesystem::path& file, boost::system::error_code& ec)
{
    ec.clear();
    struct statx sx {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) {
        ec.assign(errno, boost::system::system_category());
        return 0;
    }
    // File systems without birth times (and kernels where the C library emulates statx) leave
    // STATX_BTIME out of the mask; the modification time is the best stand-in then.
    if (sx.stx_mask & STATX_BTIME)
        return sx.stx_btime.tv_sec;
    return sx.stx_mtime.tv_sec;
}

} // namespace zelvoni::platform
