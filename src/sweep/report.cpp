/*
 * Builds the HTML report of a sweep. start stores the grid, the options and the quoted command
 * line, add counts each case's result and keeps the first rows, and write then picks either a
 * one-case report or a study report. Numbers go through pexmoor's own printf widths, so peaks read
 * here match the digits a reader of its files finds; writtenPeaks re-steps a case's response to
 * recover those written extremes. The study report gives, in order, a verdict, the inputs, the
 * design question and answer, the picture, and a cases or envelope table capped at kMostReportRows
 * rows. write reads the grid and options through the pointers start stored, so start must come
 * first.
 */
#include "sweep/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "companion/report_numbers.h"
#include "companion/xml_text.h"
#include "core/modes.h"
#include "core/response.h"
#include "core/time_grid.h"
#include "design/units.h"
#include "numeric/decimal.h"
#include "numeric/number_format.h"
#include "numeric/people.h"
#include "record/formats.h"
#include "record/report_formats.h"
#include "study/written.h"

namespace pexmoor::sweep {

namespace {

using companion::fourDigits;
using companion::htmlText;

// A value as one of pexmoor's printf conversions renders it, blanks trimmed.
std::string fixedText(Real value, int width, int precision)
{
    // renderFixed fills the buffer and returns the count of characters written. Trimming then
    // drops the padding blanks that the width adds.
    char text[kMaxNumberText];
    return std::string(companion::trimmed(std::string_view(text, renderFixed(text, value.value, width, precision))));
}

std::string exponentText(double value, int width, int precision)
{
    char text[kMaxNumberText];
    return std::string(companion::trimmed(std::string_view(text, renderExponent(text, value, width, precision))));
}

// These use the value and time widths of pexmoor's records, so their strings can be compared with
// the digits its files hold.
std::string valueText(double value) { return exponentText(value, kValueWidth, kValuePrecision); }
std::string timeText(double value) { return exponentText(value, kTimeWidth, kTimePrecision); }

std::string massName(const SweepOptions& o, int mass)
{
    // An empty name becomes "mass N", counted from 1, so index 1 reads "mass 2".
    return o.names[mass].empty() ? "mass " + std::to_string(mass + 1) : o.names[mass];
}

// The unit of a parameter's values on the command line.
std::string unitOf(Parameter p, bool english)
{
    // Parameters not listed here, such as the damping ratios, fall to the default and show no
    // unit.
    switch (p) {
    case kM1:
    case kM2:
    case kM11:
    case kM12:
    case kM22:
        return english ? "lbm" : "kg";
    case kK1:
    case kK2:
    case kK11:
    case kK12:
    case kK22:
        return english ? "lbf/in" : "N/m";
    case kDur:
        return "sec, or ms where marked";
    case kAmp:
        // Only metric amplitudes mention G, because English amplitudes are already given in G.
        return english ? "G" : "m/sec\u00b2, or G where marked";
    default:
        return "";
    }
}

// A value of a parameter as the cases table shows it: durations in ms,
// amplitudes in G.
std::string shownValue(Parameter p, double value, bool english)
{
    // Durations, held in seconds, are multiplied by 1000, so 0.011 sec shows as 11 ms to four
    // digits.
    if (p == kDur) return fourDigits((Real(value) * 1000.0).value);
    // Metric amplitudes are divided by companion::kGravity into G. English amplitudes are already
    // in G and pass through unchanged.
    if (p == kAmp && !english) return fourDigits((Real(value) / companion::kGravity).value);
    return fourDigits(value);
}

std::string shownUnit(Parameter p, bool english)
{
    if (p == kDur) return "ms";
    if (p == kAmp) return "G";
    // Damping ratios have no unit. Every other parameter keeps its command-line unit, and
    // amplitudes are always labelled G to match shownValue.
    if (p == kZeta || p == kZeta1 || p == kZeta2) return "";
    return unitOf(p, english);
}

}  // namespace

// Recomputes the case's record step by step and keeps, for each quantity, the largest and smallest
// values as pexmoor writes them, with their written times. The results go into extremes. Only
// steps near a running extreme are formatted, as the bound below allows.
void writtenPeaks(const CaseResult& r, companion::WrittenExtremes (&extremes)[kQuantityCount])
{
    const CaseModel model = caseModel(r.inputs);
    auto exact = [](const Step& s, double(&v)[kQuantityCount]) {
        for (int m = 0; m < 2; ++m) {
            v[kDisplacement1 + m] = s.displacement[m].value;
            v[kAcceleration1 + m] = s.acceleration[m].value;
        }
        // Deflection is displacement 2 less displacement 1, the same order as the written
        // deflection.
        v[kDeflection] = v[kDisplacement2] - v[kDisplacement1];
    };
    // Only the lines that may hold an extreme are written out, which spares
    // the formatting of most lines. %10.4e moves a value by at most 5e-5 of
    // its size and never past a larger one; the written deflection, the
    // difference of two written displacements, is within 5e-5 of twice the
    // larger displacement of the exact one. So a line more than twice those
    // bounds short of the extremes so far cannot write an extreme, nor tie
    // one (the first line of each is kept).
    double most[kQuantityCount] = {}, least[kQuantityCount] = {}, size[kQuantityCount] = {};
    // The stepper rebuilds the response from the case's model. The loop asks for steps in order,
    // from 0 to nt - 1.
    Stepper stepper = startResponse(model.system, model.modes, model.grid);
    study::WrittenExtremes kept[kQuantityCount];
    for (std::int32_t i = 0; i < model.grid.nt; ++i) {
        const Step s = responseAt(stepper, i);
        double v[kQuantityCount];
        exact(s, v);
        // size holds the largest magnitude seen so far, so each quantity's margin only grows along
        // the record.
        for (int q = 0; q < kQuantityCount; ++q) size[q] = std::max(size[q], std::fabs(v[q]));
        // The deflection's size is at least twice the larger displacement size, which covers the
        // error of a difference of two written displacements.
        size[kDeflection] = std::max(size[kDeflection], 2.0 * std::max(size[kDisplacement1], size[kDisplacement2]));
        // The first step is always written, so each quantity's kept extremes start from a real
        // line.
        bool near = i == 0;
        for (int q = 0; q < kQuantityCount; ++q) {
            // The margin is 4e-4 of the size. With size 2.0 it is 8e-4, so a value of 1.0 under a
            // running maximum of 1.5 and over a minimum of 0.2 does not mark the line.
            const double margin = 4e-4 * size[q];
            // Not a number, or an infinity: written as every line is.
            if (!(v[q] < most[q] - margin) || !(v[q] > least[q] + margin) || !std::isfinite(margin)) near = true;
            // The extremes update after the test, so a line is judged against the lines before it.
            // At i 0 they simply take the first values.
            most[q] = i == 0 ? v[q] : std::max(most[q], v[q]);
            least[q] = i == 0 ? v[q] : std::min(least[q], v[q]);
        }
        if (!near) continue;
        const std::string time = timeText(s.t.value);
        std::string text[kQuantityCount];
        study::WrittenNumber value[kQuantityCount];
        for (int m = 0; m < 2; ++m) {
            text[kDisplacement1 + m] = valueText(s.displacement[m].value);
            text[kAcceleration1 + m] = valueText(s.acceleration[m].value);
            value[kDisplacement1 + m] = study::writtenAs(s.displacement[m].value);
            value[kAcceleration1 + m] = study::writtenAs(s.acceleration[m].value);
        }
        // The written deflection is taken from the two written displacements, not from the exact
        // difference, as a reader of the files would compute it.
        value[kDeflection].value = study::writtenDeflection(value[kDisplacement1], value[kDisplacement2]);
        text[kDeflection] = valueText(value[kDeflection].value);
        // keep gets the written value with its text and both times, for every quantity of a
        // formatted line.
        for (int q = 0; q < kQuantityCount; ++q) kept[q].keep(value[q].value, text[q], s.t.value, time);
    }
    for (int q = 0; q < kQuantityCount; ++q) {
        // The leading true marks each quantity's extremes as known. The last field is left empty.
        extremes[q] = {true, kept[q].largest.text, kept[q].largest.time, kept[q].smallest.text, kept[q].smallest.time,
                       ""};
    }
}

// Splits on '\n' without keeping it. A trailing newline adds no empty last line, but two newlines
// in a row do, so "a\n\nb\n" gives "a", "", "b" and an empty text gives none.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// A peak of the design for a person, the same way as every report's: the
// digits pexmoor would write (%10.4e), converted, to 4 significant digits.
std::string readPeak(Quantity q, double tableValue, const companion::ReadingUnits& units)
{
    // Formatting to the written digits first makes the rounding match that of every other report.
    const std::string written = valueText(tableValue);
    // Quantities numbered below kAcceleration1 are read as displacements, the rest as
    // accelerations.
    return q < kAcceleration1 ? companion::readDisplacement(written, units)
                              : companion::readAcceleration(written, units);
}

// Rebuilds the case's model and renders its mass, stiffness and mode-shape matrices, natural
// frequencies and participation factors. Each uses the width and precision pexmoor's conversions
// use for it.
companion::ModalTexts modalTexts(const CaseInputs& inputs)
{
    const CaseModel model = caseModel(inputs);
    const System& s = model.system;
    const Modes& m = model.modes;
    companion::ModalTexts t;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            t.M[i][j] = fixedText(s.M.v[i][j], kMatrixWidth, kMatrixPrecision);
            t.K[i][j] = fixedText(s.K.v[i][j], kMatrixWidth, kMatrixPrecision);
            t.P[i][j] = fixedText(m.shapes.P.v[i][j], kModeWidth, kModePrecision);
        }
        t.omegan[i] = fixedText(m.frequencies.omegan[i], kFrequencyWidth, kFrequencyPrecision);
        t.fn[i] = fixedText(m.frequencies.fn[i], kFrequencyWidth, kFrequencyPrecision);
        t.factor[i] = fixedText(m.participation.factor[i], kModeWidth, kModePrecision);
        t.effective[i] = fixedText(m.participation.effective[i], kModeWidth, kModePrecision);
    }
    t.total = fixedText(m.participation.total, kModeWidth, kModePrecision);
    return t;
}

