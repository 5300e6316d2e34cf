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

// The flag is looked at once every kStopEvery / kBlock blocks.
constexpr std::int64_t kStopBlocks = kStopEvery / PeakRecurrence::kBlock;

// The search of one record's peaks: a first pass takes the recurrence's
// range of every block in block order, for what the extremes lie beyond and
// the blocks that may hold them; a second pass evaluates the steps that may
// hold an extreme by the closed form.
class RecordSearch {
public:
    explicit RecordSearch(const PeakRecord& record) : record_(record), rec_(*record.system, *record.modes, *record.grid)
    {
    }
    PeakRecurrence& recurrence() { return rec_; }

    // The first pass's range of block b, the blocks taken in order.
    void take(std::int64_t b, const BlockRange& range)
    {
        known_.take(range);
        if (everyBlock_ || !known_.mayHold(range.top, range.bottom)) return;
        if (candidates_.size() == kCandidateBlocks) {
            keepCandidates();
            if (candidates_.size() > kCandidateBlocks / 2) {
                everyBlock_ = true;
                candidates_.clear();
                return;
            }
        }
        CandidateBlock c;
        c.block = b;
        for (int q = 0; q < kQuantityCount; ++q) {
            c.top[q] = range.top[q];
            c.bottom[q] = range.bottom[q];
        }
        candidates_.push_back(c);
    }

    // The first pass one block at a time; false when stopped.
    bool firstPassAlone(const StopFlag* stop)
    {
        double value[kQuantityCount][PeakRecurrence::kBlock], bound[kQuantityCount];
        for (std::int64_t b = 0; b < rec_.blockCount(); ++b) {
            if (b % kStopBlocks == 0 && stopAsked(stop)) return false;
            rec_.run(b, value, bound);
            take(b, rangeOf(value, rec_.blockSize(b), bound));
        }
        return true;
    }

    // After the first pass: the peaks, stopped if the flag was set.
    Peaks finish(PeakWork* work, const StopFlag* stop)
    {
        Peaks stoppedPeaks;
        stoppedPeaks.stopped = true;
        keepCandidates();
        // A bound too wide to leave few candidates: the closed form at every
        // step costs less.
        const std::int64_t blocks = rec_.blockCount();
        if (!everyBlock_ && static_cast<std::int64_t>(candidates_.size()) * 10 > blocks * 9) {
            if (work) *work = {false, record_.grid->nt};
            return closedFormPeaks(*record_.system, *record_.modes, *record_.grid, stop);
        }
        // Second pass: the steps that may hold an extreme, evaluated by the
        // closed form in ascending order and kept as the closed form at
        // every step keeps them. Every step whose value is an extreme is
        // among them, so the extremes and their first steps are those of
        // every step.
        rec_.restart();
        Peaks peaks;
        std::int64_t evaluated = 0;
        double value[kQuantityCount][PeakRecurrence::kBlock], bound[kQuantityCount];
        const auto goThrough = [&](std::int64_t b) {
            const int n = rec_.blockSize(b);
            const std::int32_t first = rec_.blockFirst(b);
            rec_.run(b, value, bound);
            const BlockRange range = rangeOf(value, n, bound);
            if (!known_.mayHold(range.top, range.bottom)) return;
            for (int k = 0; k < n; ++k) {
                double top[kQuantityCount], bottom[kQuantityCount];
                for (int q = 0; q < kQuantityCount; ++q) {
                    top[q] = value[q][k] + range.widened[q];
                    bottom[q] = value[q][k] - range.widened[q];
                }
                if (!known_.mayHold(top, bottom)) continue;
                const std::int32_t i = first + k;
                keepPeaks(peaks, i, responseAt(rec_.closedForm(i), i));
                ++evaluated;
            }
        };
        if (everyBlock_) {
            for (std::int64_t b = 0; b < blocks; ++b) {
                if (b % kStopBlocks == 0 && stopAsked(stop)) return stoppedPeaks;
                goThrough(b);
            }
        } else {
            std::int64_t gone = 0;
            for (const CandidateBlock& c : candidates_) {
                if (gone++ % kStopBlocks == 0 && stopAsked(stop)) return stoppedPeaks;
                goThrough(c.block);
            }
        }
        if (work) *work = {true, evaluated};
        return peaks;
    }

private:
    // Drops the candidates that can no longer hold an extreme.
    void keepCandidates()
    {
        std::size_t kept = 0;
        for (const CandidateBlock& c : candidates_) {
            if (known_.mayHold(c.top, c.bottom)) candidates_[kept++] = c;
        }
        candidates_.resize(kept);
    }

