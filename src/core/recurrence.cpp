#include "core/recurrence.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace pexmoor {

// The bound, derived.
//
// Reference. For step i let t = i dt be the exact product of the step number
// and the double dt, and let the reference value of a quantity be the closed
// form's formulas (response.cpp) evaluated in exact arithmetic, with exact
// sin, cos and exp, at that exact t, on the same double constants (famp,
// decay, omegad, the coefficients, P, and after the pulse the same carried
// state qc, vc and its b = (vc + decay qc) / omegad, which the closed form
// forms from the same doubles at every step). Then for any step
//   |recurrence - closed form as computed| <= Er + Ec,
// Er bounding |recurrence - reference| and Ec |closed form - reference|.
// Both phases are steps of the same kind in both: a step is in the pulse
// when the computed t is at most dur, as in responseAt.
//
// The model of the arithmetic. Each +, -, *, / on doubles is one rounding to
// nearest, fl(x) = x (1 + d) + e with |d| <= u = 2^-53 and |e| <= eta =
// 2^-1074 (the absolute error where a product or quotient underflows); no
// fused multiply-adds (-ffp-contract=off). The library's functions, on
// every platform built for (glibc, and mingw-w64's, which for large
// arguments reduce with a 66-bit pi, an absolute error below |x| 2^-64):
//   |sin(x) computed - sin(x)|, the same for cos: <= 4u + |x| 2^-60,
//   |exp(x) computed - exp(x)| for x <= 0:         <= 5u,
// within these bounds by a margin: glibc documents one ulp or less. The
// recurrence is used only where every argument is below 2^40.
//
// Ec: running error analysis of the closed form. Every value x the closed
// form computes is tracked as a Bound: mag >= |reference of x| and
// err >= |computed x - reference of x|, valid at every step up to a time T,
// with the rules
//   a + b, a - b: mag = ma + mb, err = ea + eb + u (ma + ea + mb + eb)
//   a * b:        mag = ma mb,   err = ma eb + mb ea + ea eb
//                                      + u (ma + ea)(mb + eb) + eta
//   a / c (c a double constant, as omegad, gravityFactor):
//                 mag = ma / |c|, err = (ea + u (ma + ea)) / |c| + eta
//   sin, cos:     mag = 1, err = ex + 4u + (mx + ex) 2^-60 (both Lipschitz 1)
//   exp(-x):      mag = S, err = S (ex + 5u), S = 1 + 2^-20
// (exp of an argument whose reference may be above 0 by at most the error of
// t times decay, which the constructor checks is below 2^-22: its
// reference is then at most S and its slope too). A sign change is exact,
// 2 x is taken as a product. The time starts as t = {T, u T + eta} (one
// rounding of i dt), after the pulse tau = t - dur as
// {T - dur, et + u (T - dur + et)}: |tau| <= T - dur except where the exact
// t lies below dur by less than et. These rules follow the formulas as
// written in response.cpp, operation by operation, through the modal
// displacement and velocity of each mode, the acceleration
// (-(q omegansq) - 2 (qd decay)) / gravityFactor and the sums over the modes
// with P; the deflection is d2 - d1 of the computed displacements. The phase
// products t omega and the functions' error grow with T; the cancellation of
// ut and uf (huge near zeta -> 1, where h / omegad is) shows as large
// magnitudes that every rounding term carries.
//
// Er: the recurrence. The state is the pulse's rotation p = exp(i omegap t)
// and each mode's Z = exp((-decay + i omegad) t) (after the pulse in
// tau = t - dur). Each quantity is a linear form in their six real
// components, with coefficients worked out once from the same constants
// (each coefficient a double c' with a tracked bound on |c' - c|, by the
// same rules). At the first step of a block the state is anchored by the
// library's functions at the computed t or tau, as the closed form does: its
// error E0 follows from the Bounds above (|re| + |im| errors bound the
// modulus). Each step multiplies by a factor f' (the step's rotation, worked
// out by the library at dt omega), |f' - f| <= ef with |f| <= 1, and the
// reference state, of modulus at most S, moves by exactly f (t advances by
// exactly dt). A complex product rounds each part by at most
// u (2 + u)(|ac| + |bd|) <= 2.01 u |z||w|, so by at most 3u |z||w| in
// modulus, plus 4 eta. So the state's error after m steps is
//   E(m+1) = E(m) (1 + ef) + S ef + 3u (S + E(m))(1 + ef) + 4 eta,
// linear in E0: growth(m) E0 + drift(m), taken at m = kBlock - 1 for every
// step of a block. A quantity r = sum c'_k s'_k summed in a fixed order
// (six products, five sums) then has
//   |r - reference| <= sum |c'_k| E_k + S sum |c'_k - c_k|
//                      + g6 sum |c'_k| (S + E_k) + 12 eta,  g6 = 6.01 u.
//
// The bound's own arithmetic: every term is a sum or product of numbers
// that are not negative, computed with fewer than 2^12 roundings to nearest,
// each of relative error u, so the computed bound is at least the exact one
// times 1 - 2^-40; it is multiplied by 1 + 2^-40, and 2^-1000 is added for
// what may underflow in it.

