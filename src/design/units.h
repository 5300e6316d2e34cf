#pragma once
// How a study's numbers read for a person: the options' values in the units
// they were given in (ms, G), the peaks in G and mm (or in), every number
// rounded by the one rule of numeric/people.h. The table keeps pexmoor's
// own units (m or in, m/sec^2 or G); these are for the answer, the reports
// and the pictures.
#include <string>

#include "core/peaks.h"
#include "design/question.h"
#include "numeric/people.h"
#include "study/study.h"

namespace pexmoor::design {

using study::Parameter;
using study::Study;

// How an option's values read for a person: times `factor`, in `unit`.
struct Shown {
    std::string name, unit;
    double factor = 1.0;
};
Shown shownAs(Parameter p, const Study& study);

// The table's unit of an option's values: sec for a duration, G or m/sec^2
// for an amplitude, the dialogue's for the rest.
std::string tableUnitOf(Parameter p, const Study& study);

// A quantity's peak for a person: G and mm in metric units (the table has
// m/sec^2 and m), G and in in English units (as the table has them).
double readable(Quantity q, double tableValue, UnitSystem units);
const char* readableUnit(Quantity q, UnitSystem units);
// The table's own unit of a quantity.
const char* tableUnit(Quantity q, UnitSystem units);
bool isAcceleration(Quantity q);

// A peak pexmoor also writes, for a person: from its written digits,
// converted to G or mm (or in), rounded to 4 significant digits.
Rounded peakForPeople(Quantity q, double tableValue, UnitSystem units);
// A limit as the answer states it: "acc2 <= 10 G".
std::string limitText(const Limit& l, UnitSystem units);
// A peak with its unit, as the answer prints it: "13.42 G", "30 mm".
std::string peakWithUnit(Quantity q, double tableValue, UnitSystem units);
// A judged value as the answer prints it after the quantity's name: a
// peak with its unit, or a spectrum's margin and where it lies ("margin
// 3.21 dB at 160.2 Hz").
std::string judgedText(Quantity q, double magnitude, double hz, UnitSystem units);
// The margin of a judged value to its limit: "4.162 %" of a peak's limit,
// "3.21 dB" below a spectrum's curve.
std::string marginText(const Limit& l, double magnitude);

// A value of an option for a person, rounded once: "51990 N/m", "11 ms".
std::string optionText(const Study& study, Parameter p, double value, int digits = 4);

// A value of an option as printed at some digits, in the unit shown:
// mantissa x 10^exponent, the mantissa of `digits` digits (or 0).
struct Printed {
    long long mantissa = 0;
    int exponent = 0;
    int digits = 4;
};
// The value (table unit) rounded at `digits` in the unit shown, from its 15
// given digits: toward +inf when `up`, else toward -inf.
Printed printedToward(const Study& study, Parameter p, double value, int digits, bool up);
// The next printed value above (`up`) or below at the same digits.
Printed nextPrinted(Printed v, bool up);
// A printed value back in the table's unit, as the grid reads it when given
// so (11 ms as 11e-3 sec, 20 G as 20 x 9.80665 m/sec^2).
double tableValueOf(const Study& study, Parameter p, const Printed& v);
// A value of the grid as given: four digits, or as many more (up to ten)
// as it takes to read back as it was given (0.9999999, not 1).
std::string gridValueText(const Study& study, Parameter p, double value);

// A drop's pulses for a person, one line without its line end: the drop,
// its velocity change (m/s or in/s) and each grid duration's amplitude in G
// ("Drop: 76cm, rebound 0: velocity change 3.861 m/s; amp 56.22 G for dur
// 11 ms"); empty without a drop.
std::string dropText(const Study& study);
// An amplitude of the table's unit in G.
double amplitudeInG(double amp, UnitSystem units);
// The unit of a velocity change for a person: "m/s" or "in/s".
const char* velocityUnit(UnitSystem units);

}  // namespace pexmoor::design
