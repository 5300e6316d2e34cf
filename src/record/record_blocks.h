#pragma once
// The time-history lines of a record, block by block.
//
// Every step is evaluated on its own in closed form, and the free vibration
// after the pulse needs only the state of the last step inside the pulse,
// which is worked out first: so any block of steps can be computed without
// the ones before it. With two threads each takes every other block,
// computes its steps, renders its lines into text of its own and, when the
// block's turn comes, hands the text to the two files: the blocks go out in
// order, and the lines are those of the steps computed one after the other,
// to the byte.
#include <cstdint>
#include <cstdio>

#include "core/response.h"
#include "record/channel.h"

namespace pexmoor {

inline constexpr std::int32_t kBlockSteps = 16384;

struct RecordOptions {
    int threads = 2;                // 1, or 2: a second thread computes every other block
    std::FILE* progress = nullptr;  // where a long record shows its progress; null: nowhere
};

// The lines of every step of the grid, to the displacement and the
// acceleration file. The text of the blocks in hand is the writer's own,
// allocated for the call and freed after it.
void writeRecord(const Stepper& start, const TimeGrid& grid, Channel& displacementFile, Channel& accelerationFile,
                 const RecordOptions& options);

}  // namespace pexmoor