// Gathers what the one-case report shows: the mass names, the inputs as given, the modal texts,
// the time grid and, for an Ok case, the written extremes of each quantity.
companion::CaseFacts caseFacts(const CaseResult& r, const SweepOptions& options)
{
    companion::CaseFacts f;
    f.names[0] = massName(options, 0);
    f.names[1] = massName(options, 1);
    const CaseInputs& c = r.inputs;
    companion::ModelInputs& in = f.inputs;
    in.english = c.units == kEnglish;
    in.m11 = c.m11;
    in.m12 = c.m12;
    in.m22 = c.m22;
    in.k11 = c.k11;
    in.k12 = c.k12;
    in.k22 = c.k22;
    in.massNote = "As given on the command line.";
    in.dampingKnown = in.pulseKnown = true;
    in.zeta1 = c.zeta1;
    in.zeta2 = c.zeta2;
    in.dur = c.dur;
    in.amp = c.amp;
    // Only a given drop adds a note on where the pulse comes from. With a height it names the drop
    // and the rebound; without one it gives the velocity change alone, in the case's units.
    if (options.drop.given) {
        const study::Drop& d = options.drop;
        in.pulseNote = ", from " +
                       (d.heightText.empty() ? std::string("a velocity change of ")
                                             : "a drop of " + htmlText(d.heightText) + " with a rebound of " +
                                                   plainNumber(d.rebound) + ": a velocity change of ") +
                       fourDigits(study::velocityInUnits(d.dv, c.units)) + "\u00a0" + design::velocityUnit(c.units);
    }
    f.modes = modalTexts(c);
    // A record and peaks exist only for an Ok status. Other statuses take their words from
    // statusWords.
    f.recordKnown = r.status == Status::Ok;
    f.noRecord = study::statusWords(r.status).noPeaks;
    f.timeStep = timeText(r.dt);
    f.steps = r.nt;
    // The last time is (nt - 1) times dt, counting the first step as time zero. For example, nt
    // 1001 and dt 1e-4 give 0.1.
    f.lastTime = timeText((Real(static_cast<double>(r.nt - 1)) * Real(r.dt)).value);
    // As a reader of pexmoor's files finds them, from the written digits.
    if (f.recordKnown) writtenPeaks(r, f.quantity);
    return f;
}

