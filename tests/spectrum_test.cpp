// Shock response spectra of the base pulse and of the masses, against an
// oscillator integrated far more finely than the spectra's own steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/spectrum.h"

namespace pexmoor::testing {
namespace {

// Mass 1 of 40 kg on the base through 400 kN/m, mass 2 of 12 kg on it
// through k2, under an 11 ms half-sine of 20 G.
System chainSystem(double zeta, double k2 = 60000.0, double dur = 0.011)
{
    System s;
    Chain chain{40.0, 400000.0, 12.0, k2};
    chainMatrices(chain, s.M, s.K);
    s.damp[0] = zeta;
    s.damp[1] = zeta;
    s.dur = dur;
    s.amp = 20.0 * kStandardGravity;
    s.gravityFactor = 1.0;
    return s;
}

// The largest |absolute acceleration| of one-mass oscillators on the base
// pulse and on each mass, by fourth-order Runge-Kutta on the two modes and
// the three oscillators together, at least 400 steps a period of the
// oscillator and 4000 over the pulse. The masses' input ends at inputEnd.
struct Reference {
    double base = 0.0, mass[2] = {0.0, 0.0};
};

Reference bruteForce(const System& system, const Modes& modes, double inputEnd, double fn, double zeta)
{
    const double dur = system.dur.value, amp = system.amp.value;
    double omega[2], decay[2], gamma[2], P[2][2];
    for (int j = 0; j < 2; ++j) {
        omega[j] = modes.frequencies.omegan[j].value;
        decay[j] = 2.0 * system.damp[j].value * omega[j];
        gamma[j] = modes.participation.factor[j].value;
        for (int r = 0; r < 2; ++r) P[r][j] = modes.shapes.P.v[r][j].value;
    }
    const double w = kTwoPi * fn, wsq = w * w, c = 2.0 * zeta * w;
    // State: q1, q1', q2, q2', then z, z' of the oscillators on the base,
    // mass 1 and mass 2.
    constexpr int n = 10;
    auto massAcc = [&](const double* s, int r) {
        double a = 0.0;
        for (int j = 0; j < 2; ++j) a += P[r][j] * (-(omega[j] * omega[j]) * s[2 * j] - decay[j] * s[2 * j + 1]);
        return a;
    };
    auto rates = [&](double t, bool pulse, bool massesOn, const double* s, double* d) {
        const double u = pulse ? amp * std::sin(kPi * t / dur) : 0.0;
        for (int j = 0; j < 2; ++j) {
            d[2 * j] = s[2 * j + 1];
            d[2 * j + 1] = -gamma[j] * u - decay[j] * s[2 * j + 1] - omega[j] * omega[j] * s[2 * j];
        }
        const double input[3] = {u, massesOn ? massAcc(s, 0) : 0.0, massesOn ? massAcc(s, 1) : 0.0};
        for (int o = 0; o < 3; ++o) {
            d[4 + 2 * o] = s[5 + 2 * o];
            d[5 + 2 * o] = -input[o] - c * s[5 + 2 * o] - wsq * s[4 + 2 * o];
        }
    };
    double s[n] = {};
    Reference ref;
    auto keep = [&]() {
        ref.base = std::fmax(ref.base, std::fabs(c * s[5] + wsq * s[4]));
        ref.mass[0] = std::fmax(ref.mass[0], std::fabs(c * s[7] + wsq * s[6]));
        ref.mass[1] = std::fmax(ref.mass[1], std::fabs(c * s[9] + wsq * s[8]));
    };
    auto run = [&](double from, double to, bool pulse, bool massesOn) {
        const double finest = std::fmin(1.0 / (400.0 * fn), dur / 4000.0);
        const long steps = static_cast<long>(std::ceil((to - from) / finest));
        const double h = (to - from) / double(steps);
        double k1[n], k2[n], k3[n], k4[n], tmp[n];
        for (long i = 0; i < steps; ++i) {
            const double t = from + double(i) * h;
            rates(t, pulse, massesOn, s, k1);
            for (int k = 0; k < n; ++k) tmp[k] = s[k] + 0.5 * h * k1[k];
            rates(t + 0.5 * h, pulse, massesOn, tmp, k2);
            for (int k = 0; k < n; ++k) tmp[k] = s[k] + 0.5 * h * k2[k];
            rates(t + 0.5 * h, pulse, massesOn, tmp, k3);
            for (int k = 0; k < n; ++k) tmp[k] = s[k] + h * k3[k];
            rates(t + h, pulse, massesOn, tmp, k4);
            for (int k = 0; k < n; ++k) s[k] += h / 6.0 * (k1[k] + 2.0 * k2[k] + 2.0 * k3[k] + k4[k]);
            keep();
        }
    };
    run(0.0, dur, true, true);
    run(dur, inputEnd, false, true);
    // The residual: every oscillator free; its largest value comes within a
    // period.
    run(inputEnd, inputEnd + 1.5 / fn, false, false);
    return ref;
}

TEST(ShockSpectrum, FrequenciesTwelveToAnOctaveFromTenHzToTwoThousand)
{
    const std::vector<double> f = spectrumFrequencies(10.0, 2000.0, 12);
    ASSERT_EQ(f.size(), 92u);
    EXPECT_DOUBLE_EQ(f.front(), 10.0);
    EXPECT_NEAR(f.back(), 1918.0, 0.5);
    EXPECT_DOUBLE_EQ(f[12], 20.0);
    // An end that is a value of the series is kept.
    EXPECT_EQ(spectrumFrequencies(10.0, 80.0, 6).size(), 19u);
    EXPECT_TRUE(spectrumFrequencies(0.0, 80.0, 6).empty());
    EXPECT_TRUE(spectrumFrequencies(100.0, 80.0, 6).empty());
}

// Undamped, for pulses shorter than half the oscillator's period the
// maximax is the residual, 4 r cos(pi r) / (1 - 4 r^2) times the amplitude
// with r the pulse's duration over the period.
TEST(ShockSpectrum, BasePulseUndampedResidualAsItsClosedForm)
{
    const double dur = 0.011, amp = 196.133;
    std::vector<double> pulse(1001);
    for (int k = 0; k < 1000; ++k) pulse[k] = amp * std::sin(kPi * k / 1000.0);
    for (double fn : {5.0, 10.0, 20.0, 30.0, 40.0}) {
        const double r = dur * fn;
        const double exact = amp * 4.0 * r * std::cos(kPi * r) / (1.0 - 4.0 * r * r);
        const double got = shockPeak(pulse.data(), pulse.size(), dur / 1000.0, fn, 0.0, SpectrumKind::Acceleration);
        EXPECT_NEAR(got / exact, 1.0, 1e-4) << fn << " Hz";
        // The relative displacement of the same motion, undamped: the
        // acceleration over omegan^2; pseudo-velocity over omegan.
        const double w = kTwoPi * fn;
        EXPECT_NEAR(
            shockPeak(pulse.data(), pulse.size(), dur / 1000.0, fn, 0.0, SpectrumKind::Displacement) * w * w / exact,
            1.0, 1e-4)
            << fn << " Hz";
        EXPECT_NEAR(
            shockPeak(pulse.data(), pulse.size(), dur / 1000.0, fn, 0.0, SpectrumKind::PseudoVelocity) * w / exact, 1.0,
            1e-4)
            << fn << " Hz";
    }
}

// The largest |absolute acceleration| of the oscillator under an input
// straight between its samples, by fourth-order Runge-Kutta at 2000 steps a
// period, then free for a period and a half.
double bruteForceSamples(const std::vector<double>& input, double h, double fn, double zeta)
{
    const double w = kTwoPi * fn, wsq = w * w, c = 2.0 * zeta * w;
    const long per = static_cast<long>(std::ceil(h * fn * 2000.0));
    const double hs = h / double(per);
    double z = 0.0, v = 0.0, peak = 0.0;
    auto advance = [&](double u0, double slope, double step) {
        auto acc = [&](double t, double zz, double vv) { return -(u0 + slope * t) - c * vv - wsq * zz; };
        const double a1 = acc(0.0, z, v);
        const double a2 = acc(0.5 * step, z + 0.5 * step * v, v + 0.5 * step * a1);
        const double a3 = acc(0.5 * step, z + 0.5 * step * (v + 0.5 * step * a1), v + 0.5 * step * a2);
        const double a4 = acc(step, z + step * (v + 0.5 * step * a2), v + step * a3);
        z += step * (v + step / 6.0 * (a1 + a2 + a3));
        v += step / 6.0 * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
        peak = std::fmax(peak, std::fabs(c * v + wsq * z));
    };
    for (std::size_t i = 0; i + 1 < input.size(); ++i) {
        const double slope = (input[i + 1] - input[i]) / h;
        for (long k = 0; k < per; ++k) advance(input[i] + slope * (hs * double(k)), slope, hs);
    }
    for (long k = 0; k < 3000; ++k) advance(0.0, 0.0, 1.0 / (2000.0 * fn));
    return peak;
}

// A quick rise to a plateau the oscillator rings on, then a slow fall: the
// largest response comes while the input lasts, between the oscillator's
// sub-steps, and at any ratio of the input's step to its period.
TEST(ShockSpectrum, PeaksBetweenStepsOfAnyInputStep)
{
    const double fn = 100.0;
    for (double stepInPeriods : {0.013, 0.13, 0.37, 1.7}) {
        const double h = stepInPeriods / fn;
        std::vector<double> input{0.0};
        const int plateau = static_cast<int>(3.0 / stepInPeriods) + 2;
        for (int k = 0; k < plateau; ++k) input.push_back(1.0);
        const int fall = static_cast<int>(20.0 / stepInPeriods) + 2;
        for (int k = 1; k <= fall; ++k) input.push_back(1.0 - double(k) / double(fall));
        for (double zeta : {0.01, 0.05, 0.2}) {
            const double exact = bruteForceSamples(input, h, fn, zeta);
            const double got = shockPeak(input.data(), input.size(), h, fn, zeta, SpectrumKind::Acceleration);
            EXPECT_NEAR(got / exact, 1.0, 1e-4) << "step " << stepInPeriods << " periods, zeta " << zeta;
        }
    }
}

struct Combination {
    double systemZeta, q;
};

class ShockSpectrumAgainstIntegration : public ::testing::TestWithParam<Combination> {};

TEST_P(ShockSpectrumAgainstIntegration, WithinHalfAPercentAcrossTheRange)
{
    const Combination combo = GetParam();
    const System system = chainSystem(combo.systemZeta);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    SpectrumSettings settings;
    settings.freq = {10.0, 14.1, 21.2, 30.0, 47.6, 80.0, 134.5, 226.3, 380.5, 640.0, 1076.4, 1918.4};
    settings.zeta = 1.0 / (2.0 * combo.q);
    const ShockSpectra spectra = shockSpectra(system, modes, grid, settings);
    ASSERT_TRUE(spectra.ok);
    ASSERT_EQ(spectra.base.size(), settings.freq.size());
    EXPECT_NEAR(spectra.inputEnd, double(grid.nt - 1) * grid.dt.value, 1e-12);
    for (std::size_t k = 0; k < settings.freq.size(); ++k) {
        const double f = settings.freq[k];
        const Reference ref = bruteForce(system, modes, spectra.inputEnd, f, settings.zeta);
        // The base pulse's as exact as the integration.
        EXPECT_NEAR(spectra.base[k] / ref.base, 1.0, 1e-3) << f << " Hz";
        EXPECT_NEAR(spectra.mass[0][k] / ref.mass[0], 1.0, 1e-3) << f << " Hz";
        EXPECT_NEAR(spectra.mass[1][k] / ref.mass[1], 1.0, 1e-3) << f << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(DampingAndQ, ShockSpectrumAgainstIntegration,
                         ::testing::Values(Combination{0.05, 10.0}, Combination{0.2, 10.0}, Combination{0.05, 50.0},
                                           Combination{0.2, 50.0}));

// The same spectrum at the record's step and at a quarter of it, for every
// kind, for a stiff mass 2 (a short step) and a soft one (a long one).
TEST(ShockSpectrum, SameAtTheRecordsStepAndFourTimesFiner)
{
    for (double k2 : {20000.0, 2000000.0}) {
        const System system = chainSystem(0.05, k2);
        const Modes modes = analyseModes(system.M, system.K);
        const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
        for (SpectrumKind kind :
             {SpectrumKind::Acceleration, SpectrumKind::PseudoVelocity, SpectrumKind::Displacement}) {
            SpectrumSettings settings;
            settings.freq = spectrumFrequencies(10.0, 2000.0, 12);
            settings.kind = kind;
            const ShockSpectra coarse = shockSpectra(system, modes, grid, settings);
            settings.refine = 4;
            const ShockSpectra fine = shockSpectra(system, modes, grid, settings);
            ASSERT_TRUE(coarse.ok && fine.ok);
            EXPECT_DOUBLE_EQ(coarse.inputEnd, fine.inputEnd);
            for (std::size_t k = 0; k < settings.freq.size(); ++k) {
                for (int m = 0; m < 2; ++m) {
                    EXPECT_NEAR(coarse.mass[m][k] / fine.mass[m][k], 1.0, 1e-3)
                        << "k2 " << k2 << ", kind " << int(kind) << ", mass " << m + 1 << ", " << settings.freq[k]
                        << " Hz";
                }
            }
        }
    }
}

TEST(ShockSpectrum, NoRecordNoSpectrum)
{
    const System system = chainSystem(0.05, 60000.0, 0.0);
    const Modes modes = analyseModes(system.M, system.K);
    SpectrumSettings settings;
    settings.freq = {10.0, 100.0};
    EXPECT_FALSE(shockSpectra(system, modes, timeGrid(modes.frequencies, system.dur), settings).ok);
}

}  // namespace
}  // namespace pexmoor::testing
