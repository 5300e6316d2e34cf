// The reduction to pixel columns keeps every extreme, joins the columns in
// the order the curve ran, and leaves a gap where values are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "plot/column_reduction.h"

namespace pexmoor::plot {
namespace {

// The values of a curve's points, all runs together.
std::vector<double> drawnValues(const ColumnReduction& r, Curve curve)
{
    std::vector<double> values;
    for (const auto& run : r.polyline(curve)) {
        for (const Point& p : run) values.push_back(p.value);
    }
    return values;
}

// A record of `lines` steps of a slow sine, one step replaced by `spike`.
ColumnReduction sineWithSpike(int lines, int columns, int spikeAt, double spike)
{
    ColumnReduction r;
    const double dt = 0.001;
    r.reset(columns, 0.0, (lines - 1) * dt);
    for (int i = 0; i < lines; ++i) {
        const double t = i * dt;
        const double v = i == spikeAt ? spike : std::sin(t);
        r.add(r.columnOf(t), kAcceleration1, v);
    }
    return r;
}

TEST(PlotReduction, OneStepSpikeIsDrawnWithItsValue)
{
    struct Case {
        const char* name;
        int lines, columns, spikeAt;
        double spike;
    };
    const Case cases[] = {
        {"upward spike in the middle of a million steps", 1000000, 1040, 500001, 7.5},
        {"downward spike", 1000000, 1040, 123457, -7.5},
        {"spike on the first step", 100000, 1040, 0, 3.25},
        {"spike on the last step", 100000, 1040, 99999, -3.25},
        {"fewer steps than columns", 300, 1040, 150, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnReduction r = sineWithSpike(c.lines, c.columns, c.spikeAt, c.spike);
        const std::vector<double> drawn = drawnValues(r, kAcceleration1);
        ASSERT_FALSE(drawn.empty());
        const auto [lowest, highest] = std::minmax_element(drawn.begin(), drawn.end());
        EXPECT_EQ(c.spike > 0 ? *highest : *lowest, c.spike);
        // The curve is one run, and no more points than four a column.
        EXPECT_EQ(r.polyline(kAcceleration1).size(), 1u);
        EXPECT_LE(drawn.size(), 4u * c.columns);
    }
}

TEST(PlotReduction, ColumnsJoinInTheOrderTheCurveRan)
{
    // A fall then a rise inside one column: the minimum is drawn before the maximum.
    ColumnReduction r;
    r.reset(2, 0.0, 1.0);
    for (double v : {0.5, -2.0, 3.0, 1.0}) r.add(0, kDisplacement1, v);
    for (double v : {4.0, -1.0}) r.add(1, kDisplacement1, v);
    const auto runs = r.polyline(kDisplacement1);
    ASSERT_EQ(runs.size(), 1u);
    std::vector<double> values;
    for (const Point& p : runs[0]) values.push_back(p.value);
    EXPECT_EQ(values, (std::vector<double>{0.5, -2.0, 3.0, 1.0, 4.0, -1.0}));
    EXPECT_DOUBLE_EQ(runs[0].front().time, 0.25);
    EXPECT_DOUBLE_EQ(runs[0].back().time, 0.75);
}

TEST(PlotReduction, ValuesThatAreNotFiniteLeaveAGap)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ColumnReduction r;
    r.reset(10, 0.0, 9.0);
    const double values[10] = {1, 2, 3, inf, nan, 4, 5, -inf, 6, 7};
    for (int i = 0; i < 10; ++i) r.add(r.columnOf(i), kDisplacement2, values[i]);
    const auto runs = r.polyline(kDisplacement2);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[1].size(), 2u);
    EXPECT_EQ(runs[2].size(), 2u);

    // Not finite throughout: nothing to draw.
    ColumnReduction none;
    none.reset(4, 0.0, 3.0);
    for (int i = 0; i < 4; ++i) none.add(none.columnOf(i), kDisplacement2, nan);
    EXPECT_TRUE(none.polyline(kDisplacement2).empty());
}

TEST(PlotReduction, TimesFallIntoTheirColumns)
{
    ColumnReduction r;
    r.reset(1040, 0.0, 101.65);
    EXPECT_EQ(r.columnOf(0.0), 0);
    EXPECT_EQ(r.columnOf(101.65), 1039);
    EXPECT_EQ(r.columnOf(101.65 / 2), 520);
    // A record of one line: every time in the first column.
    r.reset(1040, 5.0, 5.0);
    EXPECT_EQ(r.columnOf(5.0), 0);
}

}  // namespace
}  // namespace pexmoor::plot
