// The answer for a person: what was varied and must hold, where each limit
// holds, the best with its peaks and margins, where refining stopped short,
// and the cases computed. Peaks from the digits pexmoor would write, every
// other number rounded once (numeric/people.h).
#include <algorithm>
#include <cmath>

#include "design/answer.h"
#include "design/units.h"
#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// An end as printed: a grid value as given, else at the digits it settled at.
std::string endText(const Study& study, Parameter p, const ShownEnd& end, double value)
{
    // An end that never settled prints the passed value at optionText's default digits. Digits of
    // 0 mark a grid value, which is printed as given.
    if (!end.settled) return optionText(study, p, value);
    if (end.digits == 0) return gridValueText(study, p, end.value);
    return optionText(study, p, end.value, end.digits);
}

// A peak for a person, with the worst option's value that gave it.
std::string peakText(const Design& design, const Judged& row, Quantity q)
{
    const UnitSystem units = design.study().units;
    // The quantity's name, then the peak as judgedText prints it, with its frequency also passed.
    std::string text = std::string(quantityName(q)) + " " + judgedText(q, row.magnitude[q], row.hz[q], units);
    std::string where;
    // Without an envelope, where starts empty, so the first band opens it without a leading comma.
    if (design.enveloped()) {
        where = std::string(study::parameterName(design.question().worst)) + " " +
                optionText(design.study(), design.question().worst, row.at[q]);
    }
    // Where in the bands the worst lies.
    const std::vector<Band>& bands = design.question().bands;
    // Band positions are read only for an Ok row, and the parentheses are added only when
    // something was placed in them.
    if (row.status == Status::Ok) {
        for (std::size_t i = 0; i < bands.size(); ++i) {
            where += std::string(where.empty() ? "" : ", ") + study::parameterName(bands[i].option) + " " +
                     optionText(design.study(), bands[i].option, row.bandAt[q][i]);
        }
    }
    if (!where.empty()) text += " (" + where + ")";
    return text;
}

// Where a limit (or every limit) holds, and under it each end with every
// limited quantity computed at the printed value.
std::string stretchesText(const Design& design, const std::vector<Stretch>& stretches, bool withEnds = true)
{
    // An empty list prints "nowhere in the range" and no ends.
    if (stretches.empty()) return "nowhere in the range\n";
    const Study& study = design.study();
    // Stretches run along the first varied option, so at least one option must still vary.
    const Parameter p = design.stillVaried()[0];
    const std::string name = study::parameterName(p);
    auto end = [&](const ShownEnd& e, double value) {
        // A settled end at the grid's edge is marked ", the grid's end".
        return endText(study, p, e, value) + (e.settled && e.gridEnd ? ", the grid's end" : "");
    };
    std::string text, ends;
    auto there = [&](const ShownEnd& e) {
        // An end's peaks are listed only when ends are asked for and the end settled on an Ok
        // case. There is one peak per limit, in the limits' order, gathered on indented lines
        // under the stretches.
        if (!withEnds || !e.settled || e.row.status != Status::Ok) return;
        std::string peaks;
        for (const Limit& l : design.question().limits)
            peaks += (peaks.empty() ? "" : ", ") + peakText(design, e.row, l.quantity);
        ends += "    at " + endText(study, p, e, e.value) + ": " + peaks + "\n";
    };
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        // Stretches are joined as a list, with " and " before the last and ", " before the others.
        // Three stretches give "A, B and C", and two give "A and B".
        if (k > 0) text += k + 1 == stretches.size() ? " and " : ", ";
        const Stretch& s = stretches[k];
        // Equal ends print as a single point, and its peaks are listed once.
        if (s.from == s.to) {
            text += name + " = " + end(s.shownFrom, s.from);
            there(s.shownFrom);
        } else {
            text += name + " from " + end(s.shownFrom, s.from) +
                    (s.shownFrom.settled && s.shownFrom.gridEnd ? "," : "") + " to " + end(s.shownTo, s.to);
            there(s.shownFrom);
            there(s.shownTo);
        }
    }
    // The stretches go on one line, followed by each end's line of peaks.
    return text + "\n" + ends;
}

