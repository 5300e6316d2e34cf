#pragma once
// The peak table on standard output: for each file and mass, and for the
// spring between the masses, the largest and the smallest value with their
// times, in the files' own digits, with the number of lines and the step.
#include <string>

#include "plot/record.h"
#include "plot/units.h"

namespace pexmoor::plot {

std::string peakTable(const Record& record, const Units& units, const std::string& folder);

}  // namespace pexmoor::plot
