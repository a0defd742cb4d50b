// Turns SIGINT, SIGTERM and SIGHUP into a stop request for the run.
#pragma once

#include "platform/uniquefd.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace zelvoni {

// Ends the process by `signal`'s default action, from whichever thread calls it, as if the
// signal had arrived with its default handling: the parent sees the process ended by it.
[[noreturn]] void endBySignal(int signal);

// While a SignalStop lives, the three signals are blocked in every thread and taken by a thread
// of its own (no handler runs inside the run's code). The first one requests a stop through the
// stop source and calls `onFirst` on that thread; a second one ends the process at once by its
// default action. A signal that was ignored when the program started (nohup) stays ignored.
//
// Create it before any other thread, so that every thread inherits the blocked signals.
class SignalStop {
  public:
    SignalStop(std::stop_source stop, std::function<void(int)> onFirst);
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal that requested the stop, or 0.
    int signal() const { return signal_.load(); }

    // Stops taking signals and restores their handling. When one was taken, the process then
    // ends by that signal, as a process stopped by it should: its parent (a shell, a script)
    // sees it, with the status 128 + N. Returns only when no signal was taken.
    void finish();

  private:
    void take();
    void restore();

    std::stop_source stop_;
    std::function<void(int)> onFirst_;
    sigset_t taken_{};
    sigset_t previousMask_{};
    platform::UniqueFd signals_; // signalfd of the taken signals
    platform::UniqueFd wakeRead_, wakeWrite_;
    std::atomic<int> signal_{0};
    std::thread thread_;
    bool finished_ = false;
};

} // namespace zelvoni
