#pragma once
// The design curves of a study, in pexmoor-plot's look: the largest
// magnitude of each mass's relative displacement and of the deflection
// above, of each mass's acceleration below, against the option that varies
// (one curve for each value of a second); with a design question its rows
// (the envelope, with --worst), its limits, the stretch where every limit
// holds and the best. Cases without an ok result are gaps, listed under the
// picture.
#include <cstdint>
#include <string>
#include <vector>

#include "design/design.h"
#include "study/case.h"
#include "study/grid.h"
#include "sweep/options.h"

namespace pexmoor::sweep {

// Design curves draw at most this many values of their x option, and at
// most this many curves of the second option.
inline constexpr std::uint64_t kMostPictureValues = 10000;
inline constexpr std::uint64_t kMostCurves = 8;

class DesignPicture {
public:
    // Before any work: false with a message when the grid cannot be drawn
    // (more than two varied options, too many values, a shard).
    bool start(const Grid& grid, const SweepOptions& options, const design::Design* design, std::string& message);

    // Each case, in case order.
    void add(const CaseResult& r);

    // The picture, once every case has been added (and the design finished).
    std::string draw() const;

    // What a design curve keeps of a case.
    struct CasePeaks {
        std::uint64_t number;
        Status status;
        double magnitude[kQuantityCount];  // the largest |value| of each quantity
    };

private:
    // The value of varied option p in the picture's point `number`: a case,
    // or an envelope row.
    double valueOf(Parameter p, std::uint64_t number) const;

    const Grid* grid_ = nullptr;
    const SweepOptions* options_ = nullptr;
    const design::Design* design_ = nullptr;
    bool fromRows_ = false;          // drawn from the design's rows, not the cases
    bool mapped_ = false;            // a map of two options, over the limits
    std::vector<Parameter> varied_;  // the options along the axis and the curves
    std::vector<CasePeaks> points_;
};

}  // namespace pexmoor::sweep
