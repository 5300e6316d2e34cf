#pragma once
// The time-history lines of a record, block by block.
//
// Every step is evaluated on its own in closed form, and the free vibration
// after the pulse needs only the state of the last step inside the pulse,
// which is worked out first: so any block of steps can be computed without
// the ones before it. Two threads take every other block each, compute its
// steps, render its lines into text of their own and, when the block's turn
// comes, hand the text to the two files: the blocks go out in order, and
// the lines are those of the steps computed one after the other, to the byte.
#include <pthread.h>

#include <cstddef>

#include "response/progress.h"
#include "response/response.h"

namespace pexmoor {

inline constexpr std::int32_t kBlockSteps = 16384;

// Room for one line of either file: it is at most 48 characters (a time of
// 12, two negative values of 12, the separators and CR LF).
inline constexpr std::size_t kLineRoom = 64;

struct BlockText {
    char displacement[kBlockSteps * kLineRoom];
    char acceleration[kBlockSteps * kLineRoom];
    std::size_t displacementLength = 0;
    std::size_t accelerationLength = 0;
};

struct RecordBlocks {
    RunState* s = nullptr;
    ResponseStepper start;  // the mode constants and the state carried out of the pulse
    std::int32_t blocks = 0;
    int threads = 1;        // 1, or 2 when the second thread runs
    BlockText text[2];      // the text of each thread's block
    std::int32_t turn = 0;  // the block whose text goes to the files next
    Progress progress;
    pthread_t second{};
    pthread_mutex_t lock{};
    pthread_cond_t turnPassed{};
};

// The last step of the record inside the pulse (t <= dur); -1 when none is.
std::int32_t lastPulseStep(const RunState& s);

}  // namespace pexmoor
