// The C interface (include/pexmoor.h): plain structs and arrays in and out
// over the core, the study and the design logic, every call on its own. No
// C++ exception leaves it: each becomes a status and a message.
#define PEXMOOR_BUILDING_LIBRARY
#include "pexmoor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/response.h"
#include "core/spectrum.h"
#include "design/answering.h"
#include "design/reading.h"
#include "design/units.h"
#include "numeric/people.h"
#include "numeric/version.h"
#include "study/case.h"
#include "study/grid.h"
#include "study/runner.h"

namespace {

using namespace pexmoor;
using namespace pexmoor::study;

// The shortest gap between two calls of the caller's progress; pexmoor_sweep also gives it to the
// runner as its tick.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// A message into the caller's buffer, cut short to fit, always ended.
void setMessage(char* message, size_t size, std::string_view text)
{
    // With no buffer or a size of 0 nothing is written. Otherwise the text is cut to size - 1
    // bytes and a NUL is added, so a size of 8 and a 20-byte text leave 7 bytes and the NUL.
    if (message == nullptr || size == 0) return;
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

// What a call gives back: its status, and its message written.
struct Reply {
    char* message;
    size_t size;
    // fail writes the message and hands the status back, so a body can end with return
    // reply.fail(...). ok writes the empty text, so a call that succeeds leaves "" in the buffer.
    int fail(int status, std::string_view text) const
    {
        setMessage(message, size, text);
        return status;
    }
    int ok() const { return fail(PEXMOOR_OK, ""); }
};

// Runs the body of a call, turning an exception into a status.
template <class Body>
int guarded(const Reply& reply, Body body)
{
    // Each exported function runs its body through here, so no exception crosses the C boundary.
    // bad_alloc is caught before std::exception, which it derives from; in the other order it
    // would be reported as PEXMOOR_ERROR_VALUE.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return reply.fail(PEXMOOR_ERROR_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return reply.fail(PEXMOOR_ERROR_VALUE, e.what());
    } catch (...) {
        return reply.fail(PEXMOOR_ERROR_VALUE, "an unexpected error");
    }
}

bool knownUnits(int units) { return units == PEXMOOR_ENGLISH || units == PEXMOOR_METRIC; }

const char* kUnitsMessage = "units: PEXMOOR_ENGLISH (1) or PEXMOOR_METRIC (2)";

// What is wrong with a case's fields, or nothing.
std::string caseProblem(const pexmoor_case& c)
{
    // Only the units and the chain flag are checked here; the numbers go to the core as given.
    if (!knownUnits(c.units)) return kUnitsMessage;
    if (c.chain != 0 && c.chain != 1) return "chain: 1 for the chain form, 0 for the matrix form";
    return "";
}

// The case checked; 0 when it can be computed, else the status already
// replied.
int checkCase(const pexmoor_case* c, const Reply& reply)
{
    // Returns PEXMOOR_OK (0) on success, so callers write if (const int status = checkCase(...))
    // return status; and a nonzero value already has its message written.
    if (c == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the case is a null pointer");
    const std::string problem = caseProblem(*c);
    return problem.empty() ? PEXMOOR_OK : reply.fail(PEXMOOR_ERROR_VALUE, problem);
}

// A field-for-field copy; chain is true only for exactly 1, and checkCase has already refused any
// value but 0 and 1.
CaseInputs inputsOf(const pexmoor_case& c)
{
    CaseInputs in;
    in.units = c.units;
    in.chain = c.chain == 1;
    in.m1 = c.m1;
    in.k1 = c.k1;
    in.m2 = c.m2;
    in.k2 = c.k2;
    in.m11 = c.m11;
    in.m12 = c.m12;
    in.m22 = c.m22;
    in.k11 = c.k11;
    in.k12 = c.k12;
    in.k22 = c.k22;
    in.zeta1 = c.zeta1;
    in.zeta2 = c.zeta2;
    in.dur = c.dur;
    in.amp = c.amp;
    return in;
}

// The reverse of inputsOf, for the grid's cases and for the inputs echoed in the peaks.
pexmoor_case caseOf(const CaseInputs& in)
{
    pexmoor_case c;
    c.units = in.units;
    c.chain = in.chain ? 1 : 0;
    c.m1 = in.m1;
    c.k1 = in.k1;
    c.m2 = in.m2;
    c.k2 = in.k2;
    c.m11 = in.m11;
    c.m12 = in.m12;
    c.m22 = in.m22;
    c.k11 = in.k11;
    c.k12 = in.k12;
    c.k22 = in.k22;
    c.zeta1 = in.zeta1;
    c.zeta2 = in.zeta2;
    c.dur = in.dur;
    c.amp = in.amp;
    return c;
}

// The status's enumerator passes through as its number, the cast that pexmoor_status_text makes in
// reverse.
void fillPeaks(const CaseResult& r, pexmoor_peaks_out& out)
{
    out.inputs = caseOf(r.inputs);
    out.fn[0] = r.fn[0];
    out.fn[1] = r.fn[1];
    out.dt = r.dt;
    out.nt = r.nt;
    out.status = static_cast<int32_t>(r.status);
    // kQuantityCount entries in the table's order fill the PEXMOOR_QUANTITIES slots of each max,
    // max_t, min and min_t array.
    for (int q = 0; q < kQuantityCount; ++q) {
        out.max[q] = r.quantity[q].max;
        out.max_t[q] = r.quantity[q].maxTime;
        out.min[q] = r.quantity[q].min;
        out.min_t[q] = r.quantity[q].minTime;
    }
    out.gain[0] = r.gain[0];
    out.gain[1] = r.gain[1];
}

CaseModel modelOf(const pexmoor_case& c) { return caseModel(inputsOf(c)); }

// "k2" becomes "--k2". It is used in messages and for the spectrum options, whose readers take the
// dashed name.
std::string dashed(std::string_view name) { return "--" + std::string(name); }

// Reads the options into `reading`: those of the study, and with `question`
// those of the design question too (limit, worst, best, refine-steps, band,
// band-samples), as
// the sweep's command line names them. 0 when read, else the status already
// replied.
int readOptions(const pexmoor_option* options, size_t optionCount, bool question, design::Reading& reading,
                const Reply& reply)
{
    // A null array is accepted only together with a count of 0.
    if (options == nullptr && optionCount > 0) {
        return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the options are a null pointer");
    }
    // One flag for each option that may be given only once; limit and band are repeatable and have
    // none.
    bool worstGiven = false, bestGiven = false, budgetGiven = false, samplesGiven = false;
    bool freqGiven = false, octaveGiven = false, qGiven = false, marginGiven = false;
    for (size_t i = 0; i < optionCount; ++i) {
        if (options[i].name == nullptr || options[i].text == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "an option's name or text is a null pointer");
        }
        const std::string_view name = options[i].name, text = options[i].text;
        std::string message;
        // Picks the flag of a once-only option by its name, or null for any other name.
        bool* once = name == "worst"          ? &worstGiven
                     : name == "best"         ? &bestGiven
                     : name == "refine-steps" ? &budgetGiven
                     : name == "band-samples" ? &samplesGiven
                     : name == "srs-freq"     ? &freqGiven
                     : name == "per-octave"   ? &octaveGiven
                     : name == "srs-q"        ? &qGiven
                     : name == "srs-margin"   ? &marginGiven
                                              : nullptr;
        // Duplicates are refused only when the question is read: "best" given twice fails with
        // "--best given twice". Without the question every option goes to readStudyOption.
        if (question && once != nullptr && *once) return reply.fail(PEXMOOR_ERROR_VALUE, dashed(name) + " given twice");
        if (question && once != nullptr) *once = true;
        // Without the question every option is read as a study option. With it, study options come
        // first, then the question's own by name, then the spectrum options by their dashed name;
        // any other name falls through to readStudyOption, whose message is then returned.
        // readLimit gives no status, so the comma operator makes a limit count as read.
        const bool read = !question || design::isStudyOption(name)
                              ? design::readStudyOption(reading, name, text, message)
                          : name == "limit"        ? (design::readLimit(reading, text), true)
                          : name == "worst"        ? design::readWorst(reading, text, message)
                          : name == "best"         ? design::readBest(reading, text, message)
                          : name == "refine-steps" ? design::readStepBudget(reading, text, message)
                          : name == "band"         ? design::readBand(reading, text, message)
                          : name == "band-samples" ? design::readBandSamples(reading, text, message)
                          : design::isSpectrumLimitOption(dashed(name))
                              ? design::readSpectrumOption(reading, dashed(name), text, message)
                              : design::readStudyOption(reading, name, text, message);
        if (!read) return reply.fail(PEXMOOR_ERROR_VALUE, message);
    }
    return PEXMOOR_OK;
}

// The reading finished for the unit system; 0 when complete, else the
// status already replied.
int finishOptions(design::Reading& reading, int units, const Reply& reply)
{
    // The units are checked before finishReading, which is given them.
    if (!knownUnits(units)) return reply.fail(PEXMOOR_ERROR_VALUE, kUnitsMessage);
    std::string message;
    if (!design::finishReading(reading, units, message)) return reply.fail(PEXMOOR_ERROR_VALUE, message);
    return PEXMOOR_OK;
}

// A study from the options; 0 when complete, else the status already replied.
int buildStudy(const pexmoor_option* options, size_t optionCount, int units, Study& study, const Reply& reply)
{
    // Only the study's options are read (question false); the reading is then finished for the
    // units and its study copied out.
    design::Reading reading;
    if (const int status = readOptions(options, optionCount, false, reading, reply)) return status;
    if (const int status = finishOptions(reading, units, reply)) return status;
    study = reading.study;
    return PEXMOOR_OK;
}

// The threads asked for: 0 for one for each CPU the process may use.
int checkThreads(unsigned& threads, const Reply& reply)
{
    // Values above kMostThreads are refused. 0 is replaced by defaultThreads through the
    // reference, so the caller goes on with the resolved count.
    if (threads > study::kMostThreads) {
        return reply.fail(PEXMOOR_ERROR_VALUE, "threads: from 1 to " + std::to_string(study::kMostThreads) +
                                                   ", or 0 for one for each CPU the process may use");
    }
    if (threads == 0) threads = study::defaultThreads();
    return PEXMOOR_OK;
}

// A text the caller frees with pexmoor_free; null when memory ran out.
char* copied(const std::string& text)
{
    // malloc rather than new, so that pexmoor_free's std::free matches. One extra byte holds the
    // NUL.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

// The caller's progress, called at most every kProgressEvery.
class Progress {
public:
    // last_ starts at construction, so the caller is first called only once kProgressEvery has
    // passed since then.
    Progress(pexmoor_progress callback, void* user)
        : callback_(callback), user_(user), last_(std::chrono::steady_clock::now())
    {
    }
    // False once the caller has asked to stop.
    bool go(std::uint64_t done, std::uint64_t total)
    {
        // Once cancelled, go keeps returning false without calling again. With no callback it
        // always returns true.
        if (cancelled_ || callback_ == nullptr) return !cancelled_;
        const auto now = std::chrono::steady_clock::now();
        // Calls inside the gap return true without reaching the caller; calls at 30 ms and 70 ms
        // after the last call are skipped, one at 100 ms goes through.
        if (now - last_ < kProgressEvery) return true;
        last_ = now;
        // Any nonzero return stops the work, and it sticks for every later call.
        cancelled_ = callback_(done, total, user_) != 0;
        return !cancelled_;
    }
    bool cancelled() const { return cancelled_; }

private:
    pexmoor_progress callback_;
    void* user_;
    std::chrono::steady_clock::time_point last_;
    bool cancelled_ = false;
};

}  // namespace

extern "C" {

const char* pexmoor_version(void) { return kVersion; }

const char* pexmoor_status_text(int status)
{
    // Numbers outside 0..3 give "" before any cast to Status.
    if (status < PEXMOOR_STATUS_OK || status > PEXMOOR_STATUS_NOT_FINITE) return "";
    return statusText(static_cast<Status>(status));
}

// Any units other than PEXMOOR_ENGLISH get the metric product, unchecked units included: 2 G in
// metric units is 19.6133.
double pexmoor_amp_from_g(double g, int units) { return units == PEXMOOR_ENGLISH ? g : g * kStandardGravity; }

int pexmoor_values(const char* name, const char* text, int units, double* values, size_t capacity, size_t* count,
                   char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        // The count is checked before it is cleared, so every later failure leaves *count at 0
        // until the values are known.
        if (name == nullptr || text == nullptr || count == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the name, the text or the count is a null pointer");
        }
        *count = 0;
        if (!knownUnits(units)) return reply.fail(PEXMOOR_ERROR_VALUE, kUnitsMessage);
        // parameterNamed returns kParameterCount for a name it does not know.
        const Parameter p = parameterNamed(name);
        if (p == kParameterCount) return reply.fail(PEXMOOR_ERROR_VALUE, "unknown option " + dashed(name));
        Values v;
        std::string why;
        // resolve takes the factor of G in the chosen units: 1 in English units, kStandardGravity
        // in metric units, so "10g" in metric units becomes 98.0665.
        if (!v.parse(text, suffixOf(p), why) || !v.resolve(units == PEXMOOR_ENGLISH ? 1.0 : kStandardGravity, why)) {
            return reply.fail(PEXMOOR_ERROR_VALUE, dashed(name) + " " + text + ": " + why);
        }
        *count = static_cast<size_t>(v.size());
        // *count is set before the room is checked, so a first call with NULL and 0 gives the size
        // for a second call.
        if (values == nullptr || capacity < *count) {
            return reply.fail(PEXMOOR_ERROR_SIZE, dashed(name) + " " + text + ": " + std::to_string(*count) +
                                                      " values, room for " + std::to_string(capacity));
        }
        for (std::uint64_t k = 0; k < v.size(); ++k) values[k] = v.at(k);
        return reply.ok();
    });
}

