#pragma once
// The time grid of the response: a hundred steps per period of mode 2 (or
// over the pulse, when it would get fewer than fifty), over ten periods of
// mode 1 (or 1.2 pulse durations, when the pulse is longer).
#include <cstdint>

#include "core/modes.h"

namespace pexmoor {

struct TimeGrid {
    Real dt;               // time step, sec
    std::int32_t nt = 0;   // steps; 0 for a record that is refused or empty
    bool tooLong = false;  // refused: more steps than a signed 32-bit count holds
};
TimeGrid timeGrid(const Frequencies& f, Real dur);

}  // namespace pexmoor
