// The C interface (include/pexmoor.h): plain structs and arrays in and out
// over the core, the study and the design logic, every call on its own. No
// C++ exception leaves it: each becomes a status and a message.
#define PEXMOOR_BUILDING_LIBRARY
#include "pexmoor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "core/modes.h"
#include "core/response.h"
#include "core/time_grid.h"
#include "design/answer.h"
#include "design/question.h"
#include "numeric/version.h"
#include "study/case.h"
#include "study/grid.h"
#include "study/ordered_run.h"
#include "study/study.h"

namespace {

using namespace pexmoor;
using namespace pexmoor::study;

constexpr unsigned kMostThreads = 1024;
// Results of a sweep wait in order for the progress: indices only, the
// peaks go straight into the caller's array.
constexpr std::size_t kWindow = 4096;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// A message into the caller's buffer, cut short to fit, always ended.
void setMessage(char* message, size_t size, std::string_view text)
{
    if (message == nullptr || size == 0) return;
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

// What a call gives back: its status, and its message written.
struct Reply {
    char* message;
    size_t size;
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
    if (!knownUnits(c.units)) return kUnitsMessage;
    if (c.chain != 0 && c.chain != 1) return "chain: 1 for the chain form, 0 for the matrix form";
    return "";
}

// The case checked; 0 when it can be computed, else the status already
// replied.
int checkCase(const pexmoor_case* c, const Reply& reply)
{
    if (c == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the case is a null pointer");
    const std::string problem = caseProblem(*c);
    return problem.empty() ? PEXMOOR_OK : reply.fail(PEXMOOR_ERROR_VALUE, problem);
}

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

void fillPeaks(const CaseResult& r, pexmoor_peaks_out& out)
{
    out.inputs = caseOf(r.inputs);
    out.fn[0] = r.fn[0];
    out.fn[1] = r.fn[1];
    out.dt = r.dt;
    out.nt = r.nt;
    out.status = static_cast<int32_t>(r.status);
    for (int q = 0; q < kQuantityCount; ++q) {
        out.max[q] = r.quantity[q].max;
        out.max_t[q] = r.quantity[q].maxTime;
        out.min[q] = r.quantity[q].min;
        out.min_t[q] = r.quantity[q].minTime;
    }
    out.gain[0] = r.gain[0];
    out.gain[1] = r.gain[1];
}

// The system, its modes and its grid, as pexmoor has them for the answers.
struct Analysis {
    System system;
    Modes modes;
    TimeGrid grid;
    explicit Analysis(const pexmoor_case& c)
    {
        CaseInputs in = inputsOf(c);
        system = caseSystem(in);
        modes = analyseModes(system.M, system.K);
        grid = timeGrid(modes.frequencies, system.dur);
    }
};

std::string dashed(std::string_view name) { return "--" + std::string(name); }

// A study from the options; 0 when complete, else the status already replied.
int buildStudy(const pexmoor_option* options, size_t optionCount, int units, Study& study, const Reply& reply)
{
    if (options == nullptr && optionCount > 0) {
        return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the options are a null pointer");
    }
    if (!knownUnits(units)) return reply.fail(PEXMOOR_ERROR_VALUE, kUnitsMessage);
    study.units = units;
    for (size_t i = 0; i < optionCount; ++i) {
        if (options[i].name == nullptr || options[i].text == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "an option's name or text is a null pointer");
        }
        const std::string name = options[i].name;
        const Parameter p = parameterNamed(name);
        if (p == kParameterCount) return reply.fail(PEXMOOR_ERROR_VALUE, "unknown option " + dashed(name));
        if (study.given[p]) return reply.fail(PEXMOOR_ERROR_VALUE, dashed(name) + " given twice");
        study.given[p] = true;
        std::string why;
        if (!study.values[p].parse(options[i].text, suffixOf(p), why)) {
            return reply.fail(PEXMOOR_ERROR_VALUE, dashed(name) + " " + options[i].text + ": " + why);
        }
        study.order.push_back(p);
    }
    std::string message;
    if (!completeStudy(study, message)) return reply.fail(PEXMOOR_ERROR_VALUE, message);
    return PEXMOOR_OK;
}

// The caller's progress, called at most every kProgressEvery.
class Progress {
public:
    Progress(pexmoor_progress callback, void* user)
        : callback_(callback), user_(user), last_(std::chrono::steady_clock::now())
    {
    }
    // False once the caller has asked to stop.
    bool go(std::uint64_t done, std::uint64_t total)
    {
        if (cancelled_ || callback_ == nullptr) return !cancelled_;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < kProgressEvery) return true;
        last_ = now;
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
    if (status < PEXMOOR_STATUS_OK || status > PEXMOOR_STATUS_NOT_FINITE) return "";
    return statusText(static_cast<Status>(status));
}

double pexmoor_amp_from_g(double g, int units) { return units == PEXMOOR_ENGLISH ? g : g * kStandardGravity; }

int pexmoor_values(const char* name, const char* text, int units, double* values, size_t capacity, size_t* count,
                   char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (name == nullptr || text == nullptr || count == nullptr) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the name, the text or the count is a null pointer");
        }
        *count = 0;
        if (!knownUnits(units)) return reply.fail(PEXMOOR_ERROR_VALUE, kUnitsMessage);
        const Parameter p = parameterNamed(name);
        if (p == kParameterCount) return reply.fail(PEXMOOR_ERROR_VALUE, "unknown option " + dashed(name));
        Values v;
        std::string why;
        if (!v.parse(text, suffixOf(p), why) || !v.resolve(units == PEXMOOR_ENGLISH ? 1.0 : kStandardGravity, why)) {
            return reply.fail(PEXMOOR_ERROR_VALUE, dashed(name) + " " + text + ": " + why);
        }
        *count = static_cast<size_t>(v.size());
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
        if (count == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the count is a null pointer");
        *count = 0;
        Study study;
        if (const int status = buildStudy(options, option_count, units, study, reply)) return status;
        Grid grid;
        std::string text;
        if (!grid.build(study, text)) return reply.fail(PEXMOOR_ERROR_VALUE, text);
        *count = static_cast<size_t>(grid.cases());
        if (cases == nullptr || capacity < *count) {
            return reply.fail(PEXMOOR_ERROR_SIZE, "the study has " + std::to_string(grid.cases()) +
                                                      " cases, room for " + std::to_string(capacity));
        }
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
        const Analysis a(*c);
        const Modes& m = a.modes;
        for (int j = 0; j < 2; ++j) {
            out->eig[j] = m.frequencies.eig[j].value;
            out->omegan[j] = m.frequencies.omegan[j].value;
            out->fn[j] = m.frequencies.fn[j].value;
            out->factor[j] = m.participation.factor[j].value;
            out->effective[j] = m.participation.effective[j].value;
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
        const Analysis a(*c);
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
        const Analysis a(*c);
        const std::int64_t end = static_cast<std::int64_t>(first) + count;
        if (first < 0 || count < 0 || end > a.grid.nt) {
            std::string text = "steps " + std::to_string(first) + " to " + std::to_string(end - 1) +
                               ": the record has steps 0 to " + std::to_string(a.grid.nt - 1);
            if (a.grid.tooLong) text = "the record is refused: more steps than a signed 32-bit count holds";
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, text);
        }
        if (static_cast<std::uint64_t>(count) > capacity) {
            return reply.fail(PEXMOOR_ERROR_SIZE,
                              std::to_string(count) + " steps, room for " + std::to_string(capacity));
        }
        // As pexmoor's record is computed: every step from the state carried
        // out of the pulse.
        Stepper stepper = carriedOutOfPulse(startResponse(a.system, a.modes, a.grid), a.grid);
        for (std::int32_t k = 0; k < count; ++k) {
            const Step step = responseAt(stepper, first + k);
            if (t != nullptr) t[k] = step.t.value;
            for (int m = 0; m < 2; ++m) {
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
        fillPeaks(computeCase(inputsOf(*c)), *out);
        return reply.ok();
    });
}

int pexmoor_sweep(const pexmoor_case* cases, size_t count, pexmoor_peaks_out* out, size_t capacity, unsigned threads,
                  pexmoor_progress progress, void* user, char* message, size_t message_size)
{
    const Reply reply{message, message_size};
    return guarded(reply, [&] {
        if (count > 0 && (cases == nullptr || out == nullptr)) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the cases or the output is a null pointer");
        }
        if (capacity < count) {
            return reply.fail(PEXMOOR_ERROR_SIZE,
                              std::to_string(count) + " cases, room for " + std::to_string(capacity) + " peaks");
        }
        if (threads > kMostThreads) {
            return reply.fail(PEXMOOR_ERROR_VALUE,
                              "threads: from 1 to " + std::to_string(kMostThreads) + ", or 0 for one per core");
        }
        for (size_t j = 0; j < count; ++j) {
            const std::string problem = caseProblem(cases[j]);
            if (!problem.empty()) return reply.fail(PEXMOOR_ERROR_VALUE, "case " + std::to_string(j) + ": " + problem);
        }
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<size_t>(count, 1)));
        Progress shown(progress, user);
        auto compute = [&](std::uint64_t j) {
            fillPeaks(computeCase(inputsOf(cases[j])), out[j]);
            return j;
        };
        auto deliver = [&](std::uint64_t j) { return shown.go(j + 1, count); };
        auto waiting = [&](std::uint64_t done) { shown.go(done, count); };
        if (!runInOrder<std::uint64_t>(count, threads, kWindow, compute, deliver, waiting, kProgressEvery)) {
            return reply.fail(PEXMOOR_ERROR_CANCELLED, "cancelled");
        }
        return reply.ok();
    });
}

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
        if (threads > kMostThreads) {
            return reply.fail(PEXMOOR_ERROR_VALUE,
                              "threads: from 1 to " + std::to_string(kMostThreads) + ", or 0 for one per core");
        }
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
        Study study;
        if (const int status = buildStudy(options, option_count, units, study, reply)) return status;

        design::Question q;
        if (question->limits == nullptr && question->limit_count > 0) {
            return reply.fail(PEXMOOR_ERROR_ARGUMENT, "the limits are a null pointer");
        }
        for (size_t i = 0; i < question->limit_count; ++i) {
            const char* text = question->limits[i];
            if (text == nullptr) return reply.fail(PEXMOOR_ERROR_ARGUMENT, "a limit is a null pointer");
            design::Limit limit;
            std::string why;
            if (!design::parseLimit(text, units, limit, why)) {
                return reply.fail(PEXMOOR_ERROR_VALUE, std::string("--limit ") + text + ": " + why);
            }
            q.limits.push_back(limit);
        }
        if (question->worst != nullptr) {
            q.worst = parameterNamed(question->worst);
            if (q.worst == kParameterCount) {
                return reply.fail(PEXMOOR_ERROR_VALUE, std::string("--worst ") + question->worst +
                                                           ": not an option of the model, the damping or the pulse");
            }
        }
        if (question->best != nullptr) {
            q.best = design::quantityNamed(question->best);
            if (q.best == kQuantityCount) {
                return reply.fail(PEXMOOR_ERROR_VALUE, std::string("--best ") + question->best +
                                                           ": give one of disp1, disp2, defl, acc1, acc2");
            }
        }
        if (!q.asked()) {
            return reply.fail(PEXMOOR_ERROR_VALUE, "the design answer needs a question: --limit, --worst or --best");
        }
        Progress throttled(progress, user);
        design::Progress shown = [&](std::uint64_t done, std::uint64_t total) { return throttled.go(done, total); };
        std::string answer, text;
        if (!design::designJson(study, q, threads, shown, answer, text)) {
            if (throttled.cancelled()) return reply.fail(PEXMOOR_ERROR_CANCELLED, "cancelled");
            return reply.fail(PEXMOOR_ERROR_VALUE, text);
        }
        *json_length = answer.size();
        if (json == nullptr || json_size <= answer.size()) {
            return reply.fail(PEXMOOR_ERROR_SIZE, "the answer needs " + std::to_string(answer.size() + 1) +
                                                      " bytes with its NUL, room for " + std::to_string(json_size));
        }
        std::memcpy(json, answer.data(), answer.size());
        json[answer.size()] = '\0';
        return reply.ok();
    });
}

}  // extern "C"
