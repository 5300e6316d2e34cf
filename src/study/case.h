#pragma once
// One case of the sweep, computed by the physics core as pexmoor computes
// it: the modes, the time grid and the peaks of every quantity over the
// same steps, in memory.
#include <cstdint>

#include "core/peaks.h"
#include "study/grid.h"

namespace pexmoor::study {

enum class Status {
    Ok,
    Refused,    // a record too long for the step count
    NoSteps,    // nt <= 0: a duration of 0 or below, for one
    NotFinite,  // a not-a-number or an infinity in the results
};

const char* statusText(Status s);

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
    double gain[2];  // largest |acceleration| of each mass over |amp|
};

// The system pexmoor keeps for these answers; for the chain form the
// matrices as typed go into `inputs` too.
System caseSystem(CaseInputs& inputs);

// The peaks by recurrence, made exact by the closed form at every step that
// could hold an extreme (responsePeaks); `work` says how, when given.
CaseResult computeCase(const CaseInputs& inputs);
CaseResult computeCase(const CaseInputs& inputs, PeakWork* work);

// The same with the closed form at every step (closedFormPeaks): the same
// table, byte for byte, more slowly; kept to compare with.
CaseResult computeCaseClosedForm(const CaseInputs& inputs);

}  // namespace pexmoor::study
