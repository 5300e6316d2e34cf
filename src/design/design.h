#pragma once
// The design answer of a study: every case computed and judged against the
// limits, the envelope over the worst option (each quantity's largest
// magnitude over that option's values), where each limit holds along the one
// option that still varies (its crossings found between the grid values,
// each local maximum between them looked into), and the best design, refined
// between its grid neighbours. Values in, values out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/band.h"
#include "design/judge.h"
#include "design/refine.h"
#include "study/grid.h"
#include "study/runner.h"

namespace pexmoor::design {

using study::Grid;

// An end of a stretch as the answer prints it: a grid value as given, or a
// crossing rounded inward at the digits shown (a lower end up, an upper end
// down), then stepped inward at those digits until the case computed at the
// printed value meets the stretch's limits. `row` is that case (or the grid
// row), so that every number printed beside the end is the printed value's.
struct ShownEnd {
    double value = 0.0;    // the printed value (table unit)
    int digits = 0;        // significant digits it is printed with; 0 for a grid value
    bool gridEnd = false;  // the grid's first or last value
    bool checked = false;  // the case at `value` computed (or a grid row) and meeting
    Judged row;
    bool settled = false;  // false when the answer was cancelled first
};

struct Stretch {
    double from, to;  // values of the varied option (table unit), from <= to
    ShownEnd shownFrom = {}, shownTo = {};
};

// Where each limit holds along the one option that still varies, and where
// every limit holds; not defined unless exactly one option still varies and
// its values are strictly monotone.
struct Holds {
    bool defined = false;
    std::vector<Stretch> limit[kJudgedCount];
    std::vector<Stretch> all;
};

struct Best {
    bool found = false;
    bool refined = false;  // a computed point between grid values
    Judged row;
    std::uint64_t gridIndex = 0;  // the row's place among the rows, for a grid row
    // On a map, a refined best lies along the first option at one value of
    // the second: the map row it lies on.
    bool inMap = false;
    std::uint64_t mapIndex = 0;
};

class Design;

// With two options that still vary and limits, the map of the two: for each
// value of the second option, the answer along the first as if the grid
// held that value alone (every limit's stretches, their crossings refined
// along the first option, the best).
struct MapRow {
    double value = 0.0;  // the second option's value (table unit)
    std::shared_ptr<const Study> study;
    std::shared_ptr<const Grid> grid;
    std::shared_ptr<const Design> along;
};

// With a relative band on the option that still varies: the largest band
// on it that some value still meets every limit over, and that value. A
// band meets a limit when every value in it does, so it is the widest band
// x(1 - f) to x(1 + f) inside a stretch where every limit holds with the
// option at its own value (the other bands kept): f = (to - from) / (to +
// from), x = (from + to) / 2.
struct Tolerance {
    bool found = false;  // some value meets every limit at its own value
    Parameter option = study::kParameterCount;
    double fraction = 0.0;        // f
    double value = 0.0;           // x (table unit)
    double from = 0.0, to = 0.0;  // the stretch it lies in
    bool gridEnd = false;         // the stretch ends at the grid's end: wider beyond it, maybe
};

// Where refining stopped short, and why: a stretch that ends next to a row
// not ok (no search toward it), or a search that met a point it could not
// have (not ok, over the budget of steps, cancelled).
struct RefineStop {
    enum What { Crossing, Maximum, Best } what;
    Quantity quantity = kNoQuantity;  // the limit's quantity, for a crossing or a maximum
    double from = 0.0;                // where the search started (a grid value)
    Halted halted;                    // for Halt::NotOk with at == the neighbour: next to a row not ok
    Status status = Status::Ok;       // the status of the row not ok
};

// How the refining is done.
struct RefineControl {
    unsigned threads = 1;
    // Cases computed so far (the grid's and the refined ones) and known so
    // far; false cancels.
    study::ProgressObserver progress;
    const StopFlag* stop = nullptr;
};

class Design {
public:
    // The refined points are computed with `compute` (the sweep's way by default).
    void computeWith(study::CaseComputer compute)
    {
        base_ = compute;
        compute_ = withSpectra(base_, question_);
    }
    // How the grid's cases are to be computed for this answer: with limits
    // on spectra, each case's spectra judged beside its peaks. After start.
    const study::CaseCompute& caseComputer() const { return compute_; }

    // Before any work: false with a message when the question does not fit
    // the study (a worst option that was not given, a limit given twice).
    bool start(const Study& study, const Grid& grid, const Question& question, std::string& message);

    // The table's last column with limits: yes, no, or - for a case not ok.
    const char* meetsText(const CaseResult& r) const { return design::meetsText(question_, r); }