namespace {

constexpr double kU = 0x1p-53;
constexpr double kEta = 0x1p-1074;
constexpr double kStateMagnitude = 1.0 + 0x1p-20;
constexpr double kLargestArgument = 0x1p40;
constexpr double kLargestMagnitude = 0x1p1000;

struct Bound {
    double mag = 0.0, err = 0.0;
};

Bound exactly(double v) { return {std::fabs(v), 0.0}; }

// The rules, keeping the largest magnitude met: a closed form whose every
// value is below 2^1000 cannot overflow.
struct Analysis {
    double largest = 0.0;

    Bound keep(Bound b)
    {
        const double m = b.mag + b.err;
        if (!(m <= largest)) largest = m;  // a not-a-number is kept too
        return b;
    }
    Bound sum(Bound a, Bound b)
    {
        const double mag = a.mag + b.mag;
        return keep({mag, a.err + b.err + kU * (mag + a.err + b.err)});
    }
    Bound product(Bound a, Bound b)
    {
        return keep({a.mag * b.mag,
                     a.mag * b.err + b.mag * a.err + a.err * b.err + kU * ((a.mag + a.err) * (b.mag + b.err)) + kEta});
    }
    Bound quotient(Bound a, double c)
    {
        const double m = std::fabs(c);
        return keep({a.mag / m, (a.err + kU * (a.mag + a.err)) / m + kEta});
    }
    Bound sine(Bound x) { return keep({1.0, x.err + 4.0 * kU + (x.mag + x.err) * 0x1p-60}); }
    Bound exponential(Bound x) { return keep({kStateMagnitude, kStateMagnitude * (x.err + 5.0 * kU)}); }
};

// A double worked out from the constants, and a bound on its error.
struct Tracked {
    double v = 0.0, err = 0.0;
};

Tracked exact(double v) { return {v, 0.0}; }
Tracked operator*(Tracked a, Tracked b)
{
    const double p = std::fabs(a.v) * std::fabs(b.v);
    return {a.v * b.v, std::fabs(a.v) * b.err + std::fabs(b.v) * a.err + a.err * b.err + kU * p + kEta};
}
Tracked operator+(Tracked a, Tracked b) { return {a.v + b.v, a.err + b.err + kU * (std::fabs(a.v) + std::fabs(b.v))}; }
Tracked operator-(Tracked a) { return {-a.v, a.err}; }
Tracked over(Tracked a, double c) { return {a.v / c, (a.err + kU * std::fabs(a.v)) / std::fabs(c) + kEta}; }

// A linear form over the six real components of the state.
struct Form {
    Tracked c[6];
};

Form component(int k)
{
    Form f;
    f.c[k] = exact(1.0);
    return f;
}
Form operator+(const Form& a, const Form& b)
{
    Form f;
    for (int k = 0; k < 6; ++k) f.c[k] = a.c[k] + b.c[k];
    return f;
}
Form operator-(const Form& a)
{
    Form f;
    for (int k = 0; k < 6; ++k) f.c[k] = -a.c[k];
    return f;
}
Form operator-(const Form& a, const Form& b) { return a + (-b); }
Form operator*(const Form& a, Tracked s)
{
    Form f;
    for (int k = 0; k < 6; ++k) f.c[k] = a.c[k] * s;
    return f;
}
Form over(const Form& a, double c)
{
    Form f;
    for (int k = 0; k < 6; ++k) f.c[k] = over(a.c[k], c);
    return f;
}

bool finite(double x) { return std::isfinite(x); }

// The state components: the pulse's rotation, then each mode's.
constexpr int kCp = 0, kSp = 1;
int reZ(int j) { return 2 + 2 * j; }
int imZ(int j) { return 3 + 2 * j; }

}  // namespace

