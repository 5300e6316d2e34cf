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
#include <cstdint>
#include <vector>

#include "core/peaks.h"
#include "core/time_grid.h"

namespace pexmoor {

enum class SpectrumKind {
    Acceleration,    // maximax absolute acceleration
    PseudoVelocity,  // omegan max|z|
    Displacement,    // max|z|
};

// The range of frequencies a spectrum may take, Hz: below it the
// oscillator's static part swamps its motion, above it the sub-steps grow
// without bound.
inline constexpr double kLowestSpectrumFrequency = 0.01;
inline constexpr double kHighestSpectrumFrequency = 100000.0;

// The frequencies of a spectrum: from, then each 2^(1/perOctave) times the
// one before, up to the last at or below to (within a part in 1e12, so that
// an octave's end given as its value is kept). Empty unless
// 0 < from <= to and perOctave >= 1.
std::vector<double> spectrumFrequencies(double from, double to, int perOctave);

// The largest response of the kind asked of one oscillator per frequency
// to an input given a sample at a time, a step h apart from t = 0, in the
// input's units (acceleration), times seconds (pseudo-velocity) or seconds
// squared (displacement): the input need not be held whole. zeta in [0, 1);
// a frequency that is not above 0 gives a not-a-number.
class ShockPeaks {
public:
    ShockPeaks(const std::vector<double>& freq, double zeta, double h, SpectrumKind kind);
    ~ShockPeaks();
    ShockPeaks(const ShockPeaks&) = delete;
    ShockPeaks& operator=(const ShockPeaks&) = delete;

    // The next sample.
    void add(double u);
    // The peaks, the residual after the last sample included, per frequency.
    std::vector<double> finish() const;

    struct Follower;

private:
    SpectrumKind kind_;
    double h_;
    double last_ = 0.0;  // the sample before
    std::int64_t count_ = 0;
    std::vector<Follower> followers_;
};

// The same for one frequency and an input held whole, input[0..n-1].
double shockPeak(const double* input, std::size_t n, double h, double fn, double zeta, SpectrumKind kind);

// The three spectra of a case, in the units the program computes in
// (in/sec^2 or m/sec^2; in/sec or m/sec; in or m), at each frequency.
struct ShockSpectra {
    std::vector<double> freq;  // Hz
    std::vector<double> base;  // of the half-sine base pulse, ended with it
    std::vector<double> mass[2];
    double inputEnd = 0.0;  // sec: the masses' input, their record, ends here
    bool stopped = false;   // asked to stop before the end
    bool ok = false;        // false: no record (no steps, or more samples than a 32-bit count) or values not finite
};

// What a spectrum of a case takes besides the case.
struct SpectrumSettings {
    std::vector<double> freq;  // Hz, ascending
    double zeta = 0.05;
    SpectrumKind kind = SpectrumKind::Acceleration;
    // The masses' motion is sampled `refine` times in each step of the
    // record: 1 takes the record's own step.
    int refine = 1;
    // Set by another thread (a cancel): the spectra stop soon, not ok.
    const StopFlag* stop = nullptr;
    // The spectra computed: of the base pulse, mass 1, mass 2. One left out
    // costs nothing and is all not-a-numbers.
    bool wanted[3] = {true, true, true};
};

// The spectrum of the half-sine base pulse amp sin(pi t / dur), 0 <= t <=
// dur, ended with it: sampled two thousand times over its duration, in amp's
// units. Empty when dur is not above 0.
std::vector<double> halfSineShockPeaks(double dur, double amp, const SpectrumSettings& settings);

// The highest frequency, Hz, whose spectrum an input given at samples a
// step h apart (joined by straight lines) gives within 0.5 %: 1 / (26 h).
// The oscillator is carried exactly across each step and its peaks are
// found between samples, so the step tells only through the input itself.
// A component of frequency f of the input, joined by straight lines between
// samples h apart, keeps sinc^2(f h) of its amplitude (sinc(x) = sin(pi x) /
// (pi x), the straight lines' triangle filter) besides images at multiples
// of 1/h on either side; the oscillator of fn = f answers that component
// most, so its peak may read low by up to 1 - sinc^2(f h): 0.49 % at 26
// samples a period, 0.5 % at 25.6. (A peak read only at the samples would
// need 32: 1 - cos(pi / 32) = 0.48 %.)
inline constexpr double kSpectrumSamplesPerPeriod = 26.0;
double highestSpectrumFrequency(double h);

// The spectra of the base pulse and of the absolute acceleration of mass 1
// and mass 2. The masses' input is their motion over the record (steps 0 to
// nt - 1 of the grid), taken as ended after it; it is their exact motion,
// the free vibration starting from the state at the pulse's end itself. The
// base pulse is sampled two thousand times over its duration and ends with
// it.
ShockSpectra shockSpectra(const System& system, const Modes& modes, const TimeGrid& grid,
                          const SpectrumSettings& settings);

// The spectra in the units specifications give them: accelerations in G in
// both unit systems (over 386.0 in/sec^2, as the program takes a G, or over
// the standard 9.80665 m/sec^2), pseudo-velocities in in/sec or m/sec,
// displacements in in or mm.
void toSpecificationUnits(ShockSpectra& spectra, SpectrumKind kind, UnitSystem units);

}  // namespace pexmoor