int pexmoor_study_cases(const pexmoor_option* options, size_t option_count, int units, pexmoor_case* cases,
                        size_t capacity, size_t* count, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        // Cleared first, so any failure below leaves 0.
        if (count == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the count is a null pointer");
        *count = 0;
        Study study;
        if (const int status = buildStudy(options, option_count, units, study, reply)) return status;
        Grid grid;
        std::string text;
        // The grid may refuse a study; its text becomes the message.
        if (!grid.build(study, text)) return reply.fail(PEXMOOR_ERROR_VALUE, text);
        *count = static_cast<size_t>(grid.cases());
        if (cases == nullptr || capacity < *count) {
            return reply.fail(PEXMOOR_ERROR_SIZE, "the study has " + std::to_string(grid.cases()) +
                                                      " cases, room for " + std::to_string(capacity));
        }
        // The grid numbers its cases from 1; cases[] is filled from 0.
        for (std::uint64_t n = 1; n <= grid.cases(); ++n) cases[n - 1] = caseOf(grid.inputs(n));
        return reply.ok();
    });
}

int pexmoor_modes(const pexmoor_case* c, pexmoor_modes_out* out, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (const int status = checkCase(c, reply)) return status;
        if (out == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the output is a null pointer");
        // modelOf builds the whole case model; only its modes are read here.
        const CaseModel a = modelOf(*c);
        const Modes& m = a.modes;
        for (int j = 0; j < 2; ++j) {
            out->eig[j] = m.frequencies.eig[j].value;
            out->omegan[j] = m.frequencies.omegan[j].value;
            out->fn[j] = m.frequencies.fn[j].value;
            out->factor[j] = m.participation.factor[j].value;
            out->effective[j] = m.participation.effective[j].value;
            // shape[i][j] is mass i + 1 in mode j + 1, as P.v holds it.
            for (int i = 0; i < 2; ++i) out->shape[i][j] = m.shapes.P.v[i][j].value;
        }
        out->total = m.participation.total.value;
        return reply.ok();
    });
}

