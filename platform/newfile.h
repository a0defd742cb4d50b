// Creation of a file that must not exist yet.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <string_view>

namespace zelvoni::platform {

// Creates `file` exclusively (it fails if anything, even a dangling link, exists at that name)
// and writes `content` to it. Returns no error on success. When the file was created but
// writing or closing it failed, the incomplete file is removed again. A name that was taken
// gives boost::system::errc::file_exists.
boost::system::error_code writeNewFile(const boost::filesystem::path& file,
                                       std::string_view content);

} // namespace zelvoni::platform
