// The studio's entry into the engine: one study, given as pexmoor-sweep's
// command line, computed on the calling thread (a page has no other) and
// given back as the sweep would write it: the table, the answer to a
// design question, and the picture. The page calls it as a value moves.
#include "studio/studio.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "companion/report_numbers.h"
#include "companion/report_page.h"
#include "design/answer.h"
#include "design/design.h"
#include "design/reading.h"
#include "study/runner.h"
#include "study/table.h"
#include "sweep/options.h"
#include "sweep/picture.h"
#include "sweep/report.h"

namespace pexmoor::studio {

namespace {

// The modes as the report states them (quelby.out's digits), one line each:
// name, then the values, tab-separated.
std::string modalText(const study::CaseInputs& inputs)
{
    const companion::ModalTexts t = sweep::modalTexts(inputs);
    std::string text;
    auto line = [&](const char* name, std::initializer_list<const std::string*> values) {
        text += name;
        for (const std::string* v : values) text.append("\t").append(*v);
        text += '\n';
    };
    line("omegan", {&t.omegan[0], &t.omegan[1]});
    line("fn", {&t.fn[0], &t.fn[1]});
    line("shape1", {&t.P[0][0], &t.P[1][0]});
    line("shape2", {&t.P[0][1], &t.P[1][1]});
    line("factor", {&t.factor[0], &t.factor[1]});
    line("effective", {&t.effective[0], &t.effective[1]});
    line("total", {&t.total});
    return text;
}

// The first case's peaks as pexmoor's files would hold them and as a person
// reads them, one line a quantity: its name, the largest and its time, the
// smallest and its time (%10.4e, times %12.5e, as rel_disp.out and accel.out
// write them), then the same read in mm (or in), G and ms, and the largest
// magnitude so read; a quantity not finite: its name and "not finite", then
// the time it is not finite from (%12.5e) when known. Empty when the case has
// no record (its status says why).
std::string peaksText(const study::CaseResult& r, const sweep::SweepOptions& options)
{
    const companion::CaseFacts f = sweep::caseFacts(r, options);
    if (!f.recordKnown) return "";
    const companion::ReadingUnits units{f.inputs.english};
    static constexpr const char* names[companion::kReportQuantities] = {"disp1", "disp2", "defl", "acc1", "acc2"};
    std::string text;
    for (int q = 0; q < companion::kReportQuantities; ++q) {
        const companion::WrittenExtremes& e = f.quantity[q];
        std::vector<std::string> fields{names[q]};
        if (!e.finite) {
            fields.insert(fields.end(), {"not finite", std::string(companion::trimmed(e.notFiniteFrom))});
        } else {
            auto read = [&](const std::string& w) {
                return q < 3 ? companion::readDisplacement(w, units) : companion::readAcceleration(w, units);
            };
            fields.insert(
                fields.end(),
                {std::string(companion::trimmed(e.largest)), std::string(companion::trimmed(e.largestTime)),
                 std::string(companion::trimmed(e.smallest)), std::string(companion::trimmed(e.smallestTime)),
                 read(e.largest), companion::readTime(e.largestTime), read(e.smallest),
                 companion::readTime(e.smallestTime), read(companion::largerMagnitude(e.largest, e.smallest))});
        }
        for (std::size_t i = 0; i < fields.size(); ++i) text.append(i == 0 ? "" : "\t").append(fields[i]);
        text += '\n';
    }
    return text;
}

}  // namespace

std::string runStudy(const std::vector<std::string>& arguments, const sweep::CurveTexts& curves,
                     const study::ProgressObserver& progress)
{
    using namespace pexmoor::sweep;
    std::vector<const char*> argv{"pexmoor-sweep"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    auto refused = [](const std::string& message) { return std::string("error") + kSeparator + message; };

    SweepOptions options;
    std::string message;
    if (!parseOptions(static_cast<int>(argv.size()), argv.data(), options, message, &curves)) return refused(message);
    if (options.help || options.version || options.merge || options.shards != 1)
        return refused("the studio computes one whole study");
    Grid grid;
    if (!grid.build(options, message)) return refused(message);
    const bool answering = options.question.asked();
    design::Design design;
    if (answering && !design.start(options, grid, options.question, message)) return refused(message);
    Picture picture;
    std::string noPicture;
    const bool drawing = picture.start(grid, options, answering ? &design : nullptr, noPicture);
    // The report only when asked for (--report): it takes longer than the case.
    const bool reporting = !options.report.empty();
    SweepReport report;
    if (reporting) report.start(grid, options, static_cast<int>(argv.size()), argv.data());

    const bool meetsColumn = !options.question.limits.empty();
    std::string table = tableHeader(options.chain);
    if (meetsColumn) table.insert(table.size() - 1, ",meets");
    study::RunSettings settings;
    settings.threads = 1;
    settings.tick = std::chrono::milliseconds(100);
    if (answering) settings.compute = design.caseComputer();
    std::vector<study::RowObserver> observers;
    observers.push_back([&](const study::CaseRow& row) {
        appendRow(table, row.result);
        if (meetsColumn) {
            table.pop_back();
            table.append(",").append(design::meetsText(options.question, row.result)).append("\n");
        }
        return true;
    });
    if (drawing) observers.push_back([&](const study::CaseRow& row) { return picture.add(row.result), true; });
    if (answering) observers.push_back([&](const study::CaseRow& row) { return design.add(row.result), true; });
    if (reporting) observers.push_back([&](const study::CaseRow& row) { return report.add(row.result), true; });
    std::string modes;  // of the first case, as the report gives them
    study::CaseResult first;
    observers.push_back([&](const study::CaseRow& row) {
        if (row.result.inputs.number == 1) {
            modes = modalText(row.result.inputs);
            first = row.result;
        }
        return true;
    });
    const study::RunOutcome outcome = study::run(study::gridCases(grid), settings, observers, progress);
    if (outcome.end != study::RunEnd::Done) return refused("the study was not finished");
    std::string answer;
    if (answering) {
        design::RefineControl control;
        control.progress = progress;
        design.finish(control);
        answer = options.json ? answerJson(design) : answerText(design);
        if (reporting) report.answer(design);
    }
    std::string notes;
    for (const std::string& note : options.notes) notes += "note: " + note + "\n";
    std::string out = "ok";
    for (const std::string* part : {&notes, &table, &answer}) out.append(1, kSeparator).append(*part);
    const std::string svg = drawing ? picture.draw() : std::string();
    out.append(1, kSeparator).append(svg);
    out.append(1, kSeparator).append(modes);
    std::string warning;
    out.append(1, kSeparator).append(reporting ? report.write(svg, noPicture, companion::reportDate(warning)) : "");
    // The case's own peaks: for a study of one case (the page's case view).
    out.append(1, kSeparator).append(grid.cases() == 1 ? peaksText(first, options) : "");
    return out;
}

}  // namespace pexmoor::studio

// The page's onProgress, when it has one (the worker passes it on).
EM_JS(void, studio_progress, (double done, double total), {
    if (Module["onProgress"]) Module["onProgress"](done, total);
});

extern "C" char* studio_run(const char* lines, const char* curveList)
{
    std::vector<std::string> arguments;
    std::string rest = lines;
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find('\n', at), rest.size());
        if (end > at) arguments.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    pexmoor::sweep::CurveTexts curves;
    std::string_view list = curveList != nullptr ? curveList : "";
    for (;;) {
        const std::size_t name = list.find(pexmoor::studio::kUnitSeparator);
        const std::size_t length = name == std::string_view::npos
                                       ? std::string_view::npos
                                       : list.find(pexmoor::studio::kUnitSeparator, name + 1);
        if (length == std::string_view::npos) break;
        std::uint64_t bytes = 0;
        if (!pexmoor::design::readWhole(list.substr(name + 1, length - name - 1), bytes) ||
            bytes > list.size() - length - 1)
            break;
        curves[std::string(list.substr(0, name))] = list.substr(length + 1, bytes);
        list.remove_prefix(length + 1 + bytes);
    }
    const std::string result =
        pexmoor::studio::runStudy(arguments, curves, [](std::uint64_t done, std::uint64_t total) {
            studio_progress(static_cast<double>(done), static_cast<double>(total));
            return true;
        });
    char* copy = static_cast<char*>(std::malloc(result.size() + 1));
    if (copy != nullptr) std::memcpy(copy, result.c_str(), result.size() + 1);
    return copy;
}
