#include "sweep/progress.h"

#include <cstring>

namespace pexmoor::sweep {

namespace {

using std::chrono::milliseconds;

// A sweep is watched for half a second before its length is judged from the
// cases done; one that has run two seconds is long whatever it has done.
constexpr milliseconds kJudgeAfter{500};
constexpr milliseconds kLongSweep{2000};
constexpr milliseconds kRefresh{250};

}  // namespace

SweepProgress::SweepProgress(std::FILE* terminal, std::uint64_t total, ProgressClock::time_point now)
    : terminal_(terminal), total_(total), start_(now)
{
}

void SweepProgress::write(const char* text)
{
    const std::size_t length = std::strlen(text);
    std::fputc('\r', terminal_);
    std::fputs(text, terminal_);
    // Blanks over what is left of a longer line before.
    for (std::size_t i = length; i < width_; ++i) std::fputc(' ', terminal_);
    if (width_ > length) std::fputc('\r', terminal_);
    std::fflush(terminal_);
    width_ = length;
}

void SweepProgress::show(std::uint64_t done, std::uint64_t total, ProgressClock::time_point now)
{
    if (terminal_ == nullptr || total_ == 0 || (done >= total_ && total <= total_)) return;
    const auto elapsed = now - start_;
    if (!shown_) {
        if (elapsed < kJudgeAfter) return;
        const bool longSweep =
            elapsed >= kLongSweep ||
            (done > 0 && elapsed * (static_cast<double>(total_) / static_cast<double>(done)) > kLongSweep);
        if (!longSweep) return;
        shown_ = true;
    } else if (now - shownAt_ < kRefresh) {
        return;
    }
    shownAt_ = now;
    char text[96];
    if (total > total_) {
        std::snprintf(text, sizeof text, "Sweep: refining, %llu more cases computed",
                      static_cast<unsigned long long>(done - total_));
    } else {
        std::snprintf(text, sizeof text, "Sweep: %d%%, %llu of %llu cases", static_cast<int>(done * 100 / total_),
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_));
    }
    write(text);
}

void SweepProgress::end()
{
    if (!shown_) return;
    write("");
    shown_ = false;
}

}  // namespace pexmoor::sweep
