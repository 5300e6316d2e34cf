// The answer as one JSON object, in the table's units: numbers as the table
// writes them (null where JSON has no number).
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "design/answer.h"
#include "design/units.h"
#include "study/table.h"

namespace pexmoor::design {

namespace {

// Passed for drop values that are absent; jsonNumber turns it into null, so the key stays present
// but carries no number.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A number as the table writes it, or null where JSON has no number.
void jsonNumber(std::string& out, double v)
{
    // NaN and both infinities have no JSON form, so any non-finite value, including the NaN passed
    // below for unknown margins and positions, becomes the literal null. Finite values keep the
    // table's own digits.
    if (std::isfinite(v))
        study::appendNumber(out, v);
    else
        out += "null";
}

// A string with its quotes, backslashes and control characters escaped.
void jsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        // Testing the unsigned byte keeps bytes of 0x80 and above out of the control range, since
        // as a signed char they would be negative and fall below 0x20. Such bytes are copied
        // unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string answerJson(const Design& design, const std::vector<std::string>& notes)
{
    const Study& study = design.study();
    const Question& question = design.question();
    // The top-level object opened here stays open until the very end, and every later section
    // appends itself with a leading comma, so nothing may be written before "varied".
    std::string j = "{\"varied\":[";
    for (std::size_t k = 0; k < design.stillVaried().size(); ++k) {
        if (k > 0) j += ',';
        jsonString(j, study::parameterName(design.stillVaried()[k]));
    }
    j += "],\"worst\":[";
    // Without an envelope "worst" is still present, as an empty array.
    if (design.enveloped()) jsonString(j, study::parameterName(question.worst));
    j += ']';
    if (design.banded()) {
        // The bands, each relative (a fraction of each value) or an interval.
        j += ",\"bands\":[";
        for (std::size_t k = 0; k < question.bands.size(); ++k) {
            const Band& b = question.bands[k];
            if (k > 0) j += ',';
            j += "{\"option\":";
            jsonString(j, study::parameterName(b.option));
            // A relative band writes only its fraction, and an interval band writes its two ends,
            // each taken with an argument of 0.0.
            if (b.relative) {
                j += ",\"relative\":";
                jsonNumber(j, b.fraction);
            } else {
                j += ",\"from\":";
                jsonNumber(j, b.from(0.0));
                j += ",\"to\":";
                jsonNumber(j, b.to(0.0));
            }
            j += '}';
        }
        // band_samples is written as an integer, not through jsonNumber, so it is never null.
        j += "],\"band_samples\":" + std::to_string(question.bandSamples);
    }
    // This object is not closed by the loop. With a spectrum the closing brace leads the string
    // that opens "spectrum"; otherwise the brace written just after rowObject's definition closes
    // it.
    j += ",\"limits\":{";
    bool firstLimit = true;
    for (std::size_t k = 0; k < question.limits.size(); ++k) {
        // Spectrum limits are left out here and written under "spectrum_limits" instead, so
        // firstLimit, not k, decides the comma.
        if (isSpectrum(question.limits[k].quantity)) continue;
        if (!firstLimit) j += ',';
        firstLimit = false;
        jsonString(j, quantityName(question.limits[k].quantity));
        j += ':';
        jsonNumber(j, question.limits[k].value);
    }
    if (question.spectral()) {
        // Each spectrum's curve, and how the spectra are computed.
        const SpectrumJudging& sj = question.spectrum;
        j += "},\"spectrum\":{\"q\":";
        jsonNumber(j, sj.q);
        j += ",\"freq_from\":";
        // front() and back() need at least one frequency, so a spectral question must carry a
        // non-empty frequency list.
        jsonNumber(j, sj.freq.front());
        j += ",\"freq_to\":";
        jsonNumber(j, sj.freq.back());
        j += ",\"freq_count\":" + std::to_string(sj.freq.size()) + ",\"per_octave\":" + std::to_string(sj.perOctave);
        j += ",\"margin_db\":";
        jsonNumber(j, sj.marginDb);
        j += "},\"spectrum_limits\":{";
        bool firstCurve = true;
        for (const Limit& l : question.limits) {
            if (!isSpectrum(l.quantity)) continue;
            if (!firstCurve) j += ',';
            firstCurve = false;
            jsonString(j, quantityName(l.quantity));
            j += ":{\"source\":";
            jsonString(j, l.source);
            // The curve is written in two passes. The first opens curve_hz, and the second closes
            // it and opens curve_g, which the string after the loop closes. For example,
            // breakpoints at 10 and 2000 Hz with 1 and 2 g give
            // "curve_hz":[10,2000],"curve_g":[1,2].
            for (const std::vector<double>* v : {&l.curve.freq, &l.curve.g}) {
                j += v == &l.curve.freq ? ",\"curve_hz\":[" : "],\"curve_g\":[";
                for (std::size_t k = 0; k < v->size(); ++k) {
                    if (k > 0) j += ',';
                    jsonNumber(j, (*v)[k]);
                }
            }
            j += "],\"judged_from_hz\":";
            // The judged range is the curve's first and last breakpoint frequency, so each limited
            // curve needs at least one breakpoint.
            jsonNumber(j, l.curve.freq.front());
            j += ",\"judged_to_hz\":";
            jsonNumber(j, l.curve.freq.back());
            j += '}';
        }
    }
    // A row's option values and peaks.
    // A point refined on a map lies along the first option at a value of
    // the second, `across`.
    auto rowObject = [&](const Judged& row, bool refinedPoint, double across = 0.0) {
        // The object opened here is left open. Each caller appends its own fields (grid_end,
        // refined, row or case) and then the closing brace.
        j += '{';
        bool first = true;
        for (Parameter p : design.stillVaried()) {
            const bool second = !first;
            if (!first) j += ',';
            first = false;
            jsonString(j, study::parameterName(p));
            j += ':';
            // A refined point takes the first option from row.x and every later option from
            // across. A grid row looks each option up by its row number.
            jsonNumber(j, refinedPoint ? (second ? across : row.x) : design.rowValue(p, row.number));
        }
        // With nothing varied, no key comes before status, so no comma is written.
        if (!first) j += ',';
        j += "\"status\":";
        jsonString(j, study::statusText(row.status));
        for (int q = 0; q < kJudgedCount; ++q) {
            // Quantities are walked by index up to kJudgedCount, so the keys follow the Quantity
            // order.
            const bool spectrum = isSpectrum(static_cast<Quantity>(q));
            // A spectrum only when limited: its margin in dB and where it lies.
            if (spectrum) {
                bool limited = false;
                // A spectrum appears in a row only if some limit names its quantity. Otherwise the
                // whole quantity is skipped, including its "_at" and "_worst_at" keys.
                for (const Limit& l : question.limits) limited = limited || l.quantity == q;
                if (!limited) continue;
                // A margin and its frequency count as known only for an Ok row with a non-negative
                // magnitude. In any other case NaN is passed, and both keys read null.
                const bool known = row.status == Status::Ok && row.magnitude[q] >= 0.0;
                j += ',';
                jsonString(j, std::string(quantityName(static_cast<Quantity>(q))) + "_margin_db");
                j += ':';
                jsonNumber(j, known ? marginDb(row.magnitude[q]) : std::nan(""));
                j += ',';
                jsonString(j, std::string(quantityName(static_cast<Quantity>(q))) + "_hz");
                j += ':';
                jsonNumber(j, known ? row.hz[q] : std::nan(""));
            } else {
                j += ',';
                jsonString(j, quantityName(static_cast<Quantity>(q)));
                j += ':';
                // A non-spectral peak is always written, as null when the magnitude is not finite.
                jsonNumber(j, row.magnitude[q]);
            }
            if (design.enveloped()) {
                j += ',';
                jsonString(j, std::string(quantityName(static_cast<Quantity>(q))) + "_at");
                j += ':';
                // Each written quantity gets a "_at" key with row.at[q], the worst option's value
                // for that peak.
                jsonNumber(j, row.at[q]);
            }
            if (design.banded()) {
                // Where in the bands the worst lies.
                j += ',';
                jsonString(j, std::string(quantityName(static_cast<Quantity>(q))) + "_worst_at");
                j += ":{";
                for (std::size_t k = 0; k < question.bands.size(); ++k) {
                    if (k > 0) j += ',';
                    jsonString(j, study::parameterName(question.bands[k].option));
                    j += ':';
                    // Positions within the bands are read only for an Ok row. Other rows write
                    // null for each band option but keep the keys.
                    jsonNumber(j, row.status == Status::Ok ? row.bandAt[q][k] : std::nan(""));
                }
                j += '}';
            }
        }
        j += ",\"meets\":";
        j += row.meets ? "true" : "false";
    };
    j += '}';
    // An object of the limits' stretches, by quantity, then "all".
    auto eachLimit = [&](const Holds& holds, const std::function<void(const std::vector<Stretch>&)>& write) {
        // One key is written per limit, in the question's order, each followed by a comma. That is
        // why "all" must always come last: it closes the list without a trailing comma.
        j += '{';
        for (const Limit& l : question.limits) {
            jsonString(j, quantityName(l.quantity));
            j += ':';
            // The holds are indexed by the limit's quantity.
            write(holds.limit[l.quantity]);
            j += ',';
        }
        j += "\"all\":";
        write(holds.all);
        j += '}';
    };
    auto stretches = [&](const std::vector<Stretch>& list) {
        // Each stretch becomes a two-number array [from, to].
        j += '[';
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k > 0) j += ',';
            j += '[';
            jsonNumber(j, list[k].from);
            j += ',';
            jsonNumber(j, list[k].to);
            j += ']';
        }
        j += ']';
    };
    // Each stretch's ends as the answer prints them, with the peaks of the
    // cases computed there.
    double across = 0.0;
    // across is read by reference. It stays 0.0 for the top-level ends, and the map loop sets it
    // before each map row's ends, so a refined end there carries that row's value of the second
    // option.
    auto ends = [&](const std::vector<Stretch>& list) {
        j += '[';
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k > 0) j += ',';
            j += '[';
            for (const ShownEnd* e : {&list[k].shownFrom, &list[k].shownTo}) {
                if (e != &list[k].shownFrom) j += ',';
                // An end that never settled is written as null in its slot of the pair.
                if (!e->settled) {
                    j += "null";
                    continue;
                }
                // The row is copied so that x can be set to the printed value without changing the
                // stored end.
                Judged row = e->row;
                row.x = e->value;
                rowObject(row, true, across);
                j += ",\"grid_end\":";
                j += e->gridEnd ? "true" : "false";
                // Closes the object that rowObject left open, after grid_end.
                j += '}';
            }
            j += ']';
        }
        j += ']';
    };
    const Holds& holds = design.holds();
    // Both "holds" and "ends" need defined holds and at least one limit; otherwise each is written
    // as null.
    const bool along = holds.defined && !question.limits.empty();
    j += ",\"holds\":";
    if (along)
        eachLimit(holds, stretches);
    else
        j += "null";
    j += ",\"ends\":";
    if (along)
        eachLimit(holds, ends);
    else
        j += "null";
    if (design.mapped()) {
        // The map: for each value of the second option, the stretches along
        // the first and their ends.
        const Parameter second = design.stillVaried()[1];
        j += ",\"map\":[";
        for (std::size_t k = 0; k < design.map().size(); ++k) {
            const MapRow& m = design.map()[k];
            if (k > 0) j += ',';
            j += '{';
            jsonString(j, study::parameterName(second));
            j += ':';
            jsonNumber(j, m.value);
            // across must be set before this map row's ends are written, because the ends lambda
            // reads it.
            across = m.value;
            j += ",\"holds\":";
            eachLimit(m.along->holds(), stretches);
            j += ",\"ends\":";
            eachLimit(m.along->holds(), ends);
            j += '}';
        }
        j += ']';
    }
    j += ",\"best\":";
    const Best& best = design.best();
    if (!best.found) {
        j += "null";
    } else {
        // A refined best inside the map takes across from the map row it came from. Anywhere else,
        // the later options get 0.0.
        rowObject(best.row, best.refined, best.inMap ? design.map()[best.mapIndex].value : 0.0);
        j += ",\"refined\":";
        j += best.refined ? "true" : "false";
        if (!best.refined)
            j += ",\"" + std::string(design.enveloped() ? "row" : "case") + "\":" + std::to_string(best.row.number);
        j += '}';
    }
    // Per-row objects appear only when the design is banded or the question is spectral.
    if (design.banded() || question.spectral()) {
        // Each row's worst over its bands, and where in them each lies; with
        // a spectrum's limit, each row's margin to its curve.
        j += ",\"rows\":[";
        for (std::size_t k = 0; k < design.rows().size(); ++k) {
            if (k > 0) j += ',';
            rowObject(design.rows()[k], false);
            j += '}';
        }
        j += ']';
    }
    if (design.tolerated()) {
        // The largest tolerance on the varied option that some value meets
        // every limit over, about that value; null when none does.
        const Tolerance& t = design.tolerance();
        j += ",\"largest_tolerance\":";
        if (!t.found) {
            j += "null";
        } else {
            j += "{\"option\":";
            jsonString(j, study::parameterName(t.option));
            j += ",\"fraction\":";
            jsonNumber(j, t.fraction);
            j += ",\"value\":";
            jsonNumber(j, t.value);
            j += ",\"from\":";
            jsonNumber(j, t.from);
            j += ",\"to\":";
            jsonNumber(j, t.to);
            j += ",\"grid_end\":";
            j += t.gridEnd ? "true" : "false";
            j += '}';
        }
        j += ",\"tolerance_cases\":" + std::to_string(design.toleranceCases());
    }
    j += ",\"cases\":" + std::to_string(design.grid().cases());
    if (design.banded()) {
        j += ",\"band_cases\":" + std::to_string(design.bandCases());
        j += ",\"band_cases_short\":" + std::to_string(design.bandRowsShort());
    }
    j += ",\"refined_cases\":" + std::to_string(design.refinedCases());
    j += ",\"refined\":[";
    for (std::size_t k = 0; k < design.refined().size(); ++k) {
        if (k > 0) j += ',';
        rowObject(design.refined()[k], true);
        j += '}';
    }
    j += "],\"refine_stops\":[";
    for (std::size_t k = 0; k < design.stops().size(); ++k) {
        const RefineStop& s = design.stops()[k];
        if (k > 0) j += ',';
        j += "{\"what\":";
        // Crossing and Maximum are named, and any other kind of stop is written as "best".
        jsonString(j, s.what == RefineStop::Crossing ? "crossing" : s.what == RefineStop::Maximum ? "maximum" : "best");
        j += ",\"quantity\":";
        // A stop tied to no quantity writes null.
        if (s.quantity == kNoQuantity)
            j += "null";
        else
            jsonString(j, quantityName(s.quantity));
        j += ",\"from\":";
        jsonNumber(j, s.from);
        j += ",\"at\":";
        jsonNumber(j, s.halted.at);
        j += ",\"why\":";
        // NotOk and Budget are named, and every other halt is written as "cancelled".
        jsonString(j, s.halted.halt == Halt::NotOk ? "not ok" : s.halted.halt == Halt::Budget ? "budget" : "cancelled");
        // A status is added only for a NotOk stop whose case has a status other than Ok.
        if (s.halted.halt == Halt::NotOk && s.status != Status::Ok) {
            j += ",\"status\":";
            jsonString(j, study::statusText(s.status));
        }
        if (s.halted.halt == Halt::Budget) {
            j += ",\"steps\":";
            // The step count goes through jsonNumber, so an infinite count is written as null.
            jsonNumber(j, s.halted.steps);
        }
        j += '}';
    }
    j += "],\"step_budget\":";
    jsonNumber(j, design.stepBudget());
    j += ",\"units\":{";
    const UnitSystem units = study.units;
    j += "\"system\":";
    // Any system other than kEnglish is labelled metric.
    jsonString(j, units == kEnglish ? "english" : "metric");
    // Every quantity's table unit is listed, spectrum or not, before any option's unit.
    for (int q = 0; q < kQuantityCount; ++q) {
        j += ',';
        jsonString(j, quantityName(static_cast<Quantity>(q)));
        j += ':';
        jsonString(j, tableUnit(static_cast<Quantity>(q), units));
    }
    std::vector<Parameter> options = design.stillVaried();
    // The options that get a unit are the varied ones, then the worst option, then each band
    // option not already listed.
    if (design.enveloped()) options.push_back(question.worst);
    for (const Band& b : question.bands) {
        if (std::find(options.begin(), options.end(), b.option) == options.end()) options.push_back(b.option);
    }
    for (Parameter p : options) {
        j += ',';
        jsonString(j, study::parameterName(p));
        j += ':';
        jsonString(j, tableUnitOf(p, study));
    }
    if (study.drop.given) {
        const bool english = units == kEnglish;
        // The drop height and velocity units follow from the system alone. The amplitude unit
        // comes from the study, like any option's.
        j += english ? ",\"height\":\"in\",\"dv\":\"in/sec\"" : ",\"height\":\"m\",\"dv\":\"m/sec\"";
        j += ",\"amp\":";
        jsonString(j, tableUnitOf(study::kAmp, study));
    }
    j += '}';
    // A drop: in the table's units (m or in, m/sec or in/sec), and each grid
    // duration's amplitude in the table's unit and in G.
    if (study.drop.given) {
        const study::Drop& d = study.drop;
        j += ",\"drop\":{\"height\":";
        // Without height text, both height and rebound are written as null; dv is written either
        // way.
        jsonNumber(j, d.heightText.empty() ? kNotANumber : study::heightInUnits(d.height, units));
        j += ",\"rebound\":";
        jsonNumber(j, d.heightText.empty() ? kNotANumber : d.rebound);
        j += ",\"dv\":";
        jsonNumber(j, study::velocityInUnits(d.dv, units));
        j += ",\"pulses\":[";
        const study::Values& durs = study.values[study::kDur];
        // One pulse is written per duration value in the study. Its amplitude is derived from dv
        // and that duration, then given in the table's unit and again in G.
        for (std::uint64_t k = 0; k < durs.size(); ++k) {
            const double amp = study::dropAmplitude(d.dv, durs.at(k), units);
            j += k > 0 ? ",{\"dur\":" : "{\"dur\":";
            jsonNumber(j, durs.at(k));
            j += ",\"amp\":";
            jsonNumber(j, amp);
            j += ",\"amp_g\":";
            jsonNumber(j, amplitudeInG(amp, units));
            j += '}';
        }
        j += "]}";
    }
    j += ",\"notes\":[";
    for (std::size_t k = 0; k < notes.size(); ++k) {
        if (k > 0) j += ',';
        jsonString(j, notes[k]);
    }
    // Closes the top-level object and ends the output with a newline.
    j += "]}\n";
    return j;
}

}  // namespace pexmoor::design
