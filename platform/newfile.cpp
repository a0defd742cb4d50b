#include "platform/newfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zelvoni {

namespace {

boost::system::error_code lastError()
{
    return {errno, boost::system::system_category()};
}

} // namespace

boost::system::error_code writeNewFile(const boost::filesystem::path& file,
                                       std::string_view content)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return lastError();

    boost::system::error_code error;
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = lastError();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && !error)
        error = lastError();
    if (error)
        ::unlink(file.c_str());
    return error;
}

} // namespace zelvoni