// The worst option's values: listed when few, else a count and a range.
std::string worstText(const Study& study, Parameter w)
{
    // Up to eight values are listed one by one; more than that give a count and the range.
    constexpr std::uint64_t kMostListed = 8;
    const study::Values& v = study.values[w];
    const Shown shown = shownAs(w, study);
    const std::string unit = shown.unit.empty() ? "" : " " + shown.unit;
    auto number = [&](double x) {
        const std::string t = gridValueText(study, w, x);
        // The last unit.size() characters, the unit that gridValueText prints after the number,
        // are cut, so the unit is written once after the whole list.
        return t.substr(0, t.size() - unit.size());
    };
    // A worst option of duration or amplitude is called "pulses".
    const bool pulses = w == study::kDur || w == study::kAmp;
    if (v.size() <= kMostListed) {
        std::string list;
        for (std::uint64_t k = 0; k < v.size(); ++k) {
            if (k > 0) list += k + 1 == v.size() ? " and " : ", ";
            list += number(v.at(k));
        }
        // For example, values 6, 11 and 18 with the unit ms print as "pulses of 6, 11 and 18 ms".
        return (pulses ? std::string("pulses") : study::parameterName(w)) + " of " + list + unit;
    }
    // The range runs from the smallest to the largest value, not from the first to the last.
    // v.at(0) needs at least one value.
    double lo = v.at(0), hi = v.at(0);
    for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
    return std::to_string(v.size()) + (pulses ? " pulses" : " values of " + std::string(study::parameterName(w))) +
           " from " + gridValueText(study, w, lo) + " to " + gridValueText(study, w, hi);
}

// How the spectra are judged: their Q and frequencies, and their input.
std::string spectraText(const Question& question)
{
    const SpectrumJudging& s = question.spectrum;
    // Q and the frequency ends go through plainNumber, and the count is the number of frequencies
    // in the list.
    return "  Spectra: maximax absolute acceleration at Q = " + plainNumber(s.q) + ", " +
           std::to_string(s.freq.size()) + " frequencies from " + plainNumber(s.freq.front()) + " to " +
           plainNumber(s.freq.back()) +
           " Hz; each curve judged at those within its first and last breakpoints; the masses' input is their "
           "motion over the record, taken as ended after it\n";
}

std::string peaksText(const Design& design, const Judged& row)
{
    std::string text;
    // Each quantity's peak is listed in Quantity order up to kQuantityCount.
    for (int q = 0; q < kQuantityCount; ++q)
        text += (q > 0 ? ", " : "") + peakText(design, row, static_cast<Quantity>(q));
    // The spectra limited, after the peaks.
    for (const Limit& l : design.question().limits) {
        // After those, each limit on a spectrum adds its peak, in the limits' order.
        if (isSpectrum(l.quantity)) text += ", " + peakText(design, row, l.quantity);
    }
    return text;
}

std::uint64_t countMeeting(const Design& design, const Limit* limit)
{
    std::uint64_t n = 0;
    for (const Judged& row : design.rows()) {
        // A null limit counts the rows that meet every limit. A given limit counts the rows that
        // holdsLimit accepts for it.
        if (limit ? holdsLimit(row, *limit) : row.meets) ++n;
    }
    return n;
}

std::string stepsText(double steps)
{
    // An infinite count is written in words rather than as a number; finite counts use
    // plainNumber.
    return std::isinf(steps) ? std::string("more steps than pexmoor's count holds") : plainNumber(steps) + " steps";
}

