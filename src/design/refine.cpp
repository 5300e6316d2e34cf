/*
 * Narrows a value between grid points through a caller-supplied probe: findCrossing halves the gap
 * between a holding and a failing value, and goldenSection shrinks an interval around a smallest
 * value. Both stop at kRelativeWidth, after kMostRefineSteps probes, or at the first probe that
 * halts, which is recorded with its reason and point.
 */
#include "design/refine.h"

#include <algorithm>
#include <cmath>

#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// Halfway on the axis the values were spaced on.
double midpoint(double a, double b, bool logAxis)
{
    // On a log axis this is the geometric mean, so 10 and 1000 give 100, halfway in log terms.
    if (logAxis) return (sqrt(Real(a)) * sqrt(Real(b))).value;
    return (Real(a) * 0.5 + Real(b) * 0.5).value;
}

}  // namespace

Crossing findCrossing(double inside, double outside, bool logAxis, const Probe& probe,
                      const std::function<bool(const Judged&)>& holds)
{
    Crossing c{inside, {}};
    double out = outside;
    for (int step = 0; step < kMostRefineSteps; ++step) {
        // The negated test also ends the loop on a NaN width; the width is relative to the current
        // inside value.
        if (!(std::fabs(out - c.inside) > kRelativeWidth * std::fabs(c.inside))) break;
        const double mid = midpoint(c.inside, out, logAxis);
        // Once floating point cannot split the gap, mid equals an end, and probing it again would
        // gain nothing.
        if (mid == c.inside || mid == out) break;
        const Probed p = probe(mid);
        if (p.halt != Halt::None) {
            c.halted = {p.halt, mid, p.steps};
            break;
        }
        (holds(p.row) ? c.inside : out) = mid;
    }
    return c;
}

Halted goldenSection(double lo, double hi, const Probe& probe, const std::function<double(const Judged&)>& value,
                     const std::function<void(const Judged&)>& seen)
{
    Halted halted;
    if (!(lo < hi)) return halted;
    const Real invPhi = 0.6180339887498949;
    auto valueAt = [&](double at, double& v) {
        const Probed p = probe(at);
        if (p.halt != Halt::None) {
            halted = {p.halt, at, p.steps};
            return false;
        }
        seen(p.row);
        v = value(p.row);
        return true;
    };
    Real a = lo, b = hi;
    Real c = b - (b - a) * invPhi, d = a + (b - a) * invPhi;
    double fc = 0.0, fd = 0.0;
    if (!valueAt(c.value, fc) || !valueAt(d.value, fd)) return halted;
    for (int step = 0; step < kMostRefineSteps; ++step) {
        // The width is measured against the larger end of the original interval, so the threshold
        // stays fixed as a and b move.
        if (!((b - a).value > kRelativeWidth * std::max(std::fabs(lo), std::fabs(hi)))) break;
        // The interior point with the smaller value is kept and reused, so each step costs one
        // probe.
        if (fc <= fd) {
            b = d, d = c, fd = fc;
            c = b - (b - a) * invPhi;
            if (!valueAt(c.value, fc)) break;
        } else {
            a = c, c = d, fc = fd;
            d = a + (b - a) * invPhi;
            if (!valueAt(d.value, fd)) break;
        }
    }
    return halted;
}

}  // namespace pexmoor::design
