// Turns SIGINT, SIGTERM and SIGHUP into a stop request for the run.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <stop_token>
#include <thread>

namespace zelvoni {

// Ends the process by `signal`'s default action, from whichever thread calls it, as if the
// signal had arrived with its default handling: the parent sees the process ended by it.
[[noreturn]] void endBySignal(int signal);

// How a signal that was noted becomes the stop request.
enum class SignalWatch {
    // A thread of the SignalStop takes it up at once: a watch, which waits between its runs, or
    // a run on several threads.
    Thread,
    // The run takes it up itself, calling takeUp() at each of its reports: a run on one thread.
    // The process then keeps that single thread, and the C library and the kernel give its
    // system calls, locks and reference counts their cheaper single-threaded paths.
    Run,
};

// While a SignalStop lives, the three signals have a handler of its own, whichever thread of
// the process they are sent to. The first one requests a stop through the stop source and calls
// `onFirst` once it is taken up, outside the handler (no code of the run runs inside it); a
// second one ends the process at once by its default action. A signal that was ignored when the
// program started (nohup) stays ignored.
//
// The handler only notes the signal. With SignalWatch::Thread it also wakes the watching thread
// through a pipe that never blocks it; should the wake-up be lost (a write that fails), the
// thread still finds the signal within a tenth of a second. One SignalStop at a time in a
// process.
class SignalStop {
  public:
    SignalStop(std::stop_source stop, std::function<void(int)> onFirst,
               SignalWatch how = SignalWatch::Thread);
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal that requested the stop, or 0.
    int signal() const;

    // When a signal was noted and not yet taken up: requests the stop and calls `onFirst`, once
    // whichever threads call it. Costs an atomic load when none was. From any thread, never from
    // a signal handler.
    void takeUp();

    // Stops taking signals and restores their handling. When one was taken, it is taken up if it
    // was not yet, and the process then ends by that signal, as a process stopped by it should:
    // its parent (a shell, a script) sees it, with the status 128 + N. Returns only when no
    // signal was taken.
    void finish();

  private:
    void watch();
    void stopWatching();
    void restore();

    std::stop_source stop_;
    std::function<void(int)> onFirst_;
    struct sigaction previous_[3] = {};
    bool handled_[3] = {};
    int wakeRead_ = -1, wakeWrite_ = -1; // the process's wake-up pipe
    std::atomic<bool> finishing_{false};
    std::atomic<bool> takenUp_{false};
    std::thread thread_;
    bool finished_ = false;
};

} // namespace zelvoni
