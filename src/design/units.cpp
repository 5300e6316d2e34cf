/*
 * Converts a study's values between the table's units and the units a person reads, and writes
 * them as text. shownAs picks each option's unit and the factor that takes a table value into it.
 * optionText, gridValueText and printedToward all multiply by that factor. tableValueOf undoes it,
 * so a value stepped with printedToward and nextPrinted goes back to the table in its own unit.
 * The peak and limit helpers use a parallel rule for quantities, passing English values through
 * unchanged and, in metric, dividing accelerations by kStandardGravity and multiplying lengths by
 * 1000.
 */
#include "design/units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "design/judge.h"
#include "numeric/real.h"

namespace pexmoor::design {

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
// Past ten digits a value shown in another unit than it was given in
// (11 ms as 0.011 s times 1000) shows the conversion's last bit.
constexpr int kMostGivenDigits = 10;
// The digits that give back a decimal of up to 15 digits.
constexpr int kMostGivenDigitsRead = 15;

}  // namespace

// Only these two quantities count as accelerations; every other non-spectrum quantity is treated
// as a length (in or mm).
bool isAcceleration(Quantity q) { return q == kAcceleration1 || q == kAcceleration2; }

// The name comes from the study; the damping ratios keep an empty unit and factor 1. A duration is
// shown in ms (factor 1000, 0.011 sec as 11) as soon as any of its values was given in ms. A
// metric amplitude is shown in G (factor 1/kStandardGravity) only if some value was given in G;
// English amplitudes are already G in the table.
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
        // English units always show G with factor 1, whatever the amplitude was given in.
        s.unit = english || study.values[p].anyInG() ? "G" : "m/sec^2";
        s.factor = !english && study.values[p].anyInG() ? 1.0 / kStandardGravity : 1.0;
        break;
    case study::kParameterCount:
        break;
    }
    return s;
}

// Duration and amplitude skip the given-unit choice of shownAs; for the other options shownAs's
// factor is 1, so its unit is the table's too.
std::string tableUnitOf(Parameter p, const Study& study)
{
    if (p == study::kDur) return "sec";
    if (p == study::kAmp) return study.units == kEnglish ? "G" : "m/sec^2";
    return shownAs(p, study).unit;
}

double readable(Quantity q, double tableValue, UnitSystem units)
{
    // The English table already holds G and in, so the value passes through unchanged.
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
    // The branches match readable, so the rounded peak and readableUnit agree.
    if (units == kEnglish) return roundedPeak(tableValue, 1.0);
    return isAcceleration(q) ? roundedPeakDivided(tableValue, kStandardGravity)
                             : roundedPeak(tableValue, kMillimetresPerMetre);
}

std::string limitText(const Limit& l, UnitSystem units)
{
    // A spectrum limit names its curve's source and its frequency span from the first and last
    // curve points, so the curve must have at least one point. The margin is added only when it is
    // above 0 dB.
    if (isSpectrum(l.quantity)) {
        return std::string(quantityName(l.quantity)) + " under " + l.source +
               (l.marginDb > 0.0 ? " less " + plainNumber(l.marginDb) + " dB" : std::string()) + " (from " +
               plainNumber(l.curve.freq.front()) + " to " + plainNumber(l.curve.freq.back()) + " Hz only)";
    }
    return std::string(quantityName(l.quantity)) + " <= " + plainNumber(readable(l.quantity, l.value, units)) + " " +
           readableUnit(l.quantity, units);
}

std::string peakWithUnit(Quantity q, double tableValue, UnitSystem units)
{
    return plainText(peakForPeople(q, tableValue, units)) + " " + readableUnit(q, units);
}

std::string judgedText(Quantity q, double magnitude, double hz, UnitSystem units)
{
    if (!isSpectrum(q)) return peakWithUnit(q, magnitude, units);
    // NaN fails the >= test, so a NaN, a negative or an infinite magnitude all read "no spectrum".
    if (!(magnitude >= 0.0) || std::isinf(magnitude)) return "no spectrum";
    return "margin " + plainNumber(marginDb(magnitude)) + " dB at " + plainNumber(hz) + " Hz";
}

std::string marginText(const Limit& l, double magnitude)
{
    if (isSpectrum(l.quantity)) return plainNumber(marginDb(magnitude)) + " dB";
    return plainNumber(marginPercent(l, magnitude)) + " %";
}

std::string optionText(const Study& study, Parameter p, double value, int digits)
{
    const Shown s = shownAs(p, study);
    // Unitless options such as the damping ratios get no trailing space.
    return plainNumber(value * s.factor, digits) + (s.unit.empty() ? "" : " " + s.unit);
}

namespace {

// n is not checked: n = 0 gives 1, and n above 18 overflows long long.
long long powerOfTen(int n)
{
    long long v = 1;
    for (int k = 0; k < n; ++k) v *= 10;
    return v;
}

}  // namespace

