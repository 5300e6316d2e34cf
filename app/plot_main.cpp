// pexmoor-plot: the picture, the peaks and a CSV of a pexmoor run's time histories.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "companion/entry.h"
#include "companion/input_platform.h"
#include "companion/outputs.h"
#include "companion/report_page.h"
#include "companion/xml_text.h"
#include "numeric/version.h"
#include "plot/csv_writer.h"
#include "plot/modal_record.h"
#include "plot/options.h"
#include "plot/peak_table.h"
#include "plot/record.h"
#include "plot/run_report.h"
#include "plot/svg_writer.h"
#include "plot/units.h"
#include "record/formats.h"

namespace {

using pexmoor::companion::kFailed;
using pexmoor::companion::kSuccess;
using pexmoor::companion::kWrongUsage;

int fail(const std::string& message, int status = kFailed)
{
    std::fprintf(stderr, "pexmoor-plot: %s\n", message.c_str());
    return status;
}

}  // namespace

int companionMain(int argc, char** argv)
{
    using namespace pexmoor::plot;
    using pexmoor::companion::platform::inFolder;
    PlotOptions options;
    std::string message;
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
        return std::fflush(stdout) == 0 ? kSuccess : kFailed;
    }

    // Every output is checked against the inputs and each other before any
    // work, and all of them take their names together at the end.
    const std::string displacementPath = inFolder(options.folder, pexmoor::kDisplacementFileName);
    const std::string accelerationPath = inFolder(options.folder, pexmoor::kAccelerationFileName);
    const std::string resultsPath = inFolder(options.folder, pexmoor::kResultsFileName);
    pexmoor::companion::Outputs outputs;
    for (const std::string& input : {displacementPath, accelerationPath, resultsPath}) outputs.addInput(input);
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
        return fail(resultsPath + " is not readable or holds no total modal mass line: " +
                    (withReport ? "the report needs the run's units and modes from it"
                                : "an amplitude in G needs the run's units from it"));
    }
    if (!checkAmplitude(options, units, message)) {
        std::fprintf(stderr, "pexmoor-plot: %s\nTry 'pexmoor-plot --help'.\n", message.c_str());
        return kWrongUsage;
    }
    pexmoor::companion::ModalTexts modes;
    if (withReport && !readModalTexts(resultsPath, resultsPath, modes, message)) return fail(message);
    if (!outputs.open(message)) return fail(message);
    std::optional<CsvWriter> csv;
    if (withCsv) {
        csv.emplace(outputs, csvOutput);
        csv->header(units);
    }

    Record record;
    const RecordFiles files{displacementPath, accelerationPath, displacementPath, accelerationPath};
    if (!readRecord(files, kPlotColumns, withCsv ? &*csv : nullptr, record, message, options.until)) {
        return fail(message);
    }

    // What the picture and the report shorten is said here.
    using pexmoor::companion::kMostName;
    using pexmoor::companion::kMostTitle;
    using pexmoor::companion::shortenedText;
    if (shortenedText(options.title, kMostTitle) != options.title) {
        std::fprintf(stderr, "pexmoor-plot: note: the title is shown shortened to %zu characters\n", kMostTitle);
    }
    for (const std::string* name : {&options.mass1, &options.mass2}) {
        if (shortenedText(*name, kMostName) != *name) {
            std::fprintf(stderr, "pexmoor-plot: note: the name %s is shown shortened to %zu characters\n",
                         shortenedText(*name, kMostName).c_str(), kMostName);
        }
    }
    const BasePulse pulse{options.dur.value, pulseAmplitude(options, units)};
    const std::string svg =
        svgPicture(record, units, options.title, {options.mass1, options.mass2}, options.pulseGiven ? &pulse : nullptr);
    outputs.write(picture, svg);
    if (withReport) {
        std::string warning;
        const std::string date = pexmoor::companion::reportDate(warning);
        if (!warning.empty()) std::fprintf(stderr, "pexmoor-plot: %s\n", warning.c_str());
        outputs.write(reportOutput, runReport(record, units, options, modes, svg, date));
    }
    if (!outputs.commit(message)) return fail(message);

    std::string report = peakTable(record, units, options.folder);
    report += "\nPicture: " + options.picture + "\n";
    if (withCsv) report += "CSV: " + options.csv + "\n";
    if (withReport) report += "Report: " + options.report + "\n";
    std::fputs(report.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("cannot write the peaks to standard output: ") + std::strerror(errno));
    }
    return kSuccess;
}
