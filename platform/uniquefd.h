// Owners for what the system hands out and must be closed again: file descriptors and folder
// streams. Each closes what it holds when it goes out of scope, so no path through the code can
// leak one; `close` is there for the callers that must know whether closing succeeded (a file
// written through the descriptor is complete only when its close succeeded).
#pragma once

#include <boost/system/error_code.hpp>

#include <dirent.h>

#include <memory>
#include <string_view>
#include <utility>

namespace zelvoni::platform {

// The system's last error number as an error code.
boost::system::error_code lastSystemError();

// Sole owner of one open file descriptor (or of none, -1).
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Gives up ownership without closing; the caller owns the descriptor returned.
    int release() noexcept { return std::exchange(fd_, -1); }

    // Closes the descriptor held, if any, and takes `fd` instead. Errors of the close are lost.
    void reset(int fd = -1) noexcept;

    // Closes the descriptor held and returns the error of that close (none when nothing was
    // held). The descriptor is released in any case, as the system does.
    boost::system::error_code close() noexcept;

private:
    int fd_ = -1;
};

struct DirStreamCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Sole owner of an open folder stream (from opendir or fdopendir); closing it also closes the
// descriptor fdopendir took over.
using DirStream = std::unique_ptr<DIR, DirStreamCloser>;

// Writes all of `data` to `fd`, continuing after short writes and interruptions; the system's
// error when a write fails.
boost::system::error_code writeAll(int fd, std::string_view data);

} // namespace zelvoni::platform
