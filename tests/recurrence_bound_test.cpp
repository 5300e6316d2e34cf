// The recurrence's bound is checked, not trusted: over hostile cases, at
// every step examined, the recurrence's value lies within its bound of the
// closed form's value as this platform computes it. And the peaks found
// with it are those of the closed form at every step, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/modes.h"
#include "core/peaks.h"
#include "core/recurrence.h"
#include "core/time_grid.h"

namespace pexmoor {
namespace {

struct HostileCase {
    const char* name;
    double m11, m12, m22, k11, k12, k22;
    double zeta1, zeta2, dur, amp;
    bool bounded;      // the recurrence can be bounded for it
    bool wholeRecord;  // the peaks are compared with the closed form at every step
};

System systemOf(const HostileCase& h)
{
    System s;
    s.M.v[0][0] = h.m11;
    s.M.v[0][1] = s.M.v[1][0] = h.m12;
    s.M.v[1][1] = h.m22;
    s.K.v[0][0] = h.k11;
    s.K.v[0][1] = s.K.v[1][0] = h.k12;
    s.K.v[1][1] = h.k22;
    s.damp[0] = h.zeta1;
    s.damp[1] = h.zeta2;
    s.dur = h.dur;
    s.amp = h.amp;
    return s;
}

// A chain of 40 kg on 400,000 N/m under 12 kg on k2.
constexpr double kChainK2 = 60000.0;
constexpr double kPi = 3.141592653589793;

const HostileCase kCases[] = {
    {"design chain", 40, 0, 12, 400000 + kChainK2, -kChainK2, kChainK2, 0.05, 0.05, 0.011, 196.133, true, true},
    {"no damping", 40, 0, 12, 400000 + kChainK2, -kChainK2, kChainK2, 0, 0, 0.011, 196.133, true, true},
    {"damping ratio 0.999", 40, 0, 12, 460000, -60000, 60000, 0.999, 0.999, 0.011, 196.133, true, true},
    {"damping ratio 1 - 1e-9", 1, 0, 1, 2, -1, 1, 1 - 1e-9, 0.5, 1, 1, true, true},
    {"natural frequencies 1e-7 apart", 1, 0, 1, 1, -1e-7, 1, 0.01, 0.01, 2, 1, true, true},
    {"pulse at mode 1, damped", 1, 0, 1, 2, -1, 1, 0.02, 0.02, kPi / 0.6180339887498949, 1, true, true},
    {"pulse next to mode 1, undamped", 1, 0, 1, 2, -1, 1, 0, 0, kPi / 0.6180339887498949 * (1 + 1e-9), 1, true, true},
    {"pulse at mode 1, undamped", 1, 0, 1, 2, -1, 1, 0, 0, kPi / 0.6180339887498949, 1, true, true},
    {"very stiff", 1e-3, 0, 1e-3, 2e12, -1e12, 1e12, 0.05, 0.05, 1e-7, 1e4, true, true},
    {"very soft", 1e3, 0, 1e3, 2e-6, -1e-6, 1e-6, 0.05, 0.05, 1e6, 1e-3, true, true},
    {"pulse ends between steps", 1, 0, 1, 2, -1, 1, 0.05, 0.05, 0.9, 1, true, true},
    {"pulse much longer than mode 1", 1, 0, 1, 2, -1, 1, 0.05, 0.05, 1000, 1, true, true},
    {"off-diagonal mass", 2, 0.5, 1, 3, -1, 1, 0.1, 0.02, 0.3, -5, true, true},
    {"near the step limit", 1, 0, 1e-3, 1 + 4.4e9, -4.4e9, 4.4e9, 0.01, 0.0, 1, 1, true, false},
    {"near the step limit, undamped", 1, 0, 1e-3, 1 + 4.4e9, -4.4e9, 4.4e9, 0, 0, 3, 1, true, false},
    // Where the recurrence is not used: the closed form at every step.
    {"damping ratio 1", 1, 0, 1, 2, -1, 1, 1, 0.05, 1, 1, false, true},
    {"negative damping", 1, 0, 1, 2, -1, 1, -0.5, 0.05, 1, 1, false, true},
    {"uncoupled: a mode shape not finite", 1, 0, 1, 1, 0, 100, 0.05, 0.05, kPi, 1, false, true},
    {"amplitude near overflow", 1, 0, 1, 2, -1, 1, 0.05, 0.05, 1, 1e306, false, true},
    {"natural frequencies equal in double: a mode shape not finite", 1, 0, 1, 1, -1e-12, 1, 0, 0, 2, 1, false, true},
    {"not-a-number mass", 1, 0, NAN, 2, -1, 1, 0.05, 0.05, 1, 1, false, true},
};

class RecurrenceBound : public ::testing::TestWithParam<HostileCase> {};

// The blocks examined: every one of a short record, else the first and the
// last few and stretches spread along it.
std::vector<std::int64_t> blocksExamined(std::int64_t count)
{
#ifdef PEXMOOR_CROSS_BUILD_TESTS
    constexpr std::int64_t kEvery = 400, kSpread = 60;
#else
    constexpr std::int64_t kEvery = 4000, kSpread = 400;
#endif
    std::vector<std::int64_t> blocks;
    if (count <= kEvery) {
        for (std::int64_t b = 0; b < count; ++b) blocks.push_back(b);
        return blocks;
    }
    for (std::int64_t b = 0; b < 8; ++b) blocks.push_back(b);
    for (std::int64_t k = 1; k < kSpread; ++k) blocks.push_back(8 + (count - 16) * k / kSpread);
    for (std::int64_t b = count - 8; b < count; ++b) blocks.push_back(b);
    return blocks;
}

TEST_P(RecurrenceBound, HoldsAtEveryStepExamined)
{
    const HostileCase& h = GetParam();
    const System system = systemOf(h);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    ASSERT_GT(grid.nt, 0);
    PeakRecurrence rec(system, modes, grid);
    ASSERT_EQ(rec.usable(), h.bounded);
    if (!h.bounded) return;

    double value[kQuantityCount][PeakRecurrence::kBlock];
    double bound[kQuantityCount];
    std::int64_t examined = 0;
    double widest = 0.0;  // the largest share of its bound a difference took
    for (const std::int64_t b : blocksExamined(rec.blockCount())) {
        rec.restart();  // the bound of a block as a pass that starts there finds it
        rec.run(b, value, bound);
        for (int k = 0; k < rec.blockSize(b); ++k) {
            const std::int32_t i = rec.blockFirst(b) + k;
            const Step step = responseAt(rec.closedForm(i), i);
            for (int q = 0; q < kQuantityCount; ++q) {
                const double exact = quantityOf(step, static_cast<Quantity>(q)).value;
                const double difference = std::fabs(value[q][k] - exact);
                ASSERT_LE(difference, bound[q]) << "step " << i << " of " << grid.nt << ", quantity " << q
                                                << ": recurrence " << value[q][k] << ", closed form " << exact;
                if (bound[q] > 0 && difference / bound[q] > widest) widest = difference / bound[q];
            }
            ++examined;
        }
    }
    EXPECT_GT(examined, 0);
    // A bound so wide it could hide anything would leave every step a
    // candidate; it stays within a few orders of the differences it bounds.
    EXPECT_GT(widest, 1e-6) << "the bound is far wider than the differences";
}

// The widths of lanes this processor runs, one block at a time first.
std::vector<LaneWidth> widthsRun()
{
    std::vector<LaneWidth> widths;
    for (LaneWidth w : {LaneWidth::None, LaneWidth::Two, LaneWidth::Four, LaneWidth::Eight}) {
        if (laneWidthRuns(w)) widths.push_back(w);
    }
    return widths;
}

const char* widthName(LaneWidth w)
{
    return w == LaneWidth::None   ? "one block at a time"
           : w == LaneWidth::Two  ? "two lanes"
           : w == LaneWidth::Four ? "four lanes"
                                  : "eight lanes";
}

// Blocks side by side give each block's extremes and bound bit for bit as
// the block alone gives them, whatever lane it takes: the groups start at
// every block examined, so each block is taken in every lane, at every
// width this processor runs.
TEST_P(RecurrenceBound, LanesAreTheBlocksAlone)
{
    const HostileCase& h = GetParam();
    const System system = systemOf(h);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    PeakRecurrence rec(system, modes, grid);
    if (!rec.usable()) GTEST_SKIP() << "the closed form at every step";
    constexpr int L = PeakRecurrence::kLanes;
    double value[kQuantityCount][PeakRecurrence::kBlock], bound[kQuantityCount];
    double largest[kQuantityCount][L], smallest[kQuantityCount][L], laneBound[L][kQuantityCount];
    for (const std::int64_t b : blocksExamined(rec.blockCount())) {
        if (!rec.lanesFrom(b)) continue;
        for (LaneWidth width : widthsRun()) {
            if (width == LaneWidth::None) continue;
            rec.restart();
            rec.extremes(b, width, largest, smallest, laneBound);
            rec.restart();
            for (int l = 0; l < L; ++l) {
                rec.run(b + l, value, bound);
                for (int q = 0; q < kQuantityCount; ++q) {
                    double most = value[q][0], least = value[q][0];
                    for (int k = 1; k < PeakRecurrence::kBlock; ++k) {
                        most = value[q][k] > most ? value[q][k] : most;
                        least = value[q][k] < least ? value[q][k] : least;
                    }
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(largest[q][l]), std::bit_cast<std::uint64_t>(most))
                        << widthName(width) << ", block " << b + l << " in lane " << l << ", quantity " << q;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(smallest[q][l]), std::bit_cast<std::uint64_t>(least))
                        << widthName(width) << ", block " << b + l << " in lane " << l << ", quantity " << q;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(laneBound[l][q]), std::bit_cast<std::uint64_t>(bound[q]))
                        << widthName(width) << ", block " << b + l << " in lane " << l << ", quantity " << q;
                }
            }
        }
    }
}

