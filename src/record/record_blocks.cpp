#include "record/record_blocks.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "record/formats.h"
#include "record/history_file.h"
#include "record/progress.h"

namespace pexmoor {

namespace {

// The lines of one block, rendered by one thread: room for as many steps as
// a block of this record holds, so a short record takes little memory.
struct BlockText {
    std::unique_ptr<char[]> displacement, acceleration;
    std::size_t displacementLength = 0;
    std::size_t accelerationLength = 0;

    explicit BlockText(std::int32_t steps)
        : displacement(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(steps) * kHistoryLineRoom)),
          acceleration(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(steps) * kHistoryLineRoom))
    {
    }
};

// One record being written: what both threads share.
struct RecordBlocks {
    Stepper carried;  // the mode constants and the state carried out of the pulse
    std::int32_t nt = 0;
    std::int32_t blocks = 0;
    int threads = 1;
    Channel* displacementFile = nullptr;
    Channel* accelerationFile = nullptr;
    std::vector<BlockText> text;  // the text of each thread's block in hand
    std::int32_t turn = 0;        // the block whose text goes to the files next
    Progress progress;
    std::mutex lock;
    std::condition_variable turnPassed;
};

// One past the last step of block b.
std::int32_t blockEnd(const RecordBlocks& w, std::int32_t b)
{
    const std::int32_t first = b * kBlockSteps;
    return w.nt - first < kBlockSteps ? w.nt : first + kBlockSteps;
}

// Block b: its steps computed from the state carried out of the pulse, and
// their lines rendered, the time once for both.
void computeBlock(const RecordBlocks& w, std::int32_t b, BlockText& text)
{
    Stepper stepper = w.carried;
    const std::int32_t end = blockEnd(w, b);
    char* displacement = text.displacement.get();
    char* acceleration = text.acceleration.get();
    for (std::int32_t i = b * kBlockSteps; i < end; ++i) {
        const Step step = responseAt(stepper, i);
        const TimeText t = timeText(step.t);
        displacement = historyLine(displacement, t, step.displacement[0], step.displacement[1]);
        acceleration = historyLine(acceleration, t, step.acceleration[0], step.acceleration[1]);
    }
    text.displacementLength = static_cast<std::size_t>(displacement - text.displacement.get());
    text.accelerationLength = static_cast<std::size_t>(acceleration - text.acceleration.get());
}

// The work of one thread: every `threads`-th block from `first` on.
void writeBlocksFrom(RecordBlocks& w, int first)
{
    BlockText& text = w.text[first];
    for (std::int32_t b = first; b < w.blocks; b += w.threads) {
        computeBlock(w, b, text);
        std::unique_lock<std::mutex> hold(w.lock);
        w.turnPassed.wait(hold, [&] { return w.turn == b; });
        putBytes(*w.displacementFile, text.displacement.get(), text.displacementLength);
        putBytes(*w.accelerationFile, text.acceleration.get(), text.accelerationLength);
        showProgress(w.progress, blockEnd(w, b), w.displacementFile->bytesWritten + w.accelerationFile->bytesWritten,
                     ProgressClock::now());
        w.turn = b + 1;
        w.turnPassed.notify_all();
    }
}

}  // namespace

void writeRecord(const Stepper& start, const TimeGrid& grid, Channel& displacementFile, Channel& accelerationFile,
                 const RecordOptions& options)
{
    RecordBlocks w;
    // The state the free vibration starts from, ahead of the blocks.
    w.carried = carriedOutOfPulse(start, grid);
    w.nt = grid.nt;
    w.blocks = grid.nt > 0 ? (grid.nt - 1) / kBlockSteps + 1 : 0;
    w.threads = options.threads == 2 && w.blocks > 1 ? 2 : 1;
    w.displacementFile = &displacementFile;
    w.accelerationFile = &accelerationFile;
    if (w.blocks == 0) return;
    const std::int32_t blockSteps = grid.nt < kBlockSteps ? grid.nt : kBlockSteps;
    for (int t = 0; t < w.threads; ++t) w.text.emplace_back(blockSteps);
    startProgress(w.progress, options.progress, grid.nt, ProgressClock::now());
    if (w.threads == 2) {
        std::thread second(writeBlocksFrom, std::ref(w), 1);
        writeBlocksFrom(w, 0);
        second.join();
    } else {
        writeBlocksFrom(w, 0);
    }
    endProgress(w.progress);
}

}  // namespace pexmoor
