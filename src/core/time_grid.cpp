#include "core/time_grid.h"

namespace pexmoor {

TimeGrid timeGrid(const Frequencies& f, Real dur)
{
    TimeGrid g;
    // A hundred steps per period of mode 2 ...
    g.dt = (1.0 / (f.omegan[1] / kTwoPi)) * 0.01;
    // ... or a hundred over the pulse when it would get fewer than fifty.
    // A comparison with a not-a-number side counts as satisfied.
    if (!(dur * 0.02 >= g.dt)) g.dt = dur * 0.01;

    // Ten periods of mode 1, or 1.2 pulse durations when the pulse is longer.
    const Real T1 = kTwoPi / f.omegan[0];
    Real quotient = (T1 * 10.0) / g.dt;
    if (!(T1 >= dur)) quotient = (dur * 1.2) / g.dt;

    // Cut toward zero to a signed 32-bit count; a quotient that is not a
    // finite number gives no steps, one beyond the count refuses the record.
    if (!isFinite(quotient)) {
        g.nt = 0;
    } else if (quotient >= 2147483648.0 || quotient <= -2147483649.0) {
        g.nt = 0;
        g.tooLong = true;
    } else {
        g.nt = static_cast<std::int32_t>(quotient.value);
    }
    return g;
}

}  // namespace pexmoor