// The peaks found with the recurrence are the closed form's at every step:
// each extreme's bits and its first step, at every width of lanes this
// processor runs.
TEST_P(RecurrenceBound, PeaksAreTheClosedFormsAtEveryStep)
{
    const HostileCase& h = GetParam();
    if (!h.wholeRecord) GTEST_SKIP() << "a record of two billion steps";
    const System system = systemOf(h);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    const Peaks every = closedFormPeaks(system, modes, grid);
    for (LaneWidth width : widthsRun()) {
        SCOPED_TRACE(widthName(width));
        PeakWork work;
        const Peaks fast = responsePeaks(system, modes, grid, &work, nullptr, width);
        if (!h.bounded) {
            EXPECT_FALSE(work.recurrence);
        }
        for (int q = 0; q < kQuantityCount; ++q) {
            const QuantityPeaks& a = fast.quantity[q];
            const QuantityPeaks& b = every.quantity[q];
            EXPECT_EQ(a.anyFinite, b.anyFinite) << q;
            EXPECT_EQ(a.nonFiniteFrom, b.nonFiniteFrom) << q;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.largest.value.value),
                      std::bit_cast<std::uint64_t>(b.largest.value.value))
                << q;
            EXPECT_EQ(a.largest.step, b.largest.step) << q;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.smallest.value.value),
                      std::bit_cast<std::uint64_t>(b.smallest.value.value))
                << q;
            EXPECT_EQ(a.smallest.step, b.smallest.step) << q;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostileCases, RecurrenceBound, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace pexmoor
