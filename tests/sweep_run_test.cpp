// The sweep's work on several threads with its rows in order, the table's
// text and the progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "study/ordered_run.h"
#include "study/runner.h"
#include "study/table.h"
#include "sweep/progress.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::study;

using namespace std::chrono_literals;

// Items that take uneven times, so that later ones often finish first.
std::uint64_t slowly(std::uint64_t j)
{
    if (j % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300 + (j % 5) * 100));
    return j * j;
}

TEST(SweepOrderedRun, ResultsLeaveInItemOrderWhateverTheThreads)
{
    for (unsigned threads : {1u, 2u, 5u}) {
        for (std::size_t window : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
            std::vector<std::uint64_t> delivered;
            const bool ok = runInOrder<std::uint64_t>(
                500, threads, window, slowly,
                [&](std::uint64_t&& r) {
                    delivered.push_back(r);
                    return true;
                },
                [](std::uint64_t) {});
            ASSERT_TRUE(ok);
            ASSERT_EQ(delivered.size(), 500u) << threads << " threads, window " << window;
            for (std::uint64_t j = 0; j < 500; ++j)
                ASSERT_EQ(delivered[j], j * j) << threads << " threads, window " << window;
        }
    }
}

// However many items, no more than window + threads + 1 results exist at
// once (the one being handed on among them): a thread that is ahead waits.
TEST(SweepOrderedRun, ResultsWaitingAreBoundedByTheWindow)
{
    constexpr std::size_t kWindow = 4;
    constexpr unsigned kThreads = 3;
    std::atomic<int> alive{0}, most{0};
    struct Counted {
        std::atomic<int>* alive = nullptr;
        Counted() = default;
        explicit Counted(std::atomic<int>& a) : alive(&a) { ++*alive; }
        Counted(Counted&& o) noexcept : alive(o.alive) { o.alive = nullptr; }
        Counted& operator=(Counted&& o) noexcept
        {
            if (alive) --*alive;
            alive = o.alive;
            o.alive = nullptr;
            return *this;
        }
        ~Counted()
        {
            if (alive) --*alive;
        }
    };
    std::uint64_t delivered = 0;
    runInOrder<Counted>(
        2000, kThreads, kWindow,
        [&](std::uint64_t j) {
            Counted c(alive);
            const int seen = alive.load();
            int before = most.load();
            while (before < seen && !most.compare_exchange_weak(before, seen)) {
            }
            // The first item is slow: every other thread runs ahead of it.
            if (j == 0) std::this_thread::sleep_for(20ms);
            return c;
        },
        [&](Counted&&) {
            ++delivered;
            return true;
        },
        [](std::uint64_t) {});
    EXPECT_EQ(delivered, 2000u);
    EXPECT_LE(most.load(), static_cast<int>(kWindow + kThreads + 1));
    EXPECT_GE(most.load(), static_cast<int>(kWindow));  // the window did fill while item 0 was slow
    EXPECT_EQ(alive.load(), 0);
}

TEST(SweepOrderedRun, AFailedDeliveryStopsTheWork)
{
    std::atomic<std::uint64_t> computed{0};
    std::uint64_t delivered = 0;
    const bool ok = runInOrder<std::uint64_t>(
        1'000'000, 2, 16,
        [&](std::uint64_t j) {
            ++computed;
            return j;
        },
        [&](std::uint64_t&&) { return ++delivered < 10; }, [](std::uint64_t) {});
    EXPECT_FALSE(ok);
    EXPECT_EQ(delivered, 10u);
    EXPECT_LE(computed.load(), 10u + 16u + 2u);
}

TEST(SweepOrderedRun, WaitingIsToldWhileTheNextResultIsComputed)
{
    std::vector<std::uint64_t> told;
    runInOrder<int>(
        3, 1, 8,
        [](std::uint64_t j) {
            if (j == 1) std::this_thread::sleep_for(60ms);
            return 0;
        },
        [](int&&) { return true; }, [&](std::uint64_t done) { told.push_back(done); }, 10ms);
    // Several times while item 1 took its time, with one item delivered.
    EXPECT_GE(std::count(told.begin(), told.end(), 1u), 3);
}

