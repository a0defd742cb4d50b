// One of the program's standard streams, written with plain system calls so that every failure
// is seen (a full disk behind standard output, a reader that went away, a closed descriptor).
#pragma once

#include <string>
#include <string_view>

namespace zelvoni {

class OutputChannel {
  public:
    // Writes to `fd`, which the channel does not own. A buffered channel collects text until
    // flush() or until enough has piled up; an unbuffered one writes each text at once.
    OutputChannel(int fd, bool buffered);
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    void write(std::string_view text);
    void flush();

    // Marks the channel as failed before anything was written, with the reason `error` (an
    // errno value): used when the descriptor was closed when the program started.
    void fail(int error);

    // True once a write failed; from then on the channel writes nothing more.
    bool failed() const { return error_ != 0; }
    // The errno value of the first failure, or 0.
    int error() const { return error_; }
    // The system's reason for the first failure ("No space left on device"), or "".
    std::string errorText() const;
    // True when the descriptor is a terminal.
    bool isTerminal() const { return terminal_; }
    int fd() const { return fd_; }

  private:
    void writeOut(std::string_view text);

    int fd_;
    bool buffered_;
    bool terminal_;
    int error_ = 0;
    std::string buffer_;
};

// Makes sure descriptors 0, 1 and 2 are open, so that no file the run opens can take one of
// their numbers (a playlist must never receive the summary). A closed one is pointed at
// /dev/null; returns, for standard output and standard error, whether each was closed.
struct ClosedStreams {
    bool out = false;
    bool err = false;
};
ClosedStreams occupyClosedStandardStreams();

} // namespace zelvoni
