#include "platform/disk_space.h"
#include "response/response.h"

namespace pexmoor {

namespace {

enum class Count { Fits, TooLong };

// Cuts toward zero to a signed 32-bit count; no finite count is 0.
Count truncateCount(Real quotient, std::int32_t& nt)
{
    if (!isFinite(quotient)) {
        nt = 0;
        return Count::Fits;
    }
    if (quotient >= 2147483648.0 || quotient <= -2147483649.0) {
        nt = 0;
        return Count::TooLong;
    }
    nt = static_cast<std::int32_t>(quotient.value);
    return Count::Fits;
}

}  // namespace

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
    // A hundred steps per period of mode 2 ...
    s.dt = (1.0 / (s.omegan[1] / s.tpi)) * 0.01;
    // ... or a hundred over the pulse when it would get fewer than fifty.
    // A comparison with a not-a-number side counts as satisfied.
    if (!(s.dur * 0.02 >= s.dt)) s.dt = s.dur * 0.01;

    // Ten periods of mode 1, or 1.2 pulse durations when the pulse is longer.
    const Real T1 = s.tpi / s.omegan[0];
    Real quotient = (T1 * 10.0) / s.dt;
    if (!(T1 >= s.dur)) quotient = (s.dur * 1.2) / s.dt;

    if (truncateCount(quotient, s.nt) == Count::TooLong) {
        put(s.console, " Time history too long: no lines written. \n");
        return;
    }
    // A record that cannot fit on the disk is refused like one too long,
    // before it fills the disk; one that may fit is written.
    const FileRoom room[2] = {roomFor(s.outFile[kDisplacementFile].file), roomFor(s.outFile[kAccelerationFile].file)};
    if (!historiesMayFit(room, s.nt)) {
        s.nt = 0;
        put(s.console, " Time history too large for the free disk space: no lines written. \n");
    }
}

}  // namespace pexmoor
