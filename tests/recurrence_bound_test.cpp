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

// The same extremes, bit for bit, at the same first steps.
void expectSamePeaks(const Peaks& fast, const Peaks& every)
{
    EXPECT_FALSE(fast.stopped);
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

// The widths of lanes this processor runs, one block at a time first.
std::vector<LaneWidth> widthsRun()
{
    std::vector<LaneWidth> widths;
    for (LaneWidth w : {LaneWidth::None, LaneWidth::Two, LaneWidth::Four, LaneWidth::Eight}) {
        if (laneWidthRuns(w)) widths.push_back(w);
    }
    return widths;
}

std::string widthName(LaneWidth w)
{
    return w == LaneWidth::None   ? "one block at a time"
           : w == LaneWidth::Two  ? "two lanes"
           : w == LaneWidth::Four ? "four lanes"
                                  : "eight lanes";
}

// A block's largest and smallest value of each quantity and its bound, as
// run() gives them.
struct BlockExtremes {
    double largest[kQuantityCount], smallest[kQuantityCount], bound[kQuantityCount];
};

BlockExtremes aloneOf(PeakRecurrence& rec, std::int64_t b)
{
    double value[kQuantityCount][PeakRecurrence::kBlock];
    BlockExtremes e;
    rec.run(b, value, e.bound);
    for (int q = 0; q < kQuantityCount; ++q) {
        e.largest[q] = e.smallest[q] = value[q][0];
        for (int k = 1; k < rec.blockSize(b); ++k) {
            e.largest[q] = value[q][k] > e.largest[q] ? value[q][k] : e.largest[q];
            e.smallest[q] = value[q][k] < e.smallest[q] ? value[q][k] : e.smallest[q];
        }
    }
    return e;
}

// The blocks in `lanes` side by side at `width`: each block's extremes and
// bound equal, bit for bit, those of the block alone (`alone`, lane by lane).
void expectLanesAlone(const PeakRecurrence::LaneBlock (&lanes)[PeakRecurrence::kLanes], const BlockExtremes* alone,
                      LaneWidth width, const std::string& where)
{
    constexpr int L = PeakRecurrence::kLanes;
    double largest[kQuantityCount][L], smallest[kQuantityCount][L], bound[L][kQuantityCount];
    PeakRecurrence::extremes(lanes, width, largest, smallest, bound);
    for (int l = 0; l < L; ++l) {
        if (lanes[l].rec == nullptr) continue;
        for (int q = 0; q < kQuantityCount; ++q) {
            const std::string at = widthName(width) + (", " + where) + ", block " + std::to_string(lanes[l].block) +
                                   " in lane " + std::to_string(l) + ", quantity " + std::to_string(q);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(largest[q][l]), std::bit_cast<std::uint64_t>(alone[l].largest[q]))
                << at;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(smallest[q][l]), std::bit_cast<std::uint64_t>(alone[l].smallest[q]))
                << at;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(bound[l][q]), std::bit_cast<std::uint64_t>(alone[l].bound[q])) << at;
        }
    }
}

// Blocks side by side give each block's extremes and bound bit for bit as
// the block alone gives them, whatever lane it takes: the groups start at
// every block examined, so each block is taken in every lane, at every
// width this processor runs; groups cross from the pulse to the free phase
// and end with the short last block, the lanes past it idle.
TEST_P(RecurrenceBound, LanesAreTheBlocksAlone)
{
    const HostileCase& h = GetParam();
    const System system = systemOf(h);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    PeakRecurrence rec(system, modes, grid);
    if (!rec.usable()) GTEST_SKIP() << "the closed form at every step";
    constexpr int L = PeakRecurrence::kLanes;
    for (const std::int64_t b : blocksExamined(rec.blockCount())) {
        PeakRecurrence::LaneBlock lanes[L];
        BlockExtremes alone[L];
        rec.restart();
        for (int l = 0; l < L && b + l < rec.blockCount(); ++l) {
            lanes[l] = {&rec, b + l};
            alone[l] = aloneOf(rec, b + l);
        }
        for (LaneWidth width : widthsRun()) {
            if (width == LaneWidth::None) continue;
            rec.restart();
            expectLanesAlone(lanes, alone, width, "one record");
        }
    }
}

// Records as the core takes them, each with its modes and time grid.
struct Records {
    std::vector<System> systems;
    std::vector<Modes> modes;
    std::vector<TimeGrid> grids;
    void add(const System& s)
    {
        systems.push_back(s);
        modes.push_back(analyseModes(s.M, s.K));
        grids.push_back(timeGrid(modes.back().frequencies, s.dur));
    }
};

