#pragma once
// Response of the two masses to the half-sine base acceleration
// amp sin(pi t / dur), 0 <= t <= dur, by modal superposition in closed form.
// Each step is evaluated on its own; the free vibration after the pulse
// starts from the state of the last step inside it.
#include <cstdint>

#include "core/modes.h"
#include "core/time_grid.h"

namespace pexmoor {

// Constants of one mode's oscillator
//   q'' + 2 decay q' + omegansq q = -famp sin(omegap t)   (t <= dur),
// fixed before the time loop.
struct ModeConstants {
    Real famp;   // modal force amplitude
    Real decay;  // damp omegan, 1/sec
    Real omegansq;
    Real omegad;     // damped natural frequency, rad/sec
    Real forcedCos;  // steady forced response: cosine coefficient
    Real forcedSin;  //   sine coefficient
    Real forcedDen;  //   denominator
    Real transCos;   // starting transient: cosine coefficient
    Real transSin;   //   sine coefficient
};

// One mode's motion at the current step and the state carried out of the pulse.
struct ModeState {
    Real q;   // modal displacement
    Real qd;  // modal velocity
    Real qc;  // displacement carried out of the pulse
    Real vc;  // velocity carried out of the pulse
};

// What one step gives: the time, and per mass the displacement relative to
// the base (in or m) and the acceleration (G or m/sec^2).
struct Step {
    Real t;
    Real displacement[2];
    Real acceleration[2];
};

// The response of both modes, taken step by step.
struct Stepper {
    Real dt, dur, gravityFactor;
    Real omegap;  // circular frequency of the half-sine, rad/sec
    Matrix2 P;    // mass-normalised shapes
    ModeConstants mode[2];
    ModeState state[2];
};

// The constants of both modes, both at rest.
Stepper startResponse(const System& system, const Modes& modes, const TimeGrid& grid);

// Step i, t = i dt. Steps are taken in ascending order from the start, or
// in any order from a stepper carried out of the pulse.
Step responseAt(Stepper& r, std::int32_t i);

// The last step inside the pulse (t <= dur); -1 when there is none.
std::int32_t lastPulseStep(const TimeGrid& grid, Real dur);

// The stepper holding the state carried out of the pulse, from which any
// step can be taken on its own.
Stepper carriedOutOfPulse(const Stepper& start, const TimeGrid& grid);

}  // namespace pexmoor
