#pragma once
// The sweep's report: one case on one A4 page as pexmoor would report it
// (its inputs, its modes in quelby.out's digits, the picture and the peaks),
// or a study on at most three: its inputs, the design curves and a table of
// the cases (at most kMostReportRows; a longer study leaves its table to the
// CSV and says so).
#include <cstdint>
#include <string>
#include <vector>

#include "companion/report_case.h"
#include "design/answer.h"
#include "study/case.h"
#include "study/grid.h"
#include "sweep/options.h"
#include "sweep/spectra_judged.h"

namespace pexmoor::sweep {

inline constexpr std::uint64_t kMostReportRows = 60;

class SweepReport {
public:
    // Before the work: the study, and the command line the report quotes.
    void start(const Grid& grid, const SweepOptions& options, int argc, const char* const* argv);

    // Each case, in case order.
    void add(const CaseResult& r);

    // The design answer, once finished: the report states the question,
    // the answer, the best case's peaks with the margin to each limit, and
    // tabulates the envelope rows when there is a worst option.
    void answer(const design::Design& design) { design_ = &design; }

    // --srs: the one case's picture is its shock response spectra, with
    // this caption (plain text).
    void spectra(const std::string& caption) { spectraCaption_ = caption; }
    // --srs with limits on spectra: each judged, its exceedance and where.
    void spectraJudged(std::vector<SpectrumJudged> judged) { spectraJudged_ = std::move(judged); }

    // The page, once every case has been added: `picture` is the SVG of the
    // one case or the design curves, or empty with `noPicture` saying why.
    std::string write(const std::string& picture, const std::string& noPicture, const std::string& date) const;

private:
    std::string oneCase(const std::string& picture, const std::string& noPicture,
                        const companion::ReportHead& head) const;
    std::string studyReport(const std::string& picture, const std::string& noPicture,
                            const companion::ReportHead& head) const;
    void verdict(companion::CaseFacts& f) const;
    void answerSection(companion::ReportPage& page) const;
    void envelopeTable(companion::ReportPage& page) const;

    const Grid* grid_ = nullptr;
    const design::Design* design_ = nullptr;
    const SweepOptions* options_ = nullptr;
    std::string command_;  // HTML
    std::string spectraCaption_;
    std::vector<SpectrumJudged> spectraJudged_;
    std::uint64_t cases_ = 0;
    std::uint64_t statusCount_[4] = {};
    std::vector<CaseResult> kept_;  // the first kMostReportRows cases
};

// The modal analysis of a case in quelby.out's own digits, as pexmoor would
// write them.
companion::ModalTexts modalTexts(const CaseInputs& inputs);

// An ok case's extremes as a reader of pexmoor's files would find them: the
// response stepped again, each value in the digits the files would hold
// (%10.4e), the first line of each extreme kept with its time (%12.5e), the
// deflection the exact difference of the written displacements.
void writtenPeaks(const CaseResult& r, companion::WrittenExtremes (&extremes)[kQuantityCount]);

// The facts of a case for its report, as pexmoor would report it.
companion::CaseFacts caseFacts(const CaseResult& r, const SweepOptions& options);

// The command line as a shell would take it back, program name first; an
// argument longer than a title is shown shortened (companion/xml_text.h).
std::string commandText(int argc, const char* const* argv);

}  // namespace pexmoor::sweep
