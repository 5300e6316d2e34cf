#pragma once
// Work on several threads with its results in order. Threads take the items
// in order from a shared counter; each finished result waits in a window of
// a fixed number of slots until every result before it has been handed on,
// so that results leave in item order and at most window + threads + 1 of
// them exist at once, however many items there are.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pexmoor::study {

// Calls compute(j) for j = 0 .. count - 1 on `threads` threads and
// deliver(result) on the calling thread, in the order of j. While the next
// result is not ready, waiting(delivered) is called on the calling thread,
// at least every `tick`. A deliver that returns false stops the work: no
// item is started after it, and runInOrder returns false once the threads
// have ended. A thread that cannot be created (no memory, a limit on
// threads) is done without: the work runs on those that were, or on the
// calling thread alone, with the same results; `started`, when given, is
// set to the number of threads that ran the work (0: the calling thread).
template <class Result, class Compute, class Deliver, class Waiting>
bool runInOrder(std::uint64_t count, unsigned threads, std::size_t window, Compute compute, Deliver deliver,
                Waiting waiting, std::chrono::milliseconds tick = std::chrono::milliseconds(250),
                unsigned* started = nullptr)
{
    struct Slot {
        Result result{};
        bool ready = false;
    };
    std::vector<Slot> slots(window);
    std::mutex mutex;
    std::condition_variable resultReady, slotFree;
    std::uint64_t next = 0, delivered = 0;
    bool stop = false;

    auto work = [&] {
        for (;;) {
            std::uint64_t j;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop || next >= count) return;
                j = next++;
            }
            Result result = compute(j);
            {
                std::unique_lock<std::mutex> lock(mutex);
                slotFree.wait(lock, [&] { return stop || j < delivered + window; });
                if (stop) return;
                slots[j % window].result = std::move(result);
                slots[j % window].ready = true;
            }
            resultReady.notify_one();
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(threads);
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::exception&) {
        // std::system_error from a thread, or std::bad_alloc: go on with the threads there are.
    }
    if (started != nullptr) *started = static_cast<unsigned>(pool.size());

    bool ok = true;
    if (pool.empty()) {
        // The calling thread alone: each item computed, then handed on.
        auto last = std::chrono::steady_clock::now() - tick;
        for (; delivered < count; ++delivered) {
            if (std::chrono::steady_clock::now() - last >= tick) {
                waiting(delivered);
                last = std::chrono::steady_clock::now();
            }
            if (!deliver(compute(delivered))) return false;
        }
        return true;
    }
    while (delivered < count) {
        std::unique_lock<std::mutex> lock(mutex);
        Slot& slot = slots[delivered % window];
        while (!slot.ready) {
            const std::uint64_t done = delivered;
            lock.unlock();
            waiting(done);
            lock.lock();
            resultReady.wait_for(lock, tick, [&] { return slot.ready; });
        }
        Result result = std::move(slot.result);
        slot.result = Result{};
        slot.ready = false;
        ++delivered;
        lock.unlock();
        slotFree.notify_all();
        if (!deliver(std::move(result))) {
            ok = false;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    slotFree.notify_all();
    for (std::thread& t : pool) t.join();
    return ok;
}

}  // namespace pexmoor::study
