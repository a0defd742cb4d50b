#include "platform/newfile.h"

#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zelvoni::platform {

boost::system::error_code writeNewFile(const boost::filesystem::path& file,
                                       std::string_view content)
{
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        return lastSystemError();

    boost::system::error_code error;
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = lastSystemError();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const boost::system::error_code closed = fd.close();
    if (!error)
        error = closed;
    if (error)
        ::unlink(file.c_str());
    return error;
}

} // namespace zelvoni::platform
