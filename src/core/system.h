#pragma once
// The two-mass system and its half-sine base pulse, in the units the program
// computes in: lbf sec^2/in, lbf/in and in/sec^2 (English) or kg, N/m and
// m/sec^2 (metric); times in seconds.
#include <cstdint>

#include "numeric/real.h"

namespace pexmoor {

// A 2x2 matrix, row 1 first. Entry v[i][j] is row i + 1, column j + 1:
// M.v[1][0] is m21.
struct Matrix2 {
    Real v[2][2];
};

// The unit answer as typed: 1 means English units, every other value metric.
using UnitSystem = std::int32_t;
inline constexpr UnitSystem kEnglish = 1;
inline constexpr UnitSystem kMetric = 2;

// pi as atan2(0, -1) gives it, and exactly twice that.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// One standard G in m/sec^2, for amplitudes given in G in metric units.
inline constexpr double kStandardGravity = 9.80665;

struct System {
    Matrix2 M;                 // mass matrix, m21 = m12
    Matrix2 K;                 // stiffness matrix, k21 = k12
    Real damp[2];              // damping ratio of mode 1 and mode 2
    Real dur;                  // half-sine duration, sec
    Real amp;                  // half-sine amplitude, in/sec^2 or m/sec^2
    Real gravityFactor = 1.0;  // accelerations are divided by it: G (English) or m/sec^2
};

// 386.0 in/sec^2 per G for English units, 1.0 for metric.
Real gravityFactorOf(UnitSystem units);

// A mass as typed (lbm or kg), as the program keeps it: English masses
// divided by the gravity factor into lbf sec^2/in, metric ones as typed.
Real storedMass(Real typed, UnitSystem units);

// An amplitude as typed (G or m/sec^2), as the program keeps it: multiplied
// by the gravity factor (in/sec^2 English, m/sec^2 metric).
Real storedAmplitude(Real typed, UnitSystem units);

// The matrices of a chain: mass 1 on the base through spring k1, mass 2 on
// mass 1 through spring k2. m11 = m1, m12 = 0, m22 = m2, k11 = k1 + k2,
// k12 = -k2, k22 = k2, and the symmetric entries alike.
struct Chain {
    Real m1, k1, m2, k2;
};
void chainMatrices(const Chain& chain, Matrix2& M, Matrix2& K);

}  // namespace pexmoor
