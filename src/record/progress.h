#pragma once
// The progress of a long record, for the engineer who watches it run: one
// line on standard error, rewritten a few times a second and cleared at the
// end, shown only on a terminal and only when the record will take more
// than about two seconds. The console and the files never see it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pexmoor {

using ProgressClock = std::chrono::steady_clock;

struct Progress {
    std::FILE* terminal = nullptr;  // where the line goes; null: nowhere
    std::int32_t total = 0;         // steps of the record
    ProgressClock::time_point start;
    ProgressClock::time_point shownAt;
    bool shown = false;
    std::size_t width = 0;  // characters of the line last shown
};

// `terminal`: standard error when it is a terminal, else null.
void startProgress(Progress& p, std::FILE* terminal, std::int32_t total, ProgressClock::time_point now);

// After `done` of the steps, with `bytes` in the two files on disk.
void showProgress(Progress& p, std::int32_t done, std::uint64_t bytes, ProgressClock::time_point now);

// Clears the line, if one was shown.
void endProgress(Progress& p);

}  // namespace pexmoor
