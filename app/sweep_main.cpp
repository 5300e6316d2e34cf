// pexmoor-sweep: the peaks of the two-mass system's half-sine response over a
// grid of cases, as a table and, on request, a picture.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "companion/entry.h"
#include "companion/interrupt.h"
#include "companion/output_platform.h"
#include "companion/outputs.h"
#include "companion/report_page.h"
#include "companion/spectrum_picture.h"
#include "design/answer.h"
#include "design/units.h"
#include "numeric/version.h"
#include "platform/console.h"
#include "study/case.h"
#include "study/grid.h"
#include "study/runner.h"
#include "study/spectrum_table.h"
#include "study/table.h"
#include "sweep/merge.h"
#include "sweep/options.h"
#include "sweep/picture.h"
#include "sweep/picture_parts.h"
#include "sweep/progress.h"
#include "sweep/report.h"
#include "sweep/spectra_judged.h"

namespace {

using namespace pexmoor::sweep;
namespace companion = pexmoor::companion;
namespace design = pexmoor::design;
namespace study = pexmoor::study;

// Prints one prefixed line on standard error and returns the status unchanged, so callers can
// write return failed(...).
int failed(int status, const std::string& message)
{
    std::fprintf(stderr, "pexmoor-sweep: %s\n", message.c_str());
    return status;
}

// Where the table goes: a file among the outputs, or standard output as it
// goes. Standard output that is a regular file is written row by row and,
// when a write fails, cut back to the end of the last whole row.
struct Table {
    // index -1 means no --csv was given, and the table goes to standard output.
    companion::Outputs* outputs = nullptr;
    int index = -1;
    // Set only when standard output is a regular file. wholeEnd then starts at the file's size and
    // marks where the last whole row ends.
    bool toFile = false;
    std::int64_t wholeEnd = 0;
    // Either errno from fwrite or the code returned by writeAll; it is read later for the failure
    // message.
    int error = 0;  // of the failed write to standard output
    bool write(const std::string& bytes)
    {
        // A write to one of the outputs is taken as done, and true is returned without a check
        // here.
        if (index >= 0) {
            outputs->write(index, bytes);
            return true;
        }
        // A terminal or pipe gets buffered fwrite. A short count keeps errno for the message.
        if (!toFile) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
            error = errno;
            return false;
        }
        // A regular file is written through descriptor 1 directly, and on failure it is cut back
        // to wholeEnd. Example: a 40-byte header leaves wholeEnd at 40; a 60-byte row that fails
        // partway is truncated back to 40 bytes.
        if ((error = companion::platform::writeAll(1, bytes.data(), bytes.size())) != 0) {
            companion::platform::truncateStandardOutput(wholeEnd);
            return false;
        }
        // wholeEnd moves only after a write has gone through in full, so it always marks the end
        // of a whole row.
        wholeEnd += static_cast<std::int64_t>(bytes.size());
        return true;
    }
};

// count(1, "case", "cases") gives "1 case"; count(0, ...) and count(3, ...) take the plural.
std::string count(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --merge: the parts checked and put together. Standard output cannot take
// back what it was given, so there the parts are read twice: checked whole,
// then written.
int merge(const SweepOptions& options, const Grid& grid)
{
    // A table on standard output appended to a part would grow the part as
    // it is read.
    if (options.csv.empty()) {
        // Without --csv, each part is compared with standard output; a part that is the very
        // regular file standard output writes to is refused as a usage error.
        for (const std::string& part : options.parts) {
            const companion::platform::FileFacts facts = companion::platform::factsOf(part);
            if (facts.exists && facts.regular && companion::platform::standardStreamOf(facts) == 1) {
                return failed(companion::kWrongUsage,
                              part + ": is standard output: the table would be written into a part it reads");
            }
        }
    }
    companion::Outputs outputs;
    for (const std::string& part : options.parts) outputs.addInput(part);
    const int index = options.csv.empty() ? -1 : outputs.addOutput(options.csv);
    std::string message;
    // check's own status is passed on, and open runs only after it succeeds.
    const int checked = outputs.check(message);
    if (checked != companion::kSuccess) return failed(checked, message);
    if (!outputs.open(message)) return failed(companion::kFailed, message);

    std::vector<std::string> problems;
    bool merged = false;
    // With --csv, a single pass writes through the outputs. The writer always reports success
    // because outputs.write returns nothing.
    if (index >= 0) {
        merged = mergeParts(
            options, grid,
            [&](std::string_view bytes) {
                outputs.write(index, bytes);
                return true;
            },
            problems);
    } else if (mergeParts(options, grid, {}, problems)) {
        merged = mergeParts(
            options, grid,
            [](std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); },
            problems);
        // A write or flush failure is reported only when no part problem was recorded. Otherwise
        // the problems are printed below instead.
        if (problems.empty() && (!merged || std::fflush(stdout) != 0)) {
            return failed(companion::kFailed,
                          std::string("cannot write the table to standard output: ") + std::strerror(errno));
        }
    }
    // Any refusal prints every recorded problem and then "nothing merged". Commit is never
    // reached, so the --csv file is not committed.
    if (!merged) {
        for (const std::string& problem : problems) std::fprintf(stderr, "pexmoor-sweep: %s\n", problem.c_str());
        std::fprintf(stderr, "pexmoor-sweep: nothing merged\n");
        return companion::kFailed;
    }
    if (!outputs.commit(message)) return failed(companion::kFailed, message);
    // The count is of the whole grid's cases, not of the rows read from the parts.
    std::fprintf(stderr, "Sweep: %s merged from %s\n", count(grid.cases(), "case", "cases").c_str(),
                 count(options.parts.size(), "part", "parts").c_str());
    return companion::kSuccess;
}