PeakRecurrence::PeakRecurrence(const System& system, const Modes& modes, const TimeGrid& grid)
{
    pulse_ = startResponse(system, modes, grid);
    carried_ = pulse_;
    nt_ = grid.nt;
    if (grid.tooLong || nt_ <= 0) return;
    const double dt = pulse_.dt.value, dur = pulse_.dur.value, omegap = pulse_.omegap.value;
    const double gf = pulse_.gravityFactor.value;
    if (!(finite(dt) && dt > 0.0 && finite(dur) && dur > 0.0 && finite(omegap) && omegap > 0.0)) return;
    if (!(finite(gf) && gf != 0.0)) return;
    lastPulse_ = lastPulseStep(grid, pulse_.dur);
    if (lastPulse_ < 0) return;
    carried_ = carriedOutOfPulse(pulse_, grid);
    for (int row = 0; row < 2; ++row) {
        for (int j = 0; j < 2; ++j) {
            if (!finite(pulse_.P.v[row][j].value)) return;
        }
    }
    for (int j = 0; j < 2; ++j) {
        const Real zeta = system.damp[j];
        if (!(zeta >= 0.0 && zeta < 1.0)) return;
        const ModeConstants& c = pulse_.mode[j];
        for (const Real x :
             {c.famp, c.decay, c.omegansq, c.omegad, c.forcedCos, c.forcedSin, c.forcedDen, c.transCos, c.transSin}) {
            if (!isFinite(x)) return;
        }
        if (!(c.decay >= 0.0 && c.omegad > 0.0 && c.forcedDen > 0.0 && c.omegansq > 0.0)) return;
        // As pulsePhase and freePhase form them, from the same doubles.
        g_[j] = (c.famp / c.forcedDen).value;
        const ModeState& m = carried_.state[j];
        b_[j] = ((m.vc + c.decay * m.qc) / c.omegad).value;
        if (!(finite(g_[j]) && finite(b_[j]) && isFinite(m.qc) && isFinite(m.vc))) return;
    }

    // The longest time of the record, above the exact one.
    const double tMax = (Real(static_cast<double>(nt_ - 1)) * pulse_.dt).value * (1.0 + 0x1p-50);
    for (int j = 0; j < 2; ++j) {
        const ModeConstants& c = pulse_.mode[j];
        if (!(tMax * c.omegad.value < kLargestArgument && tMax * c.decay.value < kLargestArgument)) return;
        // exp's argument after the pulse may lie above 0 by the error of t
        // times decay.
        if (!(2.0 * kU * tMax * c.decay.value < 0x1p-22)) return;
    }
    if (!(tMax * omegap < kLargestArgument)) return;

    pulseBlocks_ = (static_cast<std::int64_t>(lastPulse_) + kBlock) / kBlock;
    freeBlocks_ = (static_cast<std::int64_t>(nt_) - lastPulse_ - 1 + kBlock - 1) / kBlock;

    // Each step's factor, and how an error grows over a block.
    Analysis a;
    const auto stepFactor = [&](Complex& f, double omega, double decay) {
        const Real phase = Real(dt) * Real(omega);
        const Real e = exp(-(Real(dt) * Real(decay)));
        f = {(e * cos(phase)).value, (e * sin(phase)).value};
        const Bound trig = a.sine(a.product(exactly(dt), exactly(omega)));
        const Bound ex = a.exponential(a.product(exactly(dt), exactly(decay)));
        return 2.0 * a.product(ex, trig).err;
    };
    double ef[3];
    ef[0] = stepFactor(rho_, omegap, 0.0);
    for (int j = 0; j < 2; ++j) ef[1 + j] = stepFactor(w_[j], pulse_.mode[j].omegad.value, pulse_.mode[j].decay.value);
    for (int s = 0; s < 3; ++s) {
        double growth = 1.0, drift = 0.0;
        const double f = 1.0 + ef[s] + 3.0 * kU * (1.0 + ef[s]);
        for (int m = 1; m < kBlock; ++m) {
            growth = growth * f;
            drift = drift * f + kStateMagnitude * (ef[s] + 3.0 * kU * (1.0 + ef[s])) + 4.0 * kEta;
        }
        growth_[s] = growth;
        drift_[s] = drift;
    }

    // The quantities as linear forms of the state, from the formulas of
    // pulsePhase, freePhase and responseAt.
    Form pulseQ[2], pulseA[2], freeQ[2], freeA[2];
    for (int j = 0; j < 2; ++j) {
        const ModeConstants& c = pulse_.mode[j];
        const Tracked g = exact(g_[j]), fS = exact(c.forcedSin.value), fC = exact(c.forcedCos.value);
        const Tracked tS = exact(c.transSin.value), tC = exact(c.transCos.value), decay = exact(c.decay.value);
        const Tracked gOmegap = g * exact(omegap);
        const Tracked hOverOmegad = over(gOmegap, c.omegad.value);
        const Form uf = (component(kSp) * fS + component(kCp) * fC) * g;
        const Form ut = -((component(imZ(j)) * tS + component(reZ(j)) * tC) * hOverOmegad);
        const Form vf = (component(kCp) * fS - component(kSp) * fC) * gOmegap;
        const Form vt = -(ut * decay) - (component(reZ(j)) * tS - component(imZ(j)) * tC) * gOmegap;
        const Tracked omegansq = exact(c.omegansq.value), twiceDecay = exact(2.0 * c.decay.value);
        pulseQ[j] = ut + uf;
        const Form pulseQd = vt + vf;
        pulseA[j] = over(-(pulseQ[j] * omegansq) - pulseQd * twiceDecay, gf);
        const Tracked b = exact(b_[j]), qc = exact(carried_.state[j].qc.value);
        freeQ[j] = component(imZ(j)) * b + component(reZ(j)) * qc;
        const Form freeQd = (component(reZ(j)) * b - component(imZ(j)) * qc) * exact(c.omegad.value) - freeQ[j] * decay;
        freeA[j] = over(-(freeQ[j] * omegansq) - freeQd * twiceDecay, gf);
    }
    const auto fill = [&](Phase& ph, const Form q[2], const Form acc[2]) {
        Form quantity[kQuantityCount];
        const Matrix2& P = pulse_.P;
        Form d[2];
        for (int row = 0; row < 2; ++row) {
            d[row] = q[1] * exact(P.v[row][1].value) + q[0] * exact(P.v[row][0].value);
        }
        quantity[kDisplacement1] = d[0];
        quantity[kDisplacement2] = d[1];
        quantity[kDeflection] = d[1] - d[0];
        quantity[kAcceleration1] = acc[0] * exact(P.v[0][0].value) + acc[1] * exact(P.v[0][1].value);
        quantity[kAcceleration2] = acc[0] * exact(P.v[1][0].value) + acc[1] * exact(P.v[1][1].value);
        for (int qn = 0; qn < kQuantityCount; ++qn) {
            for (int k = 0; k < 6; ++k) {
                const Tracked& t = quantity[qn].c[k];
                ph.coef[k][qn] = t.v;
                ph.absBy[k / 2][qn] += std::fabs(t.v);
                ph.absAll[qn] += std::fabs(t.v);
                ph.coefErr[qn] += t.err;
            }
        }
    };
    fill(pulsePhase_, pulseQ, pulseA);
    fill(freePhase_, freeQ, freeA);
    for (const Phase* ph : {&pulsePhase_, &freePhase_}) {
        for (int qn = 0; qn < kQuantityCount; ++qn) {
            if (!(ph->absAll[qn] < kLargestMagnitude && ph->coefErr[qn] < kLargestMagnitude)) return;
        }
    }
    if (!(a.largest < kLargestMagnitude)) return;

    // The bounds at the end of the record are the widest: finite, and the
    // closed form's values below overflow there, or the closed form it is.
    double bound[kQuantityCount];
    for (const bool pulse : {true, false}) {
        if (!pulse && freeBlocks_ == 0) continue;
        if (boundAt(pulse, tMax, bound) >= kLargestMagnitude) return;
        for (const double x : bound) {
            if (!(x < kLargestMagnitude)) return;
        }
    }
    usable_ = true;
}

