#pragma once
// The steps of the response, computed a block ahead of their writing on a
// second thread: the arithmetic of one block overlaps the rendering and
// writing of the block before. Every step is evaluated as in line, in step
// order, so the lines are the same to the byte; where no second thread can
// be started the blocks are computed in line.
#include <pthread.h>

#include "response/response.h"

namespace pexmoor {

inline constexpr std::int32_t kBlockSteps = 4096;

struct StepBlock {
    HistoryStep step[kBlockSteps];
    std::int32_t count = 0;  // steps held
    bool full = false;       // computed and not yet written (shared with the second thread)
};

struct StepsAhead {
    const RunState* s = nullptr;
    ResponseStepper stepper;
    StepBlock block[2];  // one is written while the other is computed
    std::int32_t blocks = 0;
    std::int32_t taken = 0;  // blocks handed to the writer so far
    bool threaded = false;
    pthread_t worker{};
    pthread_mutex_t lock{};
    pthread_cond_t changed{};
};

// Starts the response (both modes at rest) and, for Threads::two, the
// second thread.
void startSteps(const RunState& s, StepsAhead& a, Threads threads);

// The next block of steps in step order; null after the last.
const StepBlock* nextBlock(StepsAhead& a);

// The block taken last has been written: its room may take further steps.
void doneWithBlock(StepsAhead& a);

// Waits for the second thread to end.
void finishSteps(StepsAhead& a);

}  // namespace pexmoor
