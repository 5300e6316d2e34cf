#pragma once
// One line of a time-history file, read back exactly as pexmoor writes it:
//
//     " %12.5e  \t %10.4e \t  %10.4e \n"   with CR LF
//
// the time with five decimals, then mass 1 and mass 2 with four, each in the
// program's exponent form (1.2345e-003) or one of its spellings of infinities
// and not-a-numbers (1.#INF, -1.#INF, -1.#IND, 1.#QNB, -1.#QNB; 1.#INF0,
// -1.#IND0, 1.#QNAN ... in the five-decimal form). Anything else is a fault:
// the reader never guesses, so a hand-edited or damaged line is named, not
// misread.
#include <cstdint>
#include <string_view>

#include "numeric/decimal.h"
#include "record/formats.h"
#include "study/written.h"

namespace pexmoor::plot {

// A number as written in a history line.
struct Field : study::WrittenNumber {
    std::string_view text;  // the field's own characters
};

struct HistoryLine {
    Field time, mass1, mass2;
};

// Where and why a line is not a history line. `what` is a fixed text.
struct LineFault {
    const char* what = nullptr;  // nullptr: the line is sound
    int column = 0;              // 1-based column of the first byte that does not fit
};

// Parses one line given without its final LF (the CR is still there).
// The time must be finite and within the doubles: a history without times
// cannot be drawn, and pexmoor writes none beyond the largest double.
LineFault parseHistoryLine(std::string_view line, HistoryLine& out);

// Parses one number field of `decimals` fraction digits (5 for the time,
// 4 for the values) that fills `text` exactly; false when it does not fit.
// Digits are finite: pexmoor writes a value just below the largest double
// as 1.7977e+308, which lies beyond it, so such digits read as the largest
// double of their sign. Only the special spellings are infinite.
bool parseField(std::string_view text, int decimals, Field& out);

using pexmoor::decimalToDouble;

// A bound a reader may use: no history line pexmoor writes, with its CR LF,
// is longer than this.
inline constexpr int kMaxHistoryLine = static_cast<int>(kHistoryLineRoom);

}  // namespace pexmoor::plot