// Why and where refining stopped short, one line each.
std::string stopText(const Design& design, const RefineStop& s)
{
    const Study& study = design.study();
    const UnitSystem units = study.units;
    const Parameter p = design.stillVaried()[0];
    const std::string name = study::parameterName(p);
    std::string what;
    // The limit text comes from the last limit on the stop's quantity. It stays empty when none
    // matches, as for a stop tied to no quantity.
    for (const Limit& l : design.question().limits) {
        if (l.quantity == s.quantity) what = limitText(l, units);
    }
    switch (s.what) {
    case RefineStop::Crossing:
        // A crossing adds its place to the limit's text, while a maximum or best replaces that
        // text with its own.
        what += " at " + name + " = " + optionText(study, p, s.from);
        break;
    case RefineStop::Maximum:
        what = std::string("the largest ") + quantityName(s.quantity) + " near " + name + " = " +
               optionText(study, p, s.from);
        break;
    case RefineStop::Best:
        what = std::string("the best from ") + name + " = " + optionText(study, p, s.from);
        break;
    }
    const std::string at = name + " = " + optionText(study, p, s.halted.at);
    switch (s.halted.halt) {
    case Halt::NotOk:
        // A crossing whose case failed says so in the status's own words. Any other NotOk stop
        // says only that the case is not ok.
        if (s.what == RefineStop::Crossing && s.status != Status::Ok)
            return what + ": not refined toward " + at + ", " + study::statusWords(s.status).aCase;
        return what + ": the case at " + at + " is not ok";
    case Halt::Budget:
        // Gives the steps the case would take, the budget, and the flag that sets the budget.
        return what + ": the case at " + at + " would take " + stepsText(s.halted.steps) + ", beyond the budget of " +
               plainNumber(design.stepBudget()) + " (--refine-steps)";
    case Halt::Cancelled:
        return what + ": cancelled";
    // A stop with no halt prints only what was being refined.
    case Halt::None:
        break;
    }
    return what;
}

// The bands, each a line: what it is, and how its worst is found.
std::string bandsText(const Design& design)
{
    const Study& study = design.study();
    const Question& question = design.question();
    std::string text;
    for (const Band& b : question.bands) {
        const std::string name = study::parameterName(b.option);
        if (b.relative) {
            // The fraction is printed as a percentage: 0.05 gives "within 5 %".
            text += "Over a band: " + name + " within " + plainNumber(b.fraction * 100.0) + " % of each value";
        } else {
            text += "Over a band: " + name + " from " + optionText(study, b.option, b.from(0.0)) + " to " +
                    optionText(study, b.option, b.to(0.0)) + " in place of its values";
        }
        text += ": each peak is the worst anywhere in it\n";
    }
    // One closing line covers all bands: the sample count, plus a note when several bands are
    // sampled as a box.
    text += "  " + std::to_string(question.bandSamples) + " samples a band, its ends among them" +
            (question.bands.size() > 1 ? " (the box of the bands sampled)" : "") +
            ", each largest value refined between its neighbours\n";
    return text;
}

// The largest tolerance on the option that still varies for which some
// value meets every limit over its band: the value as printed, and the
// tolerance about that printed value rounded down.
std::string toleranceText(const Design& design)
{
    const Study& study = design.study();
    const Tolerance& t = design.tolerance();
    const std::string name = study::parameterName(t.option);
    double asked = 0.0;
    // Takes the fraction of the band on the tolerance option. The last such band wins, and with
    // none the fraction stays 0.
    for (const Band& b : design.question().bands) {
        if (b.option == t.option) asked = b.fraction;
    }
    const std::string band = "+/-" + plainNumber(asked * 100.0) + " %";
    // When no tolerance was found and other bands exist, the sentence adds that none holds even
    // over them.
    if (!t.found) {
        const bool others = design.question().bands.size() > 1;
        return "Largest tolerance on " + name + ": none; no " + name + " meets every limit even at its own value" +
               (others ? " over the other bands" : "") + "\n";
    }
    // The value at four digits, the nearer of the two printed about it.
    const double below = tableValueOf(study, t.option, printedToward(study, t.option, t.value, 4, false));
    const double above = tableValueOf(study, t.option, printedToward(study, t.option, t.value, 4, true));
    const double x = t.value - below <= above - t.value ? below : above;
    // The tolerance is the smaller distance from x to either end of the stretch, relative to x, in
    // percent. For example, from 9.5, x 10 and to 10.6 give min(0.6/10, 0.5/10) = 5 %.
    const double f = std::min((Real(t.to) - Real(x)) / Real(x), (Real(x) - Real(t.from)) / Real(x)).value * 100.0;
    // Rounded down at three digits.
    double shown = 0.0;
    if (f > 0.0) {
        // Keeps three significant digits, rounding down. f = 5.678 gives floor(log10 f) = 0 and
        // scale 100, so 5.67 is shown; f = 0.0432 gives floor -2 and scale 10^4, so 0.0432 is
        // shown. A zero or negative f shows 0.
        const double scale = std::pow(10.0, 2.0 - std::floor(std::log10(f)));
        shown = std::floor(f * scale) / scale;
    }
    std::string text = "Largest tolerance on " + name + ": " + name + " = " + optionText(study, t.option, x, 4) +
                       " meets every limit only within +/-" + plainNumber(shown) + " %";
    if (t.gridEnd) text += " (its stretch reaches the grid's end: wider beyond it, maybe)";
    // When no value meets every limit, the text adds that none does at the band asked.
    if (design.holds().all.empty()) text += "; at " + band + " no " + name + " does";
    return text + "\n";
}

}  // namespace

