#pragma once
// An interrupt (Ctrl+C, SIGINT or SIGTERM; on Windows the console's Ctrl+C
// and Ctrl+Break) turned into a request to stop the work, for a companion
// that must clean up: the work ends soon, the outputs are abandoned, and the
// program ends as the interrupt would have ended it.
#include <atomic>

namespace pexmoor::companion {

class InterruptWatch {
public:
    // Sets `stop` when an interrupt arrives, from now until destroyed.
    explicit InterruptWatch(std::atomic<bool>& stop);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The interrupt that arrived, or 0.
    int signal() const;
};

// Once the program has cleaned up (its outputs abandoned): when an interrupt
// arrived during a watch, ends the program as the interrupt would have ended
// it, by the default action of its signal (on Windows, exit status 130);
// otherwise returns.
void endIfInterrupted();

}  // namespace pexmoor::companion
