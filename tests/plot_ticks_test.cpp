// Tick choice: round steps of 1, 2 or 5 times a power of ten, labels that
// read at a glance, a common power of ten for very small and large values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "companion/ticks.h"

namespace pexmoor::companion {
namespace {

// Labels joined by single spaces, with no space before the first, so a whole axis can be compared
// with one string.
std::string joined(const std::vector<std::string>& labels)
{
    std::string text;
    for (const std::string& l : labels) text += (text.empty() ? "" : " ") + l;
    return text;
}

// Each case passes a value range, a wanted tick count and the extend flag to chooseTicks and
// checks the labels, the common power of ten and the axis ends.
TEST(PlotTicks, RangesAndLabels)
{
    struct Case {
        const char* name;
        double lo, hi;
        int wanted;
        // In these cases false keeps the axis ends at lo and hi, as the time axis 0 to 101.65
        // shows, while true widens them to round ticks, as -1.1486 becoming -1.5 shows.
        bool extend;
        const char* labels;  // with "-" standing for the sign −
        // The power of ten the labels are counted in: in "negative only", scale -6 turns the axis
        // -6e-6 to -1e-6 into labels -6 to -1.
        int scale;
        double axisLo, axisHi;
    };
    const Case cases[] = {
        {"time axis of the metric example", 0.0, 101.65, 10, false, "0 20 40 60 80 100", 0, 0.0, 101.65},
        {"time axis of the long record", 0.0, 62.8632, 10, false, "0 10 20 30 40 50 60", 0, 0.0, 62.8632},
        {"across zero and decades", -1.1486, 0.93819, 6, true, "-1.5 -1 -0.5 0 0.5 1", 0, -1.5, 1.0},
        {"negative only", -5.2e-6, -1.3e-6, 6, true, "-6 -5 -4 -3 -2 -1", -6, -6e-6, -1e-6},
        {"positive only, far from zero", 1000.2, 1000.9, 6, true, "1000.2 1000.4 1000.6 1000.8 1001", 0, 1000.2,
         1001.0},
        {"zero span at zero", 0.0, 0.0, 6, true, "-1 -0.5 0 0.5 1", 0, -1.0, 1.0},
        {"zero span away from zero", 3.0, 3.0, 6, true, "2.7 2.8 2.9 3 3.1 3.2 3.3", 0, 2.7, 3.3},
        {"zero span of a negative value", -250.0, -250.0, 6, true, "-280 -270 -260 -250 -240 -230 -220", 0, -280.0,
         -220.0},
        {"tiny magnitudes", 1.2e-300, 4.7e-300, 6, true, "1 2 3 4 5", -300, 1e-300, 5e-300},
        {"huge magnitudes", -3e300, 8e300, 6, true, "-4 -2 0 2 4 6 8", 300, -4e300, 8e300},
        {"largest doubles", -1.7e308, 1.7e308, 6, true, "-100 0 100", 306, -1.7e308, 1.7e308},
        {"zero span at the largest double", 1.7976931348623157e308, 1.7976931348623157e308, 6, true, "160 165 170 175",
         306, 1.6e308, 1.7976931348623157e308},
        {"accelerations in G", -31.2, 28.4, 6, true, "-40 -30 -20 -10 0 10 20 30", 0, -40.0, 30.0},
        {"millimetres in metres", -0.0031, 0.0044, 6, true, "-0.004 -0.002 0 0.002 0.004 0.006", 0, -0.004, 0.006},
        {"micrometres in metres", -3.1e-6, 4.4e-6, 6, true, "-4 -2 0 2 4 6", -6, -4e-6, 6e-6},
        {"large values", 0.0, 250000.0, 6, true, "0 50 100 150 200 250", 3, 0.0, 250000.0},
        // Below steps of 10^-300 the values are drawn at 0 on an axis of that step.
        {"subnormals of both signs", -5e-324, 5e-324, 6, true, "-1 0 1", -300, -1e-300, 1e-300},
        {"subnormals above zero", 1e-310, 1.00000001e-310, 6, true, "0 1", -300, 0.0, 1e-300},
        {"subnormals below zero", -1e-320, -2e-322, 6, true, "-1 0", -300, -1e-300, 0.0},
        {"a subnormal time span", 0.0, 1e-323, 10, false, "0", -300, 0.0, 1e-323},
        {"the smallest subnormal alone", 5e-324, 5e-324, 6, true, "-1 -0.5 0 0.5 1", 0, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Axis axis = chooseTicks(c.lo, c.hi, c.wanted, c.extend);
        std::string expected = c.labels;
        // Each ASCII hyphen becomes the UTF-8 minus sign U+2212 the labels use; the search
        // restarts from the front, and the loop ends because the replacement holds no hyphen.
        for (std::size_t at; (at = expected.find('-')) != std::string::npos;) expected.replace(at, 1, "\u2212");
        EXPECT_EQ(joined(axis.labels), expected);
        EXPECT_EQ(axis.scale, c.scale);
        EXPECT_DOUBLE_EQ(axis.lo, c.axisLo);
        EXPECT_DOUBLE_EQ(axis.hi, c.axisHi);
        // One label per tick, and every tick lies within the axis ends.
        ASSERT_EQ(axis.ticks.size(), axis.labels.size());
        for (double t : axis.ticks) {
            EXPECT_GE(t, axis.lo);
            EXPECT_LE(t, axis.hi);
        }
    }
}

// Any two finite values give an axis at once: finite ticks inside it, one
// readable label each, a power of ten within the doubles'.
TEST(PlotTicks, EveryPairOfEdgeValuesGivesAReadableAxis)
{
    // Zeros of both signs, the smallest subnormal and its neighbours, the smallest normal double,
    // the largest double of both signs and plain values in between.
    const double edges[] = {0.0,
                            -0.0,
                            5e-324,
                            -5e-324,
                            1e-323,
                            2.2250738585072014e-308,
                            1e-300,
                            1.0,
                            1e15,
                            1.7976931348623157e308,
                            -1.7976931348623157e308,
                            4.9e-310,
                            -3e-320};
    for (double a : edges) {
        for (double b : edges) {
            for (bool extend : {false, true}) {
                SCOPED_TRACE(testing::Message() << a << " " << b << (extend ? " extended" : ""));
                // min and max put each pair in order, so equal pairs test a zero span as well.
                const Axis axis = chooseTicks(std::min(a, b), std::max(a, b), 6, extend);
                ASSERT_TRUE(std::isfinite(axis.lo) && std::isfinite(axis.hi));
                // Even a zero span such as 0 and -0 must give an axis of some width.
                ASSERT_LT(axis.lo, axis.hi);
                ASSERT_EQ(axis.ticks.size(), axis.labels.size());
                // The caps on tick count, scale and label length keep even extreme inputs within a
                // drawable page.
                ASSERT_LE(axis.ticks.size(), 64u);
                EXPECT_GE(axis.scale, -330);
                EXPECT_LE(axis.scale, 310);
                if (extend) {
                    EXPECT_GE(axis.ticks.size(), 2u);
                }
                for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
                    EXPECT_TRUE(std::isfinite(axis.ticks[i]));
                    // Inside, or within rounding of an end (in halves, which stay finite).
                    const double slack = (axis.hi * 0.5 - axis.lo * 0.5) * 1e-6;
                    EXPECT_GE(axis.ticks[i] * 0.5 - axis.lo * 0.5, -slack);
                    EXPECT_LE(axis.ticks[i] * 0.5 - axis.hi * 0.5, slack);
                    // Labels are UTF-8, so the limit is in bytes.
                    EXPECT_LE(axis.labels[i].size(), 24u) << axis.labels[i];
                }
            }
        }
    }
}

TEST(PlotTicks, ScaleText)
{
    // Scale 0 needs no factor; others give the multiplication sign, 10 and the exponent in
    // superscript digits, with a superscript minus for negative powers.
    EXPECT_EQ(scaleText(0), "");
    EXPECT_EQ(scaleText(-6), "\u00d710\u207b\u2076");
    EXPECT_EQ(scaleText(300), "\u00d710\u00b3\u2070\u2070");
}

// Log-log axes as an engineer reads them: powers of ten labelled, and 2 and
// 5 as well over up to three decades; the other multiples as minor lines.
TEST(PlotTicks, LogarithmicAxes)
{
    // minor counts the unlabelled lines at the other multiples of each power of ten.
    struct Case {
        const char* name;
        double lo, hi;
        double axisLo, axisHi;
        const char* labels;
        std::size_t minor;
    };
    const Case cases[] = {
        {"a spectrum's frequencies", 10.0, 1917.83, 10.0, 2000.0, "10 20 50 100 200 500 1000 2000", 12},
        {"within a decade", 8.1, 47.7, 5.0, 50.0, "5 10 20 50", 6},
        {"within a factor of two", 12.2, 14.9, 10.0, 20.0, "10 20", 0},
        {"one value on a round one", 20.0, 20.0, 20.0, 50.0, "20 50", 2},
        {"one value", 3.0, 3.0, 2.0, 5.0, "2 5", 2},
        {"small values", 0.0031, 0.048, 0.002, 0.05, "0.002 0.005 0.01 0.02 0.05", 8},
        {"more than three decades: powers of ten only", 0.02, 100000.0, 0.01, 100000.0,
         "0.01 0.1 1 10 100 1000 10000 100000", 56},
        {"nothing to draw", 0.0, -1.0, 1.0, 10.0, "1 2 5 10", 6},
        {"not finite", 1.0, INFINITY, 1.0, 10.0, "1 2 5 10", 6},
    };
    for (const Case& c : cases) {
        const Axis axis = logTicks(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(axis.lo, c.axisLo) << c.name;
        EXPECT_DOUBLE_EQ(axis.hi, c.axisHi) << c.name;
        EXPECT_EQ(joined(axis.labels), c.labels) << c.name;
        EXPECT_EQ(axis.minor.size(), c.minor) << c.name;
        EXPECT_EQ(axis.ticks.size(), axis.labels.size()) << c.name;
        // Minor lines lie strictly inside the axis, never on its ends.
        for (double m : axis.minor) EXPECT_TRUE(m > axis.lo && m < axis.hi) << c.name << " " << m;
    }
    // Very many decades: every so many labelled, no minor lines, never more
    // than a page holds.
    const Axis wide = logTicks(1e-200, 1e200);
    EXPECT_LE(wide.ticks.size(), 14u);
    EXPECT_GE(wide.ticks.size(), 10u);
    EXPECT_TRUE(wide.minor.empty());
}

}  // namespace
}  // namespace pexmoor::companion
