// Holds off SIGINT, SIGTERM and SIGHUP while playlists are being written.
#pragma once

namespace zelvoni {

// While a guard lives, the first SIGINT, SIGTERM or SIGHUP only prints a note and is remembered:
// the run goes on to its end, so that no playlist is left half-written. A second one ends the
// process at once. Destroying the guard restores the default handling; when a signal was held,
// the process then ends by it (its caller sees the usual status of a process killed by it).
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Ends the process by the signal that was held, if any; otherwise restores the default
    // handling and returns.
    void release();

private:
    bool released_ = false;
};

}  // namespace zelvoni
