#include "core/peaks.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/recurrence.h"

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

namespace {

// Steps between two looks at the stop flag.
constexpr std::int32_t kStopEvery = 4096;

bool stopAsked(const StopFlag* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

}  // namespace

Peaks closedFormPeaks(const System& system, const Modes& modes, const TimeGrid& grid, const StopFlag* stop)
{
    Peaks peaks;
    Stepper r = startResponse(system, modes, grid);
    for (std::int32_t i = 0; i < grid.nt; ++i) {
        if (i % kStopEvery == 0 && stopAsked(stop)) {
            peaks.stopped = true;
            return peaks;
        }
        keepPeaks(peaks, i, responseAt(r, i));
    }
    return peaks;
}

namespace {

// The extremes of one block's recurrence values, widened by their bound.
// For a value r of the block and its bound B, with the bound widened to
//   W = B + (R + B) 2^-50,  R = the largest |r| of the block,
// the computed r + W is at least the exact r + B, and r - W at most r - B:
// each rounds by at most u (R + W), well inside the margin. So a step whose
// closed-form value is an extreme M passes the tests below whatever the
// rounding: r + W >= r + B >= M >= any r' - B' >= the computed r' - W'.
struct BlockRange {
    double top[kQuantityCount];     // at least every r + B of the block
    double bottom[kQuantityCount];  // at most every r - B
    double widened[kQuantityCount];
    double above[kQuantityCount];  // at most every r - B: the largest value is at least this
    double below[kQuantityCount];  // at least every r + B
};

// The range from each quantity's largest and smallest value of the block.
BlockRange rangeFrom(const double largestOf[kQuantityCount], const double smallestOf[kQuantityCount],
                     const double bound[kQuantityCount])
{
    BlockRange range;
    for (int q = 0; q < kQuantityCount; ++q) {
        const double largest = largestOf[q], smallest = smallestOf[q];
        const double R = std::fabs(largest) > std::fabs(smallest) ? std::fabs(largest) : std::fabs(smallest);
        const double w = bound[q] + (R + bound[q]) * 0x1p-50;
        range.widened[q] = w;
        range.top[q] = largest + w;
        range.bottom[q] = smallest - w;
        range.above[q] = largest - w;
        range.below[q] = smallest + w;
    }
    return range;
}

BlockRange rangeOf(const double (*value)[PeakRecurrence::kBlock], int n, const double bound[kQuantityCount])
{
    double largest[kQuantityCount], smallest[kQuantityCount];
    for (int q = 0; q < kQuantityCount; ++q) {
        largest[q] = value[q][0], smallest[q] = value[q][0];
        for (int k = 1; k < n; ++k) {
            largest[q] = value[q][k] > largest[q] ? value[q][k] : largest[q];
            smallest[q] = value[q][k] < smallest[q] ? value[q][k] : smallest[q];
        }
    }
    return rangeFrom(largest, smallest, bound);
}

// What the record's extremes are known to lie beyond, so far.
struct Known {
    double largestAbove[kQuantityCount];  // the largest value is at least this
    double smallestBelow[kQuantityCount];
    Known()
    {
        for (int q = 0; q < kQuantityCount; ++q) {
            largestAbove[q] = -std::numeric_limits<double>::infinity();
            smallestBelow[q] = std::numeric_limits<double>::infinity();
        }
    }
    void take(const BlockRange& range)
    {
        for (int q = 0; q < kQuantityCount; ++q) {
            if (range.above[q] > largestAbove[q]) largestAbove[q] = range.above[q];
            if (range.below[q] < smallestBelow[q]) smallestBelow[q] = range.below[q];
        }
    }
    // Whether a block may hold an extreme.
    bool mayHold(const double top[kQuantityCount], const double bottom[kQuantityCount]) const
    {
        for (int q = 0; q < kQuantityCount; ++q) {
            if (top[q] >= largestAbove[q] || bottom[q] <= smallestBelow[q]) return true;
        }
        return false;
    }
};

struct CandidateBlock {
    std::int64_t block;
    double top[kQuantityCount], bottom[kQuantityCount];
};

// Blocks kept as candidates at most; beyond, every block is gone through
// again. Memory does not grow with the record.
constexpr std::size_t kCandidateBlocks = 1024;

}  // namespace

Peaks responsePeaks(const System& system, const Modes& modes, const TimeGrid& grid, PeakWork* work,
                    const StopFlag* stop, LaneWidth lanes)
{
    PeakRecurrence rec(system, modes, grid);
    const auto closedForm = [&] {
        if (work) *work = {false, grid.nt > 0 ? grid.nt : 0};
        return closedFormPeaks(system, modes, grid, stop);
    };
    // The flag is looked at once every kStopEvery / kBlock blocks.
    constexpr std::int64_t kStopBlocks = kStopEvery / PeakRecurrence::kBlock;
    Peaks stoppedPeaks;
    stoppedPeaks.stopped = true;
    if (!rec.usable()) return closedForm();

    double value[kQuantityCount][PeakRecurrence::kBlock];
    double bound[kQuantityCount];
    // First pass: the recurrence alone, for what the extremes lie beyond and
    // the blocks that may hold them; whole blocks of a phase kLanes at a
    // time side by side, then taken one by one in block order.
    Known known;
    std::vector<CandidateBlock> candidates;
    bool everyBlock = false;
    const std::int64_t blocks = rec.blockCount();
    constexpr int kLanes = PeakRecurrence::kLanes;
    double largest[kQuantityCount][kLanes], smallest[kQuantityCount][kLanes], laneBound[kLanes][kQuantityCount];
    int lane = kLanes;  // block b's lane among those computed side by side; kLanes: none
    for (std::int64_t b = 0; b < blocks; ++b) {
        if (b % kStopBlocks == 0 && stopAsked(stop)) return stoppedPeaks;
        const int n = rec.blockSize(b);
        if (lane + 1 < kLanes) {
            ++lane;
        } else if (lanes != LaneWidth::None && rec.lanesFrom(b)) {
            rec.extremes(b, lanes, largest, smallest, laneBound);
            lane = 0;
        } else {
            lane = kLanes;
        }
        BlockRange range;
        if (lane < kLanes) {
            double most[kQuantityCount], least[kQuantityCount];
            for (int q = 0; q < kQuantityCount; ++q) most[q] = largest[q][lane], least[q] = smallest[q][lane];
            range = rangeFrom(most, least, laneBound[lane]);
        } else {
            rec.run(b, value, bound);
            range = rangeOf(value, n, bound);
        }
        known.take(range);
        if (everyBlock || !known.mayHold(range.top, range.bottom)) continue;
        if (candidates.size() == kCandidateBlocks) {
            std::size_t kept = 0;
            for (const CandidateBlock& c : candidates) {
                if (known.mayHold(c.top, c.bottom)) candidates[kept++] = c;
            }
            candidates.resize(kept);
            if (kept > kCandidateBlocks / 2) {
                everyBlock = true;
                candidates.clear();
                continue;
            }
        }
        CandidateBlock c;
        c.block = b;
        for (int q = 0; q < kQuantityCount; ++q) {
            c.top[q] = range.top[q];
            c.bottom[q] = range.bottom[q];
        }
        candidates.push_back(c);
    }
    std::size_t kept = 0;
    for (const CandidateBlock& c : candidates) {
        if (known.mayHold(c.top, c.bottom)) candidates[kept++] = c;
    }
    candidates.resize(kept);
    // A bound too wide to leave few candidates: the closed form at every
    // step costs less.
    if (!everyBlock && static_cast<std::int64_t>(kept) * 10 > blocks * 9) return closedForm();

    // Second pass: the steps that may hold an extreme, evaluated by the
    // closed form in ascending order and kept as the closed form at every
    // step keeps them. Every step whose value is an extreme is among them,
    // so the extremes and their first steps are those of every step.
    rec.restart();
    Peaks peaks;
    std::int64_t evaluated = 0;
    const auto goThrough = [&](std::int64_t b) {
        const int n = rec.blockSize(b);
        const std::int32_t first = rec.blockFirst(b);
        rec.run(b, value, bound);
        const BlockRange range = rangeOf(value, n, bound);
        if (!known.mayHold(range.top, range.bottom)) return;
        for (int k = 0; k < n; ++k) {
            double top[kQuantityCount], bottom[kQuantityCount];
            for (int q = 0; q < kQuantityCount; ++q) {
                top[q] = value[q][k] + range.widened[q];
                bottom[q] = value[q][k] - range.widened[q];
            }
            if (!known.mayHold(top, bottom)) continue;
            const std::int32_t i = first + k;
            keepPeaks(peaks, i, responseAt(rec.closedForm(i), i));
            ++evaluated;
        }
    };
    if (everyBlock) {
        for (std::int64_t b = 0; b < blocks; ++b) {
            if (b % kStopBlocks == 0 && stopAsked(stop)) return stoppedPeaks;
            goThrough(b);
        }
    } else {
        std::int64_t gone = 0;
        for (const CandidateBlock& c : candidates) {
            if (gone++ % kStopBlocks == 0 && stopAsked(stop)) return stoppedPeaks;
            goThrough(c.block);
        }
    }
    if (work) *work = {true, evaluated};
    return peaks;
}

}  // namespace pexmoor