int pexmoor_time_grid(const pexmoor_case* c, pexmoor_time_grid_out* out, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (const int status = checkCase(c, reply)) return status;
        if (out == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the output is a null pointer");
        const CaseModel a = modelOf(*c);
        // Copied as the model has them, with tooLong turned into 1 or 0.
        out->dt = a.grid.dt.value;
        out->nt = a.grid.nt;
        out->too_long = a.grid.tooLong ? 1 : 0;
        return reply.ok();
    });
}

int pexmoor_response(const pexmoor_case* c, int32_t first, int32_t count, double* t, double* disp, double* acc,
                     size_t capacity, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (const int status = checkCase(c, reply)) return status;
        const CaseModel a = modelOf(*c);
        // Summed in 64 bits, so first + count cannot overflow even at 2^31 - 1 each.
        const std::int64_t end = static_cast<std::int64_t>(first) + count;
        // With nt 0 any count above 0 fails, while first 0 with count 0 passes and copies nothing.
        // For a refused record the message about the step range is replaced by the refusal.
        if (first < 0 || count < 0 || end > a.grid.nt) {
            std::string text = "steps " + std::to_string(first) + " to " + std::to_string(end - 1) +
                               ": the record has steps 0 to " + std::to_string(a.grid.nt - 1);
            if (a.grid.tooLong) text = "the record is refused: more steps than a signed 32-bit count holds";
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, text);
        }
        // The room is checked only after the range, so a range error takes precedence over a size
        // error.
        if (static_cast<std::uint64_t>(count) > capacity) {
            return reply.fail(PEXMOOR_ERROR_SIZE,
                              std::to_string(count) + " steps, room for " + std::to_string(capacity));
        }
        // As pexmoor's record is computed: every step from the state carried
        // out of the pulse.
        Stepper stepper = carriedOutOfPulse(startResponse(a.system, a.modes, a.grid), a.grid);
        // Step first + k is written to slot k; each of t, disp and acc is written only when not
        // NULL.
        for (std::int32_t k = 0; k < count; ++k) {
            const Step step = responseAt(stepper, first + k);
            if (t != nullptr) t[k] = step.t.value;
            for (int m = 0; m < 2; ++m) {
                // Interleaved by step: disp[2k] is mass 1 and disp[2k + 1] is mass 2, and acc is
                // laid out the same way.
                if (disp != nullptr) disp[2 * k + m] = step.displacement[m].value;
                if (acc != nullptr) acc[2 * k + m] = step.acceleration[m].value;
            }
        }
        return reply.ok();
    });
}

