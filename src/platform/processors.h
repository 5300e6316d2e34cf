#pragma once
// The processors this process may run on: its affinity, which a CPU set, a
// container or a batch scheduler's allocation narrows, rather than every
// core of the machine.

namespace pexmoor {

// At least 1; every core of the machine where the system cannot say.
unsigned usableProcessors();

}  // namespace pexmoor