std::string answerText(const Design& design, const std::vector<std::string>& notes)
{
    const Study& study = design.study();
    const Question& question = design.question();
    const UnitSystem units = study.units;
    const std::uint64_t rows = design.rows().size();
    // With an envelope each grid entry is called a row, otherwise a case.
    const char* rowName = design.enveloped() ? "rows" : "cases";
    std::string text;

    // A likely slip first: the verdict below may rest on it.
    for (const std::string& note : notes) text += "Check: " + note + "\n";

    // What was varied and what must hold.
    std::string varied;
    for (Parameter p : design.stillVaried()) {
        const study::Values& v = study.values[p];
        double lo = v.at(0), hi = v.at(0);
        // The range runs from the smallest to the largest value, so each varied option needs at
        // least one value.
        for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
        varied += std::string(varied.empty() ? "" : "; ") + study::parameterName(p) + " from " +
                  gridValueText(study, p, lo) + " to " + gridValueText(study, p, hi) + ", " + std::to_string(v.size()) +
                  " values";
    }
    // Prints "nothing" when no option still varies.
    text += "Varied: " + (varied.empty() ? std::string("nothing") : varied) + "\n";
    if (study.drop.given) text += dropText(study) + "\n";
    if (design.enveloped()) text += "For " + worstText(study, question.worst) + ": each peak is the worst over them\n";
    if (design.banded()) text += bandsText(design);
    // One row over its bands: its worst peaks, and where in the bands each lies.
    if (design.banded() && rows == 1 && design.rows()[0].status == Status::Ok)
        text += "Worst over the bands: " + peaksText(design, design.rows()[0]) + "\n";
    // A verdict is given only when the question has limits.
    if (!question.limits.empty()) {
        std::string must;
        for (const Limit& l : question.limits) must += (must.empty() ? "" : ", ") + limitText(l, units);
        text += "Must hold: " + must + "\n";
        if (question.spectral()) text += spectraText(question);
        const Holds& holds = design.holds();
        // With a map, each map row's line uses that row's own design along the first option,
        // without ends.
        if (design.mapped()) {
            // The map: each value of the second option a line.
            const Parameter across = design.stillVaried()[1];
            text += "Every limit holds, for each " + std::string(study::parameterName(across)) + ":\n";
            for (const MapRow& m : design.map()) {
                text += "  " + std::string(study::parameterName(across)) + " = " +
                        gridValueText(study, across, m.value) + ": " +
                        stretchesText(*m.along, m.along->holds().all, false);
            }
        } else if (holds.defined) {
            text += "Every limit holds: " + stretchesText(design, holds.all);
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits)
                    text += "  " + limitText(l, units) + " alone: " + stretchesText(design, holds.limit[l.quantity]);
            }
        } else {
            // Without stretches, the text counts the rows or cases that meet every limit.
            text += "Every limit holds in " + std::to_string(countMeeting(design, nullptr)) + " of " +
                    std::to_string(rows) + " " + rowName + "\n";
            // One row and a spectrum: its margins, which no stretch shows.
            const Judged& only = design.rows()[0];
            // Only a single Ok row in a spectral question gets its margins spelled out here.
            if (rows == 1 && question.spectral() && only.status == Status::Ok) {
                std::string there;
                for (const Limit& l : question.limits)
                    there += (there.empty() ? "" : ", ") + peakText(design, only, l.quantity);
                text += "  " + std::string(design.banded() ? "Worst over the bands" : "The case") + ": " + there + "\n";
            }
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits) {
                    text += "  " + limitText(l, units) + " alone: in " + std::to_string(countMeeting(design, &l)) +
                            " of " + std::to_string(rows) + " " + rowName + "\n";
                }
            }
        }
    }
    if (design.tolerated()) text += toleranceText(design);
    if (question.best != kNoQuantity) {
        const Best& best = design.best();
        // For a spectrum the best is its largest margin; for any other quantity it is the smallest
        // peak.
        const std::string what = isSpectrum(question.best)
                                     ? std::string("Best, the largest ") + quantityName(question.best) + " margin"
                                     : std::string("Best, the smallest ") + quantityName(question.best);
        if (!best.found) {
            // With no limits, no best means no case is ok; with limits, it means none meets them
            // all.
            text += what + ": none" + (question.limits.empty() ? " (no case is ok)" : " meets every limit") + "\n";
        } else {
            std::string at;
            // A best on a crossing is printed as the crossing is, with the
            // peaks at the printed value.
            const ShownEnd* onEnd = design.bestOnEnd();
            // A best that lies on a printed end is shown as that end, with the peaks of the case
            // computed there.
            const Judged& shown = onEnd != nullptr ? onEnd->row : best.row;
            if (best.refined) {
                const Parameter p = design.stillVaried()[0];
                at = std::string(study::parameterName(p)) + " = " +
                     (onEnd != nullptr ? endText(study, p, *onEnd, onEnd->value) : optionText(study, p, best.row.x));
                if (best.inMap) {
                    const Parameter across = design.stillVaried()[1];
                    at += ", " + std::string(study::parameterName(across)) + " = " +
                          gridValueText(study, across, design.map()[best.mapIndex].value);
                }
                at += " (refined between grid values)";
            } else {
                // A grid best lists each varied option's value in that row, followed by the row or
                // case number.
                for (Parameter p : design.stillVaried())
                    at += (at.empty() ? "" : ", ") + std::string(study::parameterName(p)) + " = " +
                          optionText(study, p, design.rowValue(p, best.row.number));
                // With no option varied there is nothing to list, so the one row or case is named
                // instead.
                if (at.empty()) at = "the one " + std::string(design.enveloped() ? "row" : "case");
                at +=
                    std::string(" (") + (design.enveloped() ? "row " : "case ") + std::to_string(best.row.number) + ")";
            }
            text += what + ": " + at + "\n  " + peaksText(design, shown) + "\n";
            if (!question.limits.empty()) {
                std::string margins;
                for (const Limit& l : question.limits) {
                    margins += (margins.empty() ? "" : ", ") + std::string(quantityName(l.quantity)) + " " +
                               marginText(l, shown.magnitude[l.quantity]);
                }
                text += "  Margin to each limit: " + margins + "\n";
            }
        }
    }
    // Counts the grid cases whose refinement within the bands reached the step budget.
    if (design.bandRowsShort() > 0) {
        text += "Refining within the bands stopped short in " + std::to_string(design.bandRowsShort()) + " of " +
                std::to_string(design.grid().cases()) + " cases: a point would take more steps than the budget of " +
                plainNumber(question.stepBudget) + " (--refine-steps); their worst is the largest computed\n";
    }
    std::string stops;
    for (const RefineStop& s : design.stops()) stops += "  " + stopText(design, s) + "\n";
    // Each map row's own stops follow, prefixed with its value of the second option.
    for (const MapRow& m : design.map()) {
        const Parameter across = design.stillVaried()[1];
        for (const RefineStop& s : m.along->stops()) {
            stops += "  " + std::string(study::parameterName(across)) + " = " + gridValueText(study, across, m.value) +
                     ": " + stopText(*m.along, s) + "\n";
        }
    }
    if (!stops.empty()) text += "Refining stopped short:\n" + stops;
    // Says "case" only for exactly one.
    text += std::to_string(design.grid().cases()) + (design.grid().cases() == 1 ? " case" : " cases") + " in the grid";
    if (design.banded()) text += ", " + std::to_string(design.bandCases()) + " computed over their bands";
    if (design.tolerated()) text += ", " + std::to_string(design.toleranceCases()) + " for the largest tolerance";
    // The refined cases are mentioned only when there are any.
    if (design.refinedCases() > 0) text += ", " + std::to_string(design.refinedCases()) + " more computed to refine";
    text += "\n";
    return text;
}

}  // namespace pexmoor::design
