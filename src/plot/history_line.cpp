/*
 * Reads one line of a time-history file by walking a byte position across it: the time field,
 * fixed separators, the mass 1 field, more separators and the mass 2 field, each number read by
 * study::readWritten through parseField. fieldAt and startsWith split the line so that every
 * failed check can name the exact column where the mismatch starts. The CR is checked first, then
 * the layout, and only then whether the time is finite and within the doubles.
 */
#include "plot/history_line.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "numeric/number_format.h"
#include "numeric/real.h"

namespace pexmoor::plot {
namespace {

// Finds the field that starts at `from` and runs to the next blank or tab.
std::string_view fieldAt(std::string_view line, std::size_t from)
{
    // The field ends at the first blank or tab, or at the line's end; from index 1 of "
    // 1.25000e-002  \t ..." it is the 12 characters 1.25000e-002.
    std::size_t end = from;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // A field that would start at or past the end is empty, and parseField then refuses it.
    return from < line.size() ? line.substr(from, end - from) : std::string_view();
}

bool startsWith(std::string_view line, std::size_t at, std::string_view text)
{
    // The bound check keeps substr from throwing; substr clips at the end, so a tail shorter than
    // `text` fails the comparison instead of matching.
    return at <= line.size() && line.substr(at, text.size()) == text;
}

// Turns a 0-based byte index into the 1-based column that LineFault reports: index 0 is column 1,
// and a line of n bytes without CR reports column n + 1, just past its last byte.
LineFault fault(const char* what, std::size_t index) { return {what, static_cast<int>(index) + 1}; }

}  // namespace

bool parseField(std::string_view text, int decimals, Field& out)
{
    // The view is stored even when reading fails, and it points into the caller's line, so it is
    // valid only while that text lives.
    out.text = text;
    return study::readWritten(text, decimals, out);
}

LineFault parseHistoryLine(std::string_view line, HistoryLine& out)
{
    if (line.empty() || line.back() != '\r') {
        return fault("the line ends without CR: pexmoor ends every line with CR LF", line.size());
    }
    // With the CR gone, the line must end with the single blank after mass 2, which the last check
    // tests.
    line.remove_suffix(1);
    if (!startsWith(line, 0, " ")) return fault("expected one blank at the start of the line", 0);

    // `at` always holds the index where the next part should start, and each fault passes the
    // index where the failed part begins.
    std::size_t at = 1;
    const std::string_view time = fieldAt(line, at);
    if (!parseField(time, 5, out.time)) {
        return fault("the time is not a number as pexmoor writes it (like 1.25000e-002)", at);
    }
    at += time.size();
    if (!startsWith(line, at, "  \t ")) return fault("expected two blanks, a tab and a blank after the time", at);
    // Four is the length of the two blanks, the tab and the blank.
    at += 4;

    const std::string_view mass1 = fieldAt(line, at);
    if (!parseField(mass1, 4, out.mass1)) {
        return fault("the value of mass 1 is not a number as pexmoor writes it (like -2.9119e-001)", at);
    }
    at += mass1.size();
    if (!startsWith(line, at, " \t  ")) {
        return fault("expected a blank, a tab and two blanks after the value of mass 1", at);
    }
    at += 4;

    const std::string_view mass2 = fieldAt(line, at);
    if (!parseField(mass2, 4, out.mass2)) {
        return fault("the value of mass 2 is not a number as pexmoor writes it (like -2.9119e-001)", at);
    }
    at += mass2.size();
    // The rest must be exactly one blank: nothing after it (no fourth field, no trailing text) and
    // not missing.
    if (line.substr(at) != " ") return fault("expected one blank and the line end after the value of mass 2", at);

    // These are checked after the layout, so a badly laid-out line reports its layout fault first;
    // both point to column 1, the start of the time.
    if (!out.time.finite) return fault("the time is not finite", 1);
    if (out.time.beyond) return fault("the time lies beyond the largest double, 1.79769e+308", 1);
    return {};
}

}  // namespace pexmoor::plot
