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

boost::system::error_code writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastSystemError();
        }
        if (n == 0)  // a device that takes nothing more: never loop on it
            return boost::system::errc::make_error_code(boost::system::errc::no_space_on_device);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace zelvoni::platform
