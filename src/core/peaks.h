#pragma once
// The largest and the smallest value of each quantity of a response, with
// the first step at which each occurs.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/response.h"

namespace pexmoor {

// Of a fixed type: the design numbers the spectra it judges after these
// (kQuantityCount + 0, 1, 2).
enum Quantity : int {
    kDisplacement1,  // relative displacement of mass 1
    kDisplacement2,  // relative displacement of mass 2
    kDeflection,     // spring between the masses: mass 2 minus mass 1
    kAcceleration1,  // acceleration of mass 1
    kAcceleration2,  // acceleration of mass 2
    kQuantityCount
};

struct Extreme {
    Real value;
    std::int32_t step = -1;  // its time is step * dt
};

struct QuantityPeaks {
    bool anyFinite = false;
    Extreme largest, smallest;        // over the finite values
    std::int32_t nonFiniteFrom = -1;  // first step whose value is not finite; -1: none
};

struct Peaks {
    QuantityPeaks quantity[kQuantityCount];
    bool stopped = false;  // asked to stop before every step was gone through: incomplete
};

// A request to stop a long record, set by another thread (a cancel); the
// peaks look at it every few hundred steps.
using StopFlag = std::atomic<bool>;

// The value of quantity q at a step.
Real quantityOf(const Step& step, Quantity q);

// Takes step i into the peaks.
void keepPeaks(Peaks& peaks, std::int32_t i, const Step& step);

// How the peaks of a record were found.
struct PeakWork {
    bool recurrence = false;      // by the recurrence; else the closed form at every step
    std::int64_t closedForm = 0;  // steps evaluated by the closed form
};

// The peaks over every step of the grid, exactly those of the closed form
// at every step (closedFormPeaks), found by recurrence where it can be
// bounded: only the steps that could hold an extreme are evaluated by the
// closed form.
// How many blocks (of one record or of several) the recurrence advances
// side by side in one SIMD register: two (SSE2, NEON and wherever else),
// four (AVX2) or eight (AVX-512); Widest: the widest this processor runs;
// None: one block at a time. The peaks are the same whatever the width.
enum class LaneWidth { Widest, None, Two, Four, Eight };

// Whether this processor (and build) runs `width`; Widest, None and Two
// run everywhere.
bool laneWidthRuns(LaneWidth width);

Peaks responsePeaks(const System& system, const Modes& modes, const TimeGrid& grid, PeakWork* work = nullptr,
                    const StopFlag* stop = nullptr, LaneWidth lanes = LaneWidth::Widest);

// A record whose peaks are asked for.
struct PeakRecord {
    const System* system;
    const Modes* modes;
    const TimeGrid* grid;
};

// The peaks of several records at once: peaks[j] (and work[j], when given)
// for records[j], each exactly as responsePeaks gives it alone. The
// records' blocks share the lanes, one record's last blocks beside the
// next one's first, so that short records fill them too. A stop ends the
// records not yet finished as stopped.
void responsePeaks(const PeakRecord* records, std::size_t count, Peaks* peaks, PeakWork* work = nullptr,
                   const StopFlag* stop = nullptr, LaneWidth lanes = LaneWidth::Widest);

// The peaks over every step of the grid, each step evaluated by the closed
// form as pexmoor evaluates it.
Peaks closedFormPeaks(const System& system, const Modes& modes, const TimeGrid& grid, const StopFlag* stop = nullptr);

}  // namespace pexmoor