// Lanes across records: blocks of every hostile record (the first, the
// pulse's last, the free phase's first, the last, short or whole) one
// record after the other, shifted by 0 to 7 idle lanes so that each block
// takes every lane, beside blocks of records of other lengths, phases and
// dampings; each lane's extremes and bound are the block's alone.
TEST(RecurrenceLanes, AcrossRecordsAreTheBlocksAlone)
{
    Records all;
    for (const HostileCase& h : kCases) all.add(systemOf(h));
    std::vector<PeakRecurrence> recs;
    for (std::size_t j = 0; j < all.systems.size(); ++j) {
        PeakRecurrence rec(all.systems[j], all.modes[j], all.grids[j]);
        if (rec.usable()) recs.push_back(rec);
    }
    ASSERT_GT(recs.size(), 8u);
    // The blocks, each record's in ascending order; what each gives alone.
    std::vector<PeakRecurrence::LaneBlock> blocks;
    for (PeakRecurrence& rec : recs) {
        std::vector<std::int64_t> picked;
        for (std::int64_t b = 0; b < rec.blockCount(); ++b) {
            const bool phaseEnd = b + 1 < rec.blockCount() && rec.blockSize(b) < PeakRecurrence::kBlock;
            const bool afterPhaseEnd = b > 0 && rec.blockSize(b - 1) < PeakRecurrence::kBlock;
            if (b == 0 || b + 1 == rec.blockCount() || phaseEnd || afterPhaseEnd || b == 1) picked.push_back(b);
        }
        for (std::int64_t b : picked) blocks.push_back({&rec, b});
    }
    std::vector<BlockExtremes> alone;
    for (PeakRecurrence& rec : recs) rec.restart();
    for (const PeakRecurrence::LaneBlock& lb : blocks) alone.push_back(aloneOf(*lb.rec, lb.block));
    constexpr int L = PeakRecurrence::kLanes;
    for (LaneWidth width : widthsRun()) {
        if (width == LaneWidth::None) continue;
        for (int idle = 0; idle < L; ++idle) {
            for (PeakRecurrence& rec : recs) rec.restart();
            for (std::size_t start = 0; start < blocks.size() + idle; start += L) {
                PeakRecurrence::LaneBlock lanes[L];
                BlockExtremes expected[L];
                for (int l = 0; l < L; ++l) {
                    const std::size_t at = start + l;
                    if (at < static_cast<std::size_t>(idle) || at - idle >= blocks.size()) continue;
                    lanes[l] = blocks[at - idle];
                    expected[l] = alone[at - idle];
                }
                expectLanesAlone(lanes, expected, width, std::to_string(idle) + " idle lanes first");
            }
        }
    }
}

// The peaks of many records found together, their blocks sharing the
// lanes, are each record's closed form at every step: the hostile records
// in turn after 0 to 7 records of three blocks each (3k mod 8 takes every
// value), so that each starts in every lane, beside records of other
// lengths.
TEST(RecurrenceLanes, PeaksOfRecordsTogetherAreTheClosedFormsAtEveryStep)
{
    Records all;
    for (const HostileCase& h : kCases) {
        if (h.wholeRecord) all.add(systemOf(h));
    }
    // A record of three blocks, two of them short: modes of nearly equal
    // periods under a pulse of one and a half periods.
    System tiny = systemOf(kCases[4]);
    tiny.dur = 1.5 * 2 * kPi;
    const std::size_t hostile = all.systems.size();
    for (int k = 0; k < PeakRecurrence::kLanes - 1; ++k) all.add(tiny);
    std::vector<Peaks> every;
    for (std::size_t j = 0; j < all.systems.size(); ++j) {
        every.push_back(closedFormPeaks(all.systems[j], all.modes[j], all.grids[j]));
    }
    const std::vector<System>& systems = all.systems;
    const std::vector<Modes>& modes = all.modes;
    const std::vector<TimeGrid>& grids = all.grids;
    {
        PeakRecurrence tinyRec(tiny, modes.back(), grids.back());
        ASSERT_TRUE(tinyRec.usable());
        ASSERT_EQ(tinyRec.blockCount(), 3);
    }
    for (LaneWidth width : widthsRun()) {
#ifdef PEXMOOR_CROSS_BUILD_TESTS
        // Under an emulator, three starts: lanes 0, 3 and 6.
        for (int before = 0; before < 3; ++before) {
#else
        for (int before = 0; before < PeakRecurrence::kLanes; ++before) {
#endif
            // `before` tiny records, then the hostile ones.
            std::vector<PeakRecord> records;
            std::vector<std::size_t> of;
            for (int k = 0; k < before; ++k) of.push_back(hostile + k);
            for (std::size_t j = 0; j < hostile; ++j) of.push_back(j);
            for (std::size_t j : of) records.push_back({&systems[j], &modes[j], &grids[j]});
            std::vector<Peaks> together(records.size());
            responsePeaks(records.data(), records.size(), together.data(), nullptr, nullptr, width);
            for (std::size_t r = 0; r < records.size(); ++r) {
                const std::size_t j = of[r];
                SCOPED_TRACE(std::string(widthName(width)) + ", " + std::to_string(before) + " records before, " +
                             (j < hostile ? "hostile record " + std::to_string(j) : std::string("a tiny record")));
                expectSamePeaks(together[r], every[j]);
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
        expectSamePeaks(fast, every);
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
