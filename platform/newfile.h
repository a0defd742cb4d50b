// Creation of files that must not exist yet and that nobody may see half-written.
#pragma once

#include "platform/uniquefd.h"

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <string>
#include <string_view>

namespace zelvoni::platform {

// A new file being written in a folder, under no name until it is published: an unnamed
// temporary file (O_TMPFILE) where the file system has them, else a hidden temporary name in
// the same folder. Publishing links it in under its name and fails when anything, even a
// dangling link, holds that name, so nothing is ever replaced. A file never published
// disappears with its owner, and a killed process leaves nothing behind (with the hidden-name
// fallback, at most the hidden name).
class NewFile {
public:
    NewFile() = default;
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // How the file is kept nameless until it is published.
    enum class Method {
        Unnamed,    // an unnamed file where the file system has them, else a hidden name
        HiddenName, // always a hidden temporary name
    };

    // Starts a new file in the folder open at `dirFd`, which must stay open until the file is
    // published or dropped.
    static boost::system::error_code create(int dirFd, NewFile& file,
                                            Method method = Method::Unnamed);

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    // The descriptor the file is written through, -1 when there is none.
    int fd() const noexcept { return fd_.get(); }

    // Appends `bytes` to the file.
    boost::system::error_code write(std::string_view bytes);

    // Gives the complete file the name `name` in its folder and closes it. A taken name gives
    // boost::system::errc::file_exists and leaves the file unpublished, so another name can be
    // tried; any other error drops the file.
    boost::system::error_code publish(const char* name);

    // Drops the file unpublished.
    void discard() noexcept;

private:
    UniqueFd fd_;
    int dirFd_ = -1;
    std::string tempName_; // the hidden name, when the folder took no unnamed file
};

// Creates `file` exclusively (it fails if anything, even a dangling link, exists at that name)
// holding `content`; readers see the whole file or none. A name that was taken gives
// boost::system::errc::file_exists; on any failure nothing is left behind.
boost::system::error_code writeNewFile(const boost::filesystem::path& file,
                                       std::string_view content);

} // namespace zelvoni::platform
