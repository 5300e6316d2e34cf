#pragma once
// The units of a record, as its results file tells them: the total modal
// mass line reads kg for a metric run and lbf sec^2/in for an English one.
#include <string>

#include "core/system.h"
#include "record/formats.h"

namespace pexmoor::plot {

struct Units {
    bool known = false;           // the results file told them
    UnitSystem system = kMetric;  // pexmoor's unit system, when known
    // Plain ASCII, for the table and the CSV; "" when unknown.
    const char* displacement = "";
    const char* acceleration = "";
};

Units unitsOf(UnitSystem system);

// The text of the results file, shown in messages as `name`: at most its
// first 64 KiB (a results file is a few kilobytes), and empty when it is
// missing or unreadable. False with a message when something other than a
// file (a folder, a FIFO) stands there; a FIFO is found, not waited on.
bool readResultsText(const std::string& resultsPath, const std::string& name, std::string& text, std::string& message);

// Reads the results file, shown in messages as `name`: Unknown units when
// it is missing, unreadable or has no total modal mass line. False with a
// message when something other than a file (a folder, a FIFO) stands there.
bool readUnits(const std::string& resultsPath, const std::string& name, Units& units, std::string& message);

}  // namespace pexmoor::plot