CaseResult sampleCase()
{
    CaseResult r{};
    r.inputs.number = 7;
    r.inputs.units = kEnglish;
    r.inputs.chain = true;
    r.inputs.m1 = 200, r.inputs.k1 = 5000, r.inputs.m2 = 50, r.inputs.k2 = 2000;
    r.inputs.m11 = 200, r.inputs.m12 = 0, r.inputs.m22 = 50, r.inputs.k11 = 7000, r.inputs.k12 = -2000,
    r.inputs.k22 = 2000;
    r.inputs.zeta1 = r.inputs.zeta2 = 0.05;
    r.inputs.dur = 0.011;
    r.inputs.amp = 30;
    r.fn[0] = 13.0225, r.fn[1] = 23.743;
    r.dt = 0.00011;
    r.nt = 6980;
    r.status = Status::Ok;
    for (int q = 0; q < kQuantityCount; ++q) r.quantity[q] = {0.5 + q, 0.0644, -0.25 - q, 0.022};
    r.gain[0] = 0.548, r.gain[1] = 0.9049;
    return r;
}

// Cases of every kind one after the other: short and long records, of
// either phase mostly, no steps, too long, not finite, and cases the
// recurrence cannot take.
std::vector<CaseInputs> casesOfEveryKind()
{
    CaseInputs base;
    base.m11 = 40;
    base.m22 = 12;
    base.k11 = 460000;
    base.k12 = -60000;
    base.k22 = 60000;
    base.zeta1 = base.zeta2 = 0.05;
    base.dur = 0.011;
    base.amp = 196.133;
    std::vector<CaseInputs> cases;
    const auto with = [&](auto change) {
        CaseInputs c = base;
        change(c);
        c.number = cases.size() + 1;
        cases.push_back(c);
    };
    for (double k22 : {60000.0, 20000.0, 2e6, 600.0}) with([&](CaseInputs& c) { c.k22 = k22, c.k12 = -k22; });
    with([](CaseInputs& c) { c.dur = 0.5; });                  // the pulse longer than mode 1's period
    with([](CaseInputs& c) { c.dur = 0; });                    // no steps
    with([](CaseInputs& c) { c.k22 = 1e-7, c.k12 = -1e-7; });  // too long a record
    with([](CaseInputs& c) { c.amp = 1.7e308; });              // not finite: the response overflows
    with([](CaseInputs& c) { c.zeta1 = 1; });                  // by the closed form at every step
    with([](CaseInputs& c) { c.zeta1 = c.zeta2 = 0; });        // undamped
    with([](CaseInputs& c) { c.zeta1 = c.zeta2 = 0.999; });    // damped near critically
    with([](CaseInputs& c) { c.dur = 0.0005, c.amp = -3; });   // a short pulse, negative
    for (int k = 0; k < 9; ++k) with([&](CaseInputs& c) { c.dur = 0.002 * (k + 1); });
    return cases;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The runner computes cases computed as computeCase computes them several
// at a time, their records sharing the lanes; each result is the case's
// alone, bit for bit, in case order, on one thread or two, and the
// progress counts cases.
TEST(SweepRunner, CasesTogetherAreEachCaseAlone)
{
    const std::vector<CaseInputs> cases = casesOfEveryKind();
    const CaseSource source{cases.size(), [&](std::uint64_t j) { return cases[j]; }};
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        RunSettings settings;
        settings.threads = threads;
        settings.tick = std::chrono::milliseconds(0);
        std::vector<CaseResult> got;
        std::uint64_t mostDone = 0;
        const RunOutcome outcome = study::run(source, settings, {[&](const CaseRow& row) {
                                                  got.push_back(row.result);
                                                  return true;
                                              }},
                                              [&](std::uint64_t done, std::uint64_t total) {
                                                  EXPECT_EQ(total, cases.size());
                                                  EXPECT_LE(done, total);
                                                  mostDone = std::max(mostDone, done);
                                                  return true;
                                              });
        ASSERT_EQ(outcome.end, RunEnd::Done);
        ASSERT_EQ(got.size(), cases.size());
        for (std::size_t j = 0; j < cases.size(); ++j) {
            const CaseResult alone = computeCase(cases[j]);
            const CaseResult& r = got[j];
            SCOPED_TRACE("case " + std::to_string(j + 1));
            EXPECT_EQ(r.inputs.number, cases[j].number);
            EXPECT_EQ(r.status, alone.status);
            EXPECT_EQ(r.nt, alone.nt);
            EXPECT_FALSE(r.stopped);
            for (int q = 0; q < kQuantityCount; ++q) {
                EXPECT_TRUE(sameBits(r.quantity[q].max, alone.quantity[q].max)) << q;
                EXPECT_TRUE(sameBits(r.quantity[q].maxTime, alone.quantity[q].maxTime)) << q;
                EXPECT_TRUE(sameBits(r.quantity[q].min, alone.quantity[q].min)) << q;
                EXPECT_TRUE(sameBits(r.quantity[q].minTime, alone.quantity[q].minTime)) << q;
            }
            EXPECT_TRUE(sameBits(r.gain[0], alone.gain[0]));
            EXPECT_TRUE(sameBits(r.gain[1], alone.gain[1]));
        }
    }
    // Every kind is there.
    std::set<Status> kinds;
    for (const CaseInputs& c : cases) kinds.insert(computeCase(c).status);
    EXPECT_EQ(kinds.size(), 4u);
}

