#pragma once
// Judging cases against the question: a grid case, an envelope row (the
// worst of each quantity over the worst option's values) or a refined point,
// each taken in one way, and whether it meets the limits, and by how much.
#include <cstdint>

#include "design/question.h"
#include "study/case.h"

namespace pexmoor::design {

using study::CaseResult;
using study::Status;

// A grid case, an envelope row or a refined point, as the design judges it.
struct Judged {
    std::uint64_t number = 0;  // case number, or envelope row number; 0 for a refined point
    Status status = Status::Ok;
    // The largest |value| of each quantity; for a spectrum its exceedance.
    double magnitude[kJudgedCount] = {};
    double at[kJudgedCount] = {};  // the worst option's value that gave it (table unit)
    // Where in the bands it lies: the values of the bands' options, in the
    // order the bands were given.
    double bandAt[kJudgedCount][kMostBands] = {};
    // For a spectrum: the frequency (Hz) of its exceedance.
    double hz[kJudgedCount] = {};
    double x = 0.0;      // the value of the one option that still varies, if one does
    bool meets = false;  // ok, and every limit holds
};

// A case's value of a quantity as the design judges it: a peak's largest
// magnitude, or a spectrum's exceedance (not-a-number when not computed).
double judgedValue(const CaseResult& r, int q);

// A spectrum's margin in dB from its exceedance: 20 log10 of the curve
// (lowered by the margin asked) over the spectrum, at its smallest.
double marginDb(double exceedance);

// A spectrum limit's curve lowered by its margin, at each of the
// frequencies `freq` within the curve's range; not-a-number outside it.
std::vector<double> allowedAt(const Limit& limit, const std::vector<double>& freq);

// A spectrum's exceedance of `allowed` (as allowedAt gives it, at the same
// frequencies): the largest ratio of the spectrum to it, and its frequency
// (the first on a tie). A value that is not a number breaks the curve:
// infinity at its frequency.
void exceedance(const std::vector<double>& spectrum, const std::vector<double>& freq,
                const std::vector<double>& allowed, double& ratio, double& hz);

// The way `base` computes a case, and with limits on spectra each case's
// spectra too, at the question's frequencies and Q (as --srs computes them),
// judged against each curve lowered by the margin asked.
study::CaseCompute withSpectra(study::CaseCompute base, const Question& question);

// A row before any case: no magnitude yet, ok until a case says otherwise.
Judged emptyRow(std::uint64_t number, double x);

// Takes one case into a row: its status when not ok (the first such case
// names the row's), else each quantity's magnitude when larger than the
// row's (the first in case order on a tie), with the worst option's value
// `worstValue` that gave it.
void takeCase(Judged& row, const CaseResult& r, double worstValue);

// Once every case is in: a row not ok has no magnitudes; `meets` set.
void closeRow(Judged& row, const Question& question);

// Whether an ok row holds one limit.
bool holdsLimit(const Judged& row, const Limit& limit);

// The margin of a magnitude to its limit, in per cent of the limit: the
// limit less the magnitude, over the limit.
double marginPercent(const Limit& limit, double magnitude);

// The table's last column with limits: yes when the case is ok and every
// limit holds, no, or - for a case not ok.
const char* meetsText(const Question& question, const CaseResult& r);

}  // namespace pexmoor::design
