#pragma once
// The picture: two panels above each other on one time axis, the relative
// displacements of both masses with the spring deflection, then the
// accelerations of both masses. An A4 landscape page (297 mm by 210 mm) in
// plain SVG 1.1, so that it opens in any web browser and vector editor and
// prints on one page. Its size depends on the number of pixel columns only.
#include <string>

#include "companion/svg.h"
#include "plot/curves.h"
#include "plot/record.h"
#include "plot/units.h"

namespace pexmoor::plot {

// The page in user units, four to the millimetre.
inline constexpr double kPageWidth = companion::kPageWidth;
inline constexpr double kPageHeight = companion::kPageHeight;

struct PanelBox {
    double left, top, right, bottom;
};
inline constexpr PanelBox kDisplacementPanel{110.0, 110.0, 1150.0, 410.0};
inline constexpr PanelBox kAccelerationPanel{110.0, 480.0, 1150.0, 780.0};

// One pixel column per user unit of the time axis.
inline constexpr int kPlotColumns = 1040;

// Okabe and Ito's colours, told apart with every kind of colour blindness;
// mass 1 dark and wide under mass 2 light and narrow, so that the two stay
// apart in greyscale and where they coincide; the deflection dashed.
inline constexpr const char* kCurveColour[kCurveCount] = {"#0072B2", "#E69F00", "#009E73", "#0072B2", "#E69F00"};

// The names of the masses in the legend, the peak labels and the notes.
struct MassNames {
    std::string first = "mass 1", second = "mass 2";
};

// The base pulse, when the command line gives it: amp sin(pi t / dur) up to
// dur, in the unit of the accelerations; drawn with them, dotted.
struct BasePulse {
    double dur = 0.0, amp = 0.0;
};

// The picture of the part of the record that `record.shown` holds.
std::string svgPicture(const Record& record, const Units& units, const std::string& title, const MassNames& masses = {},
                       const BasePulse* pulse = nullptr);

}  // namespace pexmoor::plot
