/*
 * Counts the processors this process may run on from its affinity mask.
 */
#include "platform/processors.h"

#include <bitset>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace pexmoor {

unsigned usableProcessors()
{
    // The process's affinity within its processor group.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        // Each set bit of the mask is one usable processor.
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    }
    // Without a usable mask, every hardware thread counts, and at least 1.
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace pexmoor
