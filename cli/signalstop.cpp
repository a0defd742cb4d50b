#include "cli/signalstop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

namespace zelvoni {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// How long the watching thread waits for a wake-up before it looks for itself.
constexpr int kLookEveryMs = 100;

// What the handler shares with the watching thread: lock-free atomics only, which a handler may
// touch.
std::atomic<int> takenSignal{0};
std::atomic<int> wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The wake-up pipe, made once and never closed: a handler still running on another thread while
// a SignalStop ends must not write into a descriptor that was closed and handed out again.
struct WakePipe {
    int read = -1, write = -1;
};
const WakePipe& wakePipe()
{
    static const WakePipe pipe = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("cannot take the stop signals");
        return WakePipe{fds[0], fds[1]};
    }();
    return pipe;
}

// Writes one byte into the non-blocking wake-up pipe. A full pipe already holds a wake-up; any
// other failure (a full disk the system reports for pipes too, a write refused) leaves the
// watcher to find out for itself at its next look: nothing waits on it.
void wake(int fd)
{
    if (fd < 0)
        return;
    while (::write(fd, "!", 1) < 0 && errno == EINTR) {
    }
}

extern "C" void onStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    if (takenSignal.compare_exchange_strong(none, signal)) {
        wake(wakeFd.load());
    } else {
        // Asked twice: the process ends now, by this signal's default action. It is blocked
        // while its handler runs, and so delivered as soon as the handler returns.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
        ::raise(signal);
    }
    errno = savedErrno;
}

bool ignoredAtStart(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

[[noreturn]] void endBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Pending in this thread, then unblocked here: delivered before pthread_sigmask returns.
    ::pthread_kill(::pthread_self(), signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached; should the signal somehow not end the process, end it with its status.
    ::_exit(128 + signal);
}

SignalStop::SignalStop(std::stop_source stop, std::function<void(int)> onFirst, SignalWatch how)
    : stop_(std::move(stop)), onFirst_(std::move(onFirst))
{
    takenSignal.store(0);
    if (how == SignalWatch::Thread) {
        const WakePipe& pipe = wakePipe();
        wakeRead_ = pipe.read;
        wakeWrite_ = pipe.write;
        wakeFd.store(wakeWrite_);
        // The watcher first, so that a signal is taken up from the moment its handler is there.
        thread_ = std::thread([this] { watch(); });
    }

    struct sigaction handler {};
    handler.sa_handler = onStopSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART; // the run's system calls go on as if nothing happened
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (!ignoredAtStart(kSignals[i]))
            handled_[i] = ::sigaction(kSignals[i], &handler, &previous_[i]) == 0;
}

SignalStop::~SignalStop()
{
    if (!finished_) {
        // Leaving without finish() (an exception): the signals get their handling back.
        stopWatching();
        restore();
    }
}

int SignalStop::signal() const
{
    return takenSignal.load();
}

void SignalStop::watch()
{
    pollfd woken{wakeRead_, POLLIN, 0};
    while (!finishing_.load()) {
        if (::poll(&woken, 1, kLookEveryMs) > 0) {
            char drained[64];
            while (::read(wakeRead_, drained, sizeof drained) > 0) {
            }
        }
        takeUp();
    }
}

void SignalStop::takeUp()
{
    const int signal = takenSignal.load();
    if (signal == 0 || takenUp_.exchange(true))
        return;
    stop_.request_stop();
    if (onFirst_)
        onFirst_(signal);
}

void SignalStop::stopWatching()
{
    finishing_.store(true);
    if (!thread_.joinable())
        return;
    wake(wakeWrite_); // or the watcher's next look
    thread_.join();
}

void SignalStop::finish()
{
    if (finished_)
        return;
    finished_ = true;
    stopWatching();
    // Handling restored first: a signal from now on has its old effect, and one that came
    // before is seen below.
    restore();
    if (const int signal = takenSignal.load()) {
        takeUp(); // told even when it came after the run's last report
        endBySignal(signal);
    }
}

void SignalStop::restore()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (handled_[i]) {
            ::sigaction(kSignals[i], &previous_[i], nullptr);
            handled_[i] = false;
        }
    wakeFd.store(-1);
}

} // namespace zelvoni
