#include "study/runner.h"

#include <algorithm>
#include <atomic>

#include "platform/processors.h"
#include "study/ordered_run.h"

namespace pexmoor::study {

namespace {

// Finished rows wait here for the ones before them: a few thousand rows of
// about 600 bytes.
constexpr std::size_t kWindow = 4096;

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
    // The outside flag reaches the cases through the run's own.
    auto compute = [&](std::uint64_t j) {
        CaseRow row;
        if (stopAsked()) {
            row.result.stopped = true;
            return row;
        }
        row.result = settings.compute(cases.inputs(j), nullptr, &cancel);
        if (!row.result.stopped && settings.rowText) settings.rowText(row.result, row.text);
        return row;
    };
    auto deliver = [&](CaseRow&& row) {
        if (row.result.stopped || stopAsked()) return false;
        for (const RowObserver& take : observers) {
            if (!take(row)) {
                stoppedByObserver = true;
                cancel = true;
                return false;
            }
        }
        ++outcome.delivered;
        return true;
    };
    auto waiting = [&](std::uint64_t done) {
        if (stopAsked()) return;
        if (progress && !progress(done, cases.count)) cancel = true;
    };
    const unsigned threads =
        static_cast<unsigned>(std::clamp<std::uint64_t>(cases.count, 1, std::max(1u, settings.threads)));
    unsigned started = threads;
    runInOrder<CaseRow>(cases.count, threads, kWindow, compute, deliver, waiting, settings.tick, &started);
    outcome.threads = started;
    outcome.end = outcome.delivered == cases.count ? RunEnd::Done
                  : stoppedByObserver              ? RunEnd::Stopped
                                                   : RunEnd::Cancelled;
    return outcome;
}

}  // namespace pexmoor::study