    PeakRecord record_;
    PeakRecurrence rec_;
    Known known_;
    std::vector<CandidateBlock> candidates_;
    bool everyBlock_ = false;
};

}  // namespace

Peaks responsePeaks(const System& system, const Modes& modes, const TimeGrid& grid, PeakWork* work,
                    const StopFlag* stop, LaneWidth lanes)
{
    const PeakRecord record{&system, &modes, &grid};
    Peaks peaks;
    responsePeaks(&record, 1, &peaks, work, stop, lanes);
    return peaks;
}

void responsePeaks(const PeakRecord* records, std::size_t count, Peaks* peaks, PeakWork* work, const StopFlag* stop,
                   LaneWidth lanes)
{
    // The records the recurrence takes, each with its index; the others by
    // the closed form at every step.
    std::vector<RecordSearch> searches;
    std::vector<std::size_t> index;
    searches.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const PeakRecord& r = records[j];
        searches.emplace_back(r);
        if (searches.back().recurrence().usable() && searches.back().recurrence().blockCount() > 0) {
            index.push_back(j);
            continue;
        }
        searches.pop_back();
        if (work) work[j] = {false, r.grid->nt > 0 ? r.grid->nt : 0};
        peaks[j] = closedFormPeaks(*r.system, *r.modes, *r.grid, stop);
    }
    // From search s on, the peaks stopped.
    const auto stopFrom = [&](std::size_t s) {
        for (; s < searches.size(); ++s) {
            peaks[index[s]] = Peaks{};
            peaks[index[s]].stopped = true;
        }
    };
    const auto finish = [&](std::size_t s) {
        const std::size_t j = index[s];
        peaks[j] = searches[s].finish(work ? &work[j] : nullptr, stop);
    };
    if (lanes == LaneWidth::None) {
        for (std::size_t s = 0; s < searches.size(); ++s) {
            if (!searches[s].firstPassAlone(stop)) return stopFrom(s);
            finish(s);
            if (peaks[index[s]].stopped) return stopFrom(s);
        }
        return;
    }
    // The first pass with kLanes blocks side by side: the records' blocks
    // one after the other, record after record, filling the lanes in turn,
    // so that each record's blocks are taken in block order and a record's
    // last blocks share a register with the next one's first. A record is
    // finished as soon as its last block is taken.
    constexpr int kLanes = PeakRecurrence::kLanes;
    constexpr std::int64_t kStopGroups = kStopBlocks / kLanes;
    double largest[kQuantityCount][kLanes], smallest[kQuantityCount][kLanes], laneBound[kLanes][kQuantityCount];
    std::size_t next = 0;  // the search and the block the next lane takes
    std::int64_t nextBlock = 0;
    std::size_t finished = 0;  // searches finished, in order
    for (std::int64_t group = 0; next < searches.size(); ++group) {
        if (group % kStopGroups == 0 && stopAsked(stop)) return stopFrom(finished);
        PeakRecurrence::LaneBlock lane[kLanes];
        std::size_t laneSearch[kLanes];
        int filled = 0;
        for (; filled < kLanes && next < searches.size(); ++filled) {
            lane[filled] = {&searches[next].recurrence(), nextBlock};
            laneSearch[filled] = next;
            if (++nextBlock == searches[next].recurrence().blockCount()) {
                ++next;
                nextBlock = 0;
            }
        }
        PeakRecurrence::extremes(lane, lanes, largest, smallest, laneBound);
        for (int l = 0; l < filled; ++l) {
            double most[kQuantityCount], least[kQuantityCount];
            for (int q = 0; q < kQuantityCount; ++q) most[q] = largest[q][l], least[q] = smallest[q][l];
            RecordSearch& search = searches[laneSearch[l]];
            search.take(lane[l].block, rangeFrom(most, least, laneBound[l]));
            if (lane[l].block + 1 == search.recurrence().blockCount()) {
                finish(laneSearch[l]);
                if (peaks[index[laneSearch[l]]].stopped) return stopFrom(laneSearch[l] + 1);
                ++finished;
            }
        }
    }
}

}  // namespace pexmoor