Printed printedToward(const Study& study, Parameter p, double value, int digits, bool up)
{
    // Reading the value back at 15 digits first ignores a conversion's last bits, such as 0.011 *
    // 1000, before the rounding direction is decided.
    const Rounded r = roundedGiven(value * shownAs(p, study).factor, kMostGivenDigitsRead);
    Printed v;
    v.digits = digits;
    // A non-finite or zero value returns mantissa 0 and exponent 0 at the asked digits.
    if (!r.finite || r.isZero()) return v;
    long long m = 0;
    // The first `digits` digits, truncated toward zero; missing digits count as 0.
    for (int k = 0; k < digits; ++k) m = m * 10 + (k < static_cast<int>(r.digits.size()) ? r.digits[k] - '0' : 0);
    // True if any digit past the kept ones is nonzero, meaning truncation actually changed the
    // value.
    const bool rest = r.digits.size() > static_cast<std::size_t>(digits) &&
                      r.digits.find_first_not_of('0', digits) != std::string::npos;
    // The last kept digit's power, taking r.exponent as the first digit's. For digits 1,2,3,4,5,6
    // at exponent -2 with 4 kept: m = 1234, exponent -5.
    v.exponent = r.exponent - digits + 1;
    // Away from zero when the direction asks for a larger magnitude.
    if (rest && up != r.negative) {
        ++m;
        // A carry out of the top digit, as in 9999 + 1, becomes 1000 one decade up, keeping
        // exactly `digits` digits.
        if (m == powerOfTen(digits)) m /= 10, ++v.exponent;
    }
    v.mantissa = r.negative ? -m : m;
    return v;
}

// Steps the mantissa by one unit in its last place, renormalising across a decade. Going up from
// 9999e-3 gives 1000e-2; going down from 1000e-2 gives 9999e-3. For a negative mantissa, `up`
// shrinks the magnitude; a zero mantissa is returned unchanged.
Printed nextPrinted(Printed v, bool up)
{
    const long long least = powerOfTen(v.digits - 1), most = powerOfTen(v.digits);
    if (v.mantissa == 0) return v;
    const bool larger = up == (v.mantissa > 0);  // the magnitude grows
    long long m = v.mantissa > 0 ? v.mantissa : -v.mantissa;
    if (larger) {
        if (++m == most) m = least, ++v.exponent;
    } else {
        if (--m < least) m = most - 1, --v.exponent;
    }
    v.mantissa = v.mantissa > 0 ? m : -m;
    return v;
}

double tableValueOf(const Study& study, Parameter p, const Printed& v)
{
    int exponent = v.exponent;
    const bool inG = p == study::kAmp && study.units != kEnglish && study.values[p].anyInG();
    if (p == study::kDur && study.values[p].anyInMilliseconds()) exponent -= 3;
    // Parsing the decimal text gives the double nearest to the printed value, as reading it from
    // the grid would. An ms exponent drops by 3, so 11e0 ms becomes 11e-3 sec.
    const std::string text = std::to_string(v.mantissa) + "e" + std::to_string(exponent);
    const double x = std::strtod(text.c_str(), nullptr);
    // The metric G factor is applied after parsing, so 20 G is 20 * kStandardGravity in m/sec^2.
    return inG ? x * kStandardGravity : x;
}

std::string gridValueText(const Study& study, Parameter p, double value)
{
    const Shown s = shownAs(p, study);
    const double x = value * s.factor;
    // The value as the grid reads it at ten digits, the target each shorter text must read back
    // to.
    const double given = std::strtod(plainNumber(x, kMostGivenDigits).c_str(), nullptr);
    std::string text;
    // The shortest text from four digits up that reads back to `given`. For 0.9999999, four digits
    // print 1, which reads back differently, so the loop goes on to seven digits. If none matches,
    // the ten-digit text stays.
    for (int digits = 4; digits <= kMostGivenDigits; ++digits) {
        text = plainNumber(x, digits);
        if (std::strtod(text.c_str(), nullptr) == given) break;
    }
    return text + (s.unit.empty() ? "" : " " + s.unit);
}

double amplitudeInG(double amp, UnitSystem units) { return units == kEnglish ? amp : amp / kStandardGravity; }

const char* velocityUnit(UnitSystem units) { return units == kEnglish ? "in/s" : "m/s"; }

std::string dropText(const Study& study)
{
    const study::Drop& d = study.drop;
    // Without a drop there is no line at all, not even its prefix.
    if (!d.given) return "";
    constexpr std::uint64_t kMostListed = 8;
    const UnitSystem units = study.units;
    std::string text = "Drop: ";
    // Height and rebound appear only when the drop has a height text.
    if (!d.heightText.empty()) text += d.heightText + ", rebound " + plainNumber(d.rebound) + ": ";
    text += "velocity change " + plainNumber(study::velocityInUnits(d.dv, units)) + " " + velocityUnit(units) + "; ";
    const study::Values& durs = study.values[study::kDur];
    // A duration of 0 has no pulse of that velocity change: its amplitude
    // is not finite (and its case has no steps).
    auto pulse = [&](double dur) {
        const double g = amplitudeInG(study::dropAmplitude(d.dv, dur, units), units);
        return (std::isfinite(g) ? plainNumber(g) + " G" : std::string("not finite")) + " for dur " +
               gridValueText(study, study::kDur, dur);
    };
    // Up to kMostListed durations are each listed in grid order. With more, only the pulses of the
    // longest and shortest durations are shown.
    if (durs.size() <= kMostListed) {
        text += "amp ";
        for (std::uint64_t k = 0; k < durs.size(); ++k) text += (k > 0 ? ", " : "") + pulse(durs.at(k));
        return text;
    }
    double shortest = durs.at(0), longest = durs.at(0);
    for (std::uint64_t k = 1; k < durs.size(); ++k) {
        shortest = std::min(shortest, durs.at(k));
        longest = std::max(longest, durs.at(k));
    }
    return text + "amp from " + pulse(longest) + " to " + pulse(shortest);
}

}  // namespace pexmoor::design
