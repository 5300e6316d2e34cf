#pragma once
// The response by recurrence, for finding peaks fast: each mode's motion is
// a decaying rotation and the pulse a rotation, advanced from step to step
// by a constant complex factor and anchored on the closed form at the start
// of every block of steps. Its values are not pexmoor's; with each block
// comes a bound on how far they can lie from the values the closed form
// computes at those steps (responseAt), so that the steps that could hold an
// extreme are known and evaluated by the closed form itself (see peaks.cpp).
#include <cstdint>
#include <vector>

#include "core/peaks.h"

namespace pexmoor {

class PeakRecurrence {
public:
    // Steps per block: the recurrence is anchored on the closed form at the
    // first step of each block.
    static constexpr int kBlock = 128;

    PeakRecurrence(const System& system, const Modes& modes, const TimeGrid& grid);

    // False when the recurrence cannot be bounded for this case: a damping
    // ratio outside [0, 1), a constant that is not finite or so large that
    // the closed form could overflow, no pulse step. Such a case is evaluated
    // by the closed form at every step.
    bool usable() const { return usable_; }

    // The record in blocks of at most kBlock steps, the pulse steps first: no
    // block holds steps of both phases.
    std::int64_t blockCount() const { return pulseBlocks_ + freeBlocks_; }
    std::int32_t blockFirst(std::int64_t b) const;
    int blockSize(std::int64_t b) const;

    // The values of the five quantities at the steps of block b, value[q][k]
    // for quantity q at step blockFirst(b) + k, and per quantity a bound on
    // |value - the closed form's value as computed| over the block.
    void run(std::int64_t b, double (*value)[kBlock], double bound[kQuantityCount]);

    // Blocks side by side: each block's chain of products starts from its
    // own anchor, so kLanes blocks advance together, each in a lane of its
    // own with run()'s operations in run()'s order: blocks of one record or
    // of several, of either phase, whole or the short last of a phase.
    static constexpr int kLanes = 8;
    // A block in a lane: its record's recurrence and its number; no
    // recurrence: the lane is idle.
    struct LaneBlock {
        PeakRecurrence* rec = nullptr;
        std::int64_t block = 0;
    };
    // Lane l for blocks[l]: the largest and the smallest of each quantity's
    // values over the block, bit for bit those of run()'s values (the first
    // on a tie, as `v > largest ? v : largest` keeps it), and the bounds
    // run() gives. Each record's blocks come in its block order, for the
    // bounds it keeps from one block to the next.
    static void extremes(const LaneBlock (&blocks)[kLanes], LaneWidth width, double (*largest)[kLanes],
                         double (*smallest)[kLanes], double (*bound)[kQuantityCount]);

    // Forgets the bounds kept from earlier blocks, for a new pass over the
    // record from its start: a bound is worked out for a time at least the
    // block's last and kept for the blocks after it while it covers them.
    void restart();

    // The stepper of the closed form for step i, pexmoor's own: from rest
    // inside the pulse, from the carried state after it.
    Stepper& closedForm(std::int32_t i) { return i <= lastPulse_ ? pulse_ : carried_; }

private:
    struct Complex {
        double re = 0.0, im = 0.0;
    };
    // The linear forms of the quantities over the state: six real components
    // (the pulse's rotation, then mode 1's and mode 2's decaying rotation) in
    // the pulse, the last four after it. coef[k][q]: component k, quantity q
    // (a sixth quantity pads the rows).
    struct Phase {
        double coef[6][6] = {};
        double absBy[3][kQuantityCount] = {};  // sum of |coef| over each complex component
        double coefErr[kQuantityCount] = {};   // sum of the coefficients' error bounds
        double absAll[kQuantityCount] = {};
    };
    // What the bound of a block needs that depends on its time: computed at
    // a time at least the block's last and kept until a later block needs
    // more.
    struct TimedBound {
        double upTo = -1.0;  // time bounded; -1: none yet
        double bound[kQuantityCount] = {};
    };

    // The bound of block b, kept from earlier blocks or worked out anew.
    void blockBound(std::int64_t b, double bound[kQuantityCount]);
    void anchorPulse(std::int32_t i, Complex& p, Complex z[2]) const;
    void anchorFree(std::int32_t i, Complex z[2]) const;
    // The bounds of every step up to time T of one phase; the largest
    // magnitude the closed form can reach there.
    double boundAt(bool pulse, double T, double bound[kQuantityCount]) const;

    bool usable_ = false;
    Stepper pulse_, carried_;
    std::int32_t nt_ = 0, lastPulse_ = -1;
    std::int64_t pulseBlocks_ = 0, freeBlocks_ = 0;
    Complex rho_;       // the pulse's rotation over one step
    Complex w_[2];      // each mode's decaying rotation over one step
    double b_[2] = {};  // the free phase's sine coefficient, as pexmoor computes it
    double g_[2] = {};  // famp / forcedDen, as pexmoor computes it
    // A state's error bound at any step of a block: growth * (anchor's) + drift
    double growth_[3] = {}, drift_[3] = {};
    Phase pulsePhase_, freePhase_;
    TimedBound pulseBound_, freeBound_;
};

}  // namespace pexmoor