int pexmoor_peaks(const pexmoor_case* c, pexmoor_peaks_out* out, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (const int status = checkCase(c, reply)) return status;
        if (out == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the output is a null pointer");
        // computeCase computes the whole case, and fillPeaks copies its results into the caller's
        // struct.
        fillPeaks(computeCase(inputsOf(*c)), *out);
        return reply.ok();
    });
}

int pexmoor_srs(const pexmoor_case* c, double from, double to, int per_octave, double q, int kind, double* freq,
                double* base, double* mass1, double* mass2, size_t capacity, size_t* count, double* input_end,
                char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (const int status = checkCase(c, reply)) return status;
        if (freq == nullptr || base == nullptr || mass1 == nullptr || mass2 == nullptr || count == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "an output array or the count is a null pointer");
        }
        *count = 0;
        // The tests are negated so a NaN fails them: NaN > 0 is false. An infinite to is refused
        // outright; from cannot be infinite once to >= from and to is finite.
        if (!(from > 0.0) || !(to >= from) || !std::isfinite(to))
            return reply.fail(PEXMOOR_ERROR_VALUE, "the frequencies: from must be above 0 and to at least from");
        // from 0.005 or to 200000 is refused here.
        if (!(from >= kLowestSpectrumFrequency) || !(to <= kHighestSpectrumFrequency))
            return reply.fail(PEXMOOR_ERROR_VALUE, "the frequencies: give them from 0.01 Hz to 100000 Hz");
        if (per_octave < 1 || per_octave > 96)
            return reply.fail(PEXMOOR_ERROR_VALUE, "per_octave must be a whole number from 1 to 96");
        if (!(q > 0.5) || !std::isfinite(q))
            return reply.fail(PEXMOOR_ERROR_VALUE, "Q must be above 0.5 (a damping ratio below 1)");
        if (kind < PEXMOOR_SRS_ACC || kind > PEXMOOR_SRS_DISP)
            return reply.fail(PEXMOOR_ERROR_VALUE, "the kind must be PEXMOOR_SRS_ACC, _PV or _DISP");
        SpectrumSettings settings;
        // The list is built before the room check, so the message can state its size: from 10 to
        // 20 with per_octave 1 gives 10 and 20, two values.
        settings.freq = spectrumFrequencies(from, to, per_octave);
        if (settings.freq.size() > capacity) {
            return reply.fail(PEXMOOR_ERROR_SIZE, std::to_string(settings.freq.size()) + " frequencies, room for " +
                                                      std::to_string(capacity));
        }
        // Q 10 gives a damping ratio of 0.05; Q above 0.5 keeps it below 1.
        settings.zeta = 1.0 / (2.0 * q);
        settings.kind = static_cast<SpectrumKind>(kind);
        const CaseModel model = modelOf(*c);
        ShockSpectra spectra = shockSpectra(model.system, model.modes, model.grid, settings);
        // A refused or empty record, or one with values that are not finite, gives no spectra.
        if (!spectra.ok) {
            return reply.fail(PEXMOOR_ERROR_VALUE,
                              "no spectrum: the case has no record to take it from (no steps, "
                              "too many steps, or values that are not finite)");
        }
        // Converts the spectra to the units of their kind for the case's unit system before they
        // are copied.
        toSpecificationUnits(spectra, settings.kind, model.inputs.units);
        for (std::size_t k = 0; k < settings.freq.size(); ++k) {
            freq[k] = spectra.freq[k];
            base[k] = spectra.base[k];
            mass1[k] = spectra.mass[0][k];
            mass2[k] = spectra.mass[1][k];
        }
        *count = settings.freq.size();
        if (input_end != nullptr) *input_end = spectra.inputEnd;
        return reply.ok();
    });
}

