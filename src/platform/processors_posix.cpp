#include "platform/processors.h"

#include <sched.h>

#include <cstddef>

#include <thread>

namespace pexmoor {

namespace {

unsigned everyCore()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace

unsigned usableProcessors()
{
#if defined(__linux__)
    // A set large enough for the machine's processors: the call fails with
    // EINVAL on one too small, so the set is doubled until it fits.
    for (int size = 1024; size <= 1024 * 1024; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool known = sched_getaffinity(0, bytes, set) == 0;
        const int count = known ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (known) return count > 0 ? static_cast<unsigned>(count) : everyCore();
    }
#endif
    return everyCore();
}

}  // namespace pexmoor