std::int32_t PeakRecurrence::blockFirst(std::int64_t b) const
{
    if (b < pulseBlocks_) return static_cast<std::int32_t>(b * kBlock);
    return static_cast<std::int32_t>(lastPulse_ + 1 + (b - pulseBlocks_) * kBlock);
}

int PeakRecurrence::blockSize(std::int64_t b) const
{
    const std::int64_t first = blockFirst(b);
    const std::int64_t end = b < pulseBlocks_ ? static_cast<std::int64_t>(lastPulse_) + 1 : nt_;
    return static_cast<int>(end - first < kBlock ? end - first : kBlock);
}

void PeakRecurrence::restart()
{
    pulseBound_ = TimedBound{};
    freeBound_ = TimedBound{};
}

double PeakRecurrence::boundAt(bool pulse, double T, double bound[kQuantityCount]) const
{
    Analysis a;
    const Stepper& r = pulse_;
    const Bound t{T, kU * T + kEta};
    Bound q[2], acc[2];
    double anchorErr[3] = {};
    if (pulse) {
        const Bound trigP = a.sine(a.product(t, exactly(r.omegap.value)));
        anchorErr[0] = 2.0 * trigP.err;
        for (int j = 0; j < 2; ++j) {
            const ModeConstants& c = r.mode[j];
            const Bound e = a.exponential(a.product(t, exactly(c.decay.value)));
            const Bound trigD = a.sine(a.product(t, exactly(c.omegad.value)));
            const Bound g = exactly(g_[j]);
            const Bound fS = exactly(c.forcedSin.value), fC = exactly(c.forcedCos.value);
            const Bound tS = exactly(c.transSin.value), tC = exactly(c.transCos.value);
            const Bound uf = a.product(a.sum(a.product(trigP, fS), a.product(trigP, fC)), g);
            const Bound h = a.product(a.product(g, e), exactly(r.omegap.value));
            const Bound ut =
                a.product(a.sum(a.product(trigD, tS), a.product(trigD, tC)), a.quotient(h, c.omegad.value));
            q[j] = a.sum(ut, uf);
            const Bound vf =
                a.product(a.product(a.sum(a.product(trigP, fS), a.product(trigP, fC)), g), exactly(r.omegap.value));
            const Bound vt = a.sum(a.product(ut, exactly(c.decay.value)),
                                   a.product(a.sum(a.product(trigD, tS), a.product(trigD, tC)), h));
            const Bound qd = a.sum(vt, vf);
            acc[j] = a.quotient(a.sum(a.product(q[j], exactly(c.omegansq.value)),
                                      a.product(exactly(2.0), a.product(qd, exactly(c.decay.value)))),
                                r.gravityFactor.value);
            anchorErr[1 + j] = 2.0 * a.product(e, trigD).err;
        }
    } else {
        const double dur = r.dur.value;
        const double tauMag = (T - dur) + 0x1p-50 * T;
        const Bound tau{tauMag, t.err + kU * (tauMag + t.err)};
        for (int j = 0; j < 2; ++j) {
            const ModeConstants& c = r.mode[j];
            const Bound e = a.exponential(a.product(tau, exactly(c.decay.value)));
            const Bound trigD = a.sine(a.product(tau, exactly(c.omegad.value)));
            const Bound b = exactly(b_[j]), qc = exactly(carried_.state[j].qc.value);
            q[j] = a.product(a.sum(a.product(b, trigD), a.product(qc, trigD)), e);
            const Bound qd = a.sum(
                a.product(a.product(a.sum(a.product(b, trigD), a.product(qc, trigD)), exactly(c.omegad.value)), e),
                a.product(q[j], exactly(c.decay.value)));
            acc[j] = a.quotient(a.sum(a.product(q[j], exactly(c.omegansq.value)),
                                      a.product(exactly(2.0), a.product(qd, exactly(c.decay.value)))),
                                r.gravityFactor.value);
            anchorErr[1 + j] = 2.0 * a.product(e, trigD).err;
        }
    }
    Bound d[2];
    for (int row = 0; row < 2; ++row) {
        d[row] = a.sum(a.product(q[1], exactly(r.P.v[row][1].value)), a.product(q[0], exactly(r.P.v[row][0].value)));
    }
    Bound closed[kQuantityCount];
    closed[kDisplacement1] = d[0];
    closed[kDisplacement2] = d[1];
    closed[kDeflection] = a.sum(d[1], d[0]);
    for (int row = 0; row < 2; ++row) {
        closed[kAcceleration1 + row] =
            a.sum(a.product(acc[0], exactly(r.P.v[row][0].value)), a.product(acc[1], exactly(r.P.v[row][1].value)));
    }

    const Phase& ph = pulse ? pulsePhase_ : freePhase_;
    double stateErr[3];
    for (int s = 0; s < 3; ++s) stateErr[s] = growth_[s] * anchorErr[s] + drift_[s];
    if (!pulse) stateErr[0] = 0.0;  // no pulse rotation after the pulse
    for (int qn = 0; qn < kQuantityCount; ++qn) {
        double byState = 0.0;
        for (int s = 0; s < 3; ++s) byState += ph.absBy[s][qn] * stateErr[s];
        const double rec = byState + kStateMagnitude * ph.coefErr[qn] +
                           6.01 * kU * (ph.absAll[qn] * kStateMagnitude + byState) + 12.0 * kEta;
        bound[qn] = (closed[qn].err + rec) * (1.0 + 0x1p-40) + 0x1p-1000;
    }
    return a.largest;
}

