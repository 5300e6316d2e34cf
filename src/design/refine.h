#pragma once
// Refining between grid values: where a limit stops holding (by halving),
// and where a quantity is smallest or largest (by golden section), each
// point a computed row. A point that cannot be had (a case not ok, one whose
// record would cost more steps than the budget allows, a cancel) halts the
// search where it is, and says why.
#include <functional>

#include "design/judge.h"

namespace pexmoor::design {

// Crossings and extremes are located to this width, relative to the value.
inline constexpr double kRelativeWidth = 1e-4;
inline constexpr int kMostRefineSteps = 200;

enum class Halt {
    None,       // the search went to its width
    NotOk,      // a point between came out not ok (refused, no steps, not finite)
    Budget,     // a point between would take more steps than the budget
    Cancelled,  // asked to stop
};

// A point computed between grid values, or why it was not.
struct Probed {
    Judged row;
    Halt halt = Halt::None;
    double steps = 0.0;  // the steps its record would take, when over the budget
};
using Probe = std::function<Probed(double x)>;

// Why and where a search stopped short of its width.
struct Halted {
    Halt halt = Halt::None;
    double at = 0.0;     // the point that could not be had
    double steps = 0.0;  // for Halt::Budget
};

// The last value found to hold between `inside`, which holds, and `outside`,
// which does not, halving on the axis the values were spaced on.
struct Crossing {
    double inside;
    Halted halted;
};
Crossing findCrossing(double inside, double outside, bool logAxis, const Probe& probe,
                      const std::function<bool(const Judged&)>& holds);

// The point of [lo, hi] where `value` of the computed row is smallest, by
// golden section to the width; every point computed is handed to `seen`.
Halted goldenSection(double lo, double hi, const Probe& probe, const std::function<double(const Judged&)>& value,
                     const std::function<void(const Judged&)>& seen);

}  // namespace pexmoor::design
