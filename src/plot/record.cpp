#include "plot/record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "numeric/number_format.h"
#include "plot/history_reader.h"
#include "record/formats.h"

namespace pexmoor::plot {
namespace {

// Copies at most 15 characters and always ends with a null; a longer text is cut.
void copyText(char (&to)[16], std::string_view from)
{
    const std::size_t n = std::min(from.size(), sizeof to - 1);
    if (n > 0) std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

bool readRecord(const RecordFiles& files, int columns, CsvWriter* csv, Record& record, std::string& message,
                double until)
{
    HistoryReader displacement, acceleration;
    if (!displacement.open(files.displacementPath, files.displacementName, message)) return false;
    if (!acceleration.open(files.accelerationPath, files.accelerationName, message)) return false;
    Field last;
    // A false result is reported only after the pass, so any fault met on the way is reported
    // first.
    const bool endKnown = displacement.lastTime(last);

    HistoryLine d, a;
    double previousTime = 0.0;
    for (;;) {
        const HistoryReader::Next nd = displacement.next(d);
        const HistoryReader::Next na = acceleration.next(a);
        if (nd == HistoryReader::Next::Fault) {
            message = displacement.message();
            return false;
        }
        if (na == HistoryReader::Next::Fault) {
            message = acceleration.message();
            return false;
        }
        if (nd == HistoryReader::Next::End && na == HistoryReader::Next::End) break;
        // Here exactly one reader has ended while the other still has a line.
        if (nd != na) {
            const HistoryReader& shorter = nd == HistoryReader::Next::End ? displacement : acceleration;
            const HistoryReader& longer = nd == HistoryReader::Next::End ? acceleration : displacement;
            message = shorter.name() + " ends after line " + std::to_string(shorter.lineNumber()) + " but " +
                      longer.name() +
                      " goes on: the two files differ in length (not from the same run, or one was cut short)";
            return false;
        }
        const std::int64_t n = displacement.lineNumber();
        // The times are compared as written text, not as values, so both files must print each
        // time alike.
        if (d.time.text != a.time.text) {
            message = placeInFile(acceleration.name(), n) + ": the time " + std::string(a.time.text) +
                      " differs from " + std::string(d.time.text) + " in " + displacement.name() +
                      ": the two files are not from the same run";
            return false;
        }
        if (n == 1) {
            record.t0 = d.time.value;
            // Without a readable last line the pass stops at the fault that hid it.
            record.t1 = endKnown ? last.value : std::numeric_limits<double>::infinity();
            copyText(record.firstTime, d.time.text);
            copyText(record.lastTime, last.text);
            // Checked only when the end is known; a first time of -1e308 and a last of 1e308 give
            // an infinite span.
            if (endKnown && !std::isfinite(record.t1 - record.t0)) {
                message = placeInFile(displacement.name(), n) + ": the times from " + std::string(d.time.text) +
                          " to " + record.lastTime +
                          " on the last line span more than the largest double: not a record pexmoor writes";
                return false;
            }
            // The window is clamped to the record: with t0 0, t1 2 and until 0.5, shownUntil is
            // 0.5 and windowed is true; with the default infinite until it is 2 and windowed is
            // false; an until below t0 gives t0.
            record.shownUntil = std::max(record.t0, std::min(record.t1, until));
            record.windowed = record.shownUntil < record.t1;
            record.columns.reset(columns, record.t0, record.shownUntil);
        } else if (d.time.value < previousTime) {
            message = placeInFile(displacement.name(), n) + ": the time " + std::string(d.time.text) +
                      " is earlier than on the line before: the lines are out of order";
            return false;
        }
        // With t1 infinite, when the last line was unreadable, this test never fails.
        if (d.time.value > record.t1) {
            message = placeInFile(displacement.name(), n) + ": the time " + std::string(d.time.text) +
                      " lies beyond the last line's " + record.lastTime + ": the file changed while it was read";
            return false;
        }
        if (n == 2) {
            // With a start at 0 the second time's own text is the step, in the files' digits;
            // otherwise the difference is rendered in the time format.
            if (record.t0 == 0.0) {
                copyText(record.timeStep, d.time.text);
            } else {
                char text[kMaxNumberText];
                copyText(record.timeStep, std::string_view(text, renderExponent(text, d.time.value - record.t0,
                                                                                kTimeWidth, kTimePrecision)));
            }
        }
        previousTime = d.time.value;

        const double deflection = study::writtenDeflection(d.mass1, d.mass2);
        const bool inPicture = !record.windowed || d.time.value <= record.shownUntil;
        if (inPicture) {
            const int column = record.columns.columnOf(d.time.value);
            record.columns.add(column, kDisplacement1, d.mass1.value);
            record.columns.add(column, kDisplacement2, d.mass2.value);
            record.columns.add(column, kDeflection, deflection);
            record.columns.add(column, kAcceleration1, a.mass1.value);
            record.columns.add(column, kAcceleration2, a.mass2.value);
        }
        // curves takes every line; shown takes lines only for a windowed picture, and otherwise it
        // is copied from curves after the pass.
        for (CurveSummary* summary : {record.curves, record.windowed && inPicture ? record.shown : nullptr}) {
            if (summary == nullptr) continue;
            summary[kDisplacement1].keep(d.mass1.value, d.mass1.text, d.time.value, d.time.text);
            summary[kDisplacement2].keep(d.mass2.value, d.mass2.text, d.time.value, d.time.text);
            summary[kDeflection].keep(deflection, {}, d.time.value, d.time.text);
            summary[kAcceleration1].keep(a.mass1.value, a.mass1.text, d.time.value, d.time.text);
            summary[kAcceleration2].keep(a.mass2.value, a.mass2.text, d.time.value, d.time.text);
        }
        // Every line goes to the CSV, lines past the window included.
        if (csv) csv->row(d, deflection, a);
    }
    if (!record.windowed) std::copy(std::begin(record.curves), std::end(record.curves), std::begin(record.shown));
    record.lines = displacement.lineNumber();
    if (record.lines == 0) {
        message = displacement.name() + " and " + acceleration.name() +
                  " hold no lines: the run wrote an empty record (a pulse duration of 0, a record pexmoor "
                  "refused as too long, or a run that failed to start)";
        return false;
    }
    if (!endKnown) {
        message = displacement.name() + ": its last line could not be read back";
        return false;
    }
    return true;
}

}  // namespace pexmoor::plot
