#include "platform/uniquefd.h"

#include <cerrno>
#include <unistd.h>

namespace zelvoni::platform {

boost::system::error_code lastSystemError()
{
    return {errno, boost::system::system_category()};
}

void UniqueFd::reset(int fd) noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

boost::system::error_code UniqueFd::close() noexcept
{
    if (fd_ < 0)
        return {};
    // Linux releases the descriptor even when close fails (EINTR included): never retry.
    const bool failed = ::close(release()) != 0;
    return failed ? lastSystemError() : boost::system::error_code{};
}

} // namespace zelvoni::platform
