#pragma once
// The one record of a run: every answer of the dialogue, every result of the
// modal analysis and the time grid as the core returns them, and the
// channels the reports go through.
#include <cmath>
#include <cstdint>

#include "console/input_scanner.h"
#include "core/modes.h"
#include "core/system.h"
#include "core/time_grid.h"
#include "numeric/real.h"
#include "record/channel.h"
#include "record/reports.h"

namespace pexmoor {

// Indices of the output files in outName and outFile.
inline constexpr int kResultsFile = 0;
inline constexpr int kDisplacementFile = 1;
inline constexpr int kAccelerationFile = 2;
inline constexpr int kOutputFiles = 3;

inline constexpr int kNameLength = 260;
inline constexpr int kLabelLength = 10;

struct RunState {
    // circle constants, fixed before the run starts
    Real pi = std::atan2(0.0, -1.0);
    Real tpi = pi + pi;

    std::int32_t ndof = 0;

    // dialogue
    UnitSystem unitSystem = 0;
    Real gravityFactor = 1.0;
    char massLabel[kLabelLength] = {};
    char displacementLabel[kLabelLength] = {};
    char accelerationLabel[kLabelLength] = {};
    Matrix2 M;  // mass, lbf sec^2/in (English) or kg
    Matrix2 K;  // stiffness, lbf/in or N/m
    Real damp[2];
    Real dur;  // half-sine duration, sec
    Real amp;  // half-sine amplitude, in/sec^2 or m/sec^2

    // modal analysis
    Frequencies frequencies;  // eig, omegan, fn
    Shapes shapes;            // Q, QTMQ, scale, P, PT, PTMP, PTKP
    Participation participation;

    // time grid
    TimeGrid grid;  // dt, nt

    // how the record is written: by one or two threads, and whether a
    // record too large for the free disk space is refused before it begins
    int recordThreads = 2;
    bool checkFreeSpace = true;

    // channels
    InputScanner input;
    Channel console;
    char outName[kOutputFiles][kNameLength] = {};
    Channel outFile[kOutputFiles];
};

// The console and the results file, for the report sections.
inline ReportChannels reportChannels(RunState& s) { return {s.console, s.outFile[kResultsFile]}; }

// The system as the dialogue stored it.
System systemOf(const RunState& s);

}  // namespace pexmoor
