#include "design/design.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "design/band.h"
#include "design/units.h"
#include "numeric/real.h"
#include "study/ordered_run.h"

namespace pexmoor::design {

using study::kParameterCount;

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A refined case may take this many times the steps of the grid's longest.
constexpr double kBudgetTimesLargest = 4.0;

bool strictlyMonotone(const study::Values& values)
{
    bool up = true, down = true;
    for (std::uint64_t k = 1; k < values.size(); ++k) {
        up = up && values.at(k) > values.at(k - 1);
        down = down && values.at(k) < values.at(k - 1);
    }
    return up || down;
}

// A point along the varied option while its stretches are found: a grid
// row, or a computed maximum between grid rows.
struct AxisPoint {
    Judged row;
    std::uint64_t gridRow;  // the grid row it is, or lies next to
};

}  // namespace

bool Design::start(const Study& study, const Grid& grid, const Question& question, std::string& message)
{
    study_ = &study;
    grid_ = &grid;
    question_ = question;
    compute_ = withSpectra(base_, question_);
    bool limited[kJudgedCount] = {};
    for (const Limit& l : question.limits) {
        if (limited[l.quantity]) {
            message = std::string("--limit ") + quantityName(l.quantity) + " given twice: give one limit a quantity";
            return false;
        }
        limited[l.quantity] = true;
    }
    const Parameter worst = question.worst;
    if (worst != kParameterCount && !study.given[worst]) {
        message = std::string("--worst ") + study::parameterName(worst) + ": that option is not given";
        return false;
    }
    for (const Band& b : question.bands) {
        const std::string band = "--band " + b.written + ": ";
        if (b.option == worst) {
            message = band + "the option is also --worst; give it one of the two";
            return false;
        }
        if (b.relative && !study.given[b.option]) {
            message = band + "that option is not given: a band in per cent lies about its values";
            return false;
        }
        if (!b.relative && study.values[b.option].size() > 1) {
            message = band + "the grid also varies " + study::parameterName(b.option) +
                      "; an interval stands in place of its values: give it one value, or none";
            return false;
        }
        // Zeta is both modes' damping: a band on it and one on a mode's own
        // would set the same value twice.
        for (const Band& other : question.bands) {
            const bool both =
                (b.option == study::kZeta && (other.option == study::kZeta1 || other.option == study::kZeta2));
            if (both) {
                message = band + "and --band " + other.written + " set the same damping";
                return false;
            }
        }
    }
    placeOnLattices();
    layout_ = study::RowLayout(grid, worst);
    const std::uint64_t rows = layout_.rows();
    if (rows > kMostRows) {
        message = "an answer judges at most " + std::to_string(kMostRows) + " rows, and this one has " +
                  std::to_string(rows) + ": split the study, or leave the answer options out for the table";
        return false;
    }
    const bool oneVaried = layout_.varied().size() == 1;
    rows_.clear();
    rows_.reserve(rows);
    for (std::uint64_t i = 1; i <= rows; ++i) {
        rows_.push_back(emptyRow(i, oneVaried ? layout_.valueOf(layout_.varied()[0], i) : 0.0));
    }
    return true;
}

void Design::placeOnLattices()
{
    shared_.reset();
    const unsigned n = std::max(2u, question_.bandSamples);
    for (Band& b : question_.bands) {
        b.latticeCount = 0;
        const study::Values& values = study_->values[b.option];
        if (!b.relative || values.size() < 2 || !values.logarithmic()) continue;
        double least = values.at(0), most = least;
        for (std::uint64_t k = 1; k < values.size(); ++k) {
            least = std::min(least, values.at(k));
            most = std::max(most, values.at(k));
        }
        // From the lowest band's lower end to the highest's upper end, no
        // coarser than the band's own n samples.
        b.latticeFrom = b.from(least);
        b.latticeTo = b.to(most);
        const double spacing = (std::log1p(b.fraction) - std::log1p(-b.fraction)) / (n - 1);
        const double intervals = std::ceil(std::log(b.latticeTo / b.latticeFrom) / spacing);
        if (!(b.latticeFrom > 0.0 && intervals >= 1.0 && intervals < 1e12)) continue;
        b.latticeCount = static_cast<std::uint64_t>(intervals) + 1;
        if (!shared_) shared_ = std::make_shared<SharedSamples>();
    }
}

