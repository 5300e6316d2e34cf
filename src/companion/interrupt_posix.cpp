#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "companion/interrupt.h"

namespace pexmoor::companion {

namespace {

// A signal handler reaches the watch's flag only through a static: the one
// place the companions keep one. Both are lock-free atomics, which a handler
// may store to.
std::atomic<std::atomic<bool>*> watched{nullptr};
std::atomic<int> arrived{0};
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void onInterrupt(int sig)
{
    arrived.store(sig);
    if (std::atomic<bool>* stop = watched.load()) stop->store(true);
}

}  // namespace

InterruptWatch::InterruptWatch(std::atomic<bool>& stop)
{
    watched.store(&stop);
    arrived.store(0);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int k = 0; k < 2; ++k) {
        sigaction(kSignals[k], nullptr, &previous[k]);
        // A signal ignored when the program started (a job in the background
        // of a shell without job control) stays ignored.
        if (previous[k].sa_handler == SIG_IGN) continue;
        sigaction(kSignals[k], &action, nullptr);
    }
}

InterruptWatch::~InterruptWatch()
{
    for (int k = 0; k < 2; ++k) sigaction(kSignals[k], &previous[k], nullptr);
    watched.store(nullptr);
}

int InterruptWatch::signal() const { return arrived.load(); }

void endIfInterrupted()
{
    const int sig = arrived.load();
    if (sig == 0) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

}  // namespace pexmoor::companion
