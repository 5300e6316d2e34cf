/*
 * Each limit in the question that is on a spectrum gets the exceedance of its curve and the
 * frequency where it lies; limits on other quantities are skipped.
 */
#include "sweep/spectra_judged.h"

#include "design/judge.h"

namespace pexmoor::sweep {

std::vector<SpectrumJudged> judgeSpectra(const design::Question& question, ShockSpectra spectra, UnitSystem units)
{
    // The curves are in G, as specifications give them.
    toSpecificationUnits(spectra, SpectrumKind::Acceleration, units);
    // Indexed by spectrumOf: base, mass 1, mass 2. The spectra arrive as a copy, so the conversion
    // above leaves the caller's alone.
    const std::vector<double>* of[design::kSpectrumCount] = {&spectra.base, &spectra.mass[0], &spectra.mass[1]};
    std::vector<SpectrumJudged> judged;
    for (const design::Limit& l : question.limits) {
        if (!design::isSpectrum(l.quantity)) continue;
        SpectrumJudged j;
        j.limit = l;
        design::exceedance(*of[design::spectrumOf(l.quantity)], spectra.freq, design::allowedAt(l, spectra.freq),
                           j.exceedance, j.hz);
        judged.push_back(j);
    }
    return judged;
}

}  // namespace pexmoor::sweep
