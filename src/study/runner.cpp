#include "study/runner.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/processors.h"
#include "study/ordered_run.h"

namespace pexmoor::study {

namespace {

// Finished rows wait here for the ones before them: a few thousand rows of
// about 600 bytes.
constexpr std::size_t kWindow = 4096;

// Cases computed together by computeCases, their records sharing the
// recurrence's lanes: at most this many, and few enough that each thread
// gets several batches.
constexpr std::uint64_t kBatch = 8;

}  // namespace

CaseSource gridCases(const Grid& grid, const Shard& shard)
{
    return {shard.count(grid.cases()), [&grid, shard](std::uint64_t j) { return grid.inputs(shard.caseNumber(j)); }};
}

unsigned defaultThreads() { return std::max(1u, pexmoor::usableProcessors()); }

RunOutcome run(const CaseSource& cases, const RunSettings& settings, const std::vector<RowObserver>& observers,
               const ProgressObserver& progress)
{
    RunOutcome outcome;
    // Asked to stop: by the progress (a cancel), from outside, or by an observer.
    StopFlag cancel{false};
    bool stoppedByObserver = false;
    auto stopAsked = [&] {
        if (settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed)) cancel = true;
        return cancel.load(std::memory_order_relaxed);
    };
    // Cases computed as computeCase computes them go in batches.
    const CaseComputer* plain = settings.compute.target<CaseComputer>();
    const bool batched = plain != nullptr && *plain == CaseComputer(&computeCase);
    unsigned threads = static_cast<unsigned>(std::clamp<std::uint64_t>(cases.count, 1, std::max(1u, settings.threads)));
    const std::uint64_t batch = batched ? std::clamp<std::uint64_t>(cases.count / (4 * threads), 1, kBatch) : 1;
    const std::uint64_t batches = (cases.count + batch - 1) / batch;
    threads = static_cast<unsigned>(std::clamp<std::uint64_t>(batches, 1, threads));
    // The outside flag reaches the cases through the run's own.
    auto compute = [&](std::uint64_t k) {
        const std::uint64_t first = k * batch, n = std::min(batch, cases.count - first);
        std::vector<CaseRow> rows(n);
        if (stopAsked()) {
            rows[0].result.stopped = true;
            return rows;
        }
        if (n == 1) {
            rows[0].result = settings.compute(cases.inputs(first), nullptr, &cancel);
        } else {
            std::vector<CaseInputs> inputs(n);
            std::vector<CaseResult> results(n);
            for (std::uint64_t j = 0; j < n; ++j) inputs[j] = cases.inputs(first + j);
            computeCases(inputs.data(), n, results.data(), nullptr, &cancel);
            for (std::uint64_t j = 0; j < n; ++j) rows[j].result = std::move(results[j]);
        }
        for (CaseRow& row : rows) {
            if (!row.result.stopped && settings.rowText) settings.rowText(row.result, row.text);
        }
        return rows;
    };
    auto deliver = [&](std::vector<CaseRow>&& rows) {
        for (const CaseRow& row : rows) {
            if (row.result.stopped || stopAsked()) return false;
            for (const RowObserver& take : observers) {
                if (!take(row)) {
                    stoppedByObserver = true;
                    cancel = true;
                    return false;
                }
            }
            ++outcome.delivered;
        }
        return true;
    };
    auto waiting = [&](std::uint64_t done) {
        if (stopAsked()) return;
        if (progress && !progress(std::min(done * batch, cases.count), cases.count)) cancel = true;
    };
    unsigned started = threads;
    runInOrder<std::vector<CaseRow>>(batches, threads, std::max<std::size_t>(1, kWindow / batch), compute, deliver,
                                     waiting, settings.tick, &started);
    outcome.threads = started;
    outcome.end = outcome.delivered == cases.count ? RunEnd::Done
                  : stoppedByObserver              ? RunEnd::Stopped
                                                   : RunEnd::Cancelled;
    return outcome;
}

}  // namespace pexmoor::study
