#pragma once
// A drop in place of the pulse's amplitude, as packaging engineers give a
// shock: a height fallen (with a coefficient of restitution for the
// rebound) or the velocity change itself. Each half-sine then has that
// velocity change, the area under the pulse: amp * 2 dur / pi = dv, so
// amp = pi dv / (2 dur), and a shorter pulse hits harder, as on a drop table.
#include <string>
#include <string_view>

#include "core/system.h"

namespace pexmoor::study {

struct Drop {
    bool given = false;  // --drop or --dv
    // The texts as written ("76cm", "0.5", "3.9m/s"); empty when not given.
    std::string heightText, reboundText, dvText;
    double height = 0.0;   // m; 0 when given by --dv
    double rebound = 0.0;  // coefficient of restitution, 0 to 1
    double dv = 0.0;       // the velocity change, m/sec
};

// A height with its unit (mm, cm, m, in, ft) in m; false with a reason.
bool parseDropHeight(std::string_view text, double& metres, std::string& why);
// A coefficient of restitution from 0 to 1; false with a reason.
bool parseRebound(std::string_view text, double& rebound, std::string& why);
// A velocity change with its unit (m/s, in/s, ft/s) in m/sec; false with a
// reason.
bool parseVelocityChange(std::string_view text, double& metresPerSecond, std::string& why);

// The velocity change of a drop from `height` m with a rebound of
// coefficient `rebound`: (1 + rebound) sqrt(2 g height), m/sec.
double dropVelocityChange(double height, double rebound);

// The amplitude of the half-sine of `dur` sec whose velocity change is `dv`
// m/sec, in the unit pexmoor takes: G (English) or m/sec^2 (metric).
double dropAmplitude(double dv, double dur, UnitSystem units);

// A velocity change in the units of the system: m/sec, or in/sec (English).
double velocityInUnits(double dv, UnitSystem units);
// A height in the units of the system: m, or in (English).
double heightInUnits(double height, UnitSystem units);

}  // namespace pexmoor::study
