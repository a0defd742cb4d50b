#include "cli/interruptguard.h"

#include <csignal>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace zelvoni {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t heldSignal = 0;

extern "C" void holdSignal(int signal)
{
    if (heldSignal != 0) {
        // Asked twice: stop now, by the default action of this signal.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    heldSignal = signal;
    static const char note[] = "zelvoni-cli: interrupted; finishing the run so that no playlist is "
                               "left half-written (interrupt again to stop at once)\n";
    // write() is safe in a signal handler; a failed note changes nothing.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, note, sizeof note - 1);
}

struct sigaction previous[std::size(kSignals)];

}  // namespace

InterruptGuard::InterruptGuard()
{
    heldSignal = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = holdSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls, so the run's reads and writes go on undisturbed.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &previous[i]);
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (previous[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &action, nullptr);
    }
}

InterruptGuard::~InterruptGuard() { release(); }

void InterruptGuard::release()
{
    if (released_)
        return;
    released_ = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    if (const int signal = heldSignal) {
        heldSignal = 0;
        std::raise(signal);
    }
}

}  // namespace zelvoni
