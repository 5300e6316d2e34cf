#include "core/response.h"

namespace pexmoor {

namespace {

ModeConstants modeConstants(const System& system, const Modes& modes, int j, Real omegap)
{
    const Real omegan = modes.frequencies.omegan[j];
    const Matrix2& PT = modes.shapes.PT;
    const Real omegapsq = omegap * omegap;
    const Real dampsq = system.damp[j] * system.damp[j];
    ModeConstants c;
    // Only the diagonal masses carry the base load: two lumped masses.
    c.famp = (system.M.v[1][1] * PT.v[j][1] + system.M.v[0][0] * PT.v[j][0]) * system.amp;
    c.decay = system.damp[j] * omegan;
    c.omegansq = omegan * omegan;
    c.omegad = sqrt(1.0 - dampsq) * omegan;
    c.forcedCos = 2.0 * (c.decay * omegap);
    c.forcedSin = omegapsq - c.omegansq;
    c.forcedDen = c.forcedSin * c.forcedSin + c.forcedCos * c.forcedCos;
    c.transCos = 2.0 * (c.decay * c.omegad);
    c.transSin = omegapsq - (1.0 - 2.0 * dampsq) * c.omegansq;
    return c;
}

// Exact response from rest to -famp sin(omegap t): steady forced part plus
// the decaying transient that makes q and q' zero at t = 0.
void pulsePhase(const ModeConstants& c, ModeState& m, Real t, Real omegap, Real cp, Real sp)
{
    const Real e = exp(-(t * c.decay));
    // Each phase is formed once for its cosine and sine, which the compiler
    // then takes in one call.
    const Real dampedPhase = t * c.omegad;
    const Real cd = cos(dampedPhase);
    const Real sd = sin(dampedPhase);
    const Real g = c.famp / c.forcedDen;
    const Real uf = (sp * c.forcedSin + cp * c.forcedCos) * g;
    const Real h = (g * e) * omegap;
    const Real ut = -((sd * c.transSin + cd * c.transCos) * (h / c.omegad));
    m.q = ut + uf;
    const Real vf = ((cp * c.forcedSin - sp * c.forcedCos) * g) * omegap;
    const Real vt = -(ut * c.decay) - (cd * c.transSin - sd * c.transCos) * h;
    m.qd = vt + vf;
    m.qc = m.q;
    m.vc = m.qd;
}

// Free damped vibration from the state carried out of the pulse, tau from dur.
void freePhase(const ModeConstants& c, ModeState& m, Real tau)
{
    const Real e = exp(-(tau * c.decay));
    const Real dampedPhase = tau * c.omegad;
    const Real cd = cos(dampedPhase);
    const Real sd = sin(dampedPhase);
    const Real b = (m.vc + c.decay * m.qc) / c.omegad;
    m.q = (b * sd + m.qc * cd) * e;
    m.qd = ((b * cd - m.qc * sd) * c.omegad) * e - m.q * c.decay;
}

}  // namespace

Stepper startResponse(const System& system, const Modes& modes, const TimeGrid& grid)
{
    Stepper r;
    r.dt = grid.dt;
    r.dur = system.dur;
    r.gravityFactor = system.gravityFactor;
    r.omegap = kPi / system.dur;
    r.P = modes.shapes.P;
    r.mode[0] = modeConstants(system, modes, 0, r.omegap);
    r.mode[1] = modeConstants(system, modes, 1, r.omegap);
    r.state[0] = ModeState{};
    r.state[1] = ModeState{};
    return r;
}

Step responseAt(Stepper& r, std::int32_t i)
{
    // t from the step number, never accumulated
    const Real t = Real(i) * r.dt;
    const bool inPulse = t <= r.dur;
    Real cp, sp;
    if (inPulse) {
        const Real forcingPhase = t * r.omegap;
        cp = cos(forcingPhase);
        sp = sin(forcingPhase);
    }
    Real q[2], a[2];
    for (int j = 0; j < 2; ++j) {
        const ModeConstants& c = r.mode[j];
        ModeState& m = r.state[j];
        if (inPulse) {
            pulsePhase(c, m, t, r.omegap, cp, sp);
        } else {
            freePhase(c, m, t - r.dur);
        }
        q[j] = m.q;
        // Modal acceleration: relative plus base acceleration of the mode.
        a[j] = (-(m.q * c.omegansq) - 2.0 * (m.qd * c.decay)) / r.gravityFactor;
    }
    Step out;
    out.t = t;
    for (int row = 0; row < 2; ++row) {
        out.displacement[row] = q[1] * r.P.v[row][1] + q[0] * r.P.v[row][0];
        out.acceleration[row] = a[0] * r.P.v[row][0] + a[1] * r.P.v[row][1];
    }
    return out;
}

std::int32_t lastPulseStep(const TimeGrid& grid, Real dur)
{
    // t = i dt grows with i, so the steps inside the pulse come first.
    const auto inPulse = [&](std::int32_t i) { return Real(i) * grid.dt <= dur; };
    if (grid.nt <= 0 || !inPulse(0)) return -1;
    std::int32_t inside = 0, outside = grid.nt;  // inPulse(inside), and no step from outside on is
    while (outside - inside > 1) {
        const std::int32_t middle = inside + (outside - inside) / 2;
        if (inPulse(middle)) {
            inside = middle;
        } else {
            outside = middle;
        }
    }
    return inside;
}

Stepper carriedOutOfPulse(const Stepper& start, const TimeGrid& grid)
{
    Stepper r = start;
    const std::int32_t last = lastPulseStep(grid, start.dur);
    if (last >= 0) responseAt(r, last);
    return r;
}

}  // namespace pexmoor
