// File times the path library does not offer.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>

namespace zelvoni::platform {

// The creation time of `file` in whole seconds since 1970-01-01 UTC (negative before): its
// birth time when the file system records one, else its last modification time. Links are
// followed. On failure sets `ec` to the system's error number and returns 0.
std::int64_t fileBirthTime(const boost::filesystem::path& file, boost::system::error_code& ec);

} // namespace zelvoni::platform
