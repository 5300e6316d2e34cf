#pragma once
// Response of the two masses to the half-sine base acceleration
// amp sin(pi t / dur), 0 <= t <= dur, by modal superposition in closed form.
#include "run/run_state.h"

namespace pexmoor {

// Time step and number of steps from the natural periods and the pulse.
void computeTimeGrid(RunState& s);

// Constants of one mode's oscillator
//   q'' + 2 decay q' + omegansq q = -famp sin(omegap t)   (t <= dur),
// fixed before the time loop.
struct ModeConstants {
    Real famp;       // modal force amplitude
    Real decay;      // damp omegan, 1/sec
    Real omegansq;
    Real omegad;     // damped natural frequency, rad/sec
    Real forcedCos;  // steady forced response: cosine coefficient
    Real forcedSin;  //   sine coefficient
    Real forcedDen;  //   denominator
    Real transCos;   // starting transient: cosine coefficient
    Real transSin;   //   sine coefficient
};

// Fills the constants of mode j (0 or 1) for the pulse frequency omegap.
ModeConstants modeConstants(const RunState& s, int j, Real omegap);

// One mode's motion at the current step and the state carried out of the pulse.
struct ModeState {
    Real q;   // modal displacement
    Real qd;  // modal velocity
    Real qc;  // displacement carried out of the pulse
    Real vc;  // velocity carried out of the pulse
};

// What one time step writes: the time, and per mass the displacement
// relative to the base and the acceleration.
struct HistoryStep {
    Real t;
    Real displacement[2];
    Real acceleration[2];
};

// The response of both modes, advanced one time step at a time.
struct ResponseStepper {
    Real omegap;  // circular frequency of the half-sine, rad/sec
    ModeConstants mode[2];
    ModeState state[2];
};

// omegap and the constants of both modes; both modes at rest.
void startResponse(const RunState& s, ResponseStepper& r);

// Step i (t = i dt); steps must come in ascending order.
void responseAt(const RunState& s, ResponseStepper& r, std::int32_t i, HistoryStep& out);

// Every step's relative displacements and accelerations, one line each to
// the displacement and the acceleration file.
void computeResponse(RunState& s);

// One time-history line: " %12.5e  \t %10.4e \t  %10.4e \n".
void writeHistoryLine(Channel& file, Real t, Real mass1, Real mass2);

}  // namespace pexmoor
