#pragma once
// Shock response spectra: the largest response of a one-mass oscillator of
// natural frequency fn and damping ratio zeta on a base that moves with a
// given acceleration, over a range of fn.
//
// The oscillator's relative displacement z obeys
//   z'' + 2 zeta omegan z' + omegan^2 z = -x(t),
// its absolute acceleration is -(2 zeta omegan z' + omegan^2 z) and its
// pseudo-velocity omegan z. The spectra are the maximax: the largest
// magnitude over the whole motion, while the input lasts and in the residual
// free vibration after it.
//
// The input is given at samples a step apart from t = 0, the oscillator at
// rest there, and is taken as straight between samples and as zero after the
// last. The oscillator is carried across each step exactly for such an input
// (the ramp-invariant solution), in sub-steps of at most a sixteenth of its
// period; between sub-steps the peak is found on the cubic through the two
// ends' values and slopes, both known from the state, which is within 1e-4
// of the true peak at sixteen sub-steps a period. The residual's peak comes
// in closed form from the state at the input's end. So the spectrum does not
// depend on how often the oscillator would be sampled, only on how well the
// input's samples describe it.
#include <cstddef>
#include <vector>

#include "core/modes.h"
#include "core/time_grid.h"

namespace pexmoor {

enum class SpectrumKind {
    Acceleration,    // maximax absolute acceleration
    PseudoVelocity,  // omegan max|z|
    Displacement,    // max|z|
};

// The frequencies of a spectrum: from, then each 2^(1/perOctave) times the
// one before, up to the last at or below to (within a part in 1e12, so that
// an octave's end given as its value is kept). Empty unless
// 0 < from <= to and perOctave >= 1.
std::vector<double> spectrumFrequencies(double from, double to, int perOctave);

// The oscillator's largest response of the kind asked to the input
// input[0..n-1], a step h apart, in the input's units (acceleration), times
// seconds (pseudo-velocity) or seconds squared (displacement). zeta in [0, 1).
double shockPeak(const double* input, std::size_t n, double h, double fn, double zeta, SpectrumKind kind);

// The three spectra of a case, in the units the program computes in
// (in/sec^2 or m/sec^2; in/sec or m/sec; in or m), at each frequency.
struct ShockSpectra {
    std::vector<double> freq;  // Hz
    std::vector<double> base;  // of the half-sine base pulse, ended with it
    std::vector<double> mass[2];
    double inputEnd = 0.0;  // sec: the masses' input, their record, ends here
    bool ok = false;        // false: no record (no steps, or too many samples) or values not finite
};

// What a spectrum of a case takes besides the case.
struct SpectrumSettings {
    std::vector<double> freq;  // Hz, ascending
    double zeta = 0.05;
    SpectrumKind kind = SpectrumKind::Acceleration;
    // The masses' motion is sampled `refine` times in each step of the
    // record: 1 takes the record's own step.
    int refine = 1;
};

// The most samples a mass's motion may take for a spectrum.
inline constexpr std::size_t kMostSpectrumSamples = 50000000;

// The spectra of the base pulse and of the absolute acceleration of mass 1
// and mass 2. The masses' input is their motion over the record (steps 0 to
// nt - 1 of the grid), taken as ended after it; it is their exact motion,
// the free vibration starting from the state at the pulse's end itself. The
// base pulse is sampled two thousand times over its duration and ends with
// it.
ShockSpectra shockSpectra(const System& system, const Modes& modes, const TimeGrid& grid,
                          const SpectrumSettings& settings);

}  // namespace pexmoor
