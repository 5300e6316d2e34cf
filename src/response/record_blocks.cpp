#include "response/record_blocks.h"

#include <cstdio>

#include "platform/console.h"

namespace pexmoor {

std::int32_t lastPulseStep(const RunState& s)
{
    // t = i dt grows with i, so the steps inside the pulse come first.
    const auto inPulse = [&](std::int32_t i) { return Real(i) * s.dt <= s.dur; };
    if (s.nt <= 0 || !inPulse(0)) return -1;
    std::int32_t inside = 0, outside = s.nt;  // inPulse(inside), and no step from outside on is
    while (outside - inside > 1) {
        const std::int32_t middle = inside + (outside - inside) / 2;
        if (inPulse(middle)) {
            inside = middle;
        } else {
            outside = middle;
        }
    }
    return inside;
}

namespace {

// One past the last step of block b.
std::int32_t blockEnd(const RunState& s, std::int32_t b)
{
    const std::int32_t first = b * kBlockSteps;
    return s.nt - first < kBlockSteps ? s.nt : first + kBlockSteps;
}

// Block b: its steps computed from the state carried out of the pulse, and
// their lines rendered, the time once for both.
void computeBlock(RecordBlocks& w, std::int32_t b, BlockText& text)
{
    const RunState& s = *w.s;
    ResponseStepper stepper = w.start;
    const std::int32_t end = blockEnd(s, b);
    char* displacement = text.displacement;
    char* acceleration = text.acceleration;
    HistoryStep step;
    for (std::int32_t i = b * kBlockSteps; i < end; ++i) {
        responseAt(s, stepper, i, step);
        const TimeText t = timeText(step.t);
        displacement = historyLine(displacement, t, step.displacement[0], step.displacement[1]);
        acceleration = historyLine(acceleration, t, step.acceleration[0], step.acceleration[1]);
    }
    text.displacementLength = static_cast<std::size_t>(displacement - text.displacement);
    text.accelerationLength = static_cast<std::size_t>(acceleration - text.acceleration);
}

void waitForTurn(RecordBlocks& w, std::int32_t b)
{
    if (w.threads == 1) return;
    pthread_mutex_lock(&w.lock);
    while (w.turn != b) pthread_cond_wait(&w.turnPassed, &w.lock);
    pthread_mutex_unlock(&w.lock);
}

void passTurn(RecordBlocks& w, std::int32_t next)
{
    if (w.threads == 1) {
        w.turn = next;
        return;
    }
    pthread_mutex_lock(&w.lock);
    w.turn = next;
    pthread_cond_broadcast(&w.turnPassed);
    pthread_mutex_unlock(&w.lock);
}

// The work of one thread: every `threads`-th block from `first` on.
void writeBlocksFrom(RecordBlocks& w, int first)
{
    RunState& s = *w.s;
    Channel& displacementFile = s.outFile[kDisplacementFile];
    Channel& accelerationFile = s.outFile[kAccelerationFile];
    BlockText& text = w.text[first];
    for (std::int32_t b = first; b < w.blocks; b += w.threads) {
        computeBlock(w, b, text);
        waitForTurn(w, b);
        putBytes(displacementFile, text.displacement, text.displacementLength);
        putBytes(accelerationFile, text.acceleration, text.accelerationLength);
        showProgress(w.progress, blockEnd(s, b), displacementFile.bytesWritten + accelerationFile.bytesWritten,
                     ProgressClock::now());
        passTurn(w, b + 1);
    }
}

void* secondThread(void* blocks)
{
    writeBlocksFrom(*static_cast<RecordBlocks*>(blocks), 1);
    return nullptr;
}

}  // namespace

void writeResponse(RunState& s, Threads threads)
{
    static RecordBlocks w;  // the block texts are too large for a stack
    w.s = &s;
    startResponse(s, w.start);
    // The state the free vibration starts from, ahead of the blocks.
    const std::int32_t last = lastPulseStep(s);
    if (last >= 0) {
        HistoryStep unused;
        responseAt(s, w.start, last, unused);
    }
    w.blocks = s.nt > 0 ? (s.nt - 1) / kBlockSteps + 1 : 0;
    w.turn = 0;
    startProgress(w.progress, standardErrorIsTerminal() ? stderr : nullptr, s.nt, ProgressClock::now());

    w.threads = 1;
    const bool shared = threads == Threads::two && w.blocks > 1;
    if (shared) {
        pthread_mutex_init(&w.lock, nullptr);
        pthread_cond_init(&w.turnPassed, nullptr);
        w.threads = 2;
        if (pthread_create(&w.second, nullptr, secondThread, &w) != 0) w.threads = 1;  // all blocks here
    }
    writeBlocksFrom(w, 0);
    if (w.threads == 2) pthread_join(w.second, nullptr);
    if (shared) {
        pthread_cond_destroy(&w.turnPassed);
        pthread_mutex_destroy(&w.lock);
    }
    endProgress(w.progress);
}

}  // namespace pexmoor
