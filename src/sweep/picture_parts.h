#pragma once
// What the sweep's two pictures share: the ink and the curves' strokes, the
// masses' names, the units a person reads (displacements in mm or in,
// accelerations in G) and the pieces of a panel.
#include <string>
#include <vector>

#include "design/units.h"
#include "sweep/options.h"
#include "sweep/svg_page.h"

namespace pexmoor::sweep {

inline constexpr const char* kInk = "#1a1a1a";
inline constexpr const char* kQuantityInk = "#555555";

// The curves of each panel: mass 1 dark and wide under mass 2 light and
// narrow, the deflection dashed, the base pulse dotted.
inline constexpr Stroke kMass1Stroke{kBlue, 2.8, nullptr};
inline constexpr Stroke kMass2Stroke{kOrange, 1.3, nullptr};
inline constexpr Stroke kDeflectionStroke{kGreen, 1.3, "7 4"};
inline constexpr Stroke kPulseStroke{kPurple, 1.6, "2 3"};

std::string massName(const SweepOptions& o, int mass);
std::string deflectionName(const SweepOptions& o);

// Pictures are read by a person: displacements in mm (metric) or in, and
// accelerations in G, whatever the table's units.
const char* displacementUnit(UnitSystem u);
const char* accelerationUnit(UnitSystem u);
double shownPeak(Quantity q, double v, UnitSystem u);
// A limit's label: "acc2 \u2264 14 G", or a spectrum's curve as the answer
// names it.
std::string limitLabel(const design::Limit& l, UnitSystem u);
// A peak's label: from the digits pexmoor would write, to 4 digits.
std::string peakLabel(Quantity q, double tableValue, UnitSystem u);

using design::Shown;

// How a parameter is shown: its values times `factor`, in `unit`.
Shown shownAs(Parameter p, const SweepOptions& o);

// A value of a parameter for a label, rounded once, with its unit.
std::string valueText(const Shown& s, double value);

std::string withUnit(const std::string& name, const std::string& unit);

// The bands as given, "k2=20%, zeta=0.03:0.08".
std::string bandsText(const SweepOptions& o);
// "; limits acc2 ≤ 14 G, defl ≤ 30 mm" for a picture's facts, or nothing.
std::string limitsText(const std::vector<design::Limit>& limits, UnitSystem units);

// Notes at the foot of the page, each line cut to what fits.
void footNotes(Svg& svg, const std::vector<std::string>& lines);

// A note in the middle of an empty panel.
void emptyNote(Svg& svg, const Box& b, const std::string& text);

// A linear value axis over finite values, or -1 to 1 when there are none.
Scale valueScale(double lo, double hi, bool any);

std::string yTitle(const std::string& quantity, const Scale& s, const std::string& unit);

}  // namespace pexmoor::sweep
