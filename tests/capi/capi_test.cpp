// The C interface from C++, as another program sees it: pexmoor.h and the
// shared library alone. Its calls keep nothing between them, so two threads
// calling at once get what each gets alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pexmoor.h"

namespace {

// The worked case: English units, the chain form.
pexmoor_case workedCase()
{
    pexmoor_case c{};
    c.units = PEXMOOR_ENGLISH;
    c.chain = 1;
    c.m1 = 200;
    c.k1 = 5000;
    c.m2 = 50;
    c.k2 = 2000;
    c.zeta1 = c.zeta2 = 0.05;
    c.dur = 0.011;
    c.amp = 30;
    return c;
}

// Bit for bit, not-a-numbers alike.
bool same(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

// What one caller does: a study's cases, their sweep on two threads, the
// response of one case and its peaks.
struct Work {
    std::vector<pexmoor_peaks_out> sweep;
    std::vector<double> t, disp, acc;
    pexmoor_peaks_out peaks{};
    pexmoor_modes_out modes{};
};

Work doWork(const char* k2, int units)
{
    Work w;
    char message[200];
    const pexmoor_option options[] = {{"m1", "40"},     {"k1", "400000"},    {"m2", "12"},  {"k2", k2},
                                      {"zeta", "0.05"}, {"dur", "2ms,11ms"}, {"amp", "20g"}};
    size_t count = 0;
    EXPECT_EQ(pexmoor_study_cases(options, 7, units, nullptr, 0, &count, message, sizeof message), PEXMOOR_ERROR_SIZE);
    std::vector<pexmoor_case> cases(count);
    EXPECT_EQ(pexmoor_study_cases(options, 7, units, cases.data(), cases.size(), &count, message, sizeof message),
              PEXMOOR_OK)
        << message;
    w.sweep.resize(count);
    EXPECT_EQ(pexmoor_sweep(cases.data(), count, w.sweep.data(), w.sweep.size(), 2, nullptr, nullptr, message,
                            sizeof message),
              PEXMOOR_OK)
        << message;
    const pexmoor_case c = cases.back();
    pexmoor_time_grid_out grid{};
    EXPECT_EQ(pexmoor_time_grid(&c, &grid, message, sizeof message), PEXMOOR_OK);
    w.t.resize(grid.nt);
    w.disp.resize(2 * grid.nt);
    w.acc.resize(2 * grid.nt);
    EXPECT_EQ(
        pexmoor_response(&c, 0, grid.nt, w.t.data(), w.disp.data(), w.acc.data(), w.t.size(), message, sizeof message),
        PEXMOOR_OK)
        << message;
    EXPECT_EQ(pexmoor_peaks(&c, &w.peaks, message, sizeof message), PEXMOOR_OK);
    EXPECT_EQ(pexmoor_modes(&c, &w.modes, message, sizeof message), PEXMOOR_OK);
    return w;
}

void expectSame(const Work& a, const Work& b)
{
    ASSERT_EQ(a.sweep.size(), b.sweep.size());
    EXPECT_TRUE(same(a.sweep.data(), b.sweep.data(), a.sweep.size() * sizeof(pexmoor_peaks_out)));
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.disp, b.disp);
    EXPECT_EQ(a.acc, b.acc);
    EXPECT_TRUE(same(&a.peaks, &b.peaks, sizeof a.peaks));
    EXPECT_TRUE(same(&a.modes, &b.modes, sizeof a.modes));
}

TEST(CApiThreads, TwoCallersAtOnceGetWhatEachGetsAlone)
{
    const Work aloneA = doWork("20000:200000:6:log", PEXMOOR_METRIC);
    const Work aloneB = doWork("50000,90000,130000", PEXMOOR_ENGLISH);
    Work togetherA, togetherB;
    std::thread other([&] { togetherB = doWork("50000,90000,130000", PEXMOOR_ENGLISH); });
    togetherA = doWork("20000:200000:6:log", PEXMOOR_METRIC);
    other.join();
    expectSame(aloneA, togetherA);
    expectSame(aloneB, togetherB);
}

// A case's peaks, its response and its place in a sweep agree: the peaks are
// the extremes of the response arrays, at their steps' times.
TEST(CApi, PeaksAreTheExtremesOfTheResponse)
{
    const pexmoor_case c = workedCase();
    char message[200];
    pexmoor_peaks_out peaks{}, swept{};
    ASSERT_EQ(pexmoor_peaks(&c, &peaks, message, sizeof message), PEXMOOR_OK);
    ASSERT_EQ(pexmoor_sweep(&c, 1, &swept, 1, 1, nullptr, nullptr, message, sizeof message), PEXMOOR_OK);
    EXPECT_TRUE(same(&peaks, &swept, sizeof peaks));
    EXPECT_EQ(peaks.status, PEXMOOR_STATUS_OK);
    EXPECT_EQ(peaks.nt, 6980);
    std::vector<double> t(peaks.nt), disp(2 * peaks.nt), acc(2 * peaks.nt);
    ASSERT_EQ(pexmoor_response(&c, 0, peaks.nt, t.data(), disp.data(), acc.data(), t.size(), message, sizeof message),
              PEXMOOR_OK);
    double largest = -INFINITY;
    double at = 0;
    for (int i = 0; i < peaks.nt; ++i) {
        if (acc[2 * i + 1] > largest) {
            largest = acc[2 * i + 1];
            at = t[i];
        }
    }
    EXPECT_EQ(largest, peaks.max[PEXMOOR_ACC2]);
    EXPECT_EQ(at, peaks.max_t[PEXMOOR_ACC2]);
    // A part of the record is those steps of the whole.
    std::vector<double> part(2 * 10);
    ASSERT_EQ(pexmoor_response(&c, 95, 10, nullptr, part.data(), nullptr, 10, message, sizeof message), PEXMOOR_OK);
    EXPECT_TRUE(same(part.data(), disp.data() + 2 * 95, part.size() * sizeof(double)));
}

// Sizes are checked and errors come back as a status and a message.
TEST(CApi, RefusesWhatDoesNotFit)
{
    const pexmoor_case c = workedCase();
    char message[200];
    std::vector<double> t(10);
    EXPECT_EQ(pexmoor_response(&c, 0, 11, t.data(), nullptr, nullptr, t.size(), message, sizeof message),
              PEXMOOR_ERROR_SIZE);
    EXPECT_STREQ(message, "11 steps, room for 10");
    EXPECT_EQ(pexmoor_response(&c, 6975, 10, t.data(), nullptr, nullptr, t.size(), message, sizeof message),
              PEXMOOR_ERROR_ARGUMENT);
    EXPECT_STREQ(message, "steps 6975 to 6984: the record has steps 0 to 6979");
    // A message cut short to the buffer, always ended.
    char small[8];
    EXPECT_EQ(pexmoor_values("k2", "1:2:x", PEXMOOR_METRIC, nullptr, 0, nullptr, small, sizeof small),
              PEXMOOR_ERROR_ARGUMENT);
    EXPECT_EQ(std::strlen(small), 7u);
    size_t count = 0;
    double values[3];
    EXPECT_EQ(pexmoor_values("dur", "1ms:4ms:4", PEXMOOR_METRIC, values, 3, &count, message, sizeof message),
              PEXMOOR_ERROR_SIZE);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(pexmoor_values("amp", "2g", PEXMOOR_METRIC, values, 3, &count, message, sizeof message), PEXMOOR_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(values[0], pexmoor_amp_from_g(2, PEXMOOR_METRIC));
    EXPECT_EQ(pexmoor_values("k3", "1", PEXMOOR_METRIC, values, 3, &count, message, sizeof message),
              PEXMOOR_ERROR_VALUE);
    EXPECT_STREQ(message, "unknown option --k3");
    pexmoor_case wrong = c;
    wrong.units = 3;
    pexmoor_peaks_out peaks;
    EXPECT_EQ(pexmoor_peaks(&wrong, &peaks, message, sizeof message), PEXMOOR_ERROR_VALUE);
    EXPECT_EQ(pexmoor_sweep(&c, 2, &peaks, 1, 1, nullptr, nullptr, message, sizeof message), PEXMOOR_ERROR_SIZE);
}

// A peak for a person: from its written digits, in G and mm (or in), four
// digits, as pexmoor-sweep's answer prints it.
TEST(CApi, PeaksReadAsTheAnswerPrintsThem)
{
    struct Case {
        int quantity;
        double value;
        int units;
        double shown;
        const char* text;
    };
    const Case cases[] = {
        {4, 131.6, PEXMOOR_METRIC, 13.42, "13.42 G"},
        {2, 0.03, PEXMOOR_METRIC, 30.0, "30 mm"},  // 3.0000e-002 m, not 29.99999... mm
        {0, 0.012345, PEXMOOR_ENGLISH, 0.01235, "0.01235 in"},
        {3, 27.145996169157776, PEXMOOR_ENGLISH, 27.15, "27.15 G"},
    };
    char message[200];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double shown = 0.0;
        char text[32];
        ASSERT_EQ(pexmoor_readable(c.quantity, c.value, c.units, &shown, text, sizeof text, message, sizeof message),
                  PEXMOOR_OK)
            << message;
        EXPECT_EQ(shown, c.shown);
        EXPECT_STREQ(text, c.text);
    }
    char small[7];
    EXPECT_EQ(pexmoor_readable(4, 131.6, PEXMOOR_METRIC, nullptr, small, sizeof small, message, sizeof message),
              PEXMOOR_ERROR_SIZE);
    EXPECT_STREQ(message, "7 characters, room for 6");
    EXPECT_EQ(pexmoor_readable(5, 1.0, PEXMOOR_METRIC, nullptr, nullptr, 0, message, sizeof message),
              PEXMOOR_ERROR_VALUE);
    EXPECT_STREQ(message, "quantity 5: 0 to 4 (disp1, disp2, defl, acc1, acc2)");
}

// The shock response spectra: their frequencies, their units, and what is
// refused.
TEST(CApi, ShockResponseSpectra)
{
    const pexmoor_case c = workedCase();
    char message[200];
    std::vector<double> f(100), base(100), mass1(100), mass2(100);
    size_t count = 0;
    double end = 0.0;
    ASSERT_EQ(pexmoor_srs(&c, 10, 2000, 12, 10, PEXMOOR_SRS_ACC, f.data(), base.data(), mass1.data(), mass2.data(),
                          f.size(), &count, &end, message, sizeof message),
              PEXMOOR_OK)
        << message;
    ASSERT_EQ(count, 92u);
    EXPECT_EQ(f[0], 10.0);
    EXPECT_EQ(f[12], 20.0);
    // Far above the system's frequencies each oscillator follows its input:
    // the base's spectrum tends to the pulse's 30 G, in G.
    EXPECT_NEAR(base[91], 30.0, 0.15);
    pexmoor_time_grid_out grid;
    ASSERT_EQ(pexmoor_time_grid(&c, &grid, message, sizeof message), PEXMOOR_OK);
    EXPECT_NEAR(end, (grid.nt - 1) * grid.dt, 1e-9);

    struct Wrong {
        double from, to;
        int perOctave;
        double q;
        int kind;
        size_t capacity;
        int status;
        const char* message;
    };
    for (const Wrong& w : {
             Wrong{10, 2000, 12, 10, PEXMOOR_SRS_ACC, 10, PEXMOOR_ERROR_SIZE, "92 frequencies, room for 10"},
             Wrong{0, 2000, 12, 10, PEXMOOR_SRS_ACC, 100, PEXMOOR_ERROR_VALUE,
                   "the frequencies: from must be above 0 and to at least from"},
             Wrong{10, 2000, 0, 10, PEXMOOR_SRS_ACC, 100, PEXMOOR_ERROR_VALUE,
                   "per_octave must be a whole number from 1 to 96"},
             Wrong{10, 2000, 12, 0.5, PEXMOOR_SRS_ACC, 100, PEXMOOR_ERROR_VALUE,
                   "Q must be above 0.5 (a damping ratio below 1)"},
             Wrong{10, 2000, 12, 10, 3, 100, PEXMOOR_ERROR_VALUE, "the kind must be PEXMOOR_SRS_ACC, _PV or _DISP"},
         }) {
        EXPECT_EQ(pexmoor_srs(&c, w.from, w.to, w.perOctave, w.q, w.kind, f.data(), base.data(), mass1.data(),
                              mass2.data(), w.capacity, &count, nullptr, message, sizeof message),
                  w.status)
            << w.message;
        EXPECT_STREQ(message, w.message);
    }
    EXPECT_EQ(pexmoor_srs(&c, 10, 2000, 12, 10, PEXMOOR_SRS_ACC, nullptr, base.data(), mass1.data(), mass2.data(),
                          f.size(), &count, nullptr, message, sizeof message),
              PEXMOOR_ERROR_ARGUMENT);
    pexmoor_case none = c;
    none.dur = 0.0;
    EXPECT_EQ(pexmoor_srs(&none, 10, 2000, 12, 10, PEXMOOR_SRS_ACC, f.data(), base.data(), mass1.data(), mass2.data(),
                          f.size(), &count, nullptr, message, sizeof message),
              PEXMOOR_ERROR_VALUE);
}

// A limit on a spectrum, its breakpoints as arrays: the margin is the one
// the spectrum of pexmoor_srs gives against the curve.
TEST(CApi, ALimitOnASpectrumTakesItsBreakpointsAsArrays)
{
    const pexmoor_case c = workedCase();
    char message[300];
    std::vector<double> f(40), base(40), mass1(40), mass2(40);
    size_t count = 0;
    ASSERT_EQ(pexmoor_srs(&c, 10, 1000, 3, 10, PEXMOOR_SRS_ACC, f.data(), base.data(), mass1.data(), mass2.data(),
                          f.size(), &count, nullptr, message, sizeof message),
              PEXMOOR_OK)
        << message;
    const double peak = *std::max_element(mass1.begin(), mass1.begin() + static_cast<std::ptrdiff_t>(count));
    const std::vector<pexmoor_option> options = {{"m1", "200"},        {"k1", "5000"},          {"m2", "50"},
                                                 {"k2", "2000"},       {"zeta", "0.05"},        {"dur", "11ms"},
                                                 {"amp", "30"},        {"srs-freq", "10:1000"}, {"per-octave", "3"},
                                                 {"srs-margin", "1dB"}};
    const double freq[2] = {5.0, 5000.0}, g[2] = {peak * 1.5, peak * 1.5};
    const pexmoor_srs_limit limit{1, freq, g, 2};
    char* json = nullptr;
    size_t length = 0;
    ASSERT_EQ(pexmoor_answer_srs(options.data(), options.size(), &limit, 1, PEXMOOR_ENGLISH, 1, nullptr, nullptr, &json,
                                 &length, message, sizeof message),
              PEXMOOR_OK)
        << message;
    const std::string answer(json, length);
    pexmoor_free(json);
    const std::size_t at = answer.find("\"srs1_margin_db\":");
    ASSERT_NE(at, std::string::npos) << answer;
    EXPECT_NEAR(std::stod(answer.substr(at + 17)), 20.0 * std::log10(1.5) - 1.0, 1e-9) << answer;
    EXPECT_NE(answer.find("\"meets\":true"), std::string::npos) << answer;

    const double backwards[3] = {10.0, 100.0, 50.0}, three[3] = {1.0, 2.0, 3.0};
    const struct {
        pexmoor_srs_limit limit;
        const char* said;
    } wrong[] = {
        {{1, backwards, three, 3}, "the curve of srs1: breakpoint 3: the frequencies must increase"},
        {{2, freq, g, 1}, "the curve of srs2: one breakpoint; a curve needs two or more"},
        {{3, freq, g, 2}, "a spectrum's limit is on the base pulse (0), mass 1 (1) or mass 2 (2), not 3"},
    };
    for (const auto& w : wrong) {
        EXPECT_EQ(pexmoor_answer_srs(options.data(), options.size(), &w.limit, 1, PEXMOOR_ENGLISH, 1, nullptr, nullptr,
                                     &json, &length, message, sizeof message),
                  PEXMOOR_ERROR_VALUE);
        EXPECT_STREQ(message, w.said);
    }
    const pexmoor_srs_limit empty{1, nullptr, nullptr, 2};
    EXPECT_EQ(pexmoor_answer_srs(options.data(), options.size(), &empty, 1, PEXMOOR_ENGLISH, 1, nullptr, nullptr, &json,
                                 &length, message, sizeof message),
              PEXMOOR_ERROR_ARGUMENT);
}

// A progress callback that asks to stop stops the sweep.
TEST(CApi, ProgressCancelsTheSweep)
{
    // Stiff isolators, a million steps a case: far longer for them all than
    // the first callback takes to come.
    std::vector<pexmoor_case> cases(40000, workedCase());
    for (std::size_t j = 0; j < cases.size(); ++j) cases[j].k2 = 2e9 + static_cast<double>(j);
    std::vector<pexmoor_peaks_out> out(cases.size());
    int calls = 0;
    auto stop = [](uint64_t, uint64_t total, void* user) {
        ++*static_cast<int*>(user);
        return total == 40000 ? 1 : 0;
    };
    char message[200];
    EXPECT_EQ(
        pexmoor_sweep(cases.data(), cases.size(), out.data(), out.size(), 1, stop, &calls, message, sizeof message),
        PEXMOOR_ERROR_CANCELLED);
    EXPECT_STREQ(message, "cancelled");
    EXPECT_EQ(calls, 1);
}

// A callback that asks to stop once it has seen what it waits for, and
// notes when it asked.
struct Stopper {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now(), asked{};
    std::chrono::milliseconds after{0};  // not before this
    uint64_t beyond = 0;                 // nor before the total passes this
    bool stopped = false;
    uint64_t largestTotal = 0;

