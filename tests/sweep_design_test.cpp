// The design answer: limits in the table's units, where each limit holds
// along the option that varies and the crossings found between grid values,
// the envelope over the worst option, the best design refined between its
// grid neighbours, and the answer as a person and as JSON read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "design/answer.h"
#include "design/answering.h"
#include "design/band.h"
#include "design/units.h"
#include "study/spacing.h"
#include "study/table.h"
#include "sweep/options.h"
#include "sweep_argv.h"
#include "sweep_harness.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::study;
using design::Design;
using design::Judged;
using testing::join;
using testing::parse;

// The README's study: a 12 kg box on isolators k2 on a 40 kg chassis on
// supports of 400,000 N/m, 5 % damping, a 20 G half-sine.
std::vector<std::string> readmeStudy(const std::string& k2, const std::string& dur)
{
    return {"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", k2, "--zeta", "0.05", "--dur", dur, "--amp", "20g"};
}

// A study answered in process, every case in case order on one thread.
struct Answered {
    SweepOptions options;
    Grid grid;
    Design design;
    std::vector<CaseResult> cases;

    // The grid's cases computed as the sweep does; the refined points with `refineWith`.
    explicit Answered(const std::vector<std::string>& args, CaseComputer refineWith = &computeCase,
                      unsigned threads = 2)
    {
        std::string message;
        EXPECT_TRUE(parse(args, options, message)) << message;
        EXPECT_TRUE(grid.build(options, message)) << message;
        EXPECT_TRUE(design.start(options, grid, options.question, message)) << message;
        for (std::uint64_t n = 1; n <= grid.cases(); ++n) {
            cases.push_back(computeCase(grid.inputs(n)));
            design.add(cases.back());
        }
        design.computeWith(refineWith);
        design.finish(threads);
    }

    // A case computed directly with k2 at `value`, the rest as case `near`.
    CaseResult caseAt(Parameter p, double value, std::uint64_t near = 1) const
    {
        CaseInputs in = grid.inputs(near);
        if (p == kK2) in.k2 = value;
        if (p == kDur) in.dur = value;
        return computeCase(in);
    }
};

