#pragma once
// The numbers of a report, derived one way for every companion, so that a
// run's report and the sweep's report of the same case show the same digits:
// a value as pexmoor's files write it (%10.4e, a time %12.5e), read back,
// converted to the unit an engineer reads (G, mm or in, ms), then rounded
// to 4 significant digits: through pexmoor's own rendering, which gives the
// same digits on every platform, to 15 significant digits and from those to
// 4, half away from zero, so that a decimal such as 1.2345 rounds as written.
#include <string>
#include <string_view>

namespace pexmoor::companion {

// The units a report reads in. pexmoor's English accelerations are in G
// and its displacements in inches already; metric ones are m/sec^2 and m.
struct ReadingUnits {
    bool english = false;
    const char* displacement() const { return english ? "in" : "mm"; }
    const char* acceleration() const { return "G"; }
    // pexmoor's own units, as its files hold them.
    const char* writtenDisplacement() const { return english ? "in" : "m"; }
    const char* writtenAcceleration() const { return english ? "G" : "m/sec\u00b2"; }
    double displacementFactor() const { return english ? 1.0 : 1000.0; }  // m to mm
};

// One G in m/sec^2, for metric accelerations read in G.
inline constexpr double kGravity = 9.80665;

// 4 significant digits of `value`, from its 15 significant digits rounded
// half away from zero: a plain decimal from 0.0001 to 999999, else d.ddd×10ⁿ; the sign
// −; infinities and not-a-numbers as "not finite".
std::string fourDigits(double value);

// The value a written number stands for (the double nearest its digits);
// a not-a-number for texts that are not a finite number, as 1#INF.
double writtenValue(std::string_view text);

// Displacement, acceleration and time as a report reads them, from the
// files' digits: 4 significant digits in mm (or in), G and ms.
std::string readDisplacement(std::string_view written, const ReadingUnits& units);
std::string readAcceleration(std::string_view written, const ReadingUnits& units);
std::string readTime(std::string_view written);
// The shock amplification: the largest |acceleration| as written over the
// magnitude of the amplitude, in the acceleration file's unit.
std::string readAmplification(std::string_view largestMagnitude, double amplitude);

// The files' digits of the larger in magnitude of two written values (the
// first when they tie), without a leading minus.
std::string largerMagnitude(std::string_view a, std::string_view b);

// A number text with its leading and trailing blanks removed.
std::string_view trimmed(std::string_view text);

}  // namespace pexmoor::companion