void PeakRecurrence::anchorPulse(std::int32_t i, Complex& p, Complex z[2]) const
{
    const Real t = Real(i) * pulse_.dt;
    const Real phase = t * pulse_.omegap;
    p = {cos(phase).value, sin(phase).value};
    for (int j = 0; j < 2; ++j) {
        const ModeConstants& c = pulse_.mode[j];
        const Real e = exp(-(t * c.decay));
        const Real dampedPhase = t * c.omegad;
        z[j] = {(e * cos(dampedPhase)).value, (e * sin(dampedPhase)).value};
    }
}

void PeakRecurrence::anchorFree(std::int32_t i, Complex z[2]) const
{
    const Real tau = Real(i) * pulse_.dt - pulse_.dur;
    for (int j = 0; j < 2; ++j) {
        const ModeConstants& c = pulse_.mode[j];
        const Real e = exp(-(tau * c.decay));
        const Real dampedPhase = tau * c.omegad;
        z[j] = {(e * cos(dampedPhase)).value, (e * sin(dampedPhase)).value};
    }
}

namespace {

struct State {
    double re, im;
};

inline State times(State a, State b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// Each quantity at each step as a sum over the state's components from C0
// on, 0 + coef * component added in the components' order: the loops over
// the quantities and the components have fixed bounds and unroll, so each
// step's five sums stay in registers while the steps fill the SIMD lanes.
template <int C0>
void linearForms(const double (&coef)[6][6], const double (&state)[6][PeakRecurrence::kBlock], int n,
                 double (*value)[PeakRecurrence::kBlock])
{
    for (int k = 0; k < n; ++k) {
        for (int qn = 0; qn < kQuantityCount; ++qn) {
            double sum = 0.0;
            for (int c = C0; c < 6; ++c) sum = sum + coef[c][qn] * state[c][k];
            value[qn][k] = sum;
        }
    }
}

}  // namespace

void PeakRecurrence::blockBound(std::int64_t b, double bound[kQuantityCount])
{
    const bool pulse = b < pulseBlocks_;
    const std::int32_t first = blockFirst(b);
    const int n = blockSize(b);
    const double T = (Real(static_cast<double>(first + n - 1)) * pulse_.dt).value * (1.0 + 0x1p-50);
    TimedBound& timed = pulse ? pulseBound_ : freeBound_;
    if (T > timed.upTo) {
        // A little beyond, so that the next blocks need no new bound.
        timed.upTo = T * (1.0 + 1.0 / 16.0);
        boundAt(pulse, timed.upTo, timed.bound);
    }
    for (int qn = 0; qn < kQuantityCount; ++qn) bound[qn] = timed.bound[qn];
}

namespace {

// What the lanes' kernel takes, lane l at [..][l]: each lane's anchor (its
// components ordered as run()'s state), the factors of its three chains,
// its phase's coefficients and its block's steps (0: an idle lane); and
// gives each quantity's largest and smallest value of each lane.
struct LaneWork {
    double anchor[6][PeakRecurrence::kLanes];
    double factorRe[3][PeakRecurrence::kLanes], factorIm[3][PeakRecurrence::kLanes];
    double coef[6][kQuantityCount][PeakRecurrence::kLanes];
    double steps[PeakRecurrence::kLanes];
    // When a lane's block is short: at step k, 1 up to its last step and
    // not-a-number after.
    double gate[PeakRecurrence::kBlock][PeakRecurrence::kLanes];
    // Whether every lane holds a block of one record and one phase: the
    // factors and the coefficients then these, in every lane.
    bool uniform = false;
    double sameRe[3], sameIm[3];
    const double (*sameCoef)[6];
    double largest[kQuantityCount][PeakRecurrence::kLanes];
    double smallest[kQuantityCount][PeakRecurrence::kLanes];
};

// A value in every lane of v.
template <class V>
[[gnu::always_inline]] inline void inEveryLane(V& v, double same)
{
    double each[sizeof(V) / sizeof(double)];
    for (double& x : each) x = same;
    std::memcpy(&v, each, sizeof(V));
}

// The kernel for the lanes from `lane` on that a vector V holds: run()'s
// chains and sums, each lane's operations separate IEEE operations in
// run()'s order, and the extremes kept as `v > largest ? v : largest` keeps
// them, lane by lane (a select on the comparison's mask). Sums from
// component C0: a block of the free phase summed from 0 has zeros for the
// pulse's components and their coefficients, and 0 + 0 * 0 is +0, so its
// sums are those from 2. `Short`: some lane's block ends before kBlock
// steps, and its sums after its last step are made not-a-numbers. `Uniform`:
// the factors and coefficients are one record's, broadcast. No vector passes
// a function boundary, so that the wide kinds stay inside the functions
// compiled for their instructions.
template <class V, int C0, bool Short, bool Uniform>
[[gnu::always_inline]] inline void laneKernel(LaneWork& w, int lane)
{
    constexpr int W = sizeof(V) / sizeof(double);
    using Mask = decltype(V{} > V{});
    V state[6], fre[3], fim[3], hi[kQuantityCount] = {}, lo[kQuantityCount] = {};
    for (int c = 0; c < 6; ++c) std::memcpy(&state[c], &w.anchor[c][lane], sizeof(V));
    for (int s = 0; s < 3; ++s) {
        if constexpr (Uniform) {
            inEveryLane(fre[s], w.sameRe[s]);
            inEveryLane(fim[s], w.sameIm[s]);
        } else {
            std::memcpy(&fre[s], &w.factorRe[s][lane], sizeof(V));
            std::memcpy(&fim[s], &w.factorIm[s][lane], sizeof(V));
        }
    }
    V coef[6][kQuantityCount];
    for (int c = 0; c < 6; ++c) {
        for (int qn = 0; qn < kQuantityCount; ++qn) {
            if constexpr (Uniform) {
                inEveryLane(coef[c][qn], w.sameCoef[c][qn]);
            } else {
                std::memcpy(&coef[c][qn], &w.coef[c][qn][lane], sizeof(V));
            }
        }
    }
    // Up to the last step of the longest block among these lanes.
    int steps = PeakRecurrence::kBlock;
    if constexpr (Short) {
        steps = 0;
        for (int i = 0; i < W; ++i) steps = w.steps[lane + i] > steps ? static_cast<int>(w.steps[lane + i]) : steps;
    }
    for (int k = 0; k < steps; ++k) {
        // Past a lane's last step, its sums times not-a-number: no
        // comparison keeps them. Before, times 1, which changes no value.
        [[maybe_unused]] V gate;
        if constexpr (Short) std::memcpy(&gate, &w.gate[k][lane], sizeof(V));
        for (int qn = 0; qn < kQuantityCount; ++qn) {
            V sum = {};
            for (int c = C0; c < 6; ++c) sum = sum + coef[c][qn] * state[c];
            if constexpr (Short) sum = sum * gate;
            if (k == 0) {
                hi[qn] = sum;
                lo[qn] = sum;
            } else {
                const Mask above = sum > hi[qn], below = sum < lo[qn];
                Mask s, h, l;
                std::memcpy(&s, &sum, sizeof s);
                std::memcpy(&h, &hi[qn], sizeof h);
                std::memcpy(&l, &lo[qn], sizeof l);
                h = (s & above) | (h & ~above);
                l = (s & below) | (l & ~below);
                std::memcpy(&hi[qn], &h, sizeof h);
                std::memcpy(&lo[qn], &l, sizeof l);
            }
        }
        for (int s = 0; s < 3; ++s) {
            const V re = state[2 * s], im = state[2 * s + 1];
            state[2 * s] = re * fre[s] - im * fim[s];
            state[2 * s + 1] = re * fim[s] + im * fre[s];
        }
    }
    for (int qn = 0; qn < kQuantityCount; ++qn) {
        std::memcpy(&w.largest[qn][lane], &hi[qn], sizeof(V));
        std::memcpy(&w.smallest[qn][lane], &lo[qn], sizeof(V));
    }
}

// The kinds of groups: sums from component 0 (a pulse block among the
// lanes) or 2; every lane a whole block or not; one record's factors and
// coefficients in every lane or each lane's own.
template <class V, int C0>
[[gnu::always_inline]] inline void laneKernelsFrom(LaneWork& w, bool whole)
{
    constexpr int W = sizeof(V) / sizeof(double);
    for (int lane = 0; lane < PeakRecurrence::kLanes; lane += W) {
        if (whole && w.uniform) {
            laneKernel<V, C0, false, true>(w, lane);
        } else if (whole) {
            laneKernel<V, C0, false, false>(w, lane);
        } else if (w.uniform) {
            laneKernel<V, C0, true, true>(w, lane);
        } else {
            laneKernel<V, C0, true, false>(w, lane);
        }
    }
}

template <class V>
[[gnu::always_inline]] inline void laneKernels(LaneWork& w, bool pulse, bool whole)
{
    if (pulse) {
        laneKernelsFrom<V, 0>(w, whole);
    } else {
        laneKernelsFrom<V, 2>(w, whole);
    }
}

typedef double Pair __attribute__((vector_size(16)));

void lanesByTwo(LaneWork& w, bool pulse, bool whole) { laneKernels<Pair>(w, pulse, whole); }

// Wider lanes where the processor has them, chosen at run time; not on
// Windows, whose compiler does not align the stack for them.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define PEXMOOR_WIDE_LANES 1
typedef double Quad __attribute__((vector_size(32)));
typedef double Octet __attribute__((vector_size(64)));

__attribute__((target("avx2"))) void lanesByFour(LaneWork& w, bool pulse, bool whole)
{
    laneKernels<Quad>(w, pulse, whole);
}

__attribute__((target("avx512f"))) void lanesByEight(LaneWork& w, bool pulse, bool whole)
{
    laneKernels<Octet>(w, pulse, whole);
}
#endif

}  // namespace

bool laneWidthRuns(LaneWidth width)
{
#ifdef PEXMOOR_WIDE_LANES
    if (width == LaneWidth::Four) return __builtin_cpu_supports("avx2");
    if (width == LaneWidth::Eight) return __builtin_cpu_supports("avx512f");
#else
    if (width == LaneWidth::Four || width == LaneWidth::Eight) return false;
#endif
    return true;
}

void PeakRecurrence::extremes(const LaneBlock (&blocks)[kLanes], LaneWidth width, double (*largest)[kLanes],
                              double (*smallest)[kLanes], double (*bound)[kQuantityCount])
{
    LaneWork w;
    bool anyPulse = false, whole = true;
    int first = -1;  // the first lane that is not idle
    w.uniform = true;
    for (int l = 0; l < kLanes; ++l) {
        PeakRecurrence* rec = blocks[l].rec;
        const std::int64_t b = blocks[l].block;
        Complex p, z[2];
        w.steps[l] = 0;
        if (rec != nullptr) {
            rec->blockBound(b, bound[l]);
            const bool pulse = b < rec->pulseBlocks_;
            if (pulse) {
                rec->anchorPulse(rec->blockFirst(b), p, z);
            } else {
                rec->anchorFree(rec->blockFirst(b), z);
            }
            if (first < 0) first = l;
            const LaneBlock& f = blocks[first];
            w.uniform = w.uniform && rec == f.rec && pulse == (f.block < rec->pulseBlocks_);
            const int n = rec->blockSize(b);
            w.steps[l] = n;
            anyPulse = anyPulse || pulse;
            whole = whole && n == kBlock;
        }
        // The free phase's pulse components stay zeros, with zero factors
        // and coefficients; an idle lane's are all zeros.
        const double parts[6] = {p.re, p.im, z[0].re, z[0].im, z[1].re, z[1].im};
        for (int c = 0; c < 6; ++c) w.anchor[c][l] = parts[c];
    }
    if (first < 0) return;
    if (!whole) {
        for (int k = 0; k < kBlock; ++k) {
            for (int l = 0; l < kLanes; ++l) {
                w.gate[k][l] = k < w.steps[l] ? 1.0 : std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
    // The factors and the coefficients, of each lane or of all.
    const auto phaseOf = [&](const LaneBlock& lb, Complex factor[3]) -> const Phase* {
        const PeakRecurrence* rec = lb.rec;
        const bool pulse = rec != nullptr && lb.block < rec->pulseBlocks_;
        factor[0] = pulse ? rec->rho_ : Complex{};
        factor[1] = rec ? rec->w_[0] : Complex{};
        factor[2] = rec ? rec->w_[1] : Complex{};
        return rec == nullptr ? nullptr : pulse ? &rec->pulsePhase_ : &rec->freePhase_;
    };
    if (w.uniform) {
        Complex factor[3];
        w.sameCoef = phaseOf(blocks[first], factor)->coef;
        for (int s = 0; s < 3; ++s) w.sameRe[s] = factor[s].re, w.sameIm[s] = factor[s].im;
    } else {
        for (int l = 0; l < kLanes; ++l) {
            Complex factor[3];
            const Phase* ph = phaseOf(blocks[l], factor);
            const bool pulse = ph != nullptr && ph == &blocks[l].rec->pulsePhase_;
            for (int s = 0; s < 3; ++s) w.factorRe[s][l] = factor[s].re, w.factorIm[s][l] = factor[s].im;
            for (int c = 0; c < 6; ++c) {
                const bool used = ph != nullptr && (pulse || c >= 2);
                for (int qn = 0; qn < kQuantityCount; ++qn) w.coef[c][qn][l] = used ? ph->coef[c][qn] : 0.0;
            }
        }
    }
#ifdef PEXMOOR_WIDE_LANES
    if (width == LaneWidth::Widest) {
        width = laneWidthRuns(LaneWidth::Eight)  ? LaneWidth::Eight
                : laneWidthRuns(LaneWidth::Four) ? LaneWidth::Four
                                                 : LaneWidth::Two;
    }
    if (width == LaneWidth::Eight) {
        lanesByEight(w, anyPulse, whole);
    } else if (width == LaneWidth::Four) {
        lanesByFour(w, anyPulse, whole);
    } else {
        lanesByTwo(w, anyPulse, whole);
    }
#else
    (void)width;
    lanesByTwo(w, anyPulse, whole);
#endif
    for (int qn = 0; qn < kQuantityCount; ++qn) {
        for (int l = 0; l < kLanes; ++l) largest[qn][l] = w.largest[qn][l], smallest[qn][l] = w.smallest[qn][l];
    }
}

void PeakRecurrence::run(std::int64_t b, double (*value)[kBlock], double bound[kQuantityCount])
{
    blockBound(b, bound);
    const bool pulse = b < pulseBlocks_;
    const std::int32_t first = blockFirst(b);
    const int n = blockSize(b);

    const Phase& ph = pulse ? pulsePhase_ : freePhase_;
    Complex p, z[2];
    if (pulse) {
        anchorPulse(first, p, z);
    } else {
        anchorFree(first, z);
    }
    // The state at every step of the block first: three chains of complex
    // products, one after the other in time. Then each quantity as a sum
    // over the state's components, the same operations in the same order at
    // every step, so that the compiler runs several steps per SIMD register.
    alignas(32) double state[6][kBlock];
    State sp{p.re, p.im}, s0{z[0].re, z[0].im}, s1{z[1].re, z[1].im};
    const State rho{rho_.re, rho_.im}, w0{w_[0].re, w_[0].im}, w1{w_[1].re, w_[1].im};
    const int c0 = pulse ? 0 : 2;
    for (int k = 0; k < n; ++k) {
        state[0][k] = sp.re;
        state[1][k] = sp.im;
        state[2][k] = s0.re;
        state[3][k] = s0.im;
        state[4][k] = s1.re;
        state[5][k] = s1.im;
        sp = times(sp, rho);
        s0 = times(s0, w0);
        s1 = times(s1, w1);
    }
    if (c0 == 0) {
        linearForms<0>(ph.coef, state, n, value);
    } else {
        linearForms<2>(ph.coef, state, n, value);
    }
}

}  // namespace pexmoor
