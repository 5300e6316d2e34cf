/*
 * Gathers a run's model inputs from the modal texts, its damping and pulse from the options, and
 * its whole-record extremes and picture into CaseFacts, then hands them with a page head to
 * companion::caseReport. pulseAmplitude and checkAmplitude treat an amplitude given in G alike: it
 * is converted only for a metric run, and checked only in that case.
 */
#include "plot/run_report.h"

#include "companion/report_numbers.h"
#include "numeric/number_format.h"
#include "record/formats.h"

namespace pexmoor::plot {

namespace {

using companion::htmlText;

// The deflection is no file's own: it gets the files' form, %10.4e.
std::string writtenText(const Extreme& e)
{
    // A stored text holds the file's own digits; an empty one, as for the deflection, is rendered
    // instead.
    if (e.text[0] != '\0') return e.text;
    char text[kMaxNumberText];
    return std::string(text, renderExponent(text, e.value, kValueWidth, kValuePrecision));
}

}  // namespace

double pulseAmplitude(const PlotOptions& options, const Units& units)
{
    const bool inG = options.amp.suffix == study::Suffix::Gravity;
    // An English run keeps G, its accelerations' unit; a metric run multiplies a G amplitude by
    // kStandardGravity once, so 2 G becomes twice that in m/sec^2.
    return inG && units.system != kEnglish ? (Real(options.amp.value) * kStandardGravity).value : options.amp.value;
}

bool checkAmplitude(const PlotOptions& options, const Units& units, std::string& message)
{
    // Only an amplitude in G for a metric run is converted, so only that case can fail.
    if (!options.pulseGiven || options.amp.suffix != study::Suffix::Gravity || units.system == kEnglish) return true;
    study::Values amp;
    std::string why;
    // The text is parsed and resolved again as the sweep does, so the message is the sweep's own.
    if (amp.parse(options.ampText, study::Suffix::Gravity, why) && amp.resolve(kStandardGravity, why)) return true;
    message = "--amp " + options.ampText + ": " + why;
    return false;
}

std::string runReport(const Record& record, const Units& units, const PlotOptions& options,
                      const companion::ModalTexts& modes, const std::string& picture, const std::string& date)
{
    companion::CaseFacts f;
    f.names[0] = options.mass1;
    f.names[1] = options.mass2;
    companion::ModelInputs& in = f.inputs;
    in.english = units.system == kEnglish;
    // Only the diagonal entries and the [0][1] entries are taken from M and K.
    in.m11 = companion::writtenValue(modes.M[0][0]);
    in.m12 = companion::writtenValue(modes.M[0][1]);
    in.m22 = companion::writtenValue(modes.M[1][1]);
    in.k11 = companion::writtenValue(modes.K[0][0]);
    in.k12 = companion::writtenValue(modes.K[0][1]);
    in.k22 = companion::writtenValue(modes.K[1][1]);
    in.massUnit = in.english ? "lbf sec\u00b2/in" : "kg";
    in.massNote = "Masses and stiffnesses as quelby.out stores them, to 4 decimals.";
    in.dampingKnown = options.zetaGiven;
    in.zeta1 = in.zeta2 = options.zeta.value;
    in.pulseKnown = options.pulseGiven;
    in.dur = options.dur.value;
    in.amp = pulseAmplitude(options, units);
    // The sentence names what is missing: with neither given it ends "--zeta, --dur and --amp.",
    // with only the pulse missing "--dur and --amp.".
    if (!options.zetaGiven || !options.pulseGiven) {
        in.missing =
            std::string("The run's files hold neither the damping nor the pulse: pexmoor-plot takes them as ") +
            (options.zetaGiven ? "" : "--zeta") + (options.zetaGiven || options.pulseGiven ? "" : ", ") +
            (options.pulseGiven ? "" : "--dur and --amp") + ".";
    }
    f.modes = modes;

    f.recordKnown = true;
    f.timeStep = record.timeStep;
    f.steps = record.lines;
    f.lastTime = record.lastTime;
    // The report's peaks come from the whole record, not from the shown window.
    for (int q = 0; q < companion::kReportQuantities; ++q) {
        const CurveSummary& c = record.curves[q];
        companion::WrittenExtremes& e = f.quantity[q];
        // A quantity counts as finite only if it has some finite value and none that is not
        // finite.
        e.finite = c.anyFinite && !c.anyNonFinite;
        e.notFiniteFrom = c.nonFiniteFrom;
        e.largest = writtenText(c.largest);
        e.largestTime = c.largest.time;
        e.smallest = writtenText(c.smallest);
        e.smallestTime = c.smallest.time;
    }
    f.picture = picture;
    // A windowed picture states its span in ms: a shownUntil of 0.05 sec is passed to fourDigits
    // as 50.
    f.pictureCaption =
        (record.windowed
             ? "The first " + companion::fourDigits((Real(record.shownUntil) * 1000.0).value) + " ms of the record"
             : std::string("The whole record, as rel_disp.out and accel.out hold it")) +
        (options.pulseGiven ? "; the base pulse dotted with the accelerations." : ".");

    companion::ReportHead head;
    head.title = options.title;
    head.program = "pexmoor-plot";
    head.date = date;
    // The working folder "." is named in words; any other folder is escaped for HTML.
    head.source = "The run's files read in <b>" +
                  htmlText(options.folder == "." ? std::string("the working folder") : options.folder) +
                  "</b>: rel_disp.out, accel.out, quelby.out.";
    return companion::caseReport(head, f);
}

}  // namespace pexmoor::plot
