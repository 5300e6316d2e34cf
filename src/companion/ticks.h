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
    std::vector<double> minor;        // grid lines without labels (logarithmic axes)
};

// About `wanted` ticks for the finite values lo ≤ hi. With `extend` the
// axis ends on the round values just outside lo and hi; without it the
// axis is exactly lo to hi with the ticks inside. A zero span is widened
// around its value.
Axis chooseTicks(double lo, double hi, int wanted, bool extend);

// A logarithmic axis as an engineer reads one: from the 1, 2 or 5 times a
// power of ten at or below lo to the one at or above hi (0 < lo <= hi, both
// finite; other values give 1 to 10), its ticks labelled at each power of
// ten and, over at most three decades, at 2 and 5 times them, with the
// other whole multiples (3, 4, 6 to 9) as minor lines. Over more than three
// decades the axis ends on powers of ten; over very many, only every so
// many of them are labelled and there are no minor lines. Labels are plain
// decimals, scale 0.
Axis logTicks(double lo, double hi);

// "×10⁻⁶" for scale -6, "" for scale 0.
std::string scaleText(int scale);

}  // namespace pexmoor::companion
