#pragma once
// Axis ticks at round values, 1, 2 or 5 times a power of ten, with labels
// that read at a glance: plain decimals for ordinary sizes, and for very
// small or very large values a common power of ten in steps of three, shown
// once beside the unit (×10⁻⁶ m) instead of on every label.
#include <string>
#include <vector>

namespace pexmoor::companion {

struct Axis {
    double lo = 0.0, hi = 1.0;  // the range the axis shows
    std::vector<double> ticks;
    std::vector<std::string> labels;  // UTF-8, negative values with the sign −
    int scale = 0;                    // each label is its tick divided by 10^scale
};

// About `wanted` ticks for the finite values lo ≤ hi. With `extend` the
// axis ends on the round values just outside lo and hi; without it the
// axis is exactly lo to hi with the ticks inside. A zero span is widened
// around its value.
Axis chooseTicks(double lo, double hi, int wanted, bool extend);

// "×10⁻⁶" for scale -6, "" for scale 0.
std::string scaleText(int scale);

}  // namespace pexmoor::companion