// The files of the spectra's curves are inputs: no output may replace one.
void addCurveFiles(companion::Outputs& outputs, const SweepOptions& options)
{
    // Only limits on spectrum quantities carry a curve file; other limits add no input.
    for (const design::Limit& l : options.question.limits) {
        if (design::isSpectrum(l.quantity)) outputs.addInput(l.source);
    }
}

// The spectra's picture: the three of them on log-log axes.
std::string spectrumSvg(const SweepOptions& options, const study::CaseModel& model, pexmoor::ShockSpectra spectra,
                        const pexmoor::SpectrumSettings& settings, const std::vector<SpectrumJudged>& judged)
{
    // spectra is a by-value parameter, so the conversion below leaves the caller's spectra, and
    // the table made from them, as they were.
    const pexmoor::UnitSystem units = model.inputs.units;
    pexmoor::toSpecificationUnits(spectra, settings.kind, units);
    companion::SpectrumPage page;
    page.title = options.title.empty() ? "Shock response spectra of one case" : options.title;
    // In English units g comes from the unit system's gravity factor; in SI it is standard
    // gravity.
    const double g =
        units == pexmoor::kEnglish ? pexmoor::gravityFactorOf(pexmoor::kEnglish).value : pexmoor::kStandardGravity;
    // An English amplitude is already in G. An SI one is divided: 98.0665 m/s² / 9.80665 gives 10
    // G.
    const double pulseG = units == pexmoor::kEnglish ? model.inputs.amp : model.inputs.amp / g;
    page.facts = "Q = " + pexmoor::labelNumber(options.srsQ) + "; half-sine of " + pexmoor::labelNumber(pulseG) +
                 " G for " + pexmoor::labelNumber(model.inputs.dur * 1000.0) +
                 " ms; fn1 = " + pexmoor::labelNumber(model.modes.frequencies.fn[0].value) +
                 " Hz, fn2 = " + pexmoor::labelNumber(model.modes.frequencies.fn[1].value) + " Hz";
    page.yTitle =
        std::string(study::spectrumQuantity(settings.kind)) + " (" + study::spectrumUnit(settings.kind, units) + ")";
    page.freq = spectra.freq;
    page.values[0] = spectra.base;
    page.values[1] = spectra.mass[0];
    page.values[2] = spectra.mass[1];
    page.names[0] = "base pulse";
    page.names[1] = massName(options, 0);
    page.names[2] = massName(options, 1);
    page.notes.push_back("Maximax of a one-mass oscillator. The masses' input is their motion over the record, 0 to " +
                         pexmoor::glanceNumber(spectra.inputEnd, 4) +
                         " sec, taken as ended after it; the base pulse ends with the pulse.");
    // Each curve a spectrum must stay under, its margin marked.
    for (const SpectrumJudged& j : judged) {
        const design::Limit& l = j.limit;
        companion::SpectrumPage::Limit drawn;
        drawn.freq = l.curve.freq;
        drawn.value = l.curve.g;
        // The margin lowers the curve by a factor in amplitude dB: 6 dB gives 10^(−0.3) ≈ 0.50,
        // and 0 dB gives 1, with no lowered name.
        drawn.lowered = std::pow(10.0, -l.marginDb / 20.0);
        drawn.name = std::string(design::quantityName(l.quantity)) + " limit: " + l.source;
        if (l.marginDb > 0.0) drawn.loweredName = "less " + pexmoor::labelNumber(l.marginDb) + " dB";
        drawn.of = design::spectrumOf(l.quantity);
        drawn.hz = j.hz;
        drawn.mark = std::string(design::quantityName(l.quantity)) + " " +
                     design::judgedText(l.quantity, j.exceedance, j.hz, units);
        page.limits.push_back(drawn);
        // An exceedance of exactly 1.0 still meets. The same verdict is printed on standard error
        // by spectra().
        page.notes.push_back(design::limitText(l, units) + ": " + (j.exceedance <= 1.0 ? "meets" : "fails") + ", " +
                             design::judgedText(l.quantity, j.exceedance, j.hz, units) + ".");
    }
    return companion::spectrumPicture(page);
}

