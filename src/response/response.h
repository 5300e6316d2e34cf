#pragma once
// Response of the two masses to the half-sine base acceleration
// amp sin(pi t / dur), 0 <= t <= dur, by modal superposition in closed form.
#include "platform/disk_space.h"
#include "run/run_state.h"

namespace pexmoor {

// Time step and number of steps from the natural periods and the pulse. A
// record too long for the step count, or too large for the free disk space,
// is refused on the console: no steps.
void computeTimeGrid(RunState& s);

// The shortest line either time-history file can hold: a time of 12
// characters, two values of 11 ("1.0000e+000"), the separators and CR LF.
inline constexpr std::uint64_t kShortestHistoryLine = 46;

// Whether nt lines in each time-history file may fit in the free space of
// the file systems that hold them, each file counted against its own; a
// file whose room is unknown (not a regular file) is not counted.
bool historiesMayFit(const FileRoom (&room)[2], std::int32_t nt);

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

// The response of both modes, taken step by step.
struct ResponseStepper {
    Real omegap;  // circular frequency of the half-sine, rad/sec
    ModeConstants mode[2];
    ModeState state[2];
};

// omegap and the constants of both modes; both modes at rest.
void startResponse(const RunState& s, ResponseStepper& r);

// Step i (t = i dt). Steps come in ascending order: from the start, or
// from a stepper that holds the state carried out of the pulse (the state of
// lastPulseStep), from which any step can be taken.
void responseAt(const RunState& s, ResponseStepper& r, std::int32_t i, HistoryStep& out);

// Every step's relative displacements and accelerations, one line each to
// the displacement and the acceleration file.
void computeResponse(RunState& s);

// The time loop of computeResponse: the lines of every step, block by
// block, on one thread or shared between two; the lines are the same either way.
enum class Threads { one, two };
void writeResponse(RunState& s, Threads threads);

// One time-history line: " %12.5e  \t %10.4e \t  %10.4e \n".
void writeHistoryLine(Channel& file, Real t, Real mass1, Real mass2);

// The time column of a line, "%12.5e", rendered once for the two lines of a step.
struct TimeText {
    char text[32];
    std::size_t length = 0;
};
TimeText timeText(Real t);

// The same line written at `out`, at most 48 characters; returns its end.
char* historyLine(char* out, const TimeText& t, Real mass1, Real mass2);

}  // namespace pexmoor