TEST(SweepDesign, LimitsAreConvertedOnceToTheTablesUnit)
{
    struct Case {
        const char* text;
        UnitSystem units;
        Quantity quantity;
        double value;
    };
    const Case cases[] = {
        {"acc2=10g", kMetric, kAcceleration2, 10.0 * kStandardGravity},
        {"acc1=98", kMetric, kAcceleration1, 98.0},
        {"acc2=10g", kEnglish, kAcceleration2, 10.0},  // G is the English table's unit
        {"acc2=10", kEnglish, kAcceleration2, 10.0},
        {"defl=30mm", kMetric, kDeflection, 0.03},  // the decimal 30e-3, rounded once
        {"defl=0.03m", kMetric, kDeflection, 0.03},
        {"defl=0.03", kMetric, kDeflection, 0.03},
        {"disp2=1.2in", kMetric, kDisplacement2, 1.2 * 0.0254},
        {"defl=30mm", kEnglish, kDeflection, 30.0 / 25.4},
        {"defl=1.2in", kEnglish, kDeflection, 1.2},
        {"disp1=1.2", kEnglish, kDisplacement1, 1.2},
        {"disp1=0.5m", kEnglish, kDisplacement1, 0.5 / 0.0254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        design::Limit limit;
        std::string why;
        ASSERT_TRUE(design::parseLimit(c.text, c.units, limit, why)) << why;
        EXPECT_EQ(limit.quantity, c.quantity);
        EXPECT_EQ(limit.value, c.value);
    }
    for (const char* wrong : {"acc2", "acc3=1", "acc2=10mm", "defl=3g", "defl=-1mm", "defl=0", "acc1=1e999"}) {
        design::Limit limit;
        std::string why;
        EXPECT_FALSE(design::parseLimit(wrong, kMetric, limit, why)) << wrong;
        EXPECT_FALSE(why.empty()) << wrong;
    }
}

TEST(SweepDesign, TheGridsEndsReadBackAsTheyWereGiven)
{
    struct Case {
        const char* k2;
        const char* dur;
        const char* line;
    };
    const Case cases[] = {
        {"50000:99999.99:3", "11ms", "Varied: k2 from 50000 N/m to 99999.99 N/m, 3 values\n"},
        {"20000:200000:5", "11ms", "Varied: k2 from 20000 N/m to 200000 N/m, 5 values\n"},
        {"123456.5,2e5", "11ms", "Varied: k2 from 123456.5 N/m to 200000 N/m, 2 values\n"},
        {"20000", "6ms:20.00001ms:3", "For pulses of 6, 13.000005 and 20.00001 ms: each peak is the worst over them\n"},
        {"20000", "6ms:20.00001ms:15", "For 15 pulses from 6 ms to 20.00001 ms: each peak is the worst over them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Answered a(join(readmeStudy(c.k2, c.dur), {"--worst", "dur", "--limit", "acc2=100g"}));
        const std::string text = design::answerText(a.design);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

TEST(SweepDesign, AtElevenMillisecondsNoStiffnessMeetsBothLimits)
{
    Answered a(join(readmeStudy("20000:200000:60:log", "11ms"), {"--limit", "acc2=10g", "--limit", "defl=30mm"}));
    const design::Holds& holds = a.design.holds();
    ASSERT_TRUE(holds.defined);
    EXPECT_TRUE(holds.all.empty());
    // The box stays under 10 G on soft isolators only, and the deflection
    // under 30 mm on stiff ones only.
    ASSERT_EQ(holds.limit[kAcceleration2].size(), 1u);
    ASSERT_EQ(holds.limit[kDeflection].size(), 1u);
    const design::Stretch acc = holds.limit[kAcceleration2][0], defl = holds.limit[kDeflection][0];
    EXPECT_EQ(acc.from, 20000.0);
    EXPECT_EQ(defl.to, 200000.0);
    EXPECT_LT(acc.to, defl.from);
    EXPECT_NEAR(defl.from, 52000.0, 1000.0);
    // At each crossing the limit holds, and the peak is the limit to the
    // four digits the answer prints.
    const double limits[] = {10.0 * kStandardGravity, 0.03};
    const Quantity quantities[] = {kAcceleration2, kDeflection};
    const double crossings[] = {acc.to, defl.from};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const CaseResult c = a.caseAt(kK2, crossings[k]);
        const double peak = c.quantity[quantities[k]].largestMagnitude();
        EXPECT_LE(peak, limits[k]);
        EXPECT_GT(peak, limits[k] * (1 - 5e-4));
    }
    EXPECT_FALSE(a.design.best().found);
    const std::string text = design::answerText(a.design);
    EXPECT_NE(text.find("Every limit holds: nowhere in the range"), std::string::npos) << text;
    EXPECT_NE(text.find("acc2 <= 10 G alone: k2 from 20000 N/m, the grid's end, to "), std::string::npos) << text;
    EXPECT_NE(text.find("defl <= 30 mm alone: k2 from "), std::string::npos) << text;
}

TEST(SweepDesign, CrossingsAndTheRefinedBestAreComputedCasesBetweenTheirGridNeighbours)
{
    // A limit of 14 G leaves a stretch where both hold; the smallest box
    // acceleration there lies at the deflection's limit.
    for (const char* k2 : {"20000:200000:60:log", "20000:200000:40"}) {
        SCOPED_TRACE(k2);
        Answered a(join(readmeStudy(k2, "11ms"), {"--limit", "acc2=14g", "--limit", "defl=30mm", "--best", "acc2"}));
        const design::Holds& holds = a.design.holds();
        ASSERT_EQ(holds.all.size(), 1u);
        const design::Best& best = a.design.best();
        ASSERT_TRUE(best.found);
        EXPECT_TRUE(best.refined);
        EXPECT_EQ(best.row.x, holds.all[0].from);
        // The best's peaks are those of the case computed at its value.
        const CaseResult direct = a.caseAt(kK2, best.row.x);
        for (int q = 0; q < kQuantityCount; ++q)
            EXPECT_EQ(best.row.magnitude[q], direct.quantity[q].largestMagnitude()) << q;
        EXPECT_LE(direct.quantity[kDeflection].largestMagnitude(), 0.03);
        EXPECT_LE(direct.quantity[kAcceleration2].largestMagnitude(), 14.0 * kStandardGravity);
        // Between the grid values on either side of it, and better than both.
        const std::vector<Judged>& rows = a.design.rows();
        std::size_t above = 0;
        while (above < rows.size() && rows[above].x < best.row.x) ++above;
        ASSERT_GT(above, 0u);
        ASSERT_LT(above, rows.size());
        EXPECT_FALSE(rows[above - 1].meets);
        EXPECT_TRUE(rows[above].meets);
        EXPECT_LT(best.row.magnitude[kAcceleration2], rows[above].magnitude[kAcceleration2]);
        // Every refined point lies between grid values next to a crossing
        // or to the best grid row, and none is a row of the table.
        EXPECT_GT(a.design.refinedCases(), 0u);
        for (const Judged& r : a.design.refined()) {
            EXPECT_EQ(r.number, 0u);
            EXPECT_GE(r.x, rows.front().x);
            EXPECT_LE(r.x, rows.back().x);
        }
    }
}

// Reads back every end the answer prints ("    at 52000 N/m: ..." under
// the line of its stretch), computes the case at the printed value, and
// expects every limit of that stretch to hold there. Returns how many ends.
int expectPrintedEndsMeet(const Answered& a, const std::string& text)
{
    const std::vector<design::Limit>& limits = a.design.question().limits;
    std::vector<design::Limit> of;  // the limits of the stretch being read
    int ends = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t eol = text.find('\n', at);
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line.rfind("Every limit holds: ", 0) == 0) {
            of = limits;
        } else if (line.find(" alone: ") != std::string::npos) {
            of.clear();
            for (const design::Limit& l : limits) {
                if (line.rfind(std::string("  ") + design::quantityName(l.quantity) + " <= ", 0) == 0) of.push_back(l);
            }
            EXPECT_EQ(of.size(), 1u) << line;
        } else if (line.rfind("    at ", 0) == 0) {
            SCOPED_TRACE(line);
            const double printed = std::strtod(line.c_str() + 7, nullptr);
            EXPECT_EQ(line.substr(line.find(' ', 7), 6), " N/m: ");
            const CaseResult c = a.caseAt(kK2, printed);
            EXPECT_EQ(c.status, Status::Ok);
            EXPECT_FALSE(of.empty());
            for (const design::Limit& l : of) {
                EXPECT_LE(c.quantity[l.quantity].largestMagnitude(), l.value) << design::quantityName(l.quantity);
            }
            ++ends;
        }
    }
    return ends;
}

// Every stretch's printed ends lie inside it (a lower end rounded up, an
// upper end down) and stay apart, and each was checked at its value.
void expectEndsInward(const std::vector<design::Stretch>& stretches)
{
    for (const design::Stretch& s : stretches) {
        SCOPED_TRACE(std::to_string(s.from) + " to " + std::to_string(s.to));
        EXPECT_TRUE(s.shownFrom.settled && s.shownTo.settled);
        EXPECT_TRUE(s.shownFrom.checked && s.shownTo.checked);
        EXPECT_GE(s.shownFrom.value, s.from);
        EXPECT_LE(s.shownTo.value, s.to);
        if (s.from < s.to) {
            EXPECT_LT(s.shownFrom.value, s.shownTo.value);
        }
    }
}

TEST(SweepDesign, EveryPrintedEndMeetsTheLimitsOfItsStretch)
{
    // Limits whose crossings fall just inside and just outside a printed
    // value: the deflection and the box's acceleration at k2 = 52000 and
    // 54800 N/m exactly, and a hair less (the printed value then breaks the
    // limit and the end moves inward); the acceleration at 52004 N/m makes a
    // stretch narrower than four digits keep apart.
    Answered plain(readmeStudy("52000", "11ms"));
    auto limitAt = [&](Quantity q, double k2, double times) {
        char text[80];
        const double m = plain.caseAt(kK2, k2).quantity[q].largestMagnitude() * times;
        std::snprintf(text, sizeof text, "%s=%.17g%s", design::quantityName(q), m, q == kDeflection ? "m" : "");
        return std::string(text);
    };
    struct Case {
        const char* name;
        std::vector<std::string> limits;
        int moreDigits;  // 1 when the stretch where every limit holds needs more than four digits
    };
    const Case cases[] = {
        {"the issue's 10 G and 30 mm", {"acc2=10g", "defl=30mm"}, 0},
        {"14 G and 30 mm", {"acc2=14g", "defl=30mm"}, 0},
        {"defl's crossing on 52000", {limitAt(kDeflection, 52000.0, 1.0), "acc2=14g"}, 0},
        {"defl's crossing just above 52000", {limitAt(kDeflection, 52000.0, 1.0 - 1e-12), "acc2=14g"}, 0},
        {"acc2's crossing on 54800", {"defl=30mm", limitAt(kAcceleration2, 54800.0, 1.0)}, 0},
        {"acc2's crossing just below 54800", {"defl=30mm", limitAt(kAcceleration2, 54800.0, 1.0 - 1e-12)}, 0},
        {"a stretch from 51994 to 52004", {"defl=30mm", limitAt(kAcceleration2, 52004.0, 1.0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = readmeStudy("20000:200000:60:log", "11ms");
        for (const std::string& l : c.limits) args = join(args, {"--limit", l});
        Answered a(args);
        const design::Holds& holds = a.design.holds();
        ASSERT_TRUE(holds.defined);
        ASSERT_FALSE(holds.all.empty() && c.moreDigits > 0);
        expectEndsInward(holds.all);
        for (const design::Limit& l : a.design.question().limits) expectEndsInward(holds.limit[l.quantity]);
        const std::string text = design::answerText(a.design);
        EXPECT_GE(expectPrintedEndsMeet(a, text), 4) << text;
        if (c.moreDigits > 0) {
            EXPECT_GT(holds.all[0].shownFrom.digits, 4) << text;
        }
    }
}

// The peaks jump a little where the number of steps changes: here the
// deflection jumps up at 52000 and 52010 N/m, the box's acceleration at
// 54800 and 54790 N/m, just where the crossings' ends would be printed.
CaseResult jumpsAtPrintedValues(const CaseInputs& in, PeakWork* work, const StopFlag* stop)
{
    CaseResult r = computeCase(in, work, stop);
    const double jump = 1.01;
    for (const auto& [k2, q] : {std::pair{52000.0, kDeflection}, std::pair{52010.0, kDeflection},
                                std::pair{54800.0, kAcceleration2}, std::pair{54790.0, kAcceleration2}}) {
        if (in.k2 == k2) r.quantity[q].max *= jump, r.quantity[q].min *= jump;
    }
    return r;
}

TEST(SweepDesign, APrintedEndThatBreaksItsLimitStepsInward)
{
    std::vector<std::string> args =
        join(readmeStudy("20000:200000:60:log", "11ms"), {"--limit", "acc2=14g", "--limit", "defl=30mm"});
    const Answered plain(args), jumpy(args, &jumpsAtPrintedValues);
    const std::string plainText = design::answerText(plain.design), text = design::answerText(jumpy.design);
    EXPECT_NE(plainText.find("Every limit holds: k2 from 52000 N/m to 54800 N/m\n"), std::string::npos) << plainText;
    EXPECT_NE(text.find("Every limit holds: k2 from 52020 N/m to 54780 N/m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("defl <= 30 mm alone: k2 from 52020 N/m to 200000 N/m, the grid's end\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("acc2 <= 14 G alone: k2 from 20000 N/m, the grid's end, to 54780 N/m\n"), std::string::npos)
        << text;
    // The peaks beside each end are those computed at it.
    const design::Stretch& all = jumpy.design.holds().all.at(0);
    EXPECT_EQ(all.shownFrom.row.magnitude[kDeflection],
              jumpy.caseAt(kK2, 52020.0).quantity[kDeflection].largestMagnitude());
    EXPECT_LE(all.shownTo.row.magnitude[kAcceleration2], 14.0 * kStandardGravity);
}

TEST(SweepDesign, AStretchThatReachesAnEndOfTheGridSaysSo)
{
    struct Case {
        const char* k2;
        std::vector<std::string> limits;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"20000:200000:60:log",
         {"acc2=10g", "defl=30mm"},
         {"  acc2 <= 10 G alone: k2 from 20000 N/m, the grid's end, to 31900 N/m\n    at 20000 N/m: acc2 7.755 G, "
          "defl 45.85 mm\n",
          "  defl <= 30 mm alone: k2 from 52000 N/m to 200000 N/m, the grid's end\n"}},
        // Values that fall: the ends are the grid's smallest and largest.
        {"200000:20000:30:log",
         {"acc2=10g", "defl=30mm"},
         {"acc2 <= 10 G alone: k2 from 20000 N/m, the grid's end, to ",
          "defl <= 30 mm alone: k2 from 52000 N/m to 200000 N/m, the grid's end\n"}},
        {"20000:200000:60:log",
         {"acc2=100g"},
         {"Every limit holds: k2 from 20000 N/m, the grid's end, to 200000 N/m, the grid's end\n"}},
        // A grid that ends inside a stretch: 31000 is not rounded.
        {"20000:31234.5:7",
         {"acc2=10g"},
         {"Every limit holds: k2 from 20000 N/m, the grid's end, to 31234.5 N/m, the grid's end\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k2);
        std::vector<std::string> args = readmeStudy(c.k2, "11ms");
        for (const std::string& l : c.limits) args = join(args, {"--limit", l});
        Answered a(args);
        const std::string text = design::answerText(a.design);
        for (const char* line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        expectPrintedEndsMeet(a, text);
    }
}

TEST(SweepDesign, ASearchNeverGoesTowardACaseThatIsNotOkNorPastTheStepBudget)
{
    // Between dur = 0 (no steps) and 5 ms a search would halve the duration
    // toward cases of billions of steps; from -2 ms the grid holds refused
    // cases too. Each answer comes in a few refined cases, none over the
    // budget, and says where it stopped.
    struct Case {
        const char* dur;
        std::vector<std::string> more;
        double firstOk;  // the grid's first duration with steps (s)
    };
    const Case cases[] = {
        {"0:20ms:5", {}, 0.005},
        {"-2ms:2ms:5", {}, 0.001},
        {"0:20ms:5", {"--refine-steps", "300"}, 0.005},  // a budget below the grid's largest case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dur) + (c.more.empty() ? "" : " " + c.more[1]));
        Answered a(join(join(readmeStudy("50000", c.dur), {"--limit", "acc2=14g"}), c.more));
        EXPECT_LT(a.design.refinedCases(), 200u);
        EXPECT_GT(a.design.stepBudget(), 0.0);
        for (const Judged& r : a.design.refined()) {
            SCOPED_TRACE(r.x);
            EXPECT_GT(r.x, 0.0);
            EXPECT_LE(a.caseAt(kDur, r.x).nt, a.design.stepBudget());
        }
        EXPECT_FALSE(a.design.stops().empty());
        const std::string text = design::answerText(a.design);
        EXPECT_NE(text.find("Refining stopped short:"), std::string::npos) << text;
        if (!c.more.empty()) {
            EXPECT_NE(text.find("beyond the budget of 300 (--refine-steps)"), std::string::npos) << text;
        }
        // No stretch begins at a refined point below the first ok case.
        for (const design::Stretch& s : a.design.holds().limit[kAcceleration2]) EXPECT_GE(s.from, c.firstOk) << text;
    }
}

TEST(SweepDesign, ALimitBrokenBetweenGridValuesThatBothMeetItSplitsTheStretch)
{
    // acc2 has a local maximum near k2 = 118,000 N/m over 18.7 G, between
    // grid values at 110,000 and 155,000 N/m that both stay under it.
    Answered a(join(readmeStudy("20000:200000:5", "11ms"), {"--limit", "acc2=18.7g"}));
    const double limit = 18.7 * kStandardGravity;
    for (const Judged& row : a.design.rows()) ASSERT_LE(row.magnitude[kAcceleration2], limit);
    const std::vector<design::Stretch>& holds = a.design.holds().limit[kAcceleration2];
    ASSERT_EQ(holds.size(), 2u);
    // Checked against a fine table: every k2 in a stretch meets the limit
    // and every k2 between the stretches breaks it, to the width the
    // crossings are found to.
    int inside = 0, outside = 0;
    for (double k2 = 100000.0; k2 <= 140000.0; k2 += 250.0) {
        SCOPED_TRACE(k2);
        const double peak = a.caseAt(kK2, k2).quantity[kAcceleration2].largestMagnitude();
        const double width = 2e-4 * k2;
        if (k2 <= holds[0].to - width || k2 >= holds[1].from + width) {
            EXPECT_LE(peak, limit);
            ++inside;
        } else if (k2 >= holds[0].to + width && k2 <= holds[1].from - width) {
            EXPECT_GT(peak, limit);
            ++outside;
        }
    }
    EXPECT_GT(outside, 10);
    EXPECT_GT(inside, 10);
    const std::string text = design::answerText(a.design);
    EXPECT_NE(text.find(" and "), std::string::npos) << text;
}

TEST(SweepDesign, AnInteriorBestIsFoundByGoldenSection)
{
    // Without limits the chassis's smallest acceleration lies inside the
    // range, where the isolators as stiff as the supports tune it out.
    Answered a(join(readmeStudy("2000:4000000:25:log", "11ms"), {"--best", "acc1"}));
    const design::Best& best = a.design.best();
    ASSERT_TRUE(best.found);
    ASSERT_TRUE(best.refined);
    const std::vector<Judged>& rows = a.design.rows();
    ASSERT_GT(best.gridIndex, 0u);
    ASSERT_LT(best.gridIndex + 1, rows.size());
    EXPECT_LT(best.row.magnitude[kAcceleration1], rows[best.gridIndex].magnitude[kAcceleration1]);
    EXPECT_GT(best.row.x, rows[best.gridIndex - 1].x);
    EXPECT_LT(best.row.x, rows[best.gridIndex + 1].x);
    EXPECT_EQ(best.row.magnitude[kAcceleration1],
              a.caseAt(kK2, best.row.x).quantity[kAcceleration1].largestMagnitude());
}

TEST(SweepDesign, TheEnvelopeIsTheWorstOfTheTablesRowsAndNamesItsDuration)
{
    Answered a(join(readmeStudy("20000:200000:5:log", "6ms:20ms:8"), {"--worst", "dur", "--limit", "acc2=15g"}));
    ASSERT_TRUE(a.design.enveloped());
    const std::vector<Judged>& rows = a.design.rows();
    ASSERT_EQ(rows.size(), 5u);
    for (const Judged& row : rows) {
        SCOPED_TRACE(row.number);
        for (int q = 0; q < kQuantityCount; ++q) {
            double worst = -1.0, at = 0.0;
            for (const CaseResult& c : a.cases) {
                if (a.grid.indexOf(kK2, c.inputs.number) != row.number - 1) continue;
                if (c.quantity[q].largestMagnitude() > worst)
                    worst = c.quantity[q].largestMagnitude(), at = c.inputs.dur;
            }
            EXPECT_EQ(row.magnitude[q], worst) << q;
            EXPECT_EQ(row.at[q], at) << q;
        }
        EXPECT_EQ(row.meets, row.magnitude[kAcceleration2] <= 15.0 * kStandardGravity);
    }
    // The envelope's CSV: the options that still vary, each quantity's
    // worst and where, the status and meets.
    std::string csv = design::envelopeHeader(a.design);
    EXPECT_EQ(csv,
              "row,k2,disp1_worst,disp1_worst_at,disp2_worst,disp2_worst_at,defl_worst,defl_worst_at,acc1_worst,"
              "acc1_worst_at,acc2_worst,acc2_worst_at,status,meets\n");
    design::appendEnvelopeRow(csv, a.design, rows[0]);
    std::string expected = "1,20000,";
    for (int q = 0; q < kQuantityCount; ++q) {
        appendNumber(expected, rows[0].magnitude[q]);
        expected += ',';
        appendNumber(expected, rows[0].at[q]);
        expected += ',';
    }
    expected += std::string("ok,") + (rows[0].meets ? "yes" : "no") + "\n";
    EXPECT_EQ(csv.substr(csv.find('\n') + 1), expected);
}

TEST(SweepDesign, ARowWithACaseThatIsNotOkTakesItsStatus)
{
    // A duration of 0 gives no steps: the envelope row over it cannot be judged.
    Answered a(join(readmeStudy("20000,40000", "0,11ms"), {"--worst", "dur", "--limit", "acc2=50g", "--best", "acc2"}));
    for (const Judged& row : a.design.rows()) {
        EXPECT_EQ(row.status, Status::NoSteps);
        EXPECT_FALSE(row.meets);
    }
    EXPECT_FALSE(a.design.best().found);
    std::string csv;
    design::appendEnvelopeRow(csv, a.design, a.design.rows()[0]);
    EXPECT_NE(csv.find(",no steps,-\n"), std::string::npos) << csv;
}

TEST(SweepDesign, TheWorstOverABandIsNoLessThanAFineSamplingOfIt)
{
    struct Case {
        const char* k2;
        const char* band;
        const char* samples;
        Parameter option;
        double from, to;
        bool inside;  // acc2's worst lies between two samples, not on one
    };
    const Case cases[] = {
        {"53400", "k2=20%", "9", kK2, 53400 * 0.8, 53400 * 1.2, false},
        {"53400", "zeta=0.03:0.08", "9", kZeta, 0.03, 0.08, false},
        {"53400", "dur=6ms:20ms", "9", kDur, 6e-3, 20e-3, false},
        // The second mode near 30 Hz: the largest acc2 comes at a pulse of
        // some 25 ms, between the samples 6, 24, 42 and 60 ms.
        {"400000", "dur=6ms:60ms", "4", kDur, 6e-3, 60e-3, true},
    };
    constexpr int kFine = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        Answered a(join(readmeStudy(c.k2, "11ms"), {"--band", c.band, "--band-samples", c.samples}));
        ASSERT_EQ(a.design.rows().size(), 1u);
        const Judged& row = a.design.rows()[0];
        ASSERT_EQ(row.status, Status::Ok);
        double fine[kQuantityCount] = {};
        for (int k = 0; k < kFine; ++k) {
            CaseInputs in = a.grid.inputs(1);
            design::setParameter(in, c.option, c.from + (c.to - c.from) * k / (kFine - 1));
            const CaseResult r = computeCase(in);
            for (int q = 0; q < kQuantityCount; ++q) fine[q] = std::max(fine[q], r.quantity[q].largestMagnitude());
        }
        for (int q = 0; q < kQuantityCount; ++q) {
            SCOPED_TRACE(q);
            EXPECT_LE(fine[q], row.magnitude[q] * (1.0 + 1e-3));
            // Where it lies: inside the band, and the case there gives it.
            const double at = row.bandAt[q][0];
            EXPECT_GE(at, c.from * (1.0 - 1e-12));
            EXPECT_LE(at, c.to * (1.0 + 1e-12));
            CaseInputs in = a.grid.inputs(1);
            design::setParameter(in, c.option, at);
            EXPECT_EQ(computeCase(in).quantity[q].largestMagnitude(), row.magnitude[q]);
        }
        if (c.inside) {
            const double at = row.bandAt[kAcceleration2][0];
            for (double sample : {6e-3, 24e-3, 42e-3, 60e-3}) EXPECT_GT(std::fabs(at - sample), 1e-4) << at;
        }
    }
}

// The values of k2 computed, as computeCase computes them.
std::mutex computedMutex;
std::vector<double> computedK2;
CaseResult computeCounted(const CaseInputs& in, PeakWork* work, const StopFlag* stop)
{
    {
        const std::lock_guard<std::mutex> lock(computedMutex);
        computedK2.push_back(in.k2);
    }
    return computeCase(in, work, stop);
}

TEST(SweepDesign, RowsShareTheSamplesOfARelativeBandOnAGeometricGrid)
{
    // Each row's band reaches over several of its neighbours: the samples
    // inside the bands come from one lattice, computed once for all rows.
    const std::vector<std::string> args =
        join(readmeStudy("20000:200000:30:log", "11ms"), {"--band", "k2=20%", "--limit", "acc2=14g"});
    Answered a(args);
    const auto& rows = a.design.rows();
    ASSERT_EQ(rows.size(), 30u);
    {
        // No point computed twice, and each one counted.
        const std::lock_guard<std::mutex> lock(computedMutex);
        computedK2.clear();
    }
    Answered oneThread(args, &computeCounted, 1);
    std::multiset<double> computed;
    {
        const std::lock_guard<std::mutex> lock(computedMutex);
        computed.insert(computedK2.begin(), computedK2.end());
    }
    // Every case computed is counted (the tolerance's grid among them).
    EXPECT_EQ(computed.size(),
              oneThread.design.bandCases() + oneThread.design.refinedCases() + oneThread.design.toleranceCases());
    // The lattice from 16,000 to 240,000 N/m, no coarser than ln(1.2 / 0.8) / 8
    // (55 values, its first and last the outermost bands' ends): each of its
    // values computed once, and each row's ends once.
    for (std::uint64_t m = 1; m + 1 < 55; ++m) {
        const double k2 = geometricValue(16000, 240000, 55, m);
        EXPECT_EQ(computed.count(k2), 1u) << m;
    }
    for (const Judged& row : rows) {
        EXPECT_EQ(computed.count(row.x * (1.0 - 0.2)), 1u) << row.x;
        EXPECT_EQ(computed.count(row.x * (1.0 + 0.2)), 1u) << row.x;
    }
    // Counted the same whichever thread computed a shared sample first.
    EXPECT_EQ(design::answerText(oneThread.design), design::answerText(a.design));
    constexpr int kFine = 400;
    for (std::size_t i : {std::size_t{0}, std::size_t{13}, std::size_t{29}}) {
        SCOPED_TRACE(i);
        const Judged& row = rows[i];
        ASSERT_EQ(row.status, Status::Ok);
        const double from = rows[i].x * 0.8, to = rows[i].x * 1.2;
        double fine[kQuantityCount] = {};
        for (int k = 0; k < kFine; ++k) {
            const CaseResult r = a.caseAt(kK2, from + (to - from) * k / (kFine - 1), i + 1);
            for (int q = 0; q < kQuantityCount; ++q) fine[q] = std::max(fine[q], r.quantity[q].largestMagnitude());
        }
        for (int q = 0; q < kQuantityCount; ++q) {
            SCOPED_TRACE(q);
            EXPECT_LE(fine[q], row.magnitude[q] * (1.0 + 1e-3));
            const double at = row.bandAt[q][0];
            EXPECT_GE(at, from * (1.0 - 1e-12));
            EXPECT_LE(at, to * (1.0 + 1e-12));
            EXPECT_EQ(a.caseAt(kK2, at, i + 1).quantity[q].largestMagnitude(), row.magnitude[q]);
        }
    }
}

TEST(SweepDesign, TheAnswerOverBandsNamesWhereEachWorstLies)
{
    Answered a(join(readmeStudy("400000", "11ms"),
                    {"--band", "dur=6ms:60ms", "--band", "k2=10%", "--band-samples", "5", "--limit", "acc2=40g"}));
    const Judged& row = a.design.rows()[0];
    const std::string text = design::answerText(a.design);
    EXPECT_NE(text.find("Over a band: dur from 6 ms to 60 ms in place of its values: each peak is the worst anywhere "
                        "in it\nOver a band: k2 within 10 % of each value: each peak is the worst anywhere in it\n"
                        "  5 samples a band, its ends among them (the box of the bands sampled)"),
              std::string::npos)
        << text;
    const std::string acc2 = "acc2 " +
                             plainText(design::peakForPeople(kAcceleration2, row.magnitude[kAcceleration2], kMetric)) +
                             " G (dur " + design::optionText(a.options, kDur, row.bandAt[kAcceleration2][0]) + ", k2 " +
                             design::optionText(a.options, kK2, row.bandAt[kAcceleration2][1]) + ")";
    EXPECT_NE(text.find("Worst over the bands: "), std::string::npos) << text;
    EXPECT_NE(text.find(acc2), std::string::npos) << acc2 << "\n" << text;
    EXPECT_NE(text.find(" computed over their bands\n"), std::string::npos) << text;
    // Over two bands the worst is refined one option at a time: no
    // neighbouring point along either band is larger.
    CaseInputs in = a.grid.inputs(1);
    in.dur = row.bandAt[kAcceleration2][0];
    in.k2 = row.bandAt[kAcceleration2][1];
    const double worst = computeCase(in).quantity[kAcceleration2].largestMagnitude();
    EXPECT_EQ(worst, row.magnitude[kAcceleration2]);
    for (double step : {-2e-3, 2e-3}) {
        CaseInputs moved = in;
        moved.dur = in.dur * (1.0 + step);
        if (moved.dur <= 60e-3 && moved.dur >= 6e-3) {
            EXPECT_LE(computeCase(moved).quantity[kAcceleration2].largestMagnitude(), worst * (1.0 + 1e-3));
        }
        moved = in;
        moved.k2 = in.k2 * (1.0 + step);
        if (moved.k2 <= 440000 && moved.k2 >= 360000) {
            EXPECT_LE(computeCase(moved).quantity[kAcceleration2].largestMagnitude(), worst * (1.0 + 1e-3));
        }
    }
}

TEST(SweepDesign, TheJsonAndTheEnvelopeSayWhereInTheBandsEachWorstLies)
{
    Answered a(
        join(readmeStudy("40000,60000", "6ms,11ms"), {"--worst", "dur", "--band", "k2=10%", "--band", "zeta=0.03:0.08",
                                                      "--band-samples", "3", "--limit", "acc2=14g"}));
    const std::vector<Judged>& rows = a.design.rows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string json = design::answerJson(a.design);
    EXPECT_NE(json.find("\"worst\":[\"dur\"],\"bands\":[{\"option\":\"k2\",\"relative\":0.1},{\"option\":"
                        "\"zeta\",\"from\":0.03,\"to\":0.08}],\"band_samples\":3,"),
              std::string::npos)
        << json;
    std::string acc2 = "\"acc2_worst_at\":{\"k2\":";
    appendNumber(acc2, rows[1].bandAt[kAcceleration2][0]);
    acc2 += ",\"zeta\":";
    appendNumber(acc2, rows[1].bandAt[kAcceleration2][1]);
    EXPECT_NE(json.find(acc2 + "}"), std::string::npos) << acc2 << "\n" << json;
    EXPECT_NE(json.find(",\"band_cases\":" + std::to_string(a.design.bandCases())), std::string::npos) << json;
    // The envelope: a column for each band after each quantity's worst_at.
    std::string csv = design::envelopeHeader(a.design);
    EXPECT_EQ(csv.substr(0, csv.find(",disp2_worst,")),
              "row,k2,disp1_worst,disp1_worst_at,disp1_worst_at_k2,disp1_worst_at_zeta");
    design::appendEnvelopeRow(csv, a.design, rows[1]);
    std::string expected = "2,60000,";
    appendNumber(expected, rows[1].magnitude[kDisplacement1]);
    expected += ',';
    appendNumber(expected, rows[1].at[kDisplacement1]);
    expected += ',';
    appendNumber(expected, rows[1].bandAt[kDisplacement1][0]);
    expected += ',';
    appendNumber(expected, rows[1].bandAt[kDisplacement1][1]);
    EXPECT_EQ(csv.substr(csv.find('\n') + 1, expected.size()), expected);
    // Over bands alone the envelope has no --worst value to name.
    Answered bandsAlone(join(readmeStudy("40000,60000", "11ms"), {"--band", "k2=10%", "--band-samples", "3"}));
    EXPECT_EQ(design::envelopeHeader(bandsAlone.design).rfind("row,k2,disp1_worst,disp1_worst_at_k2,disp2_worst,", 0),
              0u)
        << design::envelopeHeader(bandsAlone.design);
    // Each row's worst is no less than its grid cases': the band holds them.
    for (const CaseResult& c : a.cases) {
        const Judged& row = rows[a.grid.indexOf(kK2, c.inputs.number)];
        for (int q = 0; q < kQuantityCount; ++q) {
            CaseInputs in = c.inputs;
            in.zeta1 = in.zeta2 = 0.03;
            EXPECT_GE(row.magnitude[q], computeCase(in).quantity[q].largestMagnitude());
        }
    }
}

TEST(SweepDesign, RefiningWithinABandKeepsToTheStepBudgetAndSaysSo)
{
    // The band's samples are computed whatever their steps; the points
    // refined between them are not, past the budget.
    const std::vector<std::string> args =
        join(readmeStudy("400000", "11ms"), {"--band", "dur=6ms:60ms", "--band-samples", "4", "--limit", "acc2=40g"});
    Answered within(args);
    Answered overBudget(join(args, {"--refine-steps", "2000"}));
    EXPECT_EQ(within.design.bandRowsShort(), 0u);
    EXPECT_EQ(overBudget.design.bandRowsShort(), 1u);
    EXPECT_EQ(overBudget.design.bandCases(), 4u);
    EXPECT_LE(overBudget.design.rows()[0].magnitude[kAcceleration2], within.design.rows()[0].magnitude[kAcceleration2]);
    const std::string text = design::answerText(overBudget.design);
    EXPECT_NE(text.find("Refining within the bands stopped short in 1 of 1 cases: a point would take more steps than "
                        "the budget of 2000 (--refine-steps); their worst is the largest computed\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(design::answerText(within.design).find("stopped short"), std::string::npos);
}

TEST(SweepDesign, WhereNoValueMeetsTheLimitsNoToleranceDoes)
{
    Answered a(join(readmeStudy("40000,60000", "6ms:11ms:2"),
                    {"--worst", "dur", "--band", "k2=10%", "--band-samples", "3", "--limit", "acc2=2g"}));
    ASSERT_TRUE(a.design.tolerated());
    EXPECT_FALSE(a.design.tolerance().found);
    const std::string text = design::answerText(a.design);
    EXPECT_NE(text.find("Largest tolerance on k2: none; no k2 meets every limit even at its own value\n"),
              std::string::npos)
        << text;
    EXPECT_NE(design::answerJson(a.design).find("\"largest_tolerance\":null,"), std::string::npos);
}

TEST(SweepDesign, LikelySlipsInABandAreNotedAsTheBand)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> notes;
    };
    const std::vector<std::string> model = {"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "50000"};
    const Case cases[] = {
        // --dur left out: the band's first end stands for it, and the note is the band's.
        {join(model, {"--zeta", "0.05", "--amp", "20g", "--band", "dur=6:20"}),
         {"--band dur=6:20: 6 is 6 s; 6ms is 6 milliseconds"}},
        {join(model, {"--zeta", "0.05", "--amp", "20g", "--band", "dur=6ms:20ms"}), {}},
        {join(model, {"--dur", "11ms", "--amp", "20g", "--band", "zeta=0.5:1.5"}),
         {"--band zeta=0.5:1.5: a damping ratio of 1.5 is 1 or more, and pexmoor's formulas need a ratio below 1"}},
        {join(model, {"--zeta", "0.05", "--dur", "11ms", "--band", "amp=10:20"}),
         {"--band amp=10:20: 10 is 10 m/sec^2 = 1.02 G; 10g is 10 G"}},
        {join(model, {"--zeta", "0.05", "--dur", "11ms", "--band", "amp=1g:2g"}), {}},
    };
    for (const Case& c : cases) {
        SweepOptions options;
        std::string message;
        ASSERT_TRUE(parse(c.args, options, message)) << message;
        EXPECT_EQ(options.notes, c.notes);
    }
}

TEST(SweepDesign, BandsThatDoNotFitAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<std::string> study = readmeStudy("20000:200000:5", "6ms:11ms:3");
    const Case cases[] = {
        {join(study, {"--band", "k2"}), "--band k2: give OPTION=P% (k2=20%) or OPTION=FROM:TO"},
        {join(study, {"--band", "k3=20%"}), "--band k3=20%: not an option"},
        {join(study, {"--band", "k2=0%"}), "--band k2=0%: a per cent above 0 and below 100"},
        {join(study, {"--band", "k2=-5%"}), "--band k2=-5%: a per cent above 0 and below 100"},
        {join(study, {"--band", "k2=100%"}), "--band k2=100%: a per cent above 0 and below 100"},
        {join(study, {"--band", "k2=x%"}), "--band k2=x%: a per cent above 0 and below 100"},
        {join(study, {"--band", "zeta=0.03"}), "--band zeta=0.03: give OPTION=P%"},
        {join(study, {"--band", "zeta=0.03:"}), "--band zeta=0.03:: give OPTION=FROM:TO"},
        {join(study, {"--band", "zeta=0.03:0.05:3"}), "--band zeta=0.03:0.05:3: give OPTION=P%"},
        {join(study, {"--band", "zeta=0.05:0.05"}), "--band zeta=0.05:0.05: a band of no width"},
        {join(study, {"--band", "k2=20%", "--band", "k2=10%"}), "a second band on k2"},
        {join(study, {"--band", "k2=20%", "--band-samples", "1"}), "--band-samples 1: a whole number from 2"},
        {join(study, {"--band-samples", "5"}), "--band-samples needs a band"},
        {join(study,
              {"--band", "k2=20%", "--band", "zeta=0.03:0.08", "--band", "amp=10g:20g", "--band-samples", "101"}),
         "--band-samples 101: 1030301 samples a row over 3 bands, more than 1000000"},
        {join(study, {"--band", "k2=20%", "--shard", "1/2"}), "--shard with --band"},
    };
    for (const Case& c : cases) {
        SweepOptions options;
        std::string message;
        EXPECT_FALSE(parse(c.args, options, message)) << c.said;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
    }
    // Refused once the study is known: an interval in place of values the
    // grid varies, a band on the --worst option.
    const Case late[] = {
        {join(study, {"--band", "dur=6ms:20ms"}), "--band dur=6ms:20ms: the grid also varies dur"},
        {join(study, {"--band", "dur=20%", "--worst", "dur"}), "the option is also --worst"},
        {join(study, {"--band", "m11=20%"}), "--band m11=20%: that option is not given"},
    };
    for (const Case& c : late) {
        SweepOptions options;
        std::string message;
        Grid grid;
        Design design;
        ASSERT_TRUE(parse(c.args, options, message)) << message;
        ASSERT_TRUE(grid.build(options, message)) << message;
        EXPECT_FALSE(design.start(options, grid, options.question, message)) << c.said;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
    }
}

TEST(SweepDesign, EachRowOfTheMapIsTheAnswerForThatValueAlone)
{
    // k2 and zeta chosen together, over the pulses or over a band on k2:
    // each row of the map is what the answer for its zeta alone gives.
    const std::vector<std::string> over[] = {{"--worst", "dur"}, {"--band", "k2=10%", "--band-samples", "5"}};
    const char* zetas[] = {"0.03", "0.07", "0.15"};
    for (const std::vector<std::string>& how : over) {
        SCOPED_TRACE(how[0]);
        auto study = [&](const std::string& zeta) {
            std::vector<std::string> args = {"--m1",    "40",
                                             "--k1",    "400000",
                                             "--m2",    "12",
                                             "--k2",    "20000:200000:10:log",
                                             "--zeta",  zeta,
                                             "--amp",   "20g",
                                             "--dur",   how[0] == "--worst" ? "6ms:11ms:3" : "11ms",
                                             "--limit", "acc2=14g",
                                             "--limit", "defl=30mm",
                                             "--best",  "acc2"};
            return join(args, how);
        };
        Answered map(study("0.03,0.07,0.15"));
        ASSERT_TRUE(map.design.mapped());
        ASSERT_EQ(map.design.map().size(), 3u);
        const std::string text = design::answerText(map.design);
        EXPECT_NE(text.find("Every limit holds, for each zeta:\n"), std::string::npos) << text;
        const std::string json = design::answerJson(map.design);
        EXPECT_NE(json.find("\"holds\":null,\"ends\":null,\"map\":[{\"zeta\":0.03,\"holds\":{\"acc2\":"),
                  std::string::npos)
            << json;
        std::uint64_t refined = 0;
        double best = 1e300;
        for (std::size_t j = 0; j < 3; ++j) {
            SCOPED_TRACE(zetas[j]);
            Answered alone(study(zetas[j]));
            const design::Design& row = *map.design.map()[j].along;
            EXPECT_EQ(map.design.map()[j].value, std::strtod(zetas[j], nullptr));
            refined += alone.design.refinedCases();
            if (alone.design.best().found) best = std::min(best, alone.design.best().row.magnitude[kAcceleration2]);
            for (const design::Limit& l : alone.options.question.limits) {
                const auto& a = alone.design.holds().limit[l.quantity];
                const auto& b = row.holds().limit[l.quantity];
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k) {
                    EXPECT_EQ(a[k].from, b[k].from);
                    EXPECT_EQ(a[k].to, b[k].to);
                }
            }
            const auto& a = alone.design.holds().all;
            const auto& b = row.holds().all;
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a[k].shownFrom.value, b[k].shownFrom.value);
                EXPECT_EQ(a[k].shownTo.value, b[k].shownTo.value);
            }
            // The row's line is the single answer's, without the peaks at its ends.
            const std::string single = design::answerText(alone.design);
            const std::size_t at = single.find("Every limit holds: ");
            ASSERT_NE(at, std::string::npos) << single;
            const std::string line = single.substr(at + 19, single.find('\n', at) - at - 19);
            EXPECT_NE(text.find(std::string("  zeta = ") + zetas[j] + ": " + line + "\n"), std::string::npos)
                << line << "\n"
                << text;
        }
        // The map refines what the three answers would, and its best is theirs.
        EXPECT_EQ(map.design.refinedCases(), refined);
        ASSERT_TRUE(map.design.best().found);
        EXPECT_EQ(map.design.best().row.magnitude[kAcceleration2], best);
    }
}

TEST(SweepDesign, TheJsonAnswerReadsBackWithTheSameNumbers)
{
    if (std::system("python3 -c 'import json' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is needed to read JSON";
    SweepOptions options;
    std::string message, json;
    ASSERT_TRUE(parse(join(readmeStudy("20000:200000:30:log", "6ms:20ms:4"),
                           {"--worst", "dur", "--limit", "acc2=14g", "--limit", "defl=30mm", "--best", "acc2"}),
                      options, message))
        << message;
    design::RefineControl control;
    control.threads = 2;
    ASSERT_EQ(design::designJson(options, options.question, control, json, message), design::Answered::Ok) << message;
    testing::TempFolder folder;
    testing::writeFile(folder / "answer.json", json);
    // Every key there, the limits in the table's units, and each stretch
    // within the grid's range.
    const std::string check =
        "import json,sys\n"
        "a=json.load(open(sys.argv[1]))\n"
        "assert a['varied']==['k2'] and a['worst']==['dur'], a\n"
        "assert a['limits']=={'acc2':14*9.80665,'defl':0.03}, a['limits']\n"
        "assert set(a['holds'])=={'acc2','defl','all'}\n"
        "for s in a['holds']['all']: assert 20000<=s[0]<=s[1]<=200000, s\n"
        "b=a['best']\n"
        "assert b is None or (b['meets'] and b['acc2']<=14*9.80665 and b['defl']<=0.03), b\n"
        "assert set(a['ends'])=={'acc2','defl','all'}\n"
        "for s,e in zip(a['holds']['all'],a['ends']['all']):\n"
        "  assert s[0]<=e[0]['k2']<=e[1]['k2']<=s[1] and e[0]['meets'] and e[1]['meets'], (s,e)\n"
        "for s,e in zip(a['holds']['defl'],a['ends']['defl']):\n"
        "  assert s[0]<=e[0]['k2']<=e[1]['k2']<=s[1] and e[0]['defl']<=0.03>=e[1]['defl'], (s,e)\n"
        "  assert e[1]['grid_end'] and e[1]['k2']==200000, e\n"
        "assert a['cases']==120 and a['refined_cases']==4*len(a['refined']), a['cases']\n"
        "assert a['units']['acc2']=='m/sec^2' and a['units']['defl']=='m' and a['units']['dur']=='sec'\n";
    testing::writeFile(folder / "check.py", check);
    const std::string command =
        "python3 " + (folder / "check.py").string() + " " + (folder / "answer.json").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << json;
}

}  // namespace
}  // namespace pexmoor::sweep
