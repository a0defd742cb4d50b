#include "platform/modulepath.h"

#include <boost/filesystem.hpp>

namespace zelvoni::platform {

std::string modulePath()
{
    // The kernel's link to the executable; read_symlink grows its buffer until the whole
    // target fits.
    boost::system::error_code ec;
    const boost::filesystem::path exe = boost::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

} // namespace zelvoni::platform
