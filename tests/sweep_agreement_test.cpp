// The rule by which CI compares the sweep's tables from two platforms
// (tests/tools/table_agreement.h): inputs, nt and status exact, computed
// numbers within 4 units in the last place, peaks the same as pexmoor writes
// them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "tools/table_agreement.h"

namespace pexmoor::testing {
namespace {

// The columns case, units, m11, nt and status are the text the cases hold fixed or swap, and fn1,
// disp1_max and disp1_max_t carry the computed numbers.
const std::string kHeader = "case,units,m11,nt,status,fn1,disp1_max,disp1_max_t\n";

// std::to_chars with no format writes the shortest text that reads back to the same double, so a
// value moved by one unit in the last place reaches the table as different text.
std::string text(double value)
{
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Only nt, status and the three numbers change between cases; case 1, metric and an m11 of 1 stay
// fixed, so any disagreement comes from the changed field.
std::string row(const std::string& nt, const std::string& status, double fn1, double peak, double time)
{
    return "1,metric,1," + nt + "," + status + "," + text(fn1) + "," + text(peak) + "," + text(time) + "\n";
}

// Moves x up by the given count of neighbouring doubles; a count of 0 or less returns x unchanged,
// and stepped(fn, 5) is the value the failing frequency case writes.
double stepped(double x, int units)
{
    for (; units > 0; --units) x = std::nextafter(x, INFINITY);
    return x;
}

// Two neighbouring doubles near 1.23445 that pexmoor writes apart:
// 1.2344e+000 and 1.2345e+000.
void straddling(double& below, double& above)
{
    // Starts one double below 1.23445 and walks upward until the next double is written
    // differently, leaving below as the last double of one written value and above as the first of
    // the next.
    below = std::nextafter(1.23445, 0.0);
    while (asPexmoorWritesIt(std::nextafter(below, INFINITY)) == asPexmoorWritesIt(below)) {
        below = std::nextafter(below, INFINITY);
    }
    above = std::nextafter(below, INFINITY);
}

TEST(SweepTableAgreement, InputsExactComputedNumbersCloseAndPeaksAsWritten)
{
    double below = 0.0, above = 0.0;
    straddling(below, above);
    // If the two were written alike, the case "written otherwise" would compare equal text and
    // test nothing.
    ASSERT_NE(asPexmoorWritesIt(below), asPexmoorWritesIt(above));
    const double fn = 1.5915494309189535, peak = 0.61751, time = 7.76;
    const std::string reference = kHeader + row("10166", "ok", fn, peak, time);
    // The boundary case needs below as the reference peak, so that its candidate, above, is one
    // unit away yet written otherwise.
    const std::string nearBoundary = kHeader + row("10166", "ok", fn, below, time);
    struct Case {
        const char* name;
        std::string reference, candidate;
        bool agree;
        // Checked only for agreeing cases: the largest distance, in units in the last place, over
        // the compared numbers.
        std::uint64_t mostApart;
        const char* fault;  // a part of the first fault
    };
    const Case cases[] = {
        {"the same bytes", reference, reference, true, 0, ""},
        {"a frequency 4 units apart", reference, kHeader + row("10166", "ok", stepped(fn, 4), peak, time), true, 4, ""},
        {"a frequency 5 units apart", reference, kHeader + row("10166", "ok", stepped(fn, 5), peak, time), false, 0,
         "line 2, fn1: 1.5915494309189535 and 1.5915494309189546 are 5 units in the last place apart"},
        {"a peak's time 1 unit apart", reference, kHeader + row("10166", "ok", fn, peak, stepped(time, 1)), true, 1,
         ""},
        {"a peak 1 unit apart, written alike", reference, kHeader + row("10166", "ok", fn, stepped(peak, 1), time),
         true, 1, ""},
        {"a peak 1 unit apart, written otherwise", nearBoundary, kHeader + row("10166", "ok", fn, above, time), false,
         0, "are written 1.2344e+000 and 1.2345e+000"},
        {"another nt", reference, kHeader + row("10167", "ok", fn, peak, time), false, 0,
         "line 2, nt: 10166 and 10167"},
        {"another status", reference, kHeader + row("10166", "not finite", fn, peak, time), false, 0,
         "status: ok and not finite"},
        {"a not-a-number", reference, kHeader + "1,metric,1,10166,ok,nan," + text(peak) + "," + text(time) + "\n",
         false, 0, "fn1: 1.5915494309189535 and nan"},
        {"a row less", reference, kHeader, false, 0, "the tables have 3 and 2 lines"},
    };
    // A frequency 4 units apart agrees and 5 apart does not, which fixes the limit at 4; a peak 1
    // unit apart agrees only while its written form stays the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Agreement a = tablesAgree(c.reference, c.candidate);
        EXPECT_EQ(a.agree, c.agree);
        // identical follows the raw bytes alone, so of the agreeing cases only the first is
        // identical.
        EXPECT_EQ(a.identical, c.reference == c.candidate);
        if (c.agree) {
            EXPECT_EQ(a.mostApart, c.mostApart);
            EXPECT_TRUE(a.faults.empty());
        } else {
            ASSERT_FALSE(a.faults.empty());
            // Matching a part of the first fault pins the line, column and values it names without
            // fixing the rest of the message.
            EXPECT_NE(a.faults[0].find(c.fault), std::string::npos) << a.faults[0];
        }
    }
}

}  // namespace
}  // namespace pexmoor::testing