// --srs: the spectra of the one case, to --csv or standard output, and
// with -o their picture.
int spectra(const SweepOptions& options, const Grid& grid, int argc, char** argv)
{
    // Any option with several values multiplies the cases. The spectra need exactly one case, so
    // any other count is a usage error.
    if (grid.cases() != 1) {
        return failed(companion::kWrongUsage, "--srs takes the spectra of one case, and the options give " +
                                                  std::to_string(grid.cases()) + ": give each option one value");
    }
    companion::Outputs outputs;
    // The curve files are the only inputs on this path, so that no output may replace one.
    addCurveFiles(outputs, options);
    const int index = options.csv.empty() ? -1 : outputs.addOutput(options.csv);
    const int pictureIndex = options.picture.empty() ? -1 : outputs.addOutput(options.picture);
    const int reportIndex = options.report.empty() ? -1 : outputs.addOutput(options.report);
    std::string message;
    const int checked = outputs.check(message);
    if (checked != companion::kSuccess) return failed(checked, message);
    if (!outputs.open(message)) return failed(companion::kFailed, message);

    const study::CaseModel model = study::caseModel(grid.inputs(1));
    pexmoor::SpectrumSettings settings;
    settings.freq = pexmoor::spectrumFrequencies(options.srsFrom, options.srsTo, options.perOctave);
    // Damping ratio from --srs-q: Q = 10 gives zeta = 0.05.
    settings.zeta = 1.0 / (2.0 * options.srsQ);
    settings.kind = options.srsKind;
    // An empty frequency list is a usage error.
    if (settings.freq.empty()) return failed(companion::kWrongUsage, "--srs-freq: no frequency in the range");
    // Ctrl+C or a SIGTERM stops the work soon and leaves no output.
    pexmoor::StopFlag interrupted{false};
    // The watch lives until the function returns. shockSpectra sees the flag through
    // settings.stop, and either a caught signal or stopped spectra leads to the same exit.
    const companion::InterruptWatch interrupt(interrupted);
    settings.stop = &interrupted;
    const pexmoor::ShockSpectra spectra = pexmoor::shockSpectra(model.system, model.modes, model.grid, settings);
    if (interrupt.signal() != 0 || spectra.stopped) {
        std::fprintf(stderr, "pexmoor-sweep: interrupted: nothing written\n");
        return companion::kFailed;  // the entry point ends the program as the interrupt would
    }
    // The spectra's ok flag, not an exception, reports a case with no usable record.
    if (!spectra.ok) {
        return failed(companion::kFailed,
                      "no spectrum: the case has no record to take it from (no steps, too many "
                      "steps, or values that are not finite)");
    }
    // The option notes are printed only once the spectra exist.
    for (const std::string& note : options.notes) std::fprintf(stderr, "pexmoor-sweep: note: %s\n", note.c_str());
    for (const std::string& note : options.textNotes) std::fprintf(stderr, "pexmoor-sweep: note: %s\n", note.c_str());
    std::fprintf(stderr,
                 "Sweep: shock response spectra of 1 case at Q = %g, %zu frequencies from %g to %g Hz; the masses' "
                 "input is their motion over the record, 0 to %g sec, taken as ended after it; the base pulse "
                 "ends with the pulse\n",
                 options.srsQ, settings.freq.size(), settings.freq.front(), settings.freq.back(), spectra.inputEnd);
    // Each spectrum with a limit judged against its curve, as the design
    // answer judges it.
    const std::vector<SpectrumJudged> judged = judgeSpectra(options.question, spectra, model.inputs.units);
    for (const SpectrumJudged& j : judged) {
        std::fprintf(stderr, "Sweep: %s: %s, %s\n", design::limitText(j.limit, model.inputs.units).c_str(),
                     j.exceedance <= 1.0 ? "meets" : "fails",
                     design::judgedText(j.limit.quantity, j.exceedance, j.hz, model.inputs.units).c_str());
    }
    const std::string table = study::spectrumTable(spectra, settings.kind, model.inputs.units);
    // The picture is built once when either the picture or the report needs it, and left empty
    // otherwise.
    const std::string svg =
        pictureIndex >= 0 || reportIndex >= 0 ? spectrumSvg(options, model, spectra, settings, judged) : std::string();
    if (pictureIndex >= 0) outputs.write(pictureIndex, svg);
    if (reportIndex >= 0) {
        // The case reported as one case is, its picture the spectra.
        SweepReport report;
        // The report is started, then given the case computed again through computeCase, then the
        // spectra's sentence and judgements, and is written last.
        report.start(grid, options, argc, argv);
        report.add(study::computeCase(grid.inputs(1)));
        report.spectra("The shock response spectra: the maximax of a one-mass oscillator at Q = " +
                       pexmoor::labelNumber(options.srsQ) +
                       ", of the base pulse, which ends with the pulse, and of "
                       "the masses' absolute acceleration over the record, 0 to " +
                       pexmoor::glanceNumber(spectra.inputEnd, 4) + " sec, taken as ended after it.");
        report.spectraJudged(judged);
        std::string warning;
        const std::string date = companion::reportDate(warning);
        if (!warning.empty()) std::fprintf(stderr, "pexmoor-sweep: %s\n", warning.c_str());
        // The empty second argument is where the grid path passes noPicture, the reason a picture
        // was not drawn.
        outputs.write(reportIndex, report.write(svg, "", date));
    }
    if (index >= 0) outputs.write(index, table);
    // The table on standard output first: the picture is kept only when it
    // went through.
    if (index < 0 && (std::fwrite(table.data(), 1, table.size(), stdout) != table.size() || std::fflush(stdout) != 0)) {
        return failed(companion::kFailed,
                      std::string("cannot write the spectra to standard output: ") + std::strerror(errno));
    }
    // Nothing among the outputs takes its name before this commit.
    if (!outputs.commit(message)) return failed(companion::kFailed, message);
    return companion::kSuccess;
}

}  // namespace

