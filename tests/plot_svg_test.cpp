// The picture holds numbers only: whatever a record gives it, no coordinate
// that is not a finite number reaches the SVG.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plot/svg_writer.h"

namespace pexmoor::plot {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A record of three lines at t0, the middle and t1, every curve at `value`
// in the middle and 0 at the ends.
Record threeLines(double t0, double t1, double value)
{
    Record r;
    r.lines = 3;
    r.t0 = t0;
    r.t1 = r.shownUntil = t1;
    r.columns.reset(kPlotColumns, t0, t1);
    const double middle = t0 * 0.5 + t1 * 0.5;
    for (int c = 0; c < kCurveCount; ++c) {
        const Curve curve = static_cast<Curve>(c);
        for (const auto& [t, v] : {std::pair{t0, 0.0}, std::pair{middle, value}, std::pair{t1, 0.0}}) {
            r.columns.add(r.columns.columnOf(t), curve, v);
        }
        CurveSummary& s = r.shown[c];
        s.anyFinite = true;
        s.largest.value = value > 0 ? value : 0.0;
        s.largest.at = value > 0 ? middle : t0;
        s.smallest.value = value > 0 ? 0.0 : value;
        s.smallest.at = value > 0 ? t0 : middle;
    }
    return r;
}

TEST(PlotSvg, NoCoordinateThatIsNotFinite)
{
    struct Case {
        const char* name;
        double t0, t1, value;
    };
    const Case cases[] = {
        {"time span without end", 0.0, kInf, 1.0},
        {"time span beyond the doubles", -kMax, kMax, 1.0},
        {"largest values", 0.0, 1.0, kMax},
        {"largest negative values", 0.0, 1.0, -kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string svg = svgPicture(threeLines(c.t0, c.t1, c.value), unitsOf(kMetric), "t");
        EXPECT_EQ(svg.find("inf"), std::string::npos);
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
    }
}

}  // namespace
}  // namespace pexmoor::plot
