/*
 * Produces the response steps in blocks of kBlockSteps and can compute the next block on a second
 * thread while the caller writes the current one. Two StepBlock rooms alternate by block index
 * modulo 2, and their full flag, read and set under the mutex, hands each room over. The worker
 * fills a room once it is not full, and the writer takes it once it is full. Callers run
 * startSteps, then pairs of nextBlock and doneWithBlock until nextBlock returns null, then
 * finishSteps.
 */
#include "response/steps_ahead.h"

namespace pexmoor {

namespace {

// Block b (counted from 0) of the record: steps b * kBlockSteps on.
void computeBlock(StepsAhead& a, std::int32_t b, StepBlock& block)
{
    // For example, nt 10000 and b 2 give first 8192, left 1808, and so a count of 1808.
    const std::int32_t first = b * kBlockSteps;
    const std::int32_t left = a.s->nt - first;
    block.count = left < kBlockSteps ? left : kBlockSteps;
    // One stepper carries the state from step to step, so blocks must be computed in order 0, 1,
    // 2; both the worker and the in-line path do this.
    for (std::int32_t k = 0; k < block.count; ++k) responseAt(*a.s, a.stepper, first + k, block.step[k]);
}

// The second thread: each block in turn, into whichever room the writer
// has given back.
void* computeAhead(void* argument)
{
    StepsAhead& a = *static_cast<StepsAhead*>(argument);
    for (std::int32_t b = 0; b < a.blocks; ++b) {
        StepBlock& block = a.block[b % 2];
        pthread_mutex_lock(&a.lock);
        while (block.full) pthread_cond_wait(&a.changed, &a.lock);
        pthread_mutex_unlock(&a.lock);
        computeBlock(a, b, block);
        pthread_mutex_lock(&a.lock);
        block.full = true;
        pthread_cond_broadcast(&a.changed);
        pthread_mutex_unlock(&a.lock);
    }
    return nullptr;
}

}  // namespace

void startSteps(const RunState& s, StepsAhead& a, Threads threads)
{
    a.s = &s;
    startResponse(s, a.stepper);
    a.blocks = s.nt > 0 ? (s.nt - 1) / kBlockSteps + 1 : 0;
    a.taken = 0;
    a.block[0].full = a.block[1].full = false;
    a.threaded = false;
    // A single block gains nothing from overlap, so it is computed in line.
    if (threads == Threads::two && a.blocks > 1) {
        pthread_mutex_init(&a.lock, nullptr);
        pthread_cond_init(&a.changed, nullptr);
        a.threaded = pthread_create(&a.worker, nullptr, computeAhead, &a) == 0;
        if (!a.threaded) {
            pthread_cond_destroy(&a.changed);
            pthread_mutex_destroy(&a.lock);
        }
    }
}

const StepBlock* nextBlock(StepsAhead& a)
{
    // blocks is (nt - 1) / 4096 + 1, so nt 4097 gives 2 and nt <= 0 gives 0, in which case the
    // first call returns null.
    if (a.taken == a.blocks) return nullptr;
    StepBlock& block = a.block[a.taken % 2];
    if (a.threaded) {
        pthread_mutex_lock(&a.lock);
        while (!block.full) pthread_cond_wait(&a.changed, &a.lock);
        pthread_mutex_unlock(&a.lock);
    } else {
        computeBlock(a, a.taken, block);
    }
    ++a.taken;
    return &block;
}

void doneWithBlock(StepsAhead& a)
{
    if (!a.threaded) return;
    // nextBlock has already advanced taken, so the room handed out last is (taken - 1) % 2, and
    // the worker cannot refill it before this call.
    StepBlock& block = a.block[(a.taken - 1) % 2];
    pthread_mutex_lock(&a.lock);
    block.full = false;
    pthread_cond_broadcast(&a.changed);
    pthread_mutex_unlock(&a.lock);
}

void finishSteps(StepsAhead& a)
{
    if (!a.threaded) return;
    pthread_join(a.worker, nullptr);
    pthread_cond_destroy(&a.changed);
    pthread_mutex_destroy(&a.lock);
    a.threaded = false;
}

}  // namespace pexmoor
