#pragma once
// The page of the sweep's pictures, in pexmoor-plot's look: an A4 landscape
// page (297 mm by 210 mm, four user units to the millimetre) of plain SVG 1.1
// with a title, a line of facts and two panels above each other on one x
// axis, DejaVu Sans, Okabe and Ito's colours.
#include <string>
#include <vector>

#include "companion/svg.h"
#include "companion/ticks.h"

namespace pexmoor::sweep {

using companion::kPageHeight;
using companion::kPageWidth;

struct Box {
    double left, top, right, bottom;
};
inline constexpr Box kUpperPanel{110.0, 100.0, 1150.0, 390.0};
inline constexpr Box kLowerPanel{110.0, 455.0, 1150.0, 745.0};

// Okabe and Ito's colours, told apart with every kind of colour blindness.
inline constexpr const char* kBlue = "#0072B2";
inline constexpr const char* kOrange = "#E69F00";
inline constexpr const char* kGreen = "#009E73";
inline constexpr const char* kPurple = "#CC79A7";
inline constexpr const char* kVermillion = "#D55E00";
inline constexpr const char* kSky = "#56B4E9";
inline constexpr const char* kBlack = "#000000";
inline constexpr const char* kYellow = "#F0E442";

using companion::glance;
using companion::Label;
using companion::Svg;
using companion::textWidth;

// An axis that is logarithmic, or linear as chooseTicks makes it.
struct Scale {
    companion::Axis axis;
    bool log = false;
};

// Ticks at 1, 2 and 5 times the powers of ten between lo and hi (0 < lo <=
// hi), or at the powers alone when they are enough; the axis is lo to hi.
Scale logScale(double lo, double hi);

struct Frame {
    Box box;
    Scale x, y;
    double px(double v) const;
    double py(double v) const;
};

// The line style of a curve.
struct Stroke {
    const char* colour;
    double width;
    const char* dash;  // nullptr: solid
};

using companion::pageHead;

// Grid, frame, tick labels and the axis titles; the x labels when asked.
void panelAxes(Svg& svg, const Frame& f, const std::string& yTitle, const std::string& xTitle, bool xLabels);

// A clipped group for the curves of panel `id`; closed by endCurves.
void beginCurves(Svg& svg, const Frame& f, int id);
void endCurves(Svg& svg);

// A curve through runs of points; each run is drawn as one line.
struct Point {
    double x, y;
};
void polyline(Svg& svg, const Frame& f, const std::vector<std::vector<Point>>& runs, const Stroke& stroke);

// Marker `shape` (0 to 7: circle, square, triangle, diamond, triangle down,
// cross, plus, star) at a point.
void marker(Svg& svg, double x, double y, int shape, const char* colour);

// A legend entry at (x, y): a line, a marker if shape >= 0, and a name.
// Returns the x of the next entry.
double legendEntry(Svg& svg, double x, double y, const Stroke& stroke, int shape, const std::string& name);

}  // namespace pexmoor::sweep
