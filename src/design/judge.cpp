/*
 * Judges computed cases against the question's limits. withSpectra wraps a case's compute once per
 * question: it works out each asked spectrum's allowed curve up front, and each case's result then
 * carries spectrumRatio and spectrumAt. A row is started by emptyRow and takes cases one at a time
 * through takeCase, so it keeps the worst value of each quantity. closeRow runs after the last
 * case and sets meets from the status and every limit. meetsText applies the same test to a single
 * case.
 */
#include "design/judge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/spectrum.h"
#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// Marks "no value": an unknown frequency or option value, and an allowed level outside a curve's
// range, which exceedance skips.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Judged emptyRow(std::uint64_t number, double x)
{
    Judged row;
    row.number = number;
    row.x = x;
    // -1 lies below any magnitude takeCase can bring, so under its strict comparison the first ok
    // case's value replaces it. A spectrum whose ratio stays -1 (no frequency inside its curve)
    // never does.
    std::fill(std::begin(row.magnitude), std::end(row.magnitude), -1.0);
    std::fill(std::begin(row.at), std::end(row.at), kNotANumber);
    std::fill(std::begin(row.hz), std::end(row.hz), kNotANumber);
    return row;
}

double judgedValue(const CaseResult& r, int q)
{
    // Peaks come first, then spectra. For example, q = kQuantityCount + 1 reads spectrumRatio[1],
    // mass 1's spectrum.
    return q < kQuantityCount ? r.quantity[q].largestMagnitude() : r.spectrumRatio[q - kQuantityCount];
}

// An exceedance of 0.5 gives about 6.02 dB, 1 gives 0 dB, and anything above 1 gives a negative
// margin.
double marginDb(double exceedance) { return -20.0 * std::log10(exceedance); }

std::vector<double> allowedAt(const Limit& limit, const std::vector<double>& freq)
{
    // Turns the dB margin into an amplitude factor: 6 dB gives 10^-0.3, about 0.501, which roughly
    // halves the curve; 0 dB gives 1.
    const double lowered = std::pow(10.0, -limit.marginDb / 20.0);
    std::vector<double> allowed;
    allowed.reserve(freq.size());
    for (double f : freq) {
        // Keeps SpectrumCurve::at within its contract of first <= f <= last. Frequencies outside
        // the curve get not-a-number, and exceedance skips them.
        const bool inside = f >= limit.curve.freq.front() && f <= limit.curve.freq.back();
        allowed.push_back(inside ? limit.curve.at(f) * lowered : kNotANumber);
    }
    return allowed;
}

void exceedance(const std::vector<double>& spectrum, const std::vector<double>& freq,
                const std::vector<double>& allowed, double& ratio, double& hz)
{
    // If every allowed value is not-a-number, the result stays ratio -1 and hz not-a-number.
    ratio = -1.0;
    hz = kNotANumber;
    for (std::size_t k = 0; k < freq.size(); ++k) {
        if (std::isnan(allowed[k])) continue;
        const double v = spectrum[k] / allowed[k];
        // The strict comparison keeps the first frequency on a tie: ratios 0.8, 1.2, 1.2 give 1.2
        // at the second frequency. A not-a-number ratio becomes infinity and ends the scan, since
        // nothing can exceed it.
        if (v > ratio || std::isnan(v)) {
            ratio = std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
            hz = freq[k];
            if (std::isnan(v)) break;
        }
    }
}

