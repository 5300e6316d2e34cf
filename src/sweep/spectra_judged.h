#pragma once
// The one case's shock response spectra judged against the curves of the
// limits on them, as the design answer judges a case's.
#include <vector>

#include "core/spectrum.h"
#include "design/question.h"

namespace pexmoor::sweep {

struct SpectrumJudged {
    design::Limit limit;
    double exceedance = 0.0;  // the largest ratio of the spectrum to its curve, lowered by the margin
    double hz = 0.0;          // where it lies
};

// Each limit on a spectrum in `question`, judged on `spectra` (an
// acceleration's, in the core's units).
std::vector<SpectrumJudged> judgeSpectra(const design::Question& question, ShockSpectra spectra, UnitSystem units);

}  // namespace pexmoor::sweep
