#include "console/run.h"
#include "core/time_grid.h"
#include "platform/disk_space.h"
#include "record/formats.h"

namespace pexmoor {

bool historiesMayFit(const FileRoom (&room)[2], std::int32_t nt)
{
    if (nt <= 0) return true;
    for (const FileRoom& here : room) {
        if (!here.known) continue;
        // Both files count against one file system when they share it.
        std::uint64_t need = 0;
        for (const FileRoom& other : room) {
            if (other.known && other.fileSystem == here.fileSystem) {
                need += static_cast<std::uint64_t>(nt) * kShortestHistoryLine;
            }
        }
        if (here.freeBytes < need) return false;
    }
    return true;
}

void computeTimeGrid(RunState& s)
{
    s.grid = timeGrid(s.frequencies, s.dur);
    if (s.grid.tooLong) {
        put(s.console, " Time history too long: no lines written. \n");
        return;
    }
    if (!s.checkFreeSpace) return;
    // A record that cannot fit on the disk is refused like one too long,
    // before it fills the disk; one that may fit is written.
    const FileRoom room[2] = {roomFor(s.outFile[kDisplacementFile].file), roomFor(s.outFile[kAccelerationFile].file)};
    if (!historiesMayFit(room, s.grid.nt)) {
        s.grid.nt = 0;
        put(s.console, " Time history too large for the free disk space: no lines written. \n");
    }
}

}  // namespace pexmoor