study::CaseCompute withSpectra(study::CaseCompute base, const Question& question)
{
    // Without a spectral limit, the case compute is returned unchanged and no spectra are
    // computed.
    if (!question.spectral()) return base;
    struct Judging {
        SpectrumSettings settings;
        // Each spectrum's curve lowered by the margin, at the spectrum's
        // frequencies within the curve's range; not-a-number outside it.
        std::vector<double> allowed[kSpectrumCount];
        bool asked[kSpectrumCount] = {};
    };
    // Shared by every copy of the returned function, so the allowed curves are worked out once per
    // question rather than once per case.
    auto judging = std::make_shared<Judging>();
    judging->settings.freq = question.spectrum.freq;
    // Damping ratio from Q: Q = 10 gives zeta = 0.05.
    judging->settings.zeta = 1.0 / (2.0 * question.spectrum.q);
    judging->settings.kind = SpectrumKind::Acceleration;
    for (const Limit& l : question.limits) {
        if (!isSpectrum(l.quantity)) continue;
        const int at = spectrumOf(l.quantity);
        judging->asked[at] = true;
        // A later limit on the same spectrum replaces an earlier one's allowed curve.
        judging->allowed[at] = allowedAt(l, question.spectrum.freq);
    }
    // Only the spectra some limit asks for are computed.
    for (int at = 0; at < kSpectrumCount; ++at) judging->settings.wanted[at] = judging->asked[at];
    return [base, judging](const study::CaseInputs& inputs, PeakWork* work, const StopFlag* stop) {
        CaseResult r = base(inputs, work, stop);
        // A stopped or failed case skips the spectra; its ratios stay as base left them.
        if (r.stopped || r.status != Status::Ok) return r;
        const study::CaseModel model = study::caseModel(inputs);
        // A copy per call, so this case's stop flag is set without writing to the shared settings.
        SpectrumSettings settings = judging->settings;
        settings.stop = stop;
        ShockSpectra spectra = shockSpectra(model.system, model.modes, model.grid, settings);
        if (spectra.stopped) {
            r.stopped = true;
            return r;
        }
        toSpecificationUnits(spectra, SpectrumKind::Acceleration, model.inputs.units);
        // The order must match the spectrum index: 0 the base pulse, 1 mass 1, 2 mass 2, as srs0
        // to srs2 name them.
        const std::vector<double>* of[kSpectrumCount] = {&spectra.base, &spectra.mass[0], &spectra.mass[1]};
        for (int at = 0; at < kSpectrumCount; ++at) {
            if (!judging->asked[at]) continue;
            // No spectrum to judge: taken as breaking the curve.
            if (!spectra.ok) {
                r.spectrumRatio[at] = std::numeric_limits<double>::infinity();
                r.spectrumAt[at] = kNotANumber;
                continue;
            }
            // The allowed curve was computed at question.spectrum.freq, and the spectra at
            // settings.freq, which is the same list. The two vectors line up index by index.
            exceedance(*of[at], spectra.freq, judging->allowed[at], r.spectrumRatio[at], r.spectrumAt[at]);
        }
        return r;
    };
}

void takeCase(Judged& row, const CaseResult& r, double worstValue)
{
    if (r.status != Status::Ok) {
        // Only the first case that is not ok names the row's status. Its magnitudes are not taken.
        if (row.status == Status::Ok) row.status = r.status;
        return;
    }
    for (int q = 0; q < kJudgedCount; ++q) {
        const double m = judgedValue(r, q);
        // Strictly larger: on a tie the first value in case order stays.
        if (m > row.magnitude[q]) {
            row.magnitude[q] = m;
            row.at[q] = worstValue;
            // Only spectra have a frequency; peaks keep not-a-number in hz.
            if (q >= kQuantityCount) row.hz[q] = r.spectrumAt[q - kQuantityCount];
        }
    }
}

bool holdsLimit(const Judged& row, const Limit& limit)
{
    // A not-a-number magnitude fails the comparison. A spectrum limit's value is 1, so it holds at
    // an exceedance of 1 or less.
    return row.status == Status::Ok && row.magnitude[limit.quantity] <= limit.value;
}

void closeRow(Judged& row, const Question& question)
{
    // A row that is not ok shows no partial magnitudes from the cases that were ok.
    if (row.status != Status::Ok) std::fill(std::begin(row.magnitude), std::end(row.magnitude), kNotANumber);
    row.meets = row.status == Status::Ok;
    // With no limits, meets is simply whether the row is ok.
    for (const Limit& l : question.limits) row.meets = row.meets && holdsLimit(row, l);
}

double marginPercent(const Limit& limit, double magnitude)
{
    // A limit of 10 with a magnitude of 8 gives 20%; a magnitude of 12 gives -20%.
    return (((Real(limit.value) - Real(magnitude)) / Real(limit.value)) * 100.0).value;
}

const char* meetsText(const Question& question, const CaseResult& r)
{
    if (r.status != Status::Ok) return "-";
    for (const Limit& l : question.limits) {
        // Written as a negation, so a not-a-number value (a spectrum not computed) counts as "no".
        if (!(judgedValue(r, l.quantity) <= l.value)) return "no";
    }
    return "yes";
}

}  // namespace pexmoor::design