void Design::add(const CaseResult& r)
{
    // Over bands the rows are judged once the grid is in (finish).
    if (banded()) return;
    const double worstValue = enveloped()
                                  ? study_->values[question_.worst].at(grid_->indexOf(question_.worst, r.inputs.number))
                                  : kNotANumber;
    takeCase(rows_[layout_.rowOf(r.inputs.number) - 1], r, worstValue);
    if (r.status == Status::Ok) largestSteps_ = std::max(largestSteps_, static_cast<double>(r.nt));
}

bool Design::cancelled() const
{
    return cancelled_ || (control_.stop != nullptr && control_.stop->load(std::memory_order_relaxed));
}

Probed Design::evaluate(double x, std::uint64_t nearRow)
{
    Probed probed;
    probed.row = emptyRow(0, x);
    if (cancelled()) {
        cancelled_ = true;
        probed.halt = Halt::Cancelled;
        return probed;
    }
    // The cases of the grid row beside it, with the varied option at x.
    const Parameter varied = stillVaried()[0];
    std::vector<study::CaseInputs> inputs;
    for (std::uint64_t number : layout_.casesOf(nearRow)) {
        study::CaseInputs in = grid_->inputs(number);
        setParameter(in, varied, x);
        // Over bands, a case of the band's own values: computed whatever its steps.
        if (banded()) {
            inputs.push_back(in);
            continue;
        }
        const study::CaseModel model = study::caseModel(in);
        // A case past the budget is not computed: a search toward a record
        // of billions of steps would take minutes for a digit of its answer.
        if (model.grid.tooLong || model.grid.nt > budget_) {
            probed.halt = Halt::Budget;
            probed.steps = model.grid.tooLong ? std::numeric_limits<double>::infinity() : model.grid.nt;
            return probed;
        }
        inputs.push_back(in);
    }
    if (banded()) {
        const Parameter worst = question_.worst;
        const study::CaseSource source{inputs.size(), [&](std::uint64_t j) { return inputs[j]; }};
        const bool done = runBanded(source, budget_, [&](const BandedCase& b) {
            refinedCases_ += b.computed;
            takeBanded(probed.row, b,
                       enveloped() ? study_->values[worst].at(grid_->indexOf(worst, b.inputs.number)) : kNotANumber);
            if (b.halted.halt == Halt::Budget && probed.halt == Halt::None) {
                probed.halt = Halt::Budget;
                probed.steps = b.halted.steps;
            }
        });
        return closeProbe(probed, done);
    }
    const std::uint64_t before = grid_->cases() + refinedCases_;
    study::RunSettings settings;
    settings.threads = std::max(1u, control_.threads);
    settings.compute = compute_;
    settings.stop = control_.stop;
    const study::RowObserver take = [&](const study::CaseRow& row) {
        const Parameter worst = question_.worst;
        takeCase(probed.row, row.result,
                 enveloped() ? study_->values[worst].at(grid_->indexOf(worst, row.result.inputs.number)) : kNotANumber);
        return true;
    };
    const study::ProgressObserver progress = [&](std::uint64_t done, std::uint64_t total) {
        return !control_.progress || control_.progress(before + done, before + total);
    };
    const study::RunOutcome outcome =
        study::run({inputs.size(), [&](std::uint64_t j) { return inputs[j]; }}, settings, {take}, progress);
    refinedCases_ += outcome.delivered;
    const bool done =
        outcome.end == study::RunEnd::Done &&
        (!control_.progress || control_.progress(grid_->cases() + refinedCases_, grid_->cases() + refinedCases_));
    return closeProbe(probed, done);
}

Probed& Design::closeProbe(Probed& probed, bool done)
{
    if (!done) {
        cancelled_ = true;
        probed.halt = Halt::Cancelled;
        return probed;
    }
    closeRow(probed.row, question_);
    refined_.push_back(probed.row);
    if (probed.row.status != Status::Ok) probed.halt = Halt::NotOk;
    return probed;
}

bool Design::finish(unsigned threads)
{
    RefineControl control;
    control.threads = threads;
    return finish(control);
}