int pexmoor_sweep(const pexmoor_case* cases, size_t count, pexmoor_peaks_out* out, size_t capacity, unsigned threads,
                  pexmoor_progress progress, void* user, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        // Null arrays are allowed only with a count of 0.
        if (count > 0 && (cases == nullptr || out == nullptr)) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the cases or the output is a null pointer");
        }
        if (capacity < count) {
            return reply.fail(PEXMOOR_ERROR_SIZE,
                              std::to_string(count) + " cases, room for " + std::to_string(capacity) + " peaks");
        }
        if (const int status = checkThreads(threads, reply)) return status;
        // Every case is checked before any work starts, so a bad one fails the call with no peaks
        // written.
        for (size_t j = 0; j < count; ++j) {
            const std::string problem = caseProblem(cases[j]);
            // Numbered from 1, as the table numbers its cases.
            if (!problem.empty()) {
                return reply.fail(PEXMOOR_ERROR_VALUE,
                                  "case " + std::to_string(j + 1) + " (cases[" + std::to_string(j) + "]): " + problem);
            }
        }
        Progress shown(progress, user);
        study::RunSettings settings;
        settings.threads = threads;
        settings.tick = kProgressEvery;
        std::uint64_t next = 0;
        // Each row goes into the next slot in the order the runner hands rows over; the return
        // value of go lets the caller stop the run after any row.
        const study::RowObserver take = [&](const study::CaseRow& row) {
            fillPeaks(row.result, out[next++]);
            return shown.go(next, count);
        };
        // The runner asks for case j from 0 and gets it as CaseInputs, converted when asked for.
        const study::CaseSource source{count, [&](std::uint64_t j) { return inputsOf(cases[j]); }};
        // Lets the caller be called while no row arrives, so progress and cancelling still work
        // during one long case.
        const study::ProgressObserver waiting = [&](std::uint64_t done, std::uint64_t total) {
            return shown.go(done, total);
        };
        // Any end but Done is reported as cancelled.
        if (study::run(source, settings, {take}, waiting).end != study::RunEnd::Done) {
            return reply.fail(PEXMOOR_ERROR_CANCELLED, "cancelled");
        }
        return reply.ok();
    });
}

