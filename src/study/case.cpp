/*
 * Builds and computes one case of the sweep. caseModel turns the inputs into the stored system,
 * its modes and its time grid. resultBeforePeaks fills the frequencies, step and step count, sets
 * every extreme and gain to not-a-number, and stops on a refused or empty grid. The peaks then
 * come from the recurrence or the closed form, and resultOfPeaks turns them into extremes with
 * times, a status and gains. computeCases does the same for many cases, batching only those with
 * steps into one responsePeaks call and scattering the results back by index.
 */
#include "study/case.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/modes.h"
#include "core/time_grid.h"

namespace pexmoor::study {

namespace {

// Fills every extreme and gain before the peaks are known, so a refused, empty or non-finite case
// still shows not-a-numbers.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

double magnitude(double x) { return std::fabs(x); }

}  // namespace

namespace {

// One entry per Status, in the enum's order; the static_assert below pins that order because
// statusWords indexes this table by the enumerator's value.
constexpr StatusWords kWords[] = {
    {"ok", "a case ok", ""},
    {"refused", "a case pexmoor refuses (too many steps)",
     "No peaks: pexmoor refuses this record, too long for its count of time steps."},
    {"no steps", "a case with no steps", "No peaks: the record has no time steps (a pulse duration of 0 or below)."},
    {"not finite", "a case not finite",
     "No peaks: values that are not finite (an infinity or a not-a-number) in the results."},
};
static_assert(static_cast<int>(Status::Ok) == 0 && static_cast<int>(Status::Refused) == 1 &&
              static_cast<int>(Status::NoSteps) == 2 && static_cast<int>(Status::NotFinite) == 3);

}  // namespace

const StatusWords& statusWords(Status s)
{
    const int i = static_cast<int>(s);
    // A value outside 0..3 gets the ok words instead of reading past the four entries.
    return kWords[i >= 0 && i < 4 ? i : 0];
}

const char* statusText(Status s) { return statusWords(s).name; }

double QuantityExtremes::largestMagnitude() const
{
    // A tie goes to max; for example max 2 and min -3 give 3.
    return magnitude(max) >= magnitude(min) ? magnitude(max) : magnitude(min);
}

System caseSystem(CaseInputs& in)
{
    Matrix2 M, K;
    // The chain form's matrices are written back into `in`, which is why the inputs are taken by
    // non-const reference and the result's inputs show them.
    if (in.chain) {
        chainMatrices(Chain{in.m1, in.k1, in.m2, in.k2}, M, K);
        in.m11 = M.v[0][0].value;
        in.m12 = M.v[0][1].value;
        in.m22 = M.v[1][1].value;
        in.k11 = K.v[0][0].value;
        in.k12 = K.v[0][1].value;
        in.k22 = K.v[1][1].value;
    }
    // As the dialogue stores the answers: m21 = m12, k21 = k12, English
    // masses and amplitudes through the gravity factor.
    System s;
    s.M.v[0][0] = storedMass(in.m11, in.units);
    s.M.v[0][1] = storedMass(in.m12, in.units);
    s.M.v[1][0] = storedMass(in.m12, in.units);
    s.M.v[1][1] = storedMass(in.m22, in.units);
    s.K.v[0][0] = in.k11;
    s.K.v[0][1] = in.k12;
    s.K.v[1][0] = in.k12;
    s.K.v[1][1] = in.k22;
    s.damp[0] = in.zeta1;
    s.damp[1] = in.zeta2;
    s.dur = in.dur;
    s.amp = storedAmplitude(in.amp, in.units);
    s.gravityFactor = gravityFactorOf(in.units);
    return s;
}

CaseModel caseModel(const CaseInputs& inputs)
{
    CaseModel c;
    c.inputs = inputs;
    // caseSystem runs on the model's own copy, so the chain-form matrices land in c.inputs and the
    // caller's inputs stay as given.
    c.system = caseSystem(c.inputs);
    c.modes = analyseModes(c.system.M, c.system.K);
    c.grid = timeGrid(c.modes.frequencies, c.system.dur);
    return c;
}

namespace {

// What a case's result holds before its peaks; false when it has none to
// find (a grid refused, no steps).
bool resultBeforePeaks(const CaseModel& model, CaseResult& r)
{
    const Modes& modes = model.modes;
    const TimeGrid& grid = model.grid;
    r.inputs = model.inputs;
    r.fn[0] = modes.frequencies.fn[0].value;
    r.fn[1] = modes.frequencies.fn[1].value;
    r.dt = grid.dt.value;
    r.nt = grid.nt;
    for (QuantityExtremes& q : r.quantity) q = {kNotANumber, kNotANumber, kNotANumber, kNotANumber};
    r.gain[0] = r.gain[1] = kNotANumber;

    // Checked before nt, so a grid that is both too long and empty reports Refused.
    if (grid.tooLong) {
        r.status = Status::Refused;
        return false;
    }
    if (grid.nt <= 0) {
        r.status = Status::NoSteps;
        return false;
    }
    return true;
}

// The result from the case's peaks.
void resultOfPeaks(const CaseModel& model, const Peaks& peaks, CaseResult& r)
{
    // A stopped case returns with its extremes and gains still not-a-numbers and its status left
    // unset here.
    if (peaks.stopped) {
        r.stopped = true;
        return;
    }
    // Ok needs finite frequencies and dt, and every quantity must have some finite value and a
    // negative nonFiniteFrom.
    bool finite = std::isfinite(r.fn[0]) && std::isfinite(r.fn[1]) && std::isfinite(r.dt);
    for (const QuantityPeaks& q : peaks.quantity) finite = finite && q.anyFinite && q.nonFiniteFrom < 0;
    if (!finite) {
        r.status = Status::NotFinite;
        return;
    }
    r.status = Status::Ok;
    // The time of a step as pexmoor writes it: the step number times dt.
    auto timeOf = [&](const Extreme& e) { return (Real(static_cast<double>(e.step)) * model.grid.dt).value; };
    for (int q = 0; q < kQuantityCount; ++q) {
        const QuantityPeaks& p = peaks.quantity[q];
        r.quantity[q] = {p.largest.value.value, timeOf(p.largest), p.smallest.value.value, timeOf(p.smallest)};
    }
    // The shock amplification, in the unit of the acceleration file and of amp.
    const Real amplitude = magnitude(model.inputs.amp);
    r.gain[0] = (Real(r.quantity[kAcceleration1].largestMagnitude()) / amplitude).value;
    r.gain[1] = (Real(r.quantity[kAcceleration2].largestMagnitude()) / amplitude).value;
}

CaseResult caseResult(const CaseInputs& inputs, bool closedForm, PeakWork* work, const StopFlag* stop)
{
    CaseResult r;
    const CaseModel model = caseModel(inputs);
    if (!resultBeforePeaks(model, r)) return r;
    // closedFormPeaks is not handed `work`, so it is set here from the grid's step count instead.
    if (closedForm && work) *work = {false, model.grid.nt};
    const Peaks peaks = closedForm ? closedFormPeaks(model.system, model.modes, model.grid, stop)
                                   : responsePeaks(model.system, model.modes, model.grid, work, stop);
    resultOfPeaks(model, peaks, r);
    return r;
}

}  // namespace

CaseResult computeCase(const CaseInputs& inputs) { return caseResult(inputs, false, nullptr, nullptr); }

CaseResult computeCase(const CaseInputs& inputs, PeakWork* work, const StopFlag* stop)
{
    return caseResult(inputs, false, work, stop);
}

CaseResult computeCaseClosedForm(const CaseInputs& inputs) { return caseResult(inputs, true, nullptr, nullptr); }

CaseResult computeCaseClosedForm(const CaseInputs& inputs, PeakWork* work, const StopFlag* stop)
{
    return caseResult(inputs, true, work, stop);
}

void computeCases(const CaseInputs* inputs, std::size_t count, CaseResult* out, PeakWork* work, const StopFlag* stop)
{
    // Sized once and never resized, so the pointers taken into it for records stay valid until
    // responsePeaks returns.
    std::vector<CaseModel> models(count);
    std::vector<PeakRecord> records;
    std::vector<std::size_t> index;  // the case of each record
    for (std::size_t j = 0; j < count; ++j) {
        models[j] = caseModel(inputs[j]);
        // Each result and work is reset first, so a case skipped for having no peaks keeps only
        // what resultBeforePeaks gave it.
        out[j] = CaseResult{};
        if (work) work[j] = PeakWork{};
        if (!resultBeforePeaks(models[j], out[j])) continue;
        records.push_back({&models[j].system, &models[j].modes, &models[j].grid});
        index.push_back(j);
    }
    std::vector<Peaks> peaks(records.size());
    std::vector<PeakWork> works(work ? records.size() : 0);
    // One call for all records; index maps record k back to its case. With three cases where case
    // 1 has no steps, records hold cases 0 and 2 and index is {0, 2}.
    responsePeaks(records.data(), records.size(), peaks.data(), work ? works.data() : nullptr, stop);
    for (std::size_t k = 0; k < records.size(); ++k) {
        resultOfPeaks(models[index[k]], peaks[k], out[index[k]]);
        if (work) work[index[k]] = works[k];
    }
}

}  // namespace pexmoor::study
