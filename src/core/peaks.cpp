#include "core/peaks.h"

namespace pexmoor {

Real quantityOf(const Step& step, Quantity q)
{
    switch (q) {
    case kDisplacement1:
        return step.displacement[0];
    case kDisplacement2:
        return step.displacement[1];
    case kDeflection:
        return step.displacement[1] - step.displacement[0];
    case kAcceleration1:
        return step.acceleration[0];
    case kAcceleration2:
        return step.acceleration[1];
    case kQuantityCount:
        break;
    }
    return 0.0;
}

void keepPeaks(Peaks& peaks, std::int32_t i, const Step& step)
{
    for (int k = 0; k < kQuantityCount; ++k) {
        QuantityPeaks& p = peaks.quantity[k];
        const Real value = quantityOf(step, static_cast<Quantity>(k));
        if (!isFinite(value)) {
            if (p.nonFiniteFrom < 0) p.nonFiniteFrom = i;
            continue;
        }
        // Strict comparisons: an extreme met again keeps its first step.
        if (!p.anyFinite || value > p.largest.value) p.largest = {value, i};
        if (!p.anyFinite || value < p.smallest.value) p.smallest = {value, i};
        p.anyFinite = true;
    }
}

Peaks responsePeaks(const System& system, const Modes& modes, const TimeGrid& grid)
{
    Peaks peaks;
    Stepper r = startResponse(system, modes, grid);
    for (std::int32_t i = 0; i < grid.nt; ++i) keepPeaks(peaks, i, responseAt(r, i));
    return peaks;
}

}  // namespace pexmoor