namespace {

// The answer of a reading with its question, as pexmoor-sweep --json writes
// it; 0 when answered, else the status already replied.
int answerOf(design::Reading& reading, int units, unsigned threads, pexmoor_progress progress, void* user,
             std::string& answer, const Reply& reply)
{
    // The threads are checked first, then the units and the reading, and only then whether a
    // question was asked.
    if (const int status = checkThreads(threads, reply)) return status;
    if (const int status = finishOptions(reading, units, reply)) return status;
    if (!reading.question.asked()) {
        return reply.fail(PEXMOOR_ERROR_VALUE, "the design answer needs a question: --limit, --worst or --best");
    }
    // --band-samples changed from kBandSamples with no band is refused. A value equal to the
    // default cannot be told from no value.
    if (reading.question.bands.empty() && reading.question.bandSamples != design::kBandSamples) {
        return reply.fail(PEXMOOR_ERROR_VALUE, "--band-samples needs a band: give --band OPTION=P% or OPTION=FROM:TO");
    }
    Progress throttled(progress, user);
    design::RefineControl control;
    control.threads = threads;
    // The design logic's progress goes through the throttle, at most once every kProgressEvery.
    control.progress = [&](std::uint64_t done, std::uint64_t total) { return throttled.go(done, total); };
    std::string text;
    // The reading's notes are handed in with the study and the question, for the answer's "notes"
    // list.
    switch (design::designJson(reading.study, reading.question, control, answer, text, reading.notes)) {
    case design::Answered::Ok:
        return PEXMOOR_OK;
    case design::Answered::Cancelled:
        return reply.fail(PEXMOOR_ERROR_CANCELLED, "cancelled");
    case design::Answered::Refused:
        break;
    }
    // Only Refused gets here, with the design logic's text as the message.
    return reply.fail(PEXMOOR_ERROR_VALUE, text);
}

}  // namespace

