// pexmoor-plot: the picture, the peaks and a CSV of a pexmoor run's time histories.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "companion/entry.h"
#include "companion/input_platform.h"
#include "companion/outputs.h"
#include "companion/report_page.h"
#include "companion/spectrum_picture.h"
#include "companion/xml_text.h"
#include "numeric/people.h"
#include "numeric/version.h"
#include "plot/csv_writer.h"
#include "plot/modal_record.h"
#include "plot/options.h"
#include "plot/peak_table.h"
#include "plot/record.h"
#include "plot/record_spectra.h"
#include "plot/run_report.h"
#include "plot/svg_writer.h"
#include "plot/units.h"
#include "record/formats.h"
#include "study/spectrum_table.h"

namespace {

using pexmoor::companion::kFailed;
using pexmoor::companion::kSuccess;
using pexmoor::companion::kWrongUsage;

// What the picture and the report shorten is said on standard error.
void noteShortened(const pexmoor::plot::PlotOptions& options)
{
    using pexmoor::companion::kMostName;
    using pexmoor::companion::kMostTitle;
    using pexmoor::companion::shortenedText;
    // The title counts as shortened when shortenedText gives back anything but the title itself;
    // the note then states the limit kMostTitle, not the title's own length.
    if (shortenedText(options.title, kMostTitle) != options.title) {
        std::fprintf(stderr, "pexmoor-plot: note: the title is shown shortened to %zu characters\n", kMostTitle);
    }
    // Both mass names go through the same test, iterated through pointers to the option strings.
    for (const std::string* name : {&options.mass1, &options.mass2}) {
        if (shortenedText(*name, kMostName) != *name) {
            // The note prints the name in its shortened form, the way the picture and the report
            // will show it.
            std::fprintf(stderr, "pexmoor-plot: note: the name %s is shown shortened to %zu characters\n",
                         shortenedText(*name, kMostName).c_str(), kMostName);
        }
    }
}

// Each failure of the companion ends here: one line on standard error after the program's name,
// and the status handed back for the caller to return. kFailed unless a check passes its own
// status, such as kWrongUsage.
int fail(const std::string& message, int status = kFailed)
{
    std::fprintf(stderr, "pexmoor-plot: %s\n", message.c_str());
    return status;
}

// --srs: the spectra of the record, to --csv or standard output, and with -o
// their picture.
int spectra(const pexmoor::plot::PlotOptions& options, const std::string& displacementPath,
            const std::string& accelerationPath, const std::string& resultsPath)
{
    using namespace pexmoor::plot;
    // The run's three files are registered as inputs, so that check can refuse an output that
    // would replace one of them.
    pexmoor::companion::Outputs outputs;
    for (const std::string& input : {displacementPath, accelerationPath, resultsPath}) outputs.addInput(input);
    // -1 stands for an output not asked for; every later write tests the index first.
    const int picture = options.picture.empty() ? -1 : outputs.addOutput(options.picture);
    const int csvOutput = options.csv.empty() ? -1 : outputs.addOutput(options.csv);
    std::string message;
    // The check comes before anything is read or computed, and its own status is returned rather
    // than kFailed.
    if (const int status = outputs.check(message); status != kSuccess) return fail(message, status);

    Units units;
    if (!readUnits(resultsPath, resultsPath, units, message)) return fail(message);
    // readUnits can succeed and still know no units. The spectra cannot be scaled without them, so
    // that is a failure here.
    if (!units.known) {
        return fail(resultsPath +
                    " is not readable or holds no total modal mass line: the spectra need the run's units from it");
    }
    // An amplitude the units do not allow is treated like a bad option: the hint to --help follows
    // and the status is kWrongUsage.
    if (!checkAmplitude(options, units, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\nTry 'pexmoor-plot --help'.\n", message.c_str());
        return kWrongUsage;
    }
    Record record;
    const RecordFiles files{displacementPath, accelerationPath, displacementPath, accelerationPath};
    // No CSV writer is passed. Here the CSV is the spectra's table, not the record's columns.
    if (!readRecord(files, kPlotColumns, nullptr, record, message)) return fail(message);
    const double h = recordStep(record);
    // Written as !(h > 0.0) so that a NaN step fails along with a zero or negative one. A record
    // of a single line gives no step at all.
    if (!(h > 0.0)) return fail("the record has " + std::to_string(record.lines) + " line: no step, no spectrum");

    const pexmoor::design::SpectrumReading& asked = options.spectrum;
    pexmoor::SpectrumSettings settings;
    // Damping ratio from the quality factor: Q = 10 gives zeta = 1 / (2 × 10) = 0.05.
    settings.zeta = 1.0 / (2.0 * asked.q);
    settings.kind = asked.kind;
    bool limited = false;
    // recordFrequencies builds the list from the asked range and the record's step. A range it
    // refuses is a usage error. limited only changes the wording of the summary line.
    if (!recordFrequencies(asked, h, settings.freq, limited, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\n", message.c_str());
        return kWrongUsage;
    }
    // The outputs are opened only after every check that can end in kWrongUsage has passed.
    if (!outputs.open(message)) return fail(message);
    pexmoor::ShockSpectra spectra;
    if (!recordSpectra(accelerationPath, accelerationPath, units, h, options.dur.value, pulseAmplitude(options, units),
                       settings, spectra, message)) {
        return fail(message);
    }
    std::fprintf(stderr,
                 "Spectra: %zu frequencies from %s to %s Hz at Q = %s; the record's step of %s sec gives them "
                 "within 0.5 %% up to %s Hz (26 samples a period of the oscillator)%s; the masses' input is their "
                 "record, 0 to %s sec, taken as ended after it; the base pulse ends with the pulse\n",
                 settings.freq.size(), pexmoor::glanceNumber(settings.freq.front(), 6).c_str(),
                 pexmoor::glanceNumber(settings.freq.back(), 6).c_str(), pexmoor::glanceNumber(asked.q, 6).c_str(),
                 pexmoor::glanceNumber(h, 4).c_str(), highestText(h).c_str(), limited ? ", the default's end" : "",
                 pexmoor::glanceNumber(spectra.inputEnd, 4).c_str());

    // pexmoor's record starts the free vibration at the pulse's end from the
    // state of its last step inside the pulse: where the end falls between
    // steps, the record's motion after it is not quite the exact one.
    const double pulseSteps = (options.dur.value - record.t0) / h;
    // Worked example: dur 0.011 sec, t0 0, h 0.0005 gives exactly 22 steps and no note. h 0.0003
    // gives 36.67, which is 0.33 from 37 and above 0.01, so the note is printed.
    const bool betweenSteps = std::fabs(pulseSteps - std::round(pulseSteps)) > 0.01;
    if (betweenSteps) {
        std::fprintf(stderr,
                     "pexmoor-plot: note: the pulse ends between the record's steps, and pexmoor's record starts the "
                     "free vibration from its last step inside the pulse: the masses' spectra are those of the "
                     "record, which may differ from pexmoor-sweep --srs's, of the exact motion, by about a per "
                     "cent\n");
    }
    // The table is built before toSpecificationUnits is applied to spectra, so whatever that call
    // changes reaches only the picture.
    const std::string table = pexmoor::study::spectrumTable(spectra, settings.kind, units.system);
    if (picture >= 0) {
        noteShortened(options);
        pexmoor::toSpecificationUnits(spectra, settings.kind, units.system);
        pexmoor::companion::SpectrumPage page;
        page.title = options.title;
        // In SI the amplitude is divided by standard gravity to be shown in G; in English units it
        // is taken as G already. For example, 490.3 m/s² / 9.80665 ≈ 50 G. The duration appears
        // ×1000 as ms.
        page.facts = "Q = " + pexmoor::labelNumber(asked.q) + "; the record's " + std::to_string(record.lines) +
                     " lines, a step of " + pexmoor::glanceNumber(h, 4) + " sec; the run's half-sine of " +
                     pexmoor::labelNumber(units.system == pexmoor::kEnglish
                                              ? pulseAmplitude(options, units)
                                              : pulseAmplitude(options, units) / pexmoor::kStandardGravity) +
                     " G for " + pexmoor::glanceNumber(options.dur.value * 1000.0, 6) + " ms";
        page.yTitle = std::string(pexmoor::study::spectrumQuantity(settings.kind)) + " (" +
                      pexmoor::study::spectrumUnit(settings.kind, units.system) + ")";
        // Slot 0 is the base pulse, and slots 1 and 2 are the masses in order. Their names are
        // shortened just as noteShortened reported.
        page.freq = spectra.freq;
        page.values[0] = spectra.base;
        page.values[1] = spectra.mass[0];
        page.values[2] = spectra.mass[1];
        page.names[0] = "base pulse";
        page.names[1] = pexmoor::companion::shortenedText(options.mass1, pexmoor::companion::kMostName);
        page.names[2] = pexmoor::companion::shortenedText(options.mass2, pexmoor::companion::kMostName);
        page.notes.push_back("Maximax of a one-mass oscillator. The masses' input is their record, 0 to " +
                             pexmoor::glanceNumber(spectra.inputEnd, 4) +
                             " sec, taken as ended after it; the base pulse ends with the pulse.");
        outputs.write(picture, pexmoor::companion::spectrumPicture(page));
    }
    // With --csv the table is one of the outputs. Otherwise it goes to standard output at once,
    // and a failed write or flush returns before commit is reached.
    if (csvOutput >= 0) outputs.write(csvOutput, table);
    if (csvOutput < 0 &&
        (std::fwrite(table.data(), 1, table.size(), stdout) != table.size() || std::fflush(stdout) != 0)) {
        return fail(std::string("cannot write the spectra to standard output: ") + std::strerror(errno));
    }
    // Commit comes last. Once it succeeds, nothing else can fail in this path.
    if (!outputs.commit(message)) return fail(message);
    return kSuccess;
}

}  // namespace

// Called by both platform entry points with the arguments as bytes. Its return value becomes the
// exit status unless an interrupt ends the program first.
int companionMain(int argc, char** argv)
{
    using namespace pexmoor::plot;
    using pexmoor::companion::platform::inFolder;
    PlotOptions options;
    std::string message;
    // A parse error is printed with the hint to --help, and nothing is registered or opened.
    if (!parseOptions(argc, argv, options, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\nTry 'pexmoor-plot --help'.\n", message.c_str());
        return kWrongUsage;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return kSuccess;
    }
    if (options.version) {
        std::printf("pexmoor-plot %s\n", pexmoor::kVersion);
        // The flush result decides the status, so a version line that could not be written counts
        // as a failure.
        return std::fflush(stdout) == 0 ? kSuccess : kFailed;
    }

    // Every output is checked against the inputs and each other before any
    // work, and all of them take their names together at the end.
    const std::string displacementPath = inFolder(options.folder, pexmoor::kDisplacementFileName);
    const std::string accelerationPath = inFolder(options.folder, pexmoor::kAccelerationFileName);
    const std::string resultsPath = inFolder(options.folder, pexmoor::kResultsFileName);
    // --srs takes its own path with its own outputs and checks. Nothing below applies to it.
    if (options.srs) return spectra(options, displacementPath, accelerationPath, resultsPath);
    pexmoor::companion::Outputs outputs;
    for (const std::string& input : {displacementPath, accelerationPath, resultsPath}) outputs.addInput(input);
    // Unlike --csv and --report, the picture is registered unconditionally on this path.
    const int picture = outputs.addOutput(options.picture);
    const bool withCsv = !options.csv.empty();
    const int csvOutput = withCsv ? outputs.addOutput(options.csv) : -1;
    const bool withReport = !options.report.empty();
    const int reportOutput = withReport ? outputs.addOutput(options.report) : -1;
    if (const int status = outputs.check(message); status != kSuccess) return fail(message, status);

    Units units;
    if (!readUnits(resultsPath, resultsPath, units, message)) return fail(message);
    // The report and a pulse in G need the run's units, which quelby.out tells.
    if (!units.known && (withReport || (options.pulseGiven && options.amp.suffix == pexmoor::study::Suffix::Gravity))) {
        // The message names whichever need set off the failure, with the report checked first.
        return fail(resultsPath + " is not readable or holds no total modal mass line: " +
                    (withReport ? "the report needs the run's units and modes from it"
                                : "an amplitude in G needs the run's units from it"));
    }
    if (!checkAmplitude(options, units, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\nTry 'pexmoor-plot --help'.\n", message.c_str());
        return kWrongUsage;
    }
    pexmoor::companion::ModalTexts modes;
    // The modal texts are read only for a report, and before the outputs are opened, so a failure
    // here returns with them unopened.
    if (withReport && !readModalTexts(resultsPath, resultsPath, modes, message)) return fail(message);
    if (!outputs.open(message)) return fail(message);
    std::optional<CsvWriter> csv;
    if (withCsv) {
        // The writer is built over the opened outputs and writes its header first. readRecord is
        // handed it below, before any of the record is read.
        csv.emplace(outputs, csvOutput);
        csv->header(units);
    }

    Record record;
    const RecordFiles files{displacementPath, accelerationPath, displacementPath, accelerationPath};
    if (!readRecord(files, kPlotColumns, withCsv ? &*csv : nullptr, record, message, options.until)) {
        return fail(message);
    }

    noteShortened(options);
    // The pulse is drawn only when it was given on the command line; otherwise svgPicture receives
    // null.
    const BasePulse pulse{options.dur.value, pulseAmplitude(options, units)};
    const std::string svg =
        svgPicture(record, units, options.title, {options.mass1, options.mass2}, options.pulseGiven ? &pulse : nullptr);
    // The same svg text is both the picture file and the text passed to runReport.
    outputs.write(picture, svg);
    if (withReport) {
        std::string warning;
        // A warning from reportDate is only noted; the report is still written with the date
        // given.
        const std::string date = pexmoor::companion::reportDate(warning);
        if (!warning.empty()) std::fprintf(stderr, "pexmoor-plot: %s\n", warning.c_str());
        outputs.write(reportOutput, runReport(record, units, options, modes, svg, date));
    }
    if (!outputs.commit(message)) return fail(message);

    // The peaks and the output names are printed only after commit, so they name files that are
    // already in place.
    std::string report = peakTable(record, units, options.folder);
    report += "\nPicture: " + options.picture + "\n";
    if (withCsv) report += "CSV: " + options.csv + "\n";
    if (withReport) report += "Report: " + options.report + "\n";
    std::fputs(report.c_str(), stdout);
    // ferror also catches a failed fputs whose flush happened to succeed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("cannot write the peaks to standard output: ") + std::strerror(errno));
    }
    return kSuccess;
}
