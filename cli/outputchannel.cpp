/*
 * Sends text to a descriptor with write(2), at once or through a buffer, and remembers the first
 * error for good. write() and flush() both end in writeOut(), which calls fail() when the system
 * refuses; text given after that is dropped. Destroying a channel does not write what is still
 * buffered, so flush() has to come last.
 */
#include "cli/outputchannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelvoni {

namespace {

// Enough to keep a long verbose listing to few system calls.
constexpr std::size_t kBufferLimit = 64 * 1024;

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

OutputChannel::OutputChannel(int fd, bool buffered)
    : fd_(fd), buffered_(buffered), terminal_(::isatty(fd) == 1)
{
}

void OutputChannel::write(std::string_view text)
{
    if (failed())
        return;
    if (!buffered_) {
        writeOut(text);
        return;
    }
    buffer_.append(text);
    if (buffer_.size() >= kBufferLimit)
        flush();
}

void OutputChannel::flush()
{
    if (buffer_.empty())
        return;
    // The text leaves buffer_ first because a failing writeOut() calls fail(), which clears
    // buffer_ while the view would still point into it.
    std::string pending;
    pending.swap(buffer_);
    if (!failed())
        writeOut(pending);
}

void OutputChannel::fail(int error)
{
    if (!failed())
        error_ = error;
    buffer_.clear();
}

std::string OutputChannel::errorText() const
{
    return failed() ? std::strerror(error_) : "";
}

void OutputChannel::writeOut(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return;
        }
        // The system may take only part: if 10 of 30 bytes went out, the next round offers the
        // other 20.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

ClosedStreams occupyClosedStandardStreams()
{
    ClosedStreams closed;
    for (int fd = 0; fd <= 2; ++fd) {
        if (isOpen(fd))
            continue;
        // open() returns the lowest free number, which is this one.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        if (fd == 1)
            closed.out = true;
        if (fd == 2)
            closed.err = true;
    }
    return closed;
}

} // namespace zelvoni
