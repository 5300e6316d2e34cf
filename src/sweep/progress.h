#pragma once
// The progress of a long sweep on standard error when it is a terminal:
// "Sweep: 45%, 4500 of 10000 cases", rewritten four times a second and
// cleared at the end; shown only when the sweep will take more than two
// seconds. The table never sees it.
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace pexmoor::sweep {

using ProgressClock = std::chrono::steady_clock;

class SweepProgress {
public:
    // `terminal`: standard error when it is a terminal, else null.
    SweepProgress(std::FILE* terminal, std::uint64_t total, ProgressClock::time_point now);

    // After `done` of the `total` cases known so far: past the grid's, the
    // cases computed to refine the answer.
    void show(std::uint64_t done, std::uint64_t total, ProgressClock::time_point now);
    void show(std::uint64_t done, ProgressClock::time_point now) { show(done, total_, now); }

    // Clears the line, if one was shown.
    void end();

    bool shown() const { return shown_; }

private:
    void write(const char* text);

    std::FILE* terminal_;
    std::uint64_t total_;
    ProgressClock::time_point start_, shownAt_;
    bool shown_ = false;
    std::size_t width_ = 0;
};

}  // namespace pexmoor::sweep
