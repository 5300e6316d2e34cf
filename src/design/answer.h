#pragma once
// The design answer of a study: every case computed and judged against the
// limits, the envelope over the worst option (each quantity's largest
// magnitude over that option's values), where each limit holds along the one
// option that still varies (its crossings found between the grid values),
// and the best design, refined between its grid neighbours. Values in,
// values out.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "design/question.h"
#include "study/case.h"
#include "study/grid.h"

namespace pexmoor::design {

using study::CaseResult;
using study::Grid;
using study::Status;

// How an option's values read for a person: times `factor`, in `unit`.
struct Shown {
    std::string name, unit;
    double factor = 1.0;
};
Shown shownAs(Parameter p, const Study& study);

// A quantity's peak for a person: G and mm in metric units (the table has
// m/sec^2 and m), G and in in English units (as the table has them).
double readable(Quantity q, double tableValue, UnitSystem units);
const char* readableUnit(Quantity q, UnitSystem units);
// The table's own unit of a quantity.
const char* tableUnit(Quantity q, UnitSystem units);

// A grid case, an envelope row or a refined point, as the design judges it.
struct Judged {
    std::uint64_t number = 0;  // case number, or envelope row number; 0 for a refined point
    Status status = Status::Ok;
    double magnitude[kQuantityCount] = {};  // the largest |value| of each quantity
    double at[kQuantityCount] = {};         // the worst option's value that gave it (table unit)
    double x = 0.0;                         // the value of the one option that still varies, if one does
    bool meets = false;                     // ok, and every limit holds
};

struct Stretch {
    double from, to;  // values of the varied option (table unit), from <= to
};

// Where each limit holds along the one option that still varies, and where
// every limit holds; not defined unless exactly one option still varies and
// its values are strictly monotone.
struct Holds {
    bool defined = false;
    std::vector<Stretch> limit[kQuantityCount];
    std::vector<Stretch> all;
};

struct Best {
    bool found = false;
    bool refined = false;  // a computed point between grid values
    Judged row;
    std::uint64_t gridIndex = 0;  // the row's place among the rows, for a grid row
};

// The table's last column with limits: yes when the case is ok and every
// limit holds, no, or - for a case not ok.
const char* meetsText(const Question& question, const CaseResult& r);

class Design {
public:
    // Before any work: false with a message when the question does not fit
    // the study (a worst option that was not given, a limit given twice).
    bool start(const Study& study, const Grid& grid, const Question& question, std::string& message);

    // The table's last column with limits: yes, no, or - for a case not ok.
    const char* meetsText(const CaseResult& r) const;

    // Each grid case, in case order.
    void add(const CaseResult& r);

    // The envelope complete: the stretches, crossings and best, computing
    // the refined points on `threads` threads.
    void finish(unsigned threads);

    const Study& study() const { return *study_; }
    const Grid& grid() const { return *grid_; }
    const Question& question() const { return question_; }
    bool enveloped() const { return question_.worst != study::kParameterCount; }
    // The options that vary, the worst option left out, in command-line order.
    const std::vector<Parameter>& stillVaried() const { return stillVaried_; }
    // The grid's rows as judged, in order: envelope rows, or cases.
    const std::vector<Judged>& rows() const { return rows_; }
    const Holds& holds() const { return holds_; }
    const Best& best() const { return best_; }
    const std::vector<Judged>& refined() const { return refined_; }
    std::uint64_t refinedCases() const { return refinedCases_; }
    // The value of still-varied option p in envelope row or case `number`.
    double rowValue(Parameter p, std::uint64_t number) const;
    // The number of envelope rows (or of cases).
    std::uint64_t rowCount() const { return rowCount_; }

private:
    std::uint64_t rowOf(std::uint64_t caseNumber) const;
    Judged evaluate(double x, std::uint64_t nearRow, unsigned threads);
    void judge(Judged& row) const;
    bool holdsLimit(const Judged& row, const Limit& limit) const;
    double midpoint(double a, double b) const;
    void findStretches(unsigned threads);
    void refineBest(unsigned threads);

    const Study* study_ = nullptr;
    const Grid* grid_ = nullptr;
    Question question_;
    std::vector<Parameter> stillVaried_;
    std::uint64_t rowStride_[study::kParameterCount] = {};
    std::uint64_t rowCount_ = 0;
    std::vector<Judged> rows_;
    std::vector<std::uint64_t> seen_;  // cases taken into each row
    bool logAxis_ = false;
    Holds holds_;
    Best best_;
    std::vector<Judged> refined_;
    std::uint64_t refinedCases_ = 0;
};

// The envelope as CSV: row, the options that still vary, Q_worst,Q_worst_at
// for each quantity, status, and meets with limits.
std::string envelopeHeader(const Design& design);
void appendEnvelopeRow(std::string& out, const Design& design, const Judged& row);

// The answer for a person, in G and mm (or in), and as one JSON object in
// the table's units.
std::string answerText(const Design& design);
std::string answerJson(const Design& design);

// Called on the calling thread while the cases are computed, with the cases
// done and their total; returning false cancels the work.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The whole answer as pexmoor-sweep --json writes it: false with a message
// when the question does not fit the study, or the work was cancelled.
bool designJson(const Study& study, const Question& question, unsigned threads, const Progress& progress,
                std::string& json, std::string& message);

}  // namespace pexmoor::design
