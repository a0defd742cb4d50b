#include "cli/signalstop.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace zelvoni {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

SignalStop::SignalStop(std::stop_source stop, std::function<void(int)> onFirst)
    : stop_(std::move(stop)), onFirst_(std::move(onFirst))
{
    sigemptyset(&taken_);
    for (const int signal : kSignals)
        if (!ignoredAtStart(signal))
            sigaddset(&taken_, signal);
    if (::pthread_sigmask(SIG_BLOCK, &taken_, &previousMask_) != 0)
        throw std::runtime_error("cannot block the stop signals");
    signals_ = platform::UniqueFd(::signalfd(-1, &taken_, SFD_CLOEXEC));
    int wake[2];
    if (!signals_ || ::pipe2(wake, O_CLOEXEC) != 0) {
        restore();
        throw std::runtime_error("cannot take the stop signals");
    }
    wakeRead_ = platform::UniqueFd(wake[0]);
    wakeWrite_ = platform::UniqueFd(wake[1]);
    thread_ = std::thread([this] { take(); });
}

SignalStop::~SignalStop()
{
    if (!finished_) {
        // Leaving without finish() (an exception): no signal ends the process from here.
        [[maybe_unused]] const auto w = ::write(wakeWrite_.get(), "x", 1);
        thread_.join();
        restore();
    }
}

void SignalStop::take()
{
    pollfd fds[2] = {{signals_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            continue; // EINTR: nothing here is interrupted by a signal, but stay safe
        if (fds[1].revents != 0)
            return;
        signalfd_siginfo info{};
        if (::read(signals_.get(), &info, sizeof info) != sizeof info)
            continue;
        const int signal = static_cast<int>(info.ssi_signo);
        int none = 0;
        if (signal_.compare_exchange_strong(none, signal)) {
            stop_.request_stop();
            if (onFirst_)
                onFirst_(signal);
        } else {
            endBySignal(signal); // asked twice: stop now
        }
    }
}

void SignalStop::finish()
{
    if (finished_)
        return;
    finished_ = true;
    [[maybe_unused]] const auto w = ::write(wakeWrite_.get(), "x", 1);
    thread_.join();
    if (const int signal = signal_.load())
        endBySignal(signal);
    restore();
}

void SignalStop::restore()
{
    // A signal that arrived after the thread stopped taking them is still pending: it is
    // delivered, by its default action, when the mask is restored.
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

} // namespace zelvoni