bool Design::finish(const RefineControl& control)
{
    control_ = control;
    if (banded()) {
        // Each grid case judged over its bands.
        const Parameter worst = question_.worst;
        const bool done = runBanded(study::gridCases(*grid_), question_.stepBudget, [&](const BandedCase& b) {
            bandCases_ += b.computed;
            if (b.halted.halt == Halt::Budget) ++bandRowsShort_;
            largestSteps_ = std::max(largestSteps_, static_cast<double>(b.nt));
            takeBanded(rows_[layout_.rowOf(b.inputs.number) - 1], b,
                       enveloped() ? study_->values[worst].at(grid_->indexOf(worst, b.inputs.number)) : kNotANumber);
        });
        if (!done) {
            cancelled_ = true;
            return false;
        }
    }
    for (Judged& row : rows_) closeRow(row, question_);
    return judgeRows();
}

bool Design::judgeRows()
{
    // The best of the grid: the smallest magnitude among the rows that meet
    // every limit, the first on a tie.
    if (question_.best != kNoQuantity) {
        for (std::uint64_t i = 0; i < rows_.size(); ++i) {
            const Judged& row = rows_[i];
            if (!row.meets) continue;
            if (!best_.found || row.magnitude[question_.best] < best_.row.magnitude[question_.best]) {
                best_.found = true;
                best_.row = row;
                best_.gridIndex = i;
            }
        }
    }
    const std::size_t varied = stillVaried().size();
    if (varied == 0 || varied > 2 || !strictlyMonotone(study_->values[stillVaried()[0]]) ||
        study_->values[stillVaried()[0]].size() < 2) {
        return true;
    }
    budget_ = question_.stepBudget > 0.0 ? question_.stepBudget : kBudgetTimesLargest * largestSteps_;
    if (varied == 2) {
        if (!question_.limits.empty()) findMap();
        return !cancelled_;
    }
    holds_.defined = true;
    logAxis_ = study_->values[stillVaried()[0]].logarithmic();
    findStretches();
    refineBest();
    settleEnds();
    if (!slice_) findTolerance();
    return !cancelled_;
}

void Design::findStretches()
{
    // The rows in the order of their values.
    std::vector<std::uint64_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    if (rows_.front().x > rows_.back().x) std::reverse(order.begin(), order.end());
    const auto probe = [&](std::uint64_t near) { return [this, near](double x) { return evaluate(x, near); }; };
    const std::size_t n = order.size();

    for (const Limit& l : question_.limits) {
        const Quantity q = l.quantity;
        auto holdsAt = [&](const Judged& row) { return holdsLimit(row, l); };
        // The points along the axis: the grid rows, and each maximum found
        // between them that breaks the limit where the rows about it hold.
        std::vector<AxisPoint> points;
        for (std::size_t k = 0; k < n; ++k) {
            const Judged& row = rows_[order[k]];
            points.push_back({row, row.number});
            if (!holdsAt(row)) continue;
            const Judged* left = k > 0 ? &rows_[order[k - 1]] : nullptr;
            const Judged* right = k + 1 < n ? &rows_[order[k + 1]] : nullptr;
            const double m = row.magnitude[q];
            const bool largest = (left == nullptr || (left->status == Status::Ok && m >= left->magnitude[q])) &&
                                 (right == nullptr || (right->status == Status::Ok && m >= right->magnitude[q]));
            if (!largest) continue;
            // A local maximum of the grid's values: the largest between its
            // neighbours may lie above the limit.
            const double lo = left != nullptr ? left->x : row.x, hi = right != nullptr ? right->x : row.x;
            Judged peak = row;
            const Halted halted = goldenSection(
                std::min(lo, hi), std::max(lo, hi), probe(row.number), [&](const Judged& r) { return -r.magnitude[q]; },
                [&](const Judged& r) {
                    if (r.status == Status::Ok && r.magnitude[q] > peak.magnitude[q]) peak = r;
                });
            if (halted.halt != Halt::None) stops_.push_back({RefineStop::Maximum, q, row.x, halted, Status::Ok});
            if (cancelled_) return;
            if (holdsAt(peak)) continue;
            // The stretch splits at the maximum.
            points.insert(peak.x < row.x ? points.end() - 1 : points.end(), AxisPoint{peak, row.number});
        }
        std::stable_sort(points.begin(), points.end(),
                         [](const AxisPoint& a, const AxisPoint& b) { return a.row.x < b.row.x; });

        // A limit's stretches: runs of points where it holds, each end moved
        // out to the last value found to hold between the points that
        // straddle it, when both are ok.
        auto crossing = [&](const AxisPoint& inside, const AxisPoint& outside) {
            if (outside.row.status != Status::Ok) {
                stops_.push_back(
                    {RefineStop::Crossing, q, inside.row.x, {Halt::NotOk, outside.row.x, 0.0}, outside.row.status});
                return inside.row.x;
            }
            const Crossing c = findCrossing(inside.row.x, outside.row.x, logAxis_, probe(inside.gridRow), holdsAt);
            if (c.halted.halt != Halt::None) {
                stops_.push_back({RefineStop::Crossing, q, inside.row.x, c.halted, Status::Ok});
            }
            return c.inside;
        };
        std::vector<Stretch>& found = holds_.limit[q];
        const std::size_t m = points.size();
        double from = 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            if (!holdsAt(points[k].row)) continue;
            if (k == 0 || !holdsAt(points[k - 1].row))
                from = k == 0 ? points[k].row.x : crossing(points[k], points[k - 1]);
            if (cancelled_) return;
            if (k + 1 == m || !holdsAt(points[k + 1].row)) {
                const double to = k + 1 == m ? points[k].row.x : crossing(points[k], points[k + 1]);
                if (cancelled_) return;
                found.push_back({std::min(from, to), std::max(from, to)});
            }
        }
    }
    // Every limit holds where all their stretches overlap.
    bool first = true;
    for (const Limit& l : question_.limits) {
        const std::vector<Stretch>& next = holds_.limit[l.quantity];
        if (first) {
            holds_.all = next;
            first = false;
            continue;
        }
        std::vector<Stretch> both;
        for (const Stretch& a : holds_.all) {
            for (const Stretch& b : next) {
                const double from = std::max(a.from, b.from), to = std::min(a.to, b.to);
                if (from <= to) both.push_back({from, to});
            }
        }
        holds_.all = both;
    }
}

