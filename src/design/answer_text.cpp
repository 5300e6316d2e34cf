// The answer for a person: what was varied and must hold, where each limit
// holds, the best with its peaks and margins, where refining stopped short,
// and the cases computed. Peaks from the digits pexmoor would write, every
// other number rounded once (numeric/people.h).
#include <algorithm>
#include <cmath>

#include "design/answer.h"
#include "design/units.h"

namespace pexmoor::design {

namespace {

std::string limitText(const Limit& l, UnitSystem units)
{
    return std::string(quantityName(l.quantity)) + " <= " + plainNumber(readable(l.quantity, l.value, units)) + " " +
           readableUnit(l.quantity, units);
}

std::string stretchesText(const Study& study, Parameter p, const std::vector<Stretch>& stretches)
{
    if (stretches.empty()) return "nowhere in the range";
    std::string text;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        if (k > 0) text += k + 1 == stretches.size() ? " and " : ", ";
        const Stretch& s = stretches[k];
        if (s.from == s.to)
            text += std::string(study::parameterName(p)) + " = " + optionText(study, p, s.from);
        else
            text += std::string(study::parameterName(p)) + " from " + optionText(study, p, s.from) + " to " +
                    optionText(study, p, s.to);
    }
    return text;
}

std::string peaksText(const Design& design, const Judged& row)
{
    const UnitSystem units = design.study().units;
    std::string text;
    for (int q = 0; q < kQuantityCount; ++q) {
        const Quantity quantity = static_cast<Quantity>(q);
        if (q > 0) text += ", ";
        text += std::string(quantityName(quantity)) + " " +
                plainText(peakForPeople(quantity, row.magnitude[q], units)) + " " + readableUnit(quantity, units);
        if (design.enveloped()) {
            text += " (" + std::string(study::parameterName(design.question().worst)) + " " +
                    optionText(design.study(), design.question().worst, row.at[q]) + ")";
        }
    }
    return text;
}

std::uint64_t countMeeting(const Design& design, const Limit* limit)
{
    std::uint64_t n = 0;
    for (const Judged& row : design.rows()) {
        if (limit ? holdsLimit(row, *limit) : row.meets) ++n;
    }
    return n;
}

const char* notOkText(Status s)
{
    switch (s) {
    case Status::Refused:
        return "a case pexmoor refuses (too many steps)";
    case Status::NoSteps:
        return "a case with no steps";
    case Status::NotFinite:
        return "a case not finite";
    case Status::Ok:
        break;
    }
    return "a case not ok";
}

std::string stepsText(double steps)
{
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
    for (const Limit& l : design.question().limits) {
        if (l.quantity == s.quantity) what = limitText(l, units);
    }
    switch (s.what) {
    case RefineStop::Crossing:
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
        if (s.what == RefineStop::Crossing && s.status != Status::Ok)
            return what + ": not refined toward " + at + ", " + notOkText(s.status);
        return what + ": the case at " + at + " is not ok";
    case Halt::Budget:
        return what + ": the case at " + at + " would take " + stepsText(s.halted.steps) + ", beyond the budget of " +
               plainNumber(design.stepBudget()) + " (--refine-steps)";
    case Halt::Cancelled:
        return what + ": cancelled";
    case Halt::None:
        break;
    }
    return what;
}

}  // namespace

std::string answerText(const Design& design, const std::vector<std::string>& notes)
{
    const Study& study = design.study();
    const Question& question = design.question();
    const UnitSystem units = study.units;
    const std::uint64_t rows = design.rows().size();
    const char* rowName = design.enveloped() ? "rows" : "cases";
    std::string text;

    // A likely slip first: the verdict below may rest on it.
    for (const std::string& note : notes) text += "Check: " + note + "\n";

    // What was varied and what must hold.
    std::string varied;
    for (Parameter p : design.stillVaried()) {
        const study::Values& v = study.values[p];
        double lo = v.at(0), hi = v.at(0);
        for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
        varied += std::string(varied.empty() ? "" : "; ") + study::parameterName(p) + " from " +
                  gridValueText(study, p, lo) + " to " + gridValueText(study, p, hi) + ", " + std::to_string(v.size()) +
                  " values";
    }
    text += "Varied: " + (varied.empty() ? std::string("nothing") : varied) + "\n";
    if (design.enveloped()) {
        const Parameter w = question.worst;
        const study::Values& v = study.values[w];
        double lo = v.at(0), hi = v.at(0);
        for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
        text += "For any " + std::string(study::parameterName(w)) +
                (v.size() > 1 ? " from " + gridValueText(study, w, lo) + " to " + gridValueText(study, w, hi) + ", " +
                                    std::to_string(v.size()) + " values"
                              : " = " + gridValueText(study, w, lo)) +
                ": each peak is the worst over them\n";
    }
    if (!question.limits.empty()) {
        std::string must;
        for (const Limit& l : question.limits) must += (must.empty() ? "" : ", ") + limitText(l, units);
        text += "Must hold: " + must + "\n";
        const Holds& holds = design.holds();
        if (holds.defined) {
            const Parameter p = design.stillVaried()[0];
            text += "Every limit holds: " + stretchesText(study, p, holds.all) + "\n";
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits) {
                    text += "  " + limitText(l, units) + " alone: " + stretchesText(study, p, holds.limit[l.quantity]) +
                            "\n";
                }
            }
        } else {
            text += "Every limit holds in " + std::to_string(countMeeting(design, nullptr)) + " of " +
                    std::to_string(rows) + " " + rowName + "\n";
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits) {
                    text += "  " + limitText(l, units) + " alone: in " + std::to_string(countMeeting(design, &l)) +
                            " of " + std::to_string(rows) + " " + rowName + "\n";
                }
            }
        }
    }
    if (question.best != kQuantityCount) {
        const Best& best = design.best();
        const std::string what = std::string("Best, the smallest ") + quantityName(question.best);
        if (!best.found) {
            text += what + ": none" + (question.limits.empty() ? " (no case is ok)" : " meets every limit") + "\n";
        } else {
            std::string at;
            if (best.refined) {
                at = std::string(study::parameterName(design.stillVaried()[0])) + " = " +
                     optionText(study, design.stillVaried()[0], best.row.x) + " (refined between grid values)";
            } else {
                for (Parameter p : design.stillVaried())
                    at += (at.empty() ? "" : ", ") + std::string(study::parameterName(p)) + " = " +
                          optionText(study, p, design.rowValue(p, best.row.number));
                if (at.empty()) at = "the one " + std::string(design.enveloped() ? "row" : "case");
                at +=
                    std::string(" (") + (design.enveloped() ? "row " : "case ") + std::to_string(best.row.number) + ")";
            }
            text += what + ": " + at + "\n  " + peaksText(design, best.row) + "\n";
            if (!question.limits.empty()) {
                std::string margins;
                for (const Limit& l : question.limits) {
                    margins += (margins.empty() ? "" : ", ") + std::string(quantityName(l.quantity)) + " " +
                               plainNumber(marginPercent(l, best.row.magnitude[l.quantity])) + " %";
                }
                text += "  Margin to each limit: " + margins + "\n";
            }
        }
    }
    if (!design.stops().empty()) {
        text += "Refining stopped short:\n";
        for (const RefineStop& s : design.stops()) text += "  " + stopText(design, s) + "\n";
    }
    text += std::to_string(design.grid().cases()) + (design.grid().cases() == 1 ? " case" : " cases") + " in the grid";
    if (design.refinedCases() > 0) text += ", " + std::to_string(design.refinedCases()) + " more computed to refine";
    text += "\n";
    return text;
}

}  // namespace pexmoor::design
