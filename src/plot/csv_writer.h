#pragma once
// The record as one CSV file for spreadsheets and data tools: a header row
// with the quantities and their units, then per line the time, both relative
// displacements, the spring deflection and both accelerations. Numbers are
// written in the shortest form that reads back as the same double, and
// non-finite values as inf, -inf and nan, which every data tool understands
// (the history files' 1.#INF spellings are read as 1 by tools that take # for
// a comment).
#include <cstddef>
#include <string>

#include "companion/outputs.h"
#include "plot/history_line.h"
#include "plot/units.h"

namespace pexmoor::plot {

// Writes `value` as a CSV number into `out` (at least 32 bytes); returns its length.
std::size_t formatCsvNumber(char* out, double value);

// Writes the CSV into one of the program's outputs.
class CsvWriter {
public:
    CsvWriter(companion::Outputs& outputs, int output) : outputs_(outputs), output_(output) {}
    void header(const Units& units);
    void row(const HistoryLine& displacement, double deflection, const HistoryLine& acceleration);

private:
    companion::Outputs& outputs_;
    int output_;
};

}  // namespace pexmoor::plot
