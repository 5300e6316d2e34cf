#pragma once
// The peak table on standard output: for each file and mass, and for the
// spring between the masses, the largest and the smallest value with their
// times, in the files' own digits, with the number of lines and the step.
// Every row of the table, its header included, has seven blank-separated
// fields: file, quantity, unit, largest, largest_time, smallest,
// smallest_time; a value that is not finite from some time on has
// not_finite_from in place of both values and that time for both times.
#include <string>

#include "plot/record.h"
#include "plot/units.h"

namespace pexmoor::plot {

std::string peakTable(const Record& record, const Units& units, const std::string& folder);

}  // namespace pexmoor::plot