int pexmoor_design(const pexmoor_option* options, size_t option_count, int units, const pexmoor_question* question,
                   unsigned threads, pexmoor_progress progress, void* user, char* json, size_t json_size,
                   size_t* json_length, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (question == nullptr || json_length == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the question or the length is a null pointer");
        }
        *json_length = 0;
        design::Reading reading;
        // Only the study's options are read here (question false); the question comes from the
        // struct below.
        if (const int status = readOptions(options, option_count, false, reading, reply)) return status;
        if (question->limits == nullptr && question->limit_count > 0) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the limits are a null pointer");
        }
        for (size_t i = 0; i < question->limit_count; ++i) {
            if (question->limits[i] == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "a limit is a null pointer");
            // readLimit returns nothing, so this loop fails only on a null entry.
            design::readLimit(reading, question->limits[i]);
        }
        std::string text;
        // A NULL worst or best means that part was not asked.
        if (question->worst != nullptr && !design::readWorst(reading, question->worst, text))
            return reply.fail(PEXMOOR_ERROR_VALUE, text);
        if (question->best != nullptr && !design::readBest(reading, question->best, text))
            return reply.fail(PEXMOOR_ERROR_VALUE, text);
        std::string answer;
        if (const int status = answerOf(reading, units, threads, progress, user, answer, reply)) return status;
        *json_length = answer.size();
        // *json_length is set before the room check, so a caller can size the buffer, which must
        // exceed the length for the NUL: a 120-byte answer needs json_size 121. The second call
        // computes the answer again.
        if (json == nullptr || json_size <= answer.size()) {
            return reply.fail(PEXMOOR_ERROR_SIZE, "the answer needs " + std::to_string(answer.size() + 1) +
                                                      " bytes with its NUL, room for " + std::to_string(json_size));
        }
        std::memcpy(json, answer.data(), answer.size());
        json[answer.size()] = '\0';
        return reply.ok();
    });
}

int pexmoor_answer(const pexmoor_option* options, size_t option_count, int units, unsigned threads,
                   pexmoor_progress progress, void* user, char** json, size_t* json_length, char* message,
                   size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (json == nullptr || json_length == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the answer's pointer or its length is a null pointer");
        }
        *json = nullptr;
        *json_length = 0;
        design::Reading reading;
        // The question's options come among the others here, each once-only one checked for
        // duplicates.
        if (const int status = readOptions(options, option_count, true, reading, reply)) return status;
        std::string answer;
        if (const int status = answerOf(reading, units, threads, progress, user, answer, reply)) return status;
        *json = copied(answer);
        if (*json == nullptr) return reply.fail(PEXMOOR_ERROR_MEMORY, "out of memory");
        *json_length = answer.size();
        return reply.ok();
    });
}