    // Each grid case, in case order.
    void add(const CaseResult& r);

    // The envelope complete: the stretches, crossings and best. False when
    // cancelled (the answer is then incomplete).
    bool finish(const RefineControl& control);
    bool finish(unsigned threads);

    const Study& study() const { return *study_; }
    const Grid& grid() const { return *grid_; }
    const Question& question() const { return question_; }
    bool enveloped() const { return question_.worst != study::kParameterCount; }
    // Each row the worst over bands.
    bool banded() const { return !question_.bands.empty(); }
    // The cases computed to judge the grid's rows over their bands.
    std::uint64_t bandCases() const { return bandCases_; }
    // The grid rows whose refining within the bands met a point over the
    // budget of steps: their worst is that of the points computed.
    std::uint64_t bandRowsShort() const { return bandRowsShort_; }
    // With a relative band on the option that still varies and limits.
    bool tolerated() const { return tolerated_; }
    const Tolerance& tolerance() const { return tolerance_; }
    // The cases computed to find it (a second answer, without that band).
    std::uint64_t toleranceCases() const { return toleranceCases_; }
    // The options that vary, the worst option left out, in command-line order.
    const std::vector<Parameter>& stillVaried() const { return layout_.varied(); }
    // The grid's rows as judged, in order: envelope rows, or cases.
    const std::vector<Judged>& rows() const { return rows_; }
    const Holds& holds() const { return holds_; }
    // The map, with two options that still vary and limits; empty else.
    bool mapped() const { return !map_.empty(); }
    const std::vector<MapRow>& map() const { return map_; }
    const Best& best() const { return best_; }
    // The printed end of the stretch where every limit holds that a refined
    // best lies on, if it lies on a crossing: printed as that end is.
    const ShownEnd* bestOnEnd() const;
    const std::vector<Judged>& refined() const { return refined_; }
    std::uint64_t refinedCases() const { return refinedCases_; }
    const std::vector<RefineStop>& stops() const { return stops_; }
    double stepBudget() const { return budget_; }
    // The value of still-varied option p in envelope row or case `number`.
    double rowValue(Parameter p, std::uint64_t number) const { return layout_.valueOf(p, number); }
    std::uint64_t rowCount() const { return layout_.rows(); }

private:
    Probed evaluate(double x, std::uint64_t nearRow);
    // A point computed whole (`done`) closed and kept, or cancelled.
    Probed& closeProbe(Probed& probed, bool done);
    void findStretches();
    void refineBest();
    void settleEnds();
    void settleStretch(Stretch& s, const std::function<bool(const Judged&)>& meets);
    Probed pointAt(double x);
    void takeBanded(Judged& row, const BandedCase& b, double worstValue);
    void findTolerance();
    // Relative bands on options spaced geometrically take their samples
    // from one lattice, shared between the rows.
    void placeOnLattices();
    // The grid's rows closed: the best among them, the stretches along one
    // option or the map of two.
    bool judgeRows();
    void findMap();
    // Each case judged over the bands, on the threads, handed to `take` in
    // order; false when cancelled.
    bool runBanded(const study::CaseSource& cases, double budget, const std::function<void(const BandedCase&)>& take);
    bool cancelled() const;

    study::CaseCompute base_ = study::CaseComputer(&study::computeCase);
    study::CaseCompute compute_ = study::CaseComputer(&study::computeCase);
    const Study* study_ = nullptr;
    const Grid* grid_ = nullptr;
    Question question_;
    study::RowLayout layout_;
    std::vector<Judged> rows_;
    bool logAxis_ = false;
    double largestSteps_ = 0.0;  // of the grid's cases
    double budget_ = 0.0;
    RefineControl control_;
    bool cancelled_ = false;
    Holds holds_;
    Best best_;
    std::vector<Judged> refined_;
    std::uint64_t refinedCases_ = 0;
    std::uint64_t bandCases_ = 0;
    std::uint64_t bandRowsShort_ = 0;
    bool tolerated_ = false;
    Tolerance tolerance_;
    std::uint64_t toleranceCases_ = 0;
    std::vector<RefineStop> stops_;
    std::vector<MapRow> map_;
    bool slice_ = false;                     // one row of a map: no tolerance of its own
    std::shared_ptr<SharedSamples> shared_;  // the samples on lattices, shared with the map's rows
};

// The answer judges at most this many rows (envelope rows or cases), one
// small record each.
inline constexpr std::uint64_t kMostRows = 10'000'000;

}  // namespace pexmoor::design
