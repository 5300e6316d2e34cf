#pragma once
// The one record of a run: every answer of the dialogue, every result of the
// modal analysis and the response, and the channels the reports go through.
#include <cmath>
#include <cstdint>

#include "numeric/real.h"
#include "run/channel.h"
#include "run/input_scanner.h"
#include "run/report.h"

namespace pexmoor {

// A 2x2 matrix, row 1 first. Entry v[i][j] is row i + 1, column
// j + 1: M.v[1][0] is m21.
struct Matrix2 {
    Real v[2][2];
};

// The unit answer as typed: 1 means English units, every other value metric.
using UnitSystem = std::int32_t;
inline constexpr UnitSystem kEnglish = 1;

// Indices of the output files in outName and outFile.
inline constexpr int kResultsFile = 0;
inline constexpr int kDisplacementFile = 1;
inline constexpr int kAccelerationFile = 2;
inline constexpr int kOutputFiles = 3;

inline constexpr int kNameLength = 260;
inline constexpr int kLabelLength = 10;

struct RunState {
    // circle constants, fixed before the run starts
    Real pi = std::atan2(0.0, -1.0);
    Real tpi = pi + pi;

    std::int32_t ndof = 0;

    // dialogue
    UnitSystem unitSystem = 0;
    Real gravityFactor = 1.0;
    char massLabel[kLabelLength] = {};
    char displacementLabel[kLabelLength] = {};
    char accelerationLabel[kLabelLength] = {};
    Matrix2 M;  // mass, lbf sec^2/in (English) or kg
    Matrix2 K;  // stiffness, lbf/in or N/m
    Real damp[2];
    Real dur;  // half-sine duration, sec
    Real amp;  // half-sine amplitude, in/sec^2 or m/sec^2

    // modal analysis
    Real eig[2];     // (rad/sec)^2
    Real omegan[2];  // rad/sec
    Matrix2 P;       // column j: shape of mode j
    Matrix2 PT;      // P transposed, kept in step with it
    Real scale[2];
    Real part[2];    // participation factors, then effective modal masses

    // time grid
    Real dt;  // sec
    std::int32_t nt = 0;

    // channels
    InputScanner input;
    Channel console;
    char outName[kOutputFiles][kNameLength] = {};
    Channel outFile[kOutputFiles];
};

// A piece of report for both channels: the console first, then the results file.
template <class... A>
void both(RunState& s, Format<argKindOf<std::decay_t<A>>()...> format, const A&... args)
{
    put(s.console, format, args...);
    put(s.outFile[kResultsFile], format, args...);
}

}  // namespace pexmoor