TEST(SweepTable, HeaderAndRowHaveTheColumnsInOrder)
{
    EXPECT_EQ(tableHeader(true),
              "case,m1,k1,m2,k2,units,m11,m12,m22,k11,k12,k22,zeta1,zeta2,dur,amp,fn1,fn2,dt,nt,status,"
              "disp1_max,disp1_max_t,disp1_min,disp1_min_t,disp2_max,disp2_max_t,disp2_min,disp2_min_t,"
              "defl_max,defl_max_t,defl_min,defl_min_t,acc1_max,acc1_max_t,acc1_min,acc1_min_t,"
              "acc2_max,acc2_max_t,acc2_min,acc2_min_t,gain1,gain2\n");
    EXPECT_EQ(tableHeader(false).substr(0, 20), "case,units,m11,m12,m");
    std::string row;
    appendRow(row, sampleCase());
    EXPECT_EQ(row,
              "7,200,5000,50,2000,english,200,0,50,7000,-2000,2000,0.05,0.05,0.011,30,13.0225,23.743,0.00011,6980,ok,"
              "0.5,0.0644,-0.25,0.022,1.5,0.0644,-1.25,0.022,2.5,0.0644,-2.25,0.022,3.5,0.0644,-3.25,0.022,"
              "4.5,0.0644,-4.25,0.022,0.548,0.9049\n");
    CaseResult matrix = sampleCase();
    matrix.inputs.chain = false;
    matrix.inputs.units = kMetric;
    matrix.status = Status::NotFinite;
    row.clear();
    appendRow(row, matrix);
    EXPECT_EQ(row.substr(0, 12), "7,metric,200");
    EXPECT_NE(row.find(",6980,not finite,"), std::string::npos) << row;
}

TEST(SweepTable, NumbersInTheirShortestFormNotFiniteOnesAsDataToolsReadThem)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.30000000000000004"},
        {-2000, "-2000"},
        {400000, "4e+05"},
        {1e-300, "1e-300"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},  // the indefinite has its sign bit set
    };
    for (const Case& c : cases) {
        std::string out;
        appendNumber(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(SweepProgress, ShownOnlyForALongSweepAndClearedAtTheEnd)
{
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    const ProgressClock::time_point start{};
    SweepProgress p(terminal, 10000, start);
    p.show(9000, start + 600ms);  // will end well within two seconds
    EXPECT_FALSE(p.shown());
    p.show(100, start + 300ms);  // too early to judge
    EXPECT_FALSE(p.shown());
    p.show(2000, start + 600ms);  // 3 seconds expected
    EXPECT_TRUE(p.shown());
    p.show(4500, start + 700ms);  // too soon to rewrite
    p.show(4500, start + 900ms);
    p.end();
    std::rewind(terminal);
    char text[512] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, terminal);
    std::fclose(terminal);
    EXPECT_EQ(std::string(text, n),
              "\rSweep: 20%, 2000 of 10000 cases\rSweep: 45%, 4500 of 10000 cases"
              "\r                               \r");

    // One slow case: after two seconds the sweep is long whatever it has done.
    SweepProgress q(nullptr, 1, start);
    q.show(0, start + 3s);
    EXPECT_FALSE(q.shown());  // no terminal: never shown
    std::FILE* other = std::tmpfile();
    SweepProgress r(other, 2, start);
    r.show(0, start + 1s);
    EXPECT_FALSE(r.shown());
    r.show(0, start + 2s);
    EXPECT_TRUE(r.shown());
    std::fclose(other);
}

}  // namespace
}  // namespace pexmoor::sweep
