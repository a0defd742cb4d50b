#include "cli/settingsfile.h"

#include "cli/clioptions.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& reason)
{
    throw UsageError("cannot read the settings file '" + path + "': " + reason);
}

} // namespace

Settings readSavedSettings(const std::string& path, bool mustExist)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT && !mustExist)
            return {};
        refuse(path, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        refuse(path, std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        refuse(path, "it is a folder, not a settings file");
    if (!S_ISREG(status.st_mode))
        refuse(path, "not a regular file");
    if (status.st_size > kMaxSettingsFileSize)
        refuse(path, "larger than 1 MiB");
    // Read it through once, so that a read error is reported instead of taken for missing keys.
    char buffer[16 * 1024];
    long total = 0;
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(path, std::strerror(errno));
        if (got == 0)
            break;
        total += got;
        if (total > kMaxSettingsFileSize)
            refuse(path, "larger than 1 MiB");
    }
    return loadSettingsFile(path);
}

} // namespace zelvoni