int pexmoor_answer_srs(const pexmoor_option* options, size_t option_count, const pexmoor_srs_limit* limits,
                       size_t limit_count, int units, unsigned threads, pexmoor_progress progress, void* user,
                       char** json, size_t* json_length, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (json == nullptr || json_length == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the answer's pointer or its length is a null pointer");
        }
        *json = nullptr;
        *json_length = 0;
        // A NULL array is accepted only with a count of 0.
        if (limits == nullptr && limit_count > 0)
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the limits are a null pointer");
        design::Reading reading;
        if (const int status = readOptions(options, option_count, true, reading, reply)) return status;
        for (size_t i = 0; i < limit_count; ++i) {
            const pexmoor_srs_limit& l = limits[i];
            // A null pair with count 0 passes with an empty curve; whether the count is enough is
            // left to readSpectrumCurve.
            if ((l.freq == nullptr || l.g == nullptr) && l.count > 0)
                return reply.fail(PEXMOOR_ERROR_ARGUMENT, "a limit's breakpoints are a null pointer");
            design::SpectrumCurve curve;
            // The breakpoints are copied into vectors, so the caller's arrays need to last only
            // for the call.
            curve.freq.assign(l.freq, l.freq + l.count);
            curve.g.assign(l.g, l.g + l.count);
            std::string text;
            if (!design::readSpectrumCurve(reading, l.at, curve, text)) return reply.fail(PEXMOOR_ERROR_VALUE, text);
        }
        std::string answer;
        if (const int status = answerOf(reading, units, threads, progress, user, answer, reply)) return status;
        *json = copied(answer);
        if (*json == nullptr) return reply.fail(PEXMOOR_ERROR_MEMORY, "out of memory");
        *json_length = answer.size();
        return reply.ok();
    });
}

int pexmoor_notes(const pexmoor_option* options, size_t option_count, int units, char** notes, size_t* count,
                  char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (notes == nullptr || count == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the notes' pointer or their count is a null pointer");
        }
        *notes = nullptr;
        *count = 0;
        design::Reading reading;
        if (const int status = readOptions(options, option_count, true, reading, reply)) return status;
        // The notes are read only after the reading is finished for the units.
        if (const int status = finishOptions(reading, units, reply)) return status;
        std::string text;
        // Each note ends with "\n". With no notes the text is "", still allocated, and the count
        // is 0.
        for (const std::string& note : reading.notes) text += note + "\n";
        *notes = copied(text);
        if (*notes == nullptr) return reply.fail(PEXMOOR_ERROR_MEMORY, "out of memory");
        *count = reading.notes.size();
        return reply.ok();
    });
}

int pexmoor_readable(int quantity, double value, int units, double* shown, char* text, size_t text_size, char* message,
                     size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        // Checked before any cast to Quantity: 0 to 4.
        if (quantity < 0 || quantity >= kQuantityCount) {
            return reply.fail(PEXMOOR_ERROR_VALUE,
                              "quantity " + std::to_string(quantity) + ": 0 to 4 (disp1, disp2, defl, acc1, acc2)");
        }
        if (!knownUnits(units)) return reply.fail(PEXMOOR_ERROR_VALUE, kUnitsMessage);
        const Quantity q = static_cast<Quantity>(quantity);
        const UnitSystem system = units == PEXMOOR_ENGLISH ? kEnglish : kMetric;
        const std::string written = design::peakWithUnit(q, value, system);
        // strtod reads the leading number of the plain text and stops at what follows it, such as
        // the unit.
        if (shown != nullptr) *shown = std::strtod(plainText(design::peakForPeople(q, value, system)).c_str(), nullptr);
        if (text != nullptr) {
            // The text must fit with its NUL. The message gives the room as text_size - 1
            // characters, or 0 when text_size is 0, which would otherwise wrap around.
            if (text_size <= written.size()) {
                return reply.fail(PEXMOOR_ERROR_SIZE, std::to_string(written.size()) + " characters, room for " +
                                                          std::to_string(text_size == 0 ? 0 : text_size - 1));
            }
            // Copies written.size() + 1 bytes, the NUL of c_str included.
            std::memcpy(text, written.c_str(), written.size() + 1);
        }
        return reply.ok();
    });
}

// std::free does nothing with NULL, as the header allows.
void pexmoor_free(void* p) { std::free(p); }

}  // extern "C"
