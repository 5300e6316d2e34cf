#include "core/spectrum.h"

#include <cmath>
#include <limits>

#include "core/response.h"

namespace pexmoor {

namespace {

// Sub-steps of the oscillator per period, at least.
constexpr double kSubStepsPerPeriod = 16.0;

// Samples of the base pulse over its duration.
constexpr int kPulseSamples = 2000;

// The oscillator carried across a sub-step of length h under an input
// straight over it, exactly: the homogeneous part by its transition matrix,
// plus the particular solution of a ramp.
struct Oscillator {
    double omega = 0.0, omegasq = 0.0, twoZetaOmega = 0.0, sigma = 0.0, omegad = 0.0;
    double a11 = 0.0, a12 = 0.0, a21 = 0.0, a22 = 0.0;  // transition of the free motion over h

    Oscillator() = default;
    Oscillator(double fn, double zeta, double h)
    {
        omega = kTwoPi * fn;
        omegasq = omega * omega;
        twoZetaOmega = 2.0 * zeta * omega;
        sigma = zeta * omega;
        omegad = omega * std::sqrt(1.0 - zeta * zeta);
        const double e = std::exp(-(sigma * h));
        const double c = std::cos(omegad * h);
        const double s = std::sin(omegad * h) / omegad;
        a11 = e * (c + sigma * s);
        a12 = e * s;
        a21 = -(e * (omegasq * s));
        a22 = e * (c - sigma * s);
    }

    // From (z, v) at the sub-step's start, input u0 there and slope `slope`.
    void step(double& z, double& v, double u0, double slope, double h) const
    {
        // z_p = pa + pb t solves the equation for the input u0 + slope t.
        const double pb = -slope / omegasq;
        const double pa = -(u0 + twoZetaOmega * pb) / omegasq;
        const double w = z - pa, wd = v - pb;
        z = (a11 * w + a12 * wd) + (pa + pb * h);
        v = (a21 * w + a22 * wd) + pb;
    }

    // The quantity followed and its rate, for the state and the input.
    void quantity(SpectrumKind kind, double z, double v, double u, double& y, double& yd) const
    {
        if (kind == SpectrumKind::Acceleration) {
            y = -(twoZetaOmega * v + omegasq * z);
            // z'' = y - u
            yd = -(twoZetaOmega * (y - u) + omegasq * v);
        } else {
            y = z;
            yd = v;
        }
    }