// Rebuilds the command line in a form a shell takes back. argv[0] is replaced by the program's
// name, each argument is shortened, and any argument with a character outside the listed set is
// single-quoted.
std::string commandText(int argc, const char* const* argv)
{
    std::string text = "pexmoor-sweep";
    for (int i = 1; i < argc; ++i) {
        // An argument as long as a title is at most, the rest of it cut: a
        // long title or long names keep the report on its pages.
        const std::string shown = companion::shortenedText(argv[i], companion::kMostTitle);
        const std::string_view arg = shown;
        // An empty argument is not plain, so it is written as ''.
        const bool plain = !arg.empty() && arg.find_first_not_of(
                                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                               "0123456789_./:,=+-%@") == std::string_view::npos;
        text += ' ';
        if (plain) {
            text += arg;
            continue;
        }
        text += '\'';
        // A quote inside closes the quoting, writes an escaped quote and reopens it, so it's
        // becomes 'it'\''s'.
        for (char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

// Only addresses are kept, so the grid and the options must outlive every later call to write.
void SweepReport::start(const Grid& grid, const SweepOptions& options, int argc, const char* const* argv)
{
    grid_ = &grid;
    options_ = &options;
    command_ = "Command: <code>" + htmlText(commandText(argc, argv)) + "</code>";
}

void SweepReport::add(const CaseResult& r)
{
    // Every case is counted and its status tallied, but only the first kMostReportRows results are
    // kept. Beyond that cap the study report points to the CSV instead of a table.
    ++cases_;
    ++statusCount_[static_cast<int>(r.status)];
    if (kept_.size() < kMostReportRows) kept_.push_back(r);
}

std::string SweepReport::write(const std::string& picture, const std::string& noPicture, const std::string& date) const
{
    companion::ReportHead head;
    head.program = "pexmoor-sweep";
    head.date = date;
    head.source = command_;
    // One case is reported as one, judged against its limits when it has them.
    const bool one = grid_->varied().empty() && cases_ == 1;
    // A given title wins. After it come the spectra title when a spectra caption was set, then the
    // one-case title, then the design title, then the plain study title.
    head.title = !options_->title.empty()          ? options_->title
                 : one && !spectraCaption_.empty() ? "Shock response spectra of one case of the two-mass system"
                 : one                             ? "One case of the two-mass system under a half-sine base pulse"
                 : design_ != nullptr
                     ? "The design answer of a study of " + std::to_string(grid_->cases()) + " cases"
                     : "A study of " + std::to_string(grid_->cases()) + " cases of the two-mass system";
    return one ? oneCase(picture, noPicture, head) : studyReport(picture, noPicture, head);
}

namespace {

// The verdict on one case: each limit met or failed, with its peak or its
// margin (and with `breakpoints`, a spectrum's curve as given).
std::string verdictText(const design::Judged& row, const std::vector<design::Limit>& limits, UnitSystem units,
                        bool breakpoints)
{
    // A case without peaks gets no verdict on any limit, and its limits are not looked at.
    if (row.status != Status::Ok) return "No verdict: the case has no peaks to judge against its limits.";
    // One sentence: how many limits fail, then each limit with its peak and
    // margin (the limit less the peak, over the limit).
    int fails = 0;
    std::string each;
    for (const design::Limit& l : limits) {
        const bool holds = design::holdsLimit(row, l);
        fails += holds ? 0 : 1;
        std::string points;
        // Breakpoints are listed only when asked; otherwise the loop condition stops at once. Each
        // pair reads as frequency in Hz then level in G, and the last pair closes the parenthesis.
        for (std::size_t k = 0; breakpoints && k < l.curve.freq.size(); ++k) {
            points += std::string(k == 0 ? " (breakpoints " : ", ") + pageNumber(l.curve.freq[k]) + "\u00a0Hz " +
                      pageNumber(l.curve.g[k]) + "\u00a0G" + (k + 1 == l.curve.freq.size() ? ")" : "");
        }
        // A spectrum limit reports its judged text from the magnitude and frequency in the row. A
        // peak limit reports its peak with unit and its margin in percent.
        each += std::string(each.empty() ? "" : "; ") + htmlText(design::limitText(l, units)) + points + " " +
                (holds ? "meets" : "<span class=\"bad\">fails</span>") + ", " +
                (design::isSpectrum(l.quantity)
                     ? htmlText(design::judgedText(l.quantity, row.magnitude[l.quantity], row.hz[l.quantity], units))
                     : htmlText(design::peakWithUnit(l.quantity, row.magnitude[l.quantity], units)) + ", margin " +
                           pageNumber(design::marginPercent(l, row.magnitude[l.quantity])) + "\u00a0%");
    }
    const std::size_t n = limits.size();
    // The wording follows the count: one limit is "its limit", two are "both limits", and five are
    // "all 5 limits".
    const std::string all = n == 1 ? "its limit" : n == 2 ? "both limits" : "all " + std::to_string(n) + " limits";
    // A failing case names the count, so 2 fails among 3 limits read "fails 2 of 3 limits"; with a
    // single limit it is "fails its limit".
    return "<strong>" +
           (fails == 0 ? "The case meets " + all
            : n == 1   ? std::string("The case fails its limit")
                       : "The case fails " + std::to_string(fails) + " of " + std::to_string(n) + " limits") +
           ":</strong> " + each + ".";
}

}  // namespace

std::string SweepReport::oneCase(const std::string& picture, const std::string& noPicture,
                                 const companion::ReportHead& head) const
{
    // The one-case report reads the first kept result, so at least one case must have been added
    // before write.
    companion::CaseFacts f = caseFacts(kept_.front(), *options_);
    f.picture = picture;
    // A positive until means the picture shows only the start of the record, so the caption gives
    // its length in ms; 0.05 reads as 50 ms.
    f.pictureCaption =
        picture.empty() ? htmlText(noPicture)
        : options_->until > 0.0
            ? "The first " + fourDigits((Real(options_->until) * 1000.0).value) +
                  " ms of the record, as pexmoor computes it; the base pulse dotted with the accelerations."
            : std::string("The record as pexmoor computes it; the base pulse dotted with the accelerations.");
    // When a picture was drawn and a spectra caption exists, that caption replaces the record
    // captions.
    if (!picture.empty() && !spectraCaption_.empty()) f.pictureCaption = htmlText(spectraCaption_);
    // A design with limits takes precedence; the spectra judgements are used only when there is
    // none.
    if (design_ != nullptr && !design_->question().limits.empty()) {
        verdict(f);
    } else if (!spectraJudged_.empty()) {
        // The spectra against their curves, each with its breakpoints.
        std::vector<design::Limit> limits;
        // The judged spectra are packed into one row so verdictText can treat them as limits. Each
        // exceedance stands as the magnitude of its quantity, with its frequency.
        design::Judged row = design::emptyRow(1, 0.0);
        row.status = kept_.front().status;
        for (const SpectrumJudged& j : spectraJudged_) {
            limits.push_back(j.limit);
            row.magnitude[j.limit.quantity] = j.exceedance;
            row.hz[j.limit.quantity] = j.hz;
        }
        // The true argument lists each curve's breakpoints.
        f.verdict = verdictText(row, limits, options_->units, true);
    }
    return companion::caseReport(head, f);
}

void SweepReport::verdict(companion::CaseFacts& f) const
{
    const design::Design& d = *design_;
    // Judges the design's first row against the question's limits, without breakpoints.
    f.verdict = verdictText(d.rows().front(), d.question().limits, options_->units, false);
}

std::string SweepReport::studyReport(const std::string& picture, const std::string& noPicture,
                                     const companion::ReportHead& head) const
{
    const SweepOptions& o = *options_;
    const bool english = o.units == kEnglish;
    const companion::ReadingUnits units{english};
    const std::string names[2] = {massName(o, 0), massName(o, 1)};
    companion::ReportPage page(head.title);
    companion::reportHead(page, head);
    if (design_ != nullptr) {
        // The verdict first, in the answer's own words: where every limit
        // holds and the best.
        std::string said;
        // Only lines beginning with "Every limit holds" or "Best, " reach the verdict, joined by
        // "; ". The map's first line is replaced by a count.
        for (const std::string& line : linesOf(design::answerText(*design_, o.notes))) {
            // A map's rows follow its first line: counted here, listed in the answer.
            if (line.rfind("Every limit holds, for each ", 0) == 0) {
                std::size_t somewhere = 0;
                // A map row counts when the all list from its along holds() is not empty. The
                // second still-varied parameter is the one across the map.
                for (const design::MapRow& m : design_->map()) somewhere += m.along->holds().all.empty() ? 0 : 1;
                const Parameter across = design_->stillVaried()[1];
                said += (said.empty() ? "" : "; ") + std::string("Every limit holds somewhere along ") +
                        parameterName(design_->stillVaried()[0]) + " for " + std::to_string(somewhere) + " of " +
                        std::to_string(design_->map().size()) + " values of " + parameterName(across) +
                        " (the answer below gives where)";
            } else if (line.rfind("Every limit holds", 0) == 0 || line.rfind("Best, ", 0) == 0) {
                said += (said.empty() ? "" : "; ") + line;
            }
        }
        if (!said.empty()) page.paragraph("<strong>" + htmlText(said) + ".</strong>", "verdict");
    }

    page.heading("Inputs");
    companion::HtmlTable inputs;
    inputs.head = {"option", "values as given", "unit", "values"};
    inputs.numeric = {false, false, false, true};
    for (Parameter p : o.order) {
        inputs.rows.push_back({htmlText(std::string("--") + parameterName(p)), htmlText(o.values[p].text()),
                               unitOf(p, english), std::to_string(o.values[p].size())});
    }
    // The drop options appear only when written, each as one row with its own text and a count of
    // 1.
    const std::pair<const char*, const std::string*> drop[] = {
        {"--drop", &o.drop.heightText}, {"--rebound", &o.drop.reboundText}, {"--dv", &o.drop.dvText}};
    for (const auto& [name, text] : drop) {
        if (!text->empty()) inputs.rows.push_back({name, htmlText(*text), "as written", "1"});
    }
    // For example: "Metric units, the model in matrix form. 120 cases".
    std::string caption = std::string(english ? "English units" : "Metric units") + ", the model in " +
                          (o.chain ? "chain form: " + htmlText(names[0]) + " on the base through k1, " +
                                         htmlText(names[1]) + " on " + htmlText(names[0]) + " through k2"
                                   : std::string("matrix form")) +
                          ". " + std::to_string(grid_->cases()) + (grid_->cases() == 1 ? " case" : " cases");
    // With shards, grid_->cases() is the whole study's count, while cases_ counts only the results
    // this report received.
    if (o.shards > 1) {
        caption += ", of which this report holds the " + std::to_string(cases_) + " of shard " +
                   std::to_string(o.shard) + "/" + std::to_string(o.shards);
    }
    std::string statuses;
    // Statuses are listed in this fixed order and only those seen, so 98 Ok and 2 Refused cases
    // give two entries, Ok first.
    for (Status s : {Status::Ok, Status::Refused, Status::NoSteps, Status::NotFinite}) {
        const std::uint64_t n = statusCount_[static_cast<int>(s)];
        if (n > 0) statuses += (statuses.empty() ? "" : ", ") + std::to_string(n) + " " + statusText(s);
    }
    inputs.caption = caption + ": " + statuses + ".";
    page.table(inputs);
    if (o.drop.given) {
        page.paragraph(htmlText(design::dropText(o) + ". Each pulse has the drop's velocity change: amp = " +
                                "\u03c0\u00b7\u0394V / (2\u00b7dur)."));
    }

    if (design_ != nullptr) answerSection(page);

    if (!picture.empty()) {
        page.picture(picture, design_ != nullptr && !design_->question().limits.empty()
                                  ? std::string("The design curves with the limits drawn across them.")
                                  : std::string("The largest magnitude of each quantity of each case."));
    } else {
        page.paragraph(htmlText("No picture: " + noPicture), "note");
    }

    // An enveloped design shows its envelope rows instead of the cases table, and the report ends
    // there.
    if (design_ != nullptr && design_->enveloped()) {
        envelopeTable(page);
        companion::methodSection(page, "Each case has the time step and record length pexmoor would choose for it.");
        return page.finish();
    }
    page.heading("Cases");
    // Past the cap no table is built, since kept_ holds only the first kMostReportRows results.
    if (cases_ > kMostReportRows) {
        page.paragraph("The study has " + std::to_string(cases_) + " cases, more than the " +
                           std::to_string(kMostReportRows) +
                           " rows a report holds: the table of every case is the sweep's CSV (<code>--csv "
                           "FILE</code>).",
                       "note");
    } else {
        companion::HtmlTable t;
        t.kind = "cases";
        t.head = {"case"};
        for (Parameter p : grid_->varied()) {
            const std::string unit = shownUnit(p, english);
            t.head.push_back(htmlText(parameterName(p)) + (unit.empty() ? "" : " (" + unit + ")"));
        }
        const std::string d = units.displacement();
        for (const std::string& h :
             {std::string("fn1 (Hz)"), std::string("fn2 (Hz)"), std::string("status"),
              "|displ.| " + htmlText(names[0]) + " (" + d + ")", "|displ.| " + htmlText(names[1]) + " (" + d + ")",
              "|defl.| (" + d + ")", "|acc.| " + htmlText(names[0]) + " (G)", "|acc.| " + htmlText(names[1]) + " (G)",
              "gain " + htmlText(names[0]), "gain " + htmlText(names[1])}) {
            t.head.push_back(h);
        }
        t.numeric.assign(t.head.size(), true);
        // The status column is the only text column. It sits after the case number, the varied
        // parameters and the two frequencies.
        t.numeric[1 + grid_->varied().size() + 2] = false;
        for (const CaseResult& r : kept_) {
            std::vector<std::string> row = {std::to_string(r.inputs.number)};
            for (Parameter p : grid_->varied()) {
                // The case's value of each varied parameter is found by position: indexOf gives,
                // from the case number, the index into that parameter's value list.
                row.push_back(shownValue(p, o.values[p].at(grid_->indexOf(p, r.inputs.number)), english));
            }
            row.push_back(fourDigits(r.fn[0]));
            row.push_back(fourDigits(r.fn[1]));
            row.push_back(statusText(r.status));
            // Cases that are not Ok leave their peak cells blank. q < 3 reads the first three
            // quantities as lengths, matching the header's two displacements and deflection.
            for (int q = 0; q < kQuantityCount; ++q) {
                const std::string written = valueText(r.quantity[q].largestMagnitude());
                row.push_back(r.status != Status::Ok ? ""
                              : q < 3                ? companion::readDisplacement(written, units)
                                                     : companion::readAcceleration(written, units));
            }
            for (int m = 0; m < 2; ++m) {
                const std::string written = valueText(r.quantity[kAcceleration1 + m].largestMagnitude());
                // Gain relates the written peak acceleration to this case's own pulse amplitude,
                // through readAmplification.
                row.push_back(r.status != Status::Ok ? "" : companion::readAmplification(written, r.inputs.amp));
            }
            t.rows.push_back(row);
        }
        t.caption =
            "The largest magnitude of each quantity over the record, rounded to 4 significant digits from the "
            "digits pexmoor would write (%10.4e); gain is the shock amplification, the largest |acceleration| over "
            "the pulse amplitude. The CSV holds every digit.";
        page.table(t);
    }
    companion::methodSection(page, "Each case has the time step and record length pexmoor would choose for it.");
    return page.finish();
}

void SweepReport::answerSection(companion::ReportPage& page) const
{
    const design::Design& d = *design_;
    const SweepOptions& o = *options_;
    const bool english = o.units == kEnglish;
    const companion::ReadingUnits units{english};
    const std::string names[2] = {massName(o, 0), massName(o, 1)};
    const design::Question& q = d.question();

    page.heading("The question");
    companion::HtmlTable asked;
    for (const design::Limit& l : q.limits) {
        // Spectrum limits show their curve's breakpoints. Every other limit shows its quantity and
        // its value in the reader's units.
        if (design::isSpectrum(l.quantity)) {
            // The curve's breakpoints, as read.
            std::string points;
            for (std::size_t k = 0; k < l.curve.freq.size(); ++k) {
                points += std::string(k == 0 ? "" : ", ") + pageNumber(l.curve.freq[k]) + "\u00a0Hz " +
                          pageNumber(l.curve.g[k]) + "\u00a0G";
            }
            asked.rows.push_back({"limit", htmlText(design::limitText(l, o.units)) + " (<code>--limit " +
                                               htmlText(l.written) + "</code>); breakpoints: " + points});
            continue;
        }
        asked.rows.push_back({"limit", companion::quantityName(l.quantity, names, units) + " at most " +
                                           readPeak(l.quantity, l.value, units) + " (<code>--limit " +
                                           htmlText(l.written) + "</code>)"});
    }
    if (d.enveloped()) {
        asked.rows.push_back({"worst over", "every value of <code>--" + htmlText(parameterName(q.worst)) + " " +
                                                htmlText(o.values[q.worst].text()) +
                                                "</code> at once: each peak the largest over them"});
    }
    for (const design::Band& b : q.bands) {
        asked.rows.push_back({"worst over a band", "<code>--band " + htmlText(b.written) +
                                                       "</code>: each peak the largest anywhere in it (" +
                                                       std::to_string(q.bandSamples) +
                                                       " samples a band, each largest value refined)"});
    }
    // kNoQuantity means no best was asked. A spectrum best seeks the largest margin below its
    // curve, and a peak best the smallest peak.
    if (q.best != design::kNoQuantity) {
        asked.rows.push_back({"best", design::isSpectrum(q.best)
                                          ? "the largest margin of the " + htmlText(design::quantityName(q.best)) +
                                                " spectrum below its curve that meets every limit"
                                          : "the smallest " + companion::quantityName(q.best, names, units) +
                                                " that meets every limit"});
    }
    page.table(asked);

    page.heading("The answer");
    // The answer as pexmoor-sweep prints it, line by line.
    std::string answer;
    // Each line is escaped, and the pre keeps the answer's line breaks as printed.
    for (const std::string& line : linesOf(design::answerText(d, options_->notes))) answer += htmlText(line) + "\n";
    page.raw("<pre class=\"answer\">" + answer + "</pre>\n");

    const design::Best& best = d.best();
    // Without a best there is no peaks table, and the section ends after the answer.
    if (!best.found) return;
    // A best on a crossing is given as the answer prints it: at its printed
    // value, with the peaks computed there.
    const design::ShownEnd* onEnd = d.bestOnEnd();
    // When the best lies on a crossing, the row computed at its printed value is used, so the
    // table agrees with the answer's text.
    const design::Judged& bestRow = onEnd != nullptr ? onEnd->row : best.row;
    page.heading("The best case's peaks");
    companion::HtmlTable t;
    t.kind = "peaks";
    t.head = {"quantity", "largest magnitude", "limit", "margin"};
    t.numeric = {false, true, true, true};
    for (int quantity = 0; quantity < kQuantityCount; ++quantity) {
        const Quantity qq = static_cast<Quantity>(quantity);
        std::vector<std::string> row = {companion::quantityName(quantity, names, units),
                                        readPeak(qq, bestRow.magnitude[quantity], units), "", ""};
        for (const design::Limit& l : q.limits) {
            if (l.quantity != qq) continue;
            row[2] = readPeak(qq, l.value, units);
            // The margin is (limit - peak) / limit in percent, so a limit of 14 and a peak of 10.5
            // give 25 %. A negative margin is marked bad. With two limits on one quantity, the
            // later one fills these cells.
            const double margin = (((Real(l.value) - Real(bestRow.magnitude[quantity])) / Real(l.value)) * 100.0).value;
            row[3] = std::string("<span class=\"") + (margin >= 0.0 ? "good" : "bad") + "\">" + fourDigits(margin) +
                     "\u00a0%</span>";
        }
        t.rows.push_back(row);
    }
    // Spectrum limits get rows of their own, with the margin in dB from marginDb; zero or more is
    // marked good.
    for (const design::Limit& l : q.limits) {
        if (!design::isSpectrum(l.quantity)) continue;
        const double m = bestRow.magnitude[l.quantity];
        const double db = design::marginDb(m);
        t.rows.push_back({htmlText(design::quantityName(l.quantity)),
                          htmlText(design::judgedText(l.quantity, m, bestRow.hz[l.quantity], o.units)),
                          htmlText(l.source) + (l.marginDb > 0.0 ? " less " + pageNumber(l.marginDb) + "\u00a0dB" : ""),
                          std::string("<span class=\"") + (db >= 0.0 ? "good" : "bad") + "\">" + fourDigits(db) +
                              "\u00a0dB</span>"});
    }
    std::string where;
    // A refined best lies between grid values, so it is placed by value: from the crossing when
    // there is one, plus the across value of its map row when it is in a map. Otherwise each
    // still-varied value is looked up from the best row's number.
    if (best.refined) {
        const Parameter p = d.stillVaried()[0];
        where = htmlText(parameterName(p)) + " = " +
                shownValue(p, onEnd != nullptr ? onEnd->value : best.row.x, english) + " " + shownUnit(p, english);
        if (best.inMap) {
            const Parameter across = d.stillVaried()[1];
            const std::string unit = shownUnit(across, english);
            where += ", " + htmlText(parameterName(across)) + " = " +
                     shownValue(across, d.map()[best.mapIndex].value, english) + (unit.empty() ? "" : " " + unit);
        }
        where += ", refined between the grid's values";
    } else {
        for (Parameter p : d.stillVaried()) {
            where += (where.empty() ? "" : ", ") + htmlText(parameterName(p)) + " = " +
                     shownValue(p, d.rowValue(p, best.row.number), english) + " " + shownUnit(p, english);
        }
        where += std::string(where.empty() ? "" : "; ") + (d.enveloped() ? "envelope row " : "case ") +
                 std::to_string(best.row.number);
    }
    t.caption = "At " + where +
                (d.enveloped() ? "; each peak the worst over --" + htmlText(parameterName(q.worst)) + "." : ".") +
                " The margin is the limit less the peak, over the limit.";
    page.table(t);
}

void SweepReport::envelopeTable(companion::ReportPage& page) const
{
    const design::Design& d = *design_;
    const SweepOptions& o = *options_;
    const bool english = o.units == kEnglish;
    const companion::ReadingUnits units{english};
    const std::string names[2] = {massName(o, 0), massName(o, 1)};
    page.heading("The envelope");
    // Too many rows: the table is skipped and a note points to the envelope CSV.
    if (d.rows().size() > kMostReportRows) {
        page.paragraph("The envelope has " + std::to_string(d.rows().size()) + " rows, more than the " +
                           std::to_string(kMostReportRows) +
                           " a report holds: <code>--envelope FILE</code> writes them all as CSV.",
                       "note");
        return;
    }
    companion::HtmlTable t;
    t.kind = "cases";
    t.head = {"row"};
    for (Parameter p : d.stillVaried()) {
        const std::string unit = shownUnit(p, english);
        t.head.push_back(htmlText(parameterName(p)) + (unit.empty() ? "" : " (" + unit + ")"));
    }
    for (int q = 0; q < kQuantityCount; ++q) t.head.push_back(companion::quantityName(q, names, units));
    const bool limits = !d.question().limits.empty();
    if (limits) t.head.push_back("meets the limits");
    t.numeric.assign(t.head.size(), true);
    for (const design::Judged& row : d.rows()) {
        std::vector<std::string> cells = {std::to_string(row.number)};
        for (Parameter p : d.stillVaried()) cells.push_back(shownValue(p, d.rowValue(p, row.number), english));
        for (int q = 0; q < kQuantityCount; ++q) {
            // A row that is not Ok shows its status in every quantity cell.
            cells.push_back(row.status == Status::Ok ? readPeak(static_cast<Quantity>(q), row.magnitude[q], units)
                                                     : statusText(row.status));
        }
        // Rows with no peaks show "-" rather than yes or no.
        if (limits) cells.push_back(row.status != Status::Ok ? "-" : row.meets ? "yes" : "no");
        t.rows.push_back(cells);
    }
    t.caption = "Each row's peaks are the largest magnitudes over every value of --" +
                htmlText(parameterName(d.question().worst)) +
                ", rounded to 4 significant digits from the digits pexmoor would write (%10.4e).";
    page.table(t);
}

}  // namespace pexmoor::sweep
