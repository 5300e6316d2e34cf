/*
 * Reads a drop height, a coefficient of restitution and a velocity change from text with units
 * into metres and metres per second, rejecting bad input with a reason in `why`. From a height and
 * rebound it derives the velocity change, and from a velocity change and duration the peak of a
 * half-sine pulse whose integral is that change. It also converts these values into the case's
 * unit system.
 */
#include "study/drop.h"

#include <cmath>

#include "study/values.h"

namespace pexmoor::study {

namespace {

// A foot is 12 of these inches.
constexpr double kMetresPerInch = 0.0254;  // exactly, by definition
constexpr double kMetresPerFoot = 0.3048;

struct UnitOf {
    const char* suffix;
    double metres;  // in m (or m/sec) per unit
};

// The number before one of `units` at the end of `text`, in m (or m/sec).
// The longest suffix that fits is taken: "mm" before "m".
template <std::size_t N>
bool withUnit(std::string_view text, const UnitOf (&units)[N], double& value, std::string& why, const char* unitsWanted)
{
    // Prefers the longest suffix, so "760mm" is read as mm and not as "760m" in metres. The size
    // test also needs at least one character before the suffix.
    const UnitOf* found = nullptr;
    for (const UnitOf& u : units) {
        const std::string_view s = u.suffix;
        if (text.size() > s.size() && text.substr(text.size() - s.size()) == s &&
            (found == nullptr || s.size() > std::string_view(found->suffix).size())) {
            found = &u;
        }
    }
    if (found == nullptr) {
        Written w;
        std::string ignored;
        // A plain number is told its unit is missing; anything else is told it is not a number
        // with a unit.
        why = parseNumber(text, Suffix::None, w, ignored)
                  ? std::string("give its unit: ") + unitsWanted
                  : std::string("not a number with a unit: give ") + unitsWanted;
        return false;
    }
    Written w;
    if (!parseNumber(text.substr(0, text.size() - std::string_view(found->suffix).size()), Suffix::None, w, why)) {
        why = std::string("not a number with a unit: give ") + unitsWanted;
        return false;
    }
    // A unit of 1: the value as read; else one multiplication.
    value = found->metres == 1.0 ? w.value : w.value * found->metres;
    // A finite number times its unit can overflow, as with 1e308ft.
    if (!std::isfinite(value)) {
        why = "beyond the range of doubles";
        return false;
    }
    return true;
}

}  // namespace

bool parseDropHeight(std::string_view text, double& metres, std::string& why)
{
    static constexpr UnitOf kUnits[] = {
        {"mm", 0.001}, {"cm", 0.01}, {"m", 1.0}, {"in", kMetresPerInch}, {"ft", kMetresPerFoot}};
    if (!withUnit(text, kUnits, metres, why, "76cm, 760mm, 0.76m, 30in or 2.5ft")) return false;
    // Written as a negation, so a not-a-number fails as well as 0 or below.
    if (!(metres > 0.0)) {
        why = "a drop height must be above 0";
        return false;
    }
    return true;
}

bool parseRebound(std::string_view text, double& rebound, std::string& why)
{
    Written w;
    if (!parseNumber(text, Suffix::None, w, why)) return false;
    // The negated range also rejects a not-a-number.
    if (!(w.value >= 0.0 && w.value <= 1.0)) {
        why = "a coefficient of restitution is from 0 (no rebound) to 1 (a rebound as fast as the impact)";
        return false;
    }
    rebound = w.value;
    return true;
}

bool parseVelocityChange(std::string_view text, double& metresPerSecond, std::string& why)
{
    static constexpr UnitOf kUnits[] = {{"m/s", 1.0},
                                        {"m/sec", 1.0},
                                        {"in/s", kMetresPerInch},
                                        {"in/sec", kMetresPerInch},
                                        {"ft/s", kMetresPerFoot},
                                        {"ft/sec", kMetresPerFoot}};
    if (!withUnit(text, kUnits, metresPerSecond, why, "3.9m/s, 150in/s or 12.5ft/s")) return false;
    if (!(metresPerSecond > 0.0)) {
        why = "a velocity change must be above 0";
        return false;
    }
    return true;
}

double dropVelocityChange(double height, double rebound)
{
    // The impact speed from sqrt(2gh), raised by the rebound: a 1 m drop gives about 4.43 m/s, and
    // a rebound of 0.5 gives about 6.64 m/s.
    return (1.0 + rebound) * std::sqrt(2.0 * kStandardGravity * height);
}

double dropAmplitude(double dv, double dur, UnitSystem units)
{
    // The peak of a half-sine lasting dur whose area is dv: 3.9 m/s over 0.002 s gives about 3063
    // m/s², or about 312 G in English units.
    const double metric = kPi * dv / (2.0 * dur);
    return units == kEnglish ? metric / kStandardGravity : metric;
}

double velocityInUnits(double dv, UnitSystem units) { return units == kEnglish ? dv / kMetresPerInch : dv; }

double heightInUnits(double height, UnitSystem units) { return units == kEnglish ? height / kMetresPerInch : height; }

}  // namespace pexmoor::study
