#include "record/progress.h"

#include <cstring>

namespace pexmoor {

namespace {

using std::chrono::milliseconds;

// A record is watched for half a second before its length is judged; one
// that will take longer than two seconds shows its line, four times a second.
constexpr milliseconds kJudgeAfter{500};
constexpr milliseconds kLongRecord{2000};
constexpr milliseconds kRefresh{250};

void writeLine(Progress& p, const char* text)
{
    const std::size_t length = std::strlen(text);
    std::fputc('\r', p.terminal);
    std::fputs(text, p.terminal);
    // Blanks over what is left of a longer line before.
    for (std::size_t i = length; i < p.width; ++i) std::fputc(' ', p.terminal);
    if (p.width > length) std::fputc('\r', p.terminal);
    std::fflush(p.terminal);
    p.width = length;
}

}  // namespace

void startProgress(Progress& p, std::FILE* terminal, std::int32_t total, ProgressClock::time_point now)
{
    p = Progress{};
    p.terminal = terminal;
    p.total = total;
    p.start = now;
}

void showProgress(Progress& p, std::int32_t done, std::uint64_t bytes, ProgressClock::time_point now)
{
    if (p.terminal == nullptr || done <= 0 || p.total <= 0) return;
    const auto elapsed = now - p.start;
    if (!p.shown) {
        if (elapsed < kJudgeAfter) return;
        const auto expected = elapsed * (static_cast<double>(p.total) / done);
        if (expected <= kLongRecord) return;
        p.shown = true;
    } else if (now - p.shownAt < kRefresh) {
        return;
    }
    p.shownAt = now;
    char text[128];
    std::snprintf(text, sizeof text, " Time histories: %3d%%, %d of %d lines, %.1f MB written ",
                  static_cast<int>(static_cast<std::int64_t>(done) * 100 / p.total), static_cast<int>(done),
                  static_cast<int>(p.total), static_cast<double>(bytes) / 1e6);
    writeLine(p, text);
}

void endProgress(Progress& p)
{
    if (!p.shown) return;
    writeLine(p, "");
    p.shown = false;
}

}  // namespace pexmoor
