#pragma once
// The picture of one case: its time histories in two panels, the relative
// displacements with the deflection above, the accelerations with the base
// pulse below, each peak marked, in pexmoor-plot's look.
#include <string>

#include "study/case.h"
#include "study/grid.h"
#include "sweep/options.h"

namespace pexmoor::sweep {

// The pixel columns of the picture's time axis.
inline constexpr int kTimeColumns = 1040;

class CasePicture {
public:
    // Before any work: false with a message when the grid cannot be drawn
    // as one case.
    bool start(const Grid& grid, const SweepOptions& options, std::string& message);

    // The case, once computed.
    void add(const CaseResult& r) { case_ = r; }

    // The picture: the response stepped again, reduced to the pixel columns.
    std::string draw() const;

private:
    const SweepOptions* options_ = nullptr;
    CaseResult case_{};
};

}  // namespace pexmoor::sweep
