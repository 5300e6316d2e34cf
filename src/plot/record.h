#pragma once
// One pass over the two time-history files of a run, line by line in step:
// every line checked, the pixel columns of the picture filled, the extremes
// of every curve kept with their times in the files' own digits, and the
// CSV written as the lines go by. Memory does not depend on the record.
#include <cstdint>
#include <limits>
#include <string>

#include "plot/column_reduction.h"
#include "plot/csv_writer.h"
#include "plot/curves.h"
#include "plot/history_line.h"
#include "study/written.h"

namespace pexmoor::plot {

// A value and its time as the files write them (%10.4e and %12.5e), and a
// curve's extremes.
using Extreme = study::WrittenExtreme;
using CurveSummary = study::WrittenExtremes;

struct Record {
    std::int64_t lines = 0;
    char firstTime[16] = {}, lastTime[16] = {};
    char timeStep[16] = {};  // the second line's time less the first's; empty for one line
    double t0 = 0.0, t1 = 0.0;
    CurveSummary curves[kCurveCount];  // the whole record, for the table
    // The picture may show the first part of the record only: its time axis
    // ends at shownUntil, and its curves, peaks and notes are those of that part.
    double shownUntil = 0.0;
    bool windowed = false;  // the picture shows less than the whole record
    CurveSummary shown[kCurveCount];
    ColumnReduction columns;
};

struct RecordFiles {
    std::string displacementPath, accelerationPath;
    std::string displacementName, accelerationName;  // as messages show them
};

// Reads both files into `record` with `columns` pixel columns for the
// picture, which shows the times up to `until`, writing each line to `csv`
// when it is given. False with a message naming the file and the line at the
// first fault.
bool readRecord(const RecordFiles& files, int columns, CsvWriter* csv, Record& record, std::string& message,
                double until = std::numeric_limits<double>::infinity());

}  // namespace pexmoor::plot
