#include "design/units.h"

#include <cstdlib>

#include "numeric/real.h"

namespace pexmoor::design {

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
// Past ten digits a value shown in another unit than it was given in
// (11 ms as 0.011 s times 1000) shows the conversion's last bit.
constexpr int kMostGivenDigits = 10;

}  // namespace

bool isAcceleration(Quantity q) { return q == kAcceleration1 || q == kAcceleration2; }

Shown shownAs(Parameter p, const Study& study)
{
    const bool english = study.units == kEnglish;
    Shown s{study::parameterName(p), "", 1.0};
    switch (p) {
    case study::kM1:
    case study::kM2:
    case study::kM11:
    case study::kM12:
    case study::kM22:
        s.unit = english ? "lbm" : "kg";
        break;
    case study::kK1:
    case study::kK2:
    case study::kK11:
    case study::kK12:
    case study::kK22:
        s.unit = english ? "lbf/in" : "N/m";
        break;
    case study::kZeta:
    case study::kZeta1:
    case study::kZeta2:
        break;
    case study::kDur:
        s.unit = study.values[p].anyInMilliseconds() ? "ms" : "sec";
        s.factor = study.values[p].anyInMilliseconds() ? 1000.0 : 1.0;
        break;
    case study::kAmp:
        s.unit = english || study.values[p].anyInG() ? "G" : "m/sec^2";
        s.factor = !english && study.values[p].anyInG() ? 1.0 / kStandardGravity : 1.0;
        break;
    case study::kParameterCount:
        break;
    }
    return s;
}

std::string tableUnitOf(Parameter p, const Study& study)
{
    if (p == study::kDur) return "sec";
    if (p == study::kAmp) return study.units == kEnglish ? "G" : "m/sec^2";
    return shownAs(p, study).unit;
}

double readable(Quantity q, double tableValue, UnitSystem units)
{
    if (units == kEnglish) return tableValue;
    return isAcceleration(q) ? tableValue / kStandardGravity : tableValue * kMillimetresPerMetre;
}

const char* readableUnit(Quantity q, UnitSystem units)
{
    if (isAcceleration(q)) return "G";
    return units == kEnglish ? "in" : "mm";
}

const char* tableUnit(Quantity q, UnitSystem units)
{
    if (isAcceleration(q)) return units == kEnglish ? "G" : "m/sec^2";
    return units == kEnglish ? "in" : "m";
}

Rounded peakForPeople(Quantity q, double tableValue, UnitSystem units)
{
    if (units == kEnglish) return roundedPeak(tableValue, 1.0);
    return isAcceleration(q) ? roundedPeakDivided(tableValue, kStandardGravity)
                             : roundedPeak(tableValue, kMillimetresPerMetre);
}

std::string optionText(const Study& study, Parameter p, double value)
{
    const Shown s = shownAs(p, study);
    return plainNumber(value * s.factor) + (s.unit.empty() ? "" : " " + s.unit);
}

std::string gridValueText(const Study& study, Parameter p, double value)
{
    const Shown s = shownAs(p, study);
    const double x = value * s.factor;
    const double given = std::strtod(plainNumber(x, kMostGivenDigits).c_str(), nullptr);
    std::string text;
    for (int digits = 4; digits <= kMostGivenDigits; ++digits) {
        text = plainNumber(x, digits);
        if (std::strtod(text.c_str(), nullptr) == given) break;
    }
    return text + (s.unit.empty() ? "" : " " + s.unit);
}

}  // namespace pexmoor::design
