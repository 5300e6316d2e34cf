#pragma once
// --srs: the shock response spectra of a run's record. The masses' input is
// the record's own samples of their absolute acceleration, joined by straight
// lines and taken as ended after the last; the base pulse is the run's
// half-sine, which the files do not hold and the command line gives.
#include <string>

#include "core/spectrum.h"
#include "design/reading.h"
#include "plot/record.h"
#include "plot/units.h"

namespace pexmoor::plot {

// The record's step, sec, from its first and last times and its lines; 0
// for a record of one line.
double recordStep(const Record& record);

// The highest frequency that a record of step h gives within 0.5 %, as
// said: to four digits, rounded down.
std::string highestText(double h);

// The frequencies of the spectra asked of a record of step h: by default
// from 10 Hz to 2000 Hz or to the highest that the step gives within 0.5 %,
// whichever is lower; `limited` says the latter. False with a message when
// a frequency asked lies above that highest one, or none is left.
bool recordFrequencies(const design::SpectrumReading& asked, double h, std::vector<double>& freq, bool& limited,
                       std::string& message);

// The spectra of the masses from the acceleration file (shown in messages
// as `name`), in the record's units (G for an English run, m/sec^2 for a
// metric one), then the base pulse's from its duration and amplitude in
// the same units; all in the program's units on return (in/sec^2 or
// m/sec^2 and what follows from them). False with a message naming the file
// and the line at a fault.
bool recordSpectra(const std::string& path, const std::string& name, const Units& units, double h, double dur,
                   double amp, const SpectrumSettings& settings, ShockSpectra& spectra, std::string& message);

}  // namespace pexmoor::plot
