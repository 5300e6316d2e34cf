#pragma once
// The sweep's picture, chosen by how many options vary: none, the time
// histories of the one case (case_picture.h); one or two, the design curves
// (design_picture.h).
#include <string>

#include "sweep/case_picture.h"
#include "sweep/design_picture.h"

namespace pexmoor::sweep {

class Picture {
public:
    // Before any work: false with a message when the grid cannot be drawn.
    bool start(const Grid& grid, const SweepOptions& options, const design::Design* design, std::string& message)
    {
        if (!curves_.start(grid, options, design, message)) return false;
        oneCase_ = grid.varied().empty() && (design == nullptr || !design->enveloped());
        return !oneCase_ || case_.start(grid, options, message);
    }

    void add(const CaseResult& r) { oneCase_ ? case_.add(r) : curves_.add(r); }

    std::string draw() const { return oneCase_ ? case_.draw() : curves_.draw(); }

private:
    bool oneCase_ = false;
    CasePicture case_;
    DesignPicture curves_;
};

}  // namespace pexmoor::sweep
