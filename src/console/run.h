#pragma once
// The run sequence and its phases, each a verb on the one run record: a
// phase calls the core, keeps what it returns and writes the reports from it.
#include <cstdint>

#include "console/run_state.h"
#include "platform/disk_space.h"

namespace pexmoor {

// Binds the console to standard output and the dialogue to standard input.
void attachStandardStreams(RunState& s);

// The run from the banner to the key prompt; the key wait is left to the caller.
// It is the analysis followed by the records.
void runSequence(RunState& s);

// Banner, files, dialogue and modal analysis, up to the time grid.
void runAnalysis(RunState& s);

// The time histories, the closing of the files, the file list and the key prompt.
void runRecords(RunState& s);

// Creates or empties the three output files and reports each on the console.
void openOutputFiles(RunState& s);

// Writes out and closes the three output files, then reports on the console
// each file whose writes or close failed.
void closeOutputFiles(RunState& s);

// The dialogue: unit system, masses, stiffnesses, damping, pulse.
void readInputs(RunState& s);

// The stored mass and stiffness matrices, on the console and in the results file.
void echoMatrices(RunState& s);

// Roots of det(K - lambda M) = 0, natural frequencies; reports eig, omegan, fn.
void computeEigenvalues(RunState& s);

// Eigenvectors, their mass normalisation P, and the checks QTMQ, PTMP, PTKP.
void computeModeShapes(RunState& s);

// Participation factors for a base motion of both masses, effective modal
// masses and their total.
void computeParticipation(RunState& s);

// Time step and number of steps. A record too long for the step count, or
// too large for the free disk space, is refused on the console: no steps.
void computeTimeGrid(RunState& s);

// Whether nt lines in each time-history file may fit in the free space of
// the file systems that hold them, each file counted against its own; a
// file whose room is unknown (not a regular file) is not counted.
bool historiesMayFit(const FileRoom (&room)[2], std::int32_t nt);

// Every step's relative displacements and accelerations, one line each to
// the displacement and the acceleration file.
void computeResponse(RunState& s);

}  // namespace pexmoor