    // The largest magnitude of a free damped motion with value y0 and rate
    // yd0 at its start: the start itself or the first extreme after it,
    // each later extreme being smaller by exp(-sigma pi / omegad).
    double residualPeak(double y0, double yd0) const
    {
        const double p = y0, r = (yd0 + sigma * y0) / omegad;
        // y(t) = exp(-sigma t) (p cos(omegad t) + r sin(omegad t)); its rate
        // is zero where d cos + f sin = 0.
        const double d = omegad * r - sigma * p, f = -(omegad * p + sigma * r);
        double theta = std::atan2(f, d) + 0.5 * kPi;
        theta = std::fmod(theta, kPi);
        if (theta < 0.0) theta += kPi;
        const double t = theta / omegad;
        const double there = std::exp(-(sigma * t)) * (p * std::cos(theta) + r * std::sin(theta));
        return std::fmax(std::fabs(y0), std::fabs(there));
    }
};

// The largest magnitude of the cubic with values y0, y1 and rates d0, d1 at
// the ends of a sub-step of length h whose rates differ in sign: at the one
// point inside where its rate is zero.
double cubicPeak(double y0, double y1, double d0, double d1, double h)
{
    const double D0 = d0 * h, D1 = d1 * h, delta = y1 - y0;
    const double c2 = 3.0 * delta - 2.0 * D0 - D1;
    const double c3 = D0 + D1 - 2.0 * delta;
    // p'(s) = D0 + 2 c2 s + 3 c3 s^2, of opposite signs at s = 0 and 1.
    const double qa = 3.0 * c3, qb = 2.0 * c2, qc = D0;
    double s;
    const double disc = qb * qb - 4.0 * (qa * qc);
    if (std::fabs(qa) <= 1e-12 * (std::fabs(qb) + std::fabs(qc)) || !(disc >= 0.0)) {
        s = qb != 0.0 ? -qc / qb : 0.5;
    } else {
        const double root = std::sqrt(disc);
        const double qq = -0.5 * (qb + (qb >= 0.0 ? root : -root));
        const double s1 = qq / qa;
        const double s2 = qq != 0.0 ? qc / qq : s1;
        s = (s1 >= 0.0 && s1 <= 1.0) ? s1 : s2;
    }
    s = std::fmin(1.0, std::fmax(0.0, s));
    const double value = y0 + s * (D0 + s * (c2 + s * c3));
    return std::fabs(value);
}

}  // namespace

// One oscillator of the spectrum and how far it has come.
struct ShockPeaks::Follower {
    Oscillator osc;
    long subSteps = 0;         // per sample; 0 for an oscillator that cannot be followed
    double hs = 0.0;           // sub-step, sec
    double z = 0.0, v = 0.0;   // relative displacement and velocity
    double y = 0.0, yd = 0.0;  // the quantity followed and its rate
    double peak = 0.0;
};

ShockPeaks::~ShockPeaks() = default;

std::vector<double> spectrumFrequencies(double from, double to, int perOctave)
{
    std::vector<double> freq;
    if (!(from > 0.0) || !(to >= from) || !std::isfinite(to) || perOctave < 1) return freq;
    const double last = to * (1.0 + 1e-12);
    for (int k = 0;; ++k) {
        const double f = from * std::exp2(double(k) / double(perOctave));
        if (!(f <= last)) break;
        freq.push_back(f);
    }
    return freq;
}

ShockPeaks::ShockPeaks(const std::vector<double>& freq, double zeta, double h, SpectrumKind kind) : kind_(kind), h_(h)
{
    const bool usable = zeta >= 0.0 && zeta < 1.0 && h > 0.0 && std::isfinite(h);
    for (double fn : freq) {
        Follower f;
        if (!usable || !(fn > 0.0) || !std::isfinite(fn)) {
            f.peak = std::nan("");
            f.subSteps = 0;
        } else {
            const double perStep = std::ceil(h * fn * kSubStepsPerPeriod);
            f.subSteps = perStep >= 1.0 ? static_cast<long>(perStep) : 1;
            f.hs = h / double(f.subSteps);
            f.osc = Oscillator(fn, zeta, f.hs);
        }
        followers_.push_back(f);
    }
}

void ShockPeaks::add(double u)
{
    if (count_ == 0) {
        for (Follower& f : followers_) {
            if (f.subSteps == 0) continue;
            const Oscillator& osc = f.osc;
            osc.quantity(kind_, f.z, f.v, u, f.y, f.yd);
            f.peak = std::fabs(f.y);
        }
    } else {
        const double u0 = last_, slope = (u - last_) / h_;
        for (Follower& f : followers_) {
            if (f.subSteps == 0) continue;
            const Oscillator& osc = f.osc;
            for (long k = 0; k < f.subSteps; ++k) {
                // The input at the sub-step's start and end, from the sample.
                const double ua = u0 + slope * (f.hs * double(k));
                const double ub = k + 1 == f.subSteps ? u : u0 + slope * (f.hs * double(k + 1));
                osc.step(f.z, f.v, ua, slope, f.hs);
                double y1, yd1;
                osc.quantity(kind_, f.z, f.v, ub, y1, yd1);
                const double here = std::fabs(y1);
                if (here > f.peak) f.peak = here;
                // The rate's sign changes inside: an extreme between the ends.
                if ((f.yd > 0.0 && yd1 < 0.0) || (f.yd < 0.0 && yd1 > 0.0)) {
                    const double inside = cubicPeak(f.y, y1, f.yd, yd1, f.hs);
                    if (inside > f.peak) f.peak = inside;
                }
                f.y = y1;
                f.yd = yd1;
            }
        }
    }
    last_ = u;
    ++count_;
}

std::vector<double> ShockPeaks::finish() const
{
    std::vector<double> peaks;
    for (const Follower& f : followers_) {
        if (f.subSteps == 0 || count_ == 0) {
            peaks.push_back(f.subSteps == 0 ? f.peak : 0.0);
            continue;
        }
        const Oscillator& osc = f.osc;
        // The residual: free vibration from the state at the end, the input
        // zero from there on.
        double y0, yd0;
        osc.quantity(kind_, f.z, f.v, 0.0, y0, yd0);
        double peak = std::fmax(f.peak, osc.residualPeak(y0, yd0));
        if (kind_ == SpectrumKind::PseudoVelocity) peak *= osc.omega;
        peaks.push_back(peak);
    }
    return peaks;
}

double shockPeak(const double* input, std::size_t n, double h, double fn, double zeta, SpectrumKind kind)
{
    ShockPeaks peaks({fn}, zeta, h, kind);
    for (std::size_t i = 0; i < n; ++i) peaks.add(input[i]);
    return peaks.finish().front();
}

std::vector<double> halfSineShockPeaks(double dur, double amp, const SpectrumSettings& settings)
{
    if (!(dur > 0.0)) return {};
    ShockPeaks base(settings.freq, settings.zeta, dur / double(kPulseSamples), settings.kind);
    for (int k = 0; k < kPulseSamples; ++k) base.add(amp * std::sin(kPi * (double(k) / double(kPulseSamples))));
    base.add(0.0);
    return base.finish();
}

double highestSpectrumFrequency(double h) { return 1.0 / (kSpectrumSamplesPerPeriod * h); }

ShockSpectra shockSpectra(const System& system, const Modes& modes, const TimeGrid& grid,
                          const SpectrumSettings& settings)
{
    ShockSpectra out;
    out.freq = settings.freq;
    const int refine = settings.refine >= 1 ? settings.refine : 1;
    if (grid.nt <= 0 || !(system.dur.value > 0.0)) return out;
    const std::int64_t samples = std::int64_t(grid.nt - 1) * refine + 1;
    if (samples > std::int64_t(2147483647)) return out;

    const double dur = system.dur.value;
    const std::vector<double> none;
    auto freqOf = [&](int s) -> const std::vector<double>& { return settings.wanted[s] ? settings.freq : none; };

    // The masses' exact motion: inside the pulse from rest, after it from
    // the state at the pulse's end itself, in the program's own units.
    Stepper inside = startResponse(system, modes, grid);
    inside.gravityFactor = 1.0;
    Stepper after = inside;
    after.dt = system.dur;
    responseAt(after, 1);  // t = dur: the state carried out of the pulse
    const double h = grid.dt.value / double(refine);
    inside.dt = h;
    after.dt = h;
    ShockPeaks mass1(freqOf(1), settings.zeta, h, settings.kind);
    ShockPeaks mass2(freqOf(2), settings.zeta, h, settings.kind);
    for (std::int64_t j = 0; j < samples; ++j) {
        if (settings.stop != nullptr && j % 4096 == 0 && settings.stop->load(std::memory_order_relaxed)) {
            out.stopped = true;
            return out;
        }
        const std::int32_t i = static_cast<std::int32_t>(j);
        const bool inPulse = double(i) * h <= dur;
        const Step s = responseAt(inPulse ? inside : after, i);
        const double a1 = s.acceleration[0].value, a2 = s.acceleration[1].value;
        if (!std::isfinite(a1) || !std::isfinite(a2)) return out;
        mass1.add(a1);
        mass2.add(a2);
    }
    out.inputEnd = double(samples - 1) * h;
    const std::vector<double> left(out.freq.size(), std::numeric_limits<double>::quiet_NaN());
    out.base = settings.wanted[0] ? halfSineShockPeaks(dur, system.amp.value, settings) : left;
    out.mass[0] = settings.wanted[1] ? mass1.finish() : left;
    out.mass[1] = settings.wanted[2] ? mass2.finish() : left;
    out.ok = true;
    const std::vector<double>* column[3] = {&out.base, &out.mass[0], &out.mass[1]};
    for (int s = 0; s < 3; ++s) {
        if (!settings.wanted[s]) continue;
        for (double v : *column[s]) out.ok = out.ok && std::isfinite(v);
    }
    return out;
}

void toSpecificationUnits(ShockSpectra& spectra, SpectrumKind kind, UnitSystem units)
{
    const bool english = units == kEnglish;
    double scale = 1.0, divisor = 1.0;
    if (kind == SpectrumKind::Acceleration) {
        divisor = english ? gravityFactorOf(kEnglish).value : kStandardGravity;
    } else if (kind == SpectrumKind::Displacement && !english) {
        scale = 1000.0;
    }
    for (std::vector<double>* column : {&spectra.base, &spectra.mass[0], &spectra.mass[1]})
        for (double& value : *column) value = value * scale / divisor;
}

}  // namespace pexmoor