void Design::refineBest()
{
    const Quantity q = question_.best;
    if (q == kNoQuantity || cancelled_) return;
    auto search = [&](double lo, double hi, std::uint64_t nearRow) {
        const Halted halted = goldenSection(
            lo, hi, [this, nearRow](double x) { return evaluate(x, nearRow); },
            [&](const Judged& row) { return row.meets ? row.magnitude[q] : std::numeric_limits<double>::infinity(); },
            [](const Judged&) {});
        if (halted.halt != Halt::None) stops_.push_back({RefineStop::Best, q, lo, halted, Status::Ok});
    };
    auto within = [&](double v, double& lo, double& hi) {
        for (const Stretch& s : holds_.all) {
            if (s.from <= v && v <= s.to) {
                lo = std::max(lo, s.from), hi = std::min(hi, s.to);
                return true;
            }
        }
        return false;
    };
    if (best_.found) {
        // Between the best grid value's neighbours, within the stretch where
        // every limit holds.
        const std::uint64_t i = best_.gridIndex;
        double lo = rows_[i].x, hi = rows_[i].x;
        if (i > 0) lo = std::min(lo, rows_[i - 1].x), hi = std::max(hi, rows_[i - 1].x);
        if (i + 1 < rows_.size()) lo = std::min(lo, rows_[i + 1].x), hi = std::max(hi, rows_[i + 1].x);
        if (question_.limits.empty() || within(rows_[i].x, lo, hi)) search(lo, hi, rows_[i].number);
    } else {
        // No grid value meets every limit, yet the limits' stretches overlap
        // between grid values: search each overlap.
        for (const Stretch& s : holds_.all) {
            std::uint64_t near = 0;
            while (near + 1 < rows_.size() && std::fabs(rows_[near + 1].x - s.from) < std::fabs(rows_[near].x - s.from))
                ++near;
            search(s.from, s.to, rows_[near].number);
            if (cancelled_) return;
        }
    }
    // The best of every computed point that meets every limit: the crossings
    // (the best may lie at a limit), the maxima looked into and the search's
    // points.
    for (const Judged& row : refined_) {
        if (!row.meets) continue;
        if (!best_.found || row.magnitude[q] < best_.row.magnitude[q]) {
            best_.found = true;
            best_.refined = true;
            best_.row = row;
        }
    }
}

}  // namespace pexmoor::design
