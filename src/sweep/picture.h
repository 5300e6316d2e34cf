#pragma once
// The sweep's picture, in pexmoor-plot's look. What it draws depends on how
// many options vary:
//   none  the time histories of the one case in two panels, the base pulse
//         with the accelerations;
//   one   design curves against that option: the largest magnitude of each
//         mass's relative displacement and of the deflection above, of each
//         mass's acceleration below; cases without an ok result are gaps,
//         listed under the picture;
//   two   the same against the first, one curve for each value of the second.
#include <cstdint>
#include <string>
#include <vector>

#include "study/case.h"
#include "study/grid.h"
#include "sweep/options.h"

namespace pexmoor::sweep {

// Design curves draw at most this many values of their x option, and at
// most this many curves of the second option.
inline constexpr std::uint64_t kMostPictureValues = 10000;
inline constexpr std::uint64_t kMostCurves = 8;

// The pixel columns of the one-case picture's time axis.
inline constexpr int kTimeColumns = 1040;

class DesignPicture {
public:
    // Before any work: false with a message when the grid cannot be drawn
    // (more than two varied options, too many values, a shard).
    bool start(const Grid& grid, const SweepOptions& options, std::string& message);

    // Each case, in case order.
    void add(const CaseResult& r);

    // The picture, once every case has been added.
    std::string draw() const;

    // What a design curve keeps of a case.
    struct CasePeaks {
        std::uint64_t number;
        Status status;
        double magnitude[kQuantityCount];  // the largest |value| of each quantity
    };

private:
    std::string oneCase() const;
    std::string designCurves() const;

    const Grid* grid_ = nullptr;
    const SweepOptions* options_ = nullptr;
    CaseResult first_{};
    std::vector<CasePeaks> points_;
};

}  // namespace pexmoor::sweep
