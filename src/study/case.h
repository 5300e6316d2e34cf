#pragma once
// One case of the sweep, computed by the physics core as pexmoor computes
// it: the modes, the time grid and the peaks of every quantity over the
// same steps, in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "core/modes.h"
#include "core/peaks.h"
#include "core/time_grid.h"
#include "study/grid.h"

namespace pexmoor::study {

enum class Status {
    Ok,
    Refused,    // a record too long for the step count
    NoSteps,    // nt <= 0: a duration of 0 or below, for one
    NotFinite,  // a not-a-number or an infinity in the results
};

const char* statusText(Status s);

// The words for a status: its name in the table ("no steps"), a case of it
// in a sentence ("a case with no steps"), and why such a case has no peaks
// (a report's sentence; empty for ok).
struct StatusWords {
    const char* name;
    const char* aCase;
    const char* noPeaks;
};
const StatusWords& statusWords(Status s);

// The extremes of one quantity, each with its time; not-a-numbers unless
// the case is ok.
struct QuantityExtremes {
    double max, maxTime, min, minTime;
    double largestMagnitude() const;  // max(|max|, |min|)
};

struct CaseResult {
    CaseInputs inputs;  // the matrices filled in for the chain form
    double fn[2];       // Hz
    double dt;          // sec
    std::int32_t nt;
    Status status;
    QuantityExtremes quantity[kQuantityCount];
    double gain[2];        // largest |acceleration| of each mass over |amp|
    bool stopped = false;  // asked to stop before the peaks were found: not a result
    // With a design limit on a shock response spectrum, of the base pulse,
    // mass 1 and mass 2: the largest ratio of the spectrum to the curve it
    // must stay under, and the frequency (Hz) where it lies; not-a-numbers
    // when not asked.
    double spectrumRatio[3] = {kNoValue, kNoValue, kNoValue};
    double spectrumAt[3] = {kNoValue, kNoValue, kNoValue};
    static constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
};

// The system pexmoor keeps for these answers; for the chain form the
// matrices as typed go into `inputs` too.
System caseSystem(CaseInputs& inputs);

// A case as the core takes it: its inputs (the chain form's matrices filled
// in), the system pexmoor keeps for them, its modes and its time grid. The
// one place every face builds a case from.
struct CaseModel {
    CaseInputs inputs;
    System system;
    Modes modes;
    TimeGrid grid;
};
CaseModel caseModel(const CaseInputs& inputs);

// The peaks by recurrence, made exact by the closed form at every step that
// could hold an extreme (responsePeaks); `work` says how, when given. A
// `stop` set by another thread ends a long case soon, as stopped.
CaseResult computeCase(const CaseInputs& inputs);
CaseResult computeCase(const CaseInputs& inputs, PeakWork* work, const StopFlag* stop = nullptr);

// Several cases at once, out[j] (and work[j], when given) for inputs[j],
// each exactly as computeCase gives it: their records share the
// recurrence's lanes.
void computeCases(const CaseInputs* inputs, std::size_t count, CaseResult* out, PeakWork* work = nullptr,
                  const StopFlag* stop = nullptr);

// The same with the closed form at every step (closedFormPeaks): the same
// table, byte for byte, more slowly; kept to compare with.
CaseResult computeCaseClosedForm(const CaseInputs& inputs);
CaseResult computeCaseClosedForm(const CaseInputs& inputs, PeakWork* work, const StopFlag* stop);

// How a case is computed: as the sweep computes it, or (to compare) by the
// closed form at every step.
using CaseComputer = CaseResult (*)(const CaseInputs&, PeakWork*, const StopFlag*);
// The same, or a computation that adds to it (a design's spectra).
using CaseCompute = std::function<CaseResult(const CaseInputs&, PeakWork*, const StopFlag*)>;

}  // namespace pexmoor::study