    static int call(uint64_t, uint64_t total, void* user)
    {
        Stopper& s = *static_cast<Stopper*>(user);
        s.largestTotal = std::max(s.largestTotal, total);
        if (s.stopped || Clock::now() - s.start < s.after || total <= s.beyond) return 0;
        s.stopped = true;
        s.asked = Clock::now();
        return 1;
    }
    // The time from the ask to now.
    Clock::duration sinceAsked() const { return Clock::now() - asked; }
};

// A pulse of 60 ns: 50 steps in the pulse, and a record of ten periods of
// mode 1, 1.8e9 steps, the better part of a minute for one case.
pexmoor_case longCase()
{
    pexmoor_case c{};
    c.units = PEXMOOR_METRIC;
    c.chain = 1;
    c.m1 = 40;
    c.k1 = 400000;
    c.m2 = 12;
    c.k2 = 50000;
    c.zeta1 = c.zeta2 = 0.05;
    c.dur = 6e-8;
    c.amp = pexmoor_amp_from_g(20, PEXMOOR_METRIC);
    return c;
}

// Cases of billions of steps stop within a second of the ask, on one
// thread or on one thread each.
TEST(CApiCancel, LongCasesStopSoonAfterTheCallbackAsks)
{
    const pexmoor_case c = longCase();
    char message[200];
    pexmoor_time_grid_out grid{};
    ASSERT_EQ(pexmoor_time_grid(&c, &grid, message, sizeof message), PEXMOOR_OK);
    ASSERT_EQ(grid.too_long, 0);
    ASSERT_GT(grid.nt, 1'500'000'000);
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const std::vector<pexmoor_case> cases(2, c);
        std::vector<pexmoor_peaks_out> out(cases.size());
        Stopper stopper;
        stopper.after = std::chrono::milliseconds(1000);
        EXPECT_EQ(pexmoor_sweep(cases.data(), cases.size(), out.data(), out.size(), threads, Stopper::call, &stopper,
                                message, sizeof message),
                  PEXMOOR_ERROR_CANCELLED);
        ASSERT_TRUE(stopper.stopped);
        EXPECT_LT(stopper.sinceAsked(), std::chrono::seconds(5));
        EXPECT_STREQ(message, "cancelled");
    }
}

// A design whose grid is quick and whose refining is long: three cases of
// 4e7 steps, then a golden section of a score more between them.
const pexmoor_option kLongRefining[] = {{"m1", "40"},     {"k1", "400000"},  {"m2", "12"},  {"k2", "40000:60000:3"},
                                        {"zeta", "0.05"}, {"dur", "2.7e-6"}, {"amp", "20g"}};
constexpr size_t kGridCases = 3;

TEST(CApiCancel, ADesignStopsSoonAfterTheCallbackAsksWhileRefining)
{
    char message[200];
    {
        SCOPED_TRACE("pexmoor_answer");
        std::vector<pexmoor_option> options(std::begin(kLongRefining), std::end(kLongRefining));
        options.push_back({"best", "acc2"});
        Stopper stopper;
        stopper.beyond = kGridCases;  // the refining has begun
        char* json = nullptr;
        size_t length = 0;
        EXPECT_EQ(pexmoor_answer(options.data(), options.size(), PEXMOOR_METRIC, 2, Stopper::call, &stopper, &json,
                                 &length, message, sizeof message),
                  PEXMOOR_ERROR_CANCELLED);
        ASSERT_TRUE(stopper.stopped);
        EXPECT_LT(stopper.sinceAsked(), std::chrono::seconds(5));
        EXPECT_STREQ(message, "cancelled");
        EXPECT_EQ(json, nullptr);
        EXPECT_EQ(length, 0u);
    }
    {
        SCOPED_TRACE("pexmoor_design");
        const pexmoor_question question{nullptr, 0, nullptr, "acc2"};
        Stopper stopper;
        stopper.beyond = kGridCases;
        char json[100];
        size_t length = 0;
        EXPECT_EQ(pexmoor_design(kLongRefining, std::size(kLongRefining), PEXMOOR_METRIC, &question, 2, Stopper::call,
                                 &stopper, json, sizeof json, &length, message, sizeof message),
                  PEXMOOR_ERROR_CANCELLED);
        ASSERT_TRUE(stopper.stopped);
        EXPECT_LT(stopper.sinceAsked(), std::chrono::seconds(5));
        EXPECT_STREQ(message, "cancelled");
    }
}

// Over bands each grid case is the worst of a score of cases: a cancel
// ends that too, and the bands read as the sweep reads them.
TEST(CApiCancel, ADesignOverBandsStopsSoonAfterTheCallbackAsks)
{
    std::vector<pexmoor_option> options(std::begin(kLongRefining), std::end(kLongRefining));
    options.push_back({"limit", "acc2=14g"});
    options.push_back({"band", "k2=20%"});
    Stopper stopper;
    stopper.beyond = kGridCases;  // the bands have begun
    char message[200];
    char* json = nullptr;
    size_t length = 0;
    EXPECT_EQ(pexmoor_answer(options.data(), options.size(), PEXMOOR_METRIC, 2, Stopper::call, &stopper, &json, &length,
                             message, sizeof message),
              PEXMOOR_ERROR_CANCELLED);
    ASSERT_TRUE(stopper.stopped);
    EXPECT_LT(stopper.sinceAsked(), std::chrono::seconds(5));
    EXPECT_STREQ(message, "cancelled");
    EXPECT_EQ(json, nullptr);

    const struct {
        std::vector<pexmoor_option> more;
        const char* said;
    } wrong[] = {
        {{{"band", "k2=100%"}}, "--band k2=100%: a per cent above 0 and below 100"},
        {{{"band", "k2=20%"}, {"band", "k2=5%"}}, "a second band on k2"},
        {{{"band", "k2=0.1:0.2"}}, "the grid also varies k2"},
        {{{"band-samples", "5"}}, "--band-samples needs a band"},
    };
    for (const auto& w : wrong) {
        std::vector<pexmoor_option> asked(std::begin(kLongRefining), std::end(kLongRefining));
        asked.push_back({"limit", "acc2=14g"});
        asked.insert(asked.end(), w.more.begin(), w.more.end());
        EXPECT_EQ(pexmoor_answer(asked.data(), asked.size(), PEXMOOR_METRIC, 2, nullptr, nullptr, &json, &length,
                                 message, sizeof message),
                  PEXMOOR_ERROR_VALUE)
            << w.said;
        EXPECT_NE(std::string(message).find(w.said), std::string::npos) << message;
    }
}

// The refining's cases are counted in the progress beyond the grid's.
TEST(CApiCancel, TheProgressCountsTheRefinedCases)
{
    std::vector<pexmoor_option> options(std::begin(kLongRefining), std::end(kLongRefining));
    options[5].text = "2.7e-5";  // a tenth of the steps: a second or two in all
    options.push_back({"best", "acc2"});
    Stopper watcher;
    watcher.beyond = UINT64_MAX;  // never stops
    char message[200];
    char* json = nullptr;
    size_t length = 0;
    ASSERT_EQ(pexmoor_answer(options.data(), options.size(), PEXMOOR_METRIC, 2, Stopper::call, &watcher, &json, &length,
                             message, sizeof message),
              PEXMOOR_OK)
        << message;
    const std::string answer(json, length);
    pexmoor_free(json);
    EXPECT_EQ(answer.find("\"refined_cases\":0,"), std::string::npos) << answer;
    EXPECT_GT(watcher.largestTotal, kGridCases);
}

}  // namespace
