#pragma once
// The one runner of a study's cases: they are computed on threads and handed
// over, in their order, to the calling thread, where each observer takes
// them (the sweep's table, its picture and report, the design answer, the C
// interface's array). The runner owns the threads, the order, the progress
// and the cancel: a progress that says stop, or a stop flag set from outside
// (a signal), ends the work within a second, also inside one long case.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "study/case.h"
#include "study/grid.h"

namespace pexmoor::study {

// A computed case on its way to the observers: the result, and the text a
// worker thread made of it beside (a table row), empty when none was asked.
struct CaseRow {
    CaseResult result;
    std::string text;
};

// What takes the rows, in case order, on the calling thread. False stops
// the run (a write that failed).
using RowObserver = std::function<bool(const CaseRow& row)>;

// Called on the calling thread at least every `tick` while the work goes on,
// with the cases handed over so far and their total; false cancels the run.
using ProgressObserver = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The cases of a run: how many, and the inputs of the j-th (from 0).
struct CaseSource {
    std::uint64_t count = 0;
    std::function<CaseInputs(std::uint64_t j)> inputs;
};

// The cases of a grid's shard, in case order.
CaseSource gridCases(const Grid& grid, const Shard& shard = Shard{});

struct RunSettings {
    unsigned threads = 1;  // no more are started than there are cases
    std::chrono::milliseconds tick{250};
    CaseCompute compute = CaseComputer(&computeCase);  // the closed form at every step, to compare
    // Made on the worker thread for each case: its row's text.
    std::function<void(const CaseResult&, std::string&)> rowText;
    const StopFlag* stop = nullptr;  // set from outside, it ends the run as a cancel does
};

enum class RunEnd {
    Done,       // every case handed over
    Cancelled,  // the progress said stop, or the stop flag was set
    Stopped,    // an observer said stop
};

struct RunOutcome {
    RunEnd end = RunEnd::Done;
    unsigned threads = 0;  // the threads the work ran on (0: the calling thread alone)
    std::uint64_t delivered = 0;
};

// Computes the cases and hands each to every observer in turn.
RunOutcome run(const CaseSource& cases, const RunSettings& settings, const std::vector<RowObserver>& observers,
               const ProgressObserver& progress = {});

// The threads a run takes by default: one for each CPU the process may run on.
unsigned defaultThreads();

// The most threads a caller may ask for.
inline constexpr unsigned kMostThreads = 1024;

}  // namespace pexmoor::study
