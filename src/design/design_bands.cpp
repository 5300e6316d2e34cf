// The answer over bands: each row's peaks the worst over its bands, and the
// largest tolerance on a banded option that some value still meets every
// limit over.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "design/band.h"
#include "design/design.h"
#include "design/units.h"
#include "numeric/real.h"
#include "study/ordered_run.h"

namespace pexmoor::design {

using study::kParameterCount;

// Runs the question again as a second Design without the relative band on the varied option, then
// takes, from its stretches where every limit holds, the one with the largest fraction f. The
// caller must ensure that at least one option still varies.
void Design::findTolerance()
{
    if (cancelled_ || question_.limits.empty()) return;
    const Parameter p = stillVaried()[0];
    std::vector<Band> others;
    bool relative = false;
    for (const Band& b : question_.bands) {
        if (b.option == p && b.relative)
            relative = true;
        else
            others.push_back(b);
    }
    if (!relative) return;
    // The same question with the option at its own value.
    Question own = question_;
    own.bands = others;
    own.best = kNoQuantity;
    Design inner;
    inner.base_ = base_;
    std::string message;
    if (!inner.start(*study_, *grid_, own, message)) return;
    const study::CaseCompute innerCompute = inner.caseComputer();
    // Cases already counted, so the inner run's progress carries on from the outer count instead
    // of starting again at zero.
    const std::uint64_t before = grid_->cases() + bandCases_ + refinedCases_;
    RefineControl control = control_;
    control.progress = [&](std::uint64_t done, std::uint64_t total) {
        return !control_.progress || control_.progress(before + done, before + total);
    };
    // With no bands left, the inner answer gets its grid cases here, run and added in case order
    // before `finish`.
    if (!inner.banded()) {
        study::RunSettings settings;
        settings.threads = std::max(1u, control_.threads);
        settings.compute = innerCompute;
        settings.stop = control_.stop;
        const study::RowObserver take = [&](const study::CaseRow& row) {
            inner.add(row.result);
            return true;
        };
        const study::RunOutcome outcome = study::run(study::gridCases(*grid_), settings, {take}, control.progress);
        if (outcome.end != study::RunEnd::Done) {
            cancelled_ = true;
            return;
        }
    }
    const bool done = inner.finish(control);
    toleranceCases_ = grid_->cases() + inner.bandCases() + inner.refinedCases();
    if (!done) {
        cancelled_ = true;
        return;
    }
    tolerated_ = true;
    tolerance_.option = p;
    double lowest = rows_.front().x, highest = rows_.front().x;
    for (const Judged& r : rows_) lowest = std::min(lowest, r.x), highest = std::max(highest, r.x);
    for (const Stretch& s : inner.holds().all) {
        // A stretch starting at or below zero, or at NaN, is skipped. Example: from 2, to 3 gives
        // f = 1/5 = 0.2 and x = 2.5, so the band runs from 2.5·0.8 = 2 to 2.5·1.2 = 3.
        if (!(s.from > 0.0)) continue;
        const double f = ((Real(s.to) - Real(s.from)) / (Real(s.to) + Real(s.from))).value;
        // Only a strictly larger f replaces the kept one, so of equal stretches the first is kept.
        if (tolerance_.found && !(f > tolerance_.fraction)) continue;
        tolerance_.found = true;
        tolerance_.fraction = f;
        tolerance_.value = (Real(s.from) * 0.5 + Real(s.to) * 0.5).value;
        tolerance_.from = s.from;
        tolerance_.to = s.to;
        tolerance_.gridEnd = s.from == lowest || s.to == highest;
    }
}

void Design::takeBanded(Judged& row, const BandedCase& b, double worstValue)
{
    // A case that is not ok adds no magnitudes, and the row keeps the first status that is not ok.
    if (b.status != Status::Ok) {
        if (row.status == Status::Ok) row.status = b.status;
        return;
    }
    for (int q = 0; q < kJudgedCount; ++q) {
        // For each quantity the row keeps the largest magnitude seen, together with the worst
        // option's value, frequency and band positions that gave it.
        if (b.magnitude[q] > row.magnitude[q]) {
            row.magnitude[q] = b.magnitude[q];
            row.at[q] = worstValue;
            row.hz[q] = b.hz[q];
            std::copy(b.at[q], b.at[q] + kMostBands, row.bandAt[q]);
        }
    }
}

bool Design::runBanded(const study::CaseSource& cases, double budget,
                       const std::function<void(const BandedCase&)>& take)
{
    if (cancelled()) return false;
    // The run's own flag: set from outside, or by the progress.
    StopFlag stop{false};
    auto stopAsked = [&] {
        if (control_.stop != nullptr && control_.stop->load(std::memory_order_relaxed)) stop = true;
        return stop.load(std::memory_order_relaxed);
    };
    const std::uint64_t before = grid_->cases() + bandCases_ + refinedCases_;
    std::uint64_t computed = 0;
    // The thread count is clamped to the range 1 to the case count. For example, 3 cases with 8
    // threads use 3.
    const unsigned threads =
        static_cast<unsigned>(std::clamp<std::uint64_t>(cases.count, 1, std::max(1u, control_.threads)));
    const bool done = study::runInOrder<BandedCase>(
        cases.count, threads, 4096,
        [&](std::uint64_t j) {
            // A stopped placeholder is returned instead of computing; the taker then refuses it,
            // and the run ends.
            if (stopAsked()) {
                BandedCase b;
                b.stopped = true;
                return b;
            }
            return worstOverBands(cases.inputs(j), question_.bands, question_.bandSamples, compute_, budget, &stop,
                                  shared_.get());
        },
        [&](BandedCase&& b) {
            if (b.stopped || stopAsked()) return false;
            computed += b.computed;
            take(b);
            return true;
        },
        [&](std::uint64_t) {
            if (stopAsked()) return;
            // The total passed is computed + 1 because the final count is not yet known.
            if (control_.progress && !control_.progress(before + computed, before + computed + 1)) stop = true;
        });
    return done && !stopAsked();
}

}  // namespace pexmoor::design
