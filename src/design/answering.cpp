/*
 * Answers a study in one call: builds the grid, starts a design on it for the question, feeds each
 * grid case's result to the design through the study runner, then has the design finish its
 * refining and renders the answer as JSON with the notes.
 */
#include "design/answering.h"

#include "design/answer.h"

namespace pexmoor::design {

Answered designJson(const Study& study, const Question& question, const RefineControl& control, std::string& json,
                    std::string& message, const std::vector<std::string>& notes)
{
    Grid grid;
    if (!grid.build(study, message)) return Answered::Refused;
    Design design;
    if (!design.start(study, grid, question, message)) return Answered::Refused;
    study::RunSettings settings;
    settings.threads = control.threads;
    settings.stop = control.stop;
    settings.compute = design.caseComputer();
    const study::RowObserver take = [&](const study::CaseRow& row) {
        design.add(row.result);
        return true;
    };
    // A run that ends short of Done, or a finish that returns false, both give Cancelled and
    // overwrite message.
    if (study::run(study::gridCases(grid), settings, {take}, control.progress).end != study::RunEnd::Done ||
        !design.finish(control)) {
        message = "cancelled";
        return Answered::Cancelled;
    }
    json = answerJson(design, notes);
    return Answered::Ok;
}

}  // namespace pexmoor::design