// Called by both platform entry points. --merge and --srs each take their own path after the grid
// is built; the rest is the grid run.
int companionMain(int argc, char** argv)
{
    SweepOptions options;
    std::string message;
    if (!parseOptions(argc, argv, options, message)) {
        std::fprintf(stderr, "pexmoor-sweep: %s\nTry 'pexmoor-sweep --help'.\n", message.c_str());
        return companion::kWrongUsage;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        // Unlike --version's line, the help text's status also depends on its flush.
        return std::fflush(stdout) == 0 ? companion::kSuccess : companion::kFailed;
    }
    if (options.version) {
        std::printf("pexmoor-sweep %s\n", pexmoor::kVersion);
        return std::fflush(stdout) == 0 ? companion::kSuccess : companion::kFailed;
    }
    Grid grid;
    // A grid the options cannot build is a usage error, found before any output is registered.
    if (!grid.build(options, message)) return failed(companion::kWrongUsage, message);
    if (options.merge) return merge(options, grid);
    if (options.srs) return spectra(options, grid, argc, argv);
    // With a design question the answer takes standard output, and the table
    // goes only to --csv.
    // (A shard with --limit writes its part of the table, meets and all.)
    const bool answering = options.question.asked() && options.shards == 1;
    design::Design design;
    // A question the design cannot start on is a usage error, reported before any output is
    // opened.
    if (answering && !design.start(options, grid, options.question, message))
        return failed(companion::kWrongUsage, message);
    Picture picture;
    const bool drawing = !options.picture.empty();
    if (drawing && !picture.start(grid, options, answering ? &design : nullptr, message))
        return failed(companion::kWrongUsage, message);

    // The report draws its own picture when there is no -o; a study the
    // picture cannot show is reported without it.
    const bool reporting = !options.report.empty();
    SweepReport report;
    Picture reportPicture;
    std::string noPicture;
    // reportDrawing is false when the picture refuses the study. Its reason, left in noPicture, is
    // later passed to report.write.
    const bool reportDrawing =
        reporting && !drawing && reportPicture.start(grid, options, answering ? &design : nullptr, noPicture);
    if (reporting) report.start(grid, options, argc, argv);

    // The outputs are checked and opened before any work.
    companion::Outputs outputs;
    addCurveFiles(outputs, options);
    // The table is written unless an answer takes standard output and no --csv is given.
    const bool tabling = !answering || !options.csv.empty();
    Table table{&outputs, options.csv.empty() ? -1 : outputs.addOutput(options.csv)};
    // Only without --csv is standard output looked at. If it is a regular file, wholeEnd receives
    // its current size.
    if (table.index < 0) table.toFile = companion::platform::standardOutputIsRegular(table.wholeEnd);
    const int pictureIndex = drawing ? outputs.addOutput(options.picture) : -1;
    const int reportIndex = reporting ? outputs.addOutput(options.report) : -1;
    const int envelopeIndex = options.envelope.empty() ? -1 : outputs.addOutput(options.envelope);
    const int checked = outputs.check(message);
    if (checked != companion::kSuccess) return failed(checked, message);
    if (!outputs.open(message)) return failed(companion::kFailed, message);

    const Shard shard{options.shard, options.shards};
    // Example for the thread count: with 8 threads asked and 3 cases in the shard, 3 are used;
    // with 0 cases, 1 is used.
    const std::uint64_t cases = shard.count(grid.cases());
    // No more threads than cases.
    const unsigned threads =
        static_cast<unsigned>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(options.threads, cases)));
    std::string said = "Sweep: " + count(grid.cases(), "case", "cases");
    if (shard.n > 1) {
        said += ", " + std::to_string(cases) + " of them in shard " + std::to_string(shard.k) + "/" +
                std::to_string(shard.n) + ",";
    }
    for (const std::string& note : options.notes) std::fprintf(stderr, "pexmoor-sweep: note: %s\n", note.c_str());
    for (const std::string& note : options.textNotes) std::fprintf(stderr, "pexmoor-sweep: note: %s\n", note.c_str());
    said += " on " + count(threads, "thread", "threads");
    std::fprintf(stderr, "%s\n", said.c_str());

    // One counter per Status, indexed by its value; the summary at the end reads these four.
    std::uint64_t statusCount[4] = {};
    // With limits, the table's last column says whether each case meets them.
    const bool meetsColumn = !options.question.limits.empty();
    std::string header = tableHeader(options.chain);
    // The header is taken to end in a newline, as rows do, so ",meets" goes in before it: "a,b\n"
    // becomes "a,b,meets\n".
    if (meetsColumn) header.insert(header.size() - 1, ",meets");
    // If the header cannot be written, tableWritten stays false, the run is skipped, and the write
    // failure is reported.
    bool tableWritten = !tabling || table.write(header);
    // A table shown on the terminal as it goes is its own progress: the line
    // would only be broken up by the rows.
    const bool tableOnStdout = tabling && table.index < 0;
    const bool tableOnTerminal = tableOnStdout && pexmoor::standardOutputIsTerminal();
    // The progress line goes to standard error only on a terminal, and not while the table itself
    // shows on the terminal; null turns it off.
    SweepProgress progress(pexmoor::standardErrorIsTerminal() && !tableOnTerminal ? stderr : nullptr, cases,
                           ProgressClock::now());
    // Ctrl+C or a SIGTERM stops the work within a second and leaves no output.
    pexmoor::StopFlag interrupted{false};
    const companion::InterruptWatch interrupt(interrupted);

    study::RunSettings settings;
    settings.threads = threads;
    settings.stop = &interrupted;
    // With a question, the design's case computer replaces the run's default.
    if (answering) settings.compute = design.caseComputer();
    if (tabling) {
        // With the meets column, the row's trailing newline is removed, the comma and meets text
        // appended, and the newline restored.
        settings.rowText = [&](const CaseResult& r, std::string& text) {
            appendRow(text, r);
            if (meetsColumn) {
                text.pop_back();
                text.append(",").append(design::meetsText(options.question, r)).append("\n");
            }
        };
    }
    std::vector<study::RowObserver> observers;
    // Every observer but the table's always returns true; the table's returns whether its row was
    // written.
    observers.push_back([&](const study::CaseRow& row) {
        ++statusCount[static_cast<int>(row.result.status)];
        return true;
    });
    if (drawing) observers.push_back([&](const study::CaseRow& row) { return picture.add(row.result), true; });
    if (reportDrawing)
        observers.push_back([&](const study::CaseRow& row) { return reportPicture.add(row.result), true; });
    if (reporting) observers.push_back([&](const study::CaseRow& row) { return report.add(row.result), true; });
    if (answering) observers.push_back([&](const study::CaseRow& row) { return design.add(row.result), true; });
    // tableWritten follows the latest row write, and is read again after the run.
    if (tabling) observers.push_back([&](const study::CaseRow& row) { return tableWritten = table.write(row.text); });
    // While the next row is being computed, the rows so far reach the reader.
    const study::ProgressObserver shown = [&](std::uint64_t done, std::uint64_t total) {
        if (tableOnStdout) std::fflush(stdout);
        progress.show(done, total, ProgressClock::now());
        return true;
    };
    study::RunOutcome outcome;
    // outcome stays default-constructed when the header failed, so the checks below see no
    // completed run.
    if (tableWritten) outcome = study::run(study::gridCases(grid, shard), settings, observers, shown);
    if (outcome.threads < threads && tableWritten && outcome.end == study::RunEnd::Done) {
        // Fewer threads than asked for could be made: the same table, later.
        std::fprintf(stderr, "pexmoor-sweep: note: %u of %u threads could be started; the cases ran on %s\n",
                     outcome.threads, threads, outcome.threads == 0 ? "the main thread alone" : "those");
    }
    // Refinement runs only after a completed run, with the same thread count and stop flag.
    if (answering && outcome.end == study::RunEnd::Done) {
        design::RefineControl control;
        control.threads = threads;
        control.stop = &interrupted;
        control.progress = shown;
        design.finish(control);
    }
    // The progress line is ended before any final message is printed on standard error.
    progress.end();
    // When standard output is a regular file, the rows already written stay, each one whole; every
    // other output is left uncommitted.
    if (interrupt.signal() != 0) {
        std::fprintf(stderr, "pexmoor-sweep: interrupted: %s\n",
                     tableOnStdout && table.toFile
                         ? "the table holds the rows done so far, every other output left unwritten"
                         : "nothing written");
        if (tableOnStdout) std::fflush(stdout);
        return companion::kFailed;  // the entry point ends the program as the interrupt would
    }
    // A final flush failure is turned into a table failure, keeping its errno for the message.
    if (tableOnStdout && tableWritten && std::fflush(stdout) != 0) tableWritten = false, table.error = errno;
    if (!tableWritten) {
        return failed(companion::kFailed,
                      std::string("cannot write the table to standard output: ") + std::strerror(table.error));
    }

    std::string answer;
    if (answering) {
        // The answer is composed now but printed only after commit, so it appears only once the
        // files are in place.
        answer = options.json ? answerJson(design, options.notes) : answerText(design, options.notes);
        if (reporting) report.answer(design);
    }
    // The envelope is the design's judged rows under their header.
    if (envelopeIndex >= 0) {
        std::string rows = envelopeHeader(design);
        for (const design::Judged& row : design.rows()) appendEnvelopeRow(rows, design, row);
        outputs.write(envelopeIndex, rows);
    }
    // The same picture text serves -o and the report; it is empty when neither draws.
    const std::string svg = drawing ? picture.draw() : reportDrawing ? reportPicture.draw() : std::string();
    if (drawing) outputs.write(pictureIndex, svg);
    if (reporting) {
        std::string warning;
        const std::string date = companion::reportDate(warning);
        if (!warning.empty()) std::fprintf(stderr, "pexmoor-sweep: %s\n", warning.c_str());
        outputs.write(reportIndex, report.write(svg, noPicture, date));
    }
    // Commit comes before the answer, so a failed commit leaves standard output without one.
    if (!outputs.commit(message)) return failed(companion::kFailed, message);
    if (answering && (std::fputs(answer.c_str(), stdout) < 0 || std::fflush(stdout) != 0)) {
        return failed(companion::kFailed,
                      std::string("cannot write the answer to standard output: ") + std::strerror(errno));
    }

    // Counts are listed in this fixed order, and any status with none is left out: "3 ok, 1
    // refused" style text after "Sweep: done".
    std::string summary;
    for (Status s : {Status::Ok, Status::Refused, Status::NoSteps, Status::NotFinite}) {
        const std::uint64_t n = statusCount[static_cast<int>(s)];
        if (n > 0) summary += (summary.empty() ? "" : ", ") + std::to_string(n) + " " + statusText(s);
    }
    if (!summary.empty()) std::fprintf(stderr, "Sweep: done, %s\n", summary.c_str());
    return companion::kSuccess;
}
