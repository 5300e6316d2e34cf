// The map of two options: for each value of the second, the answer along the
// first, found as it would be with the grid holding that value alone. The
// grid's rows are judged once; each row of the map takes its own and refines
// its crossings and its best along the first option between them.
#include "design/design.h"

namespace pexmoor::design {

void Design::findMap()
{
    const Parameter along = stillVaried()[0], across = stillVaried()[1];
    const study::Values& values = study_->values[across];
    const std::uint64_t gridCases = grid_->cases();
    for (std::uint64_t j = 0; j < values.size() && !cancelled(); ++j) {
        MapRow m;
        m.value = values.at(j);
        auto study = std::make_shared<Study>(*study_);
        study->values[across] = study::Values::one(m.value);
        auto grid = std::make_shared<Grid>();
        auto design = std::make_shared<Design>();
        std::string message;
        // A part of the grid already built and of a question already taken.
        if (!grid->build(*study, message) || !design->start(*study, *grid, question_, message)) continue;
        Design& d = *design;
        d.base_ = base_;
        d.compute_ = compute_;
        d.slice_ = true;
        d.shared_ = shared_;
        d.largestSteps_ = largestSteps_;
        std::uint64_t k = 0;
        for (const Judged& row : rows_) {
            if (layout_.indexOf(across, row.number) != j) continue;
            Judged taken = row;
            taken.number = k + 1;
            taken.x = layout_.valueOf(along, row.number);
            d.rows_[k++] = taken;
        }
        // Its cases counted on after the whole grid's and those refined so far.
        RefineControl control = control_;
        if (control_.progress) {
            const std::uint64_t before = gridCases + refinedCases_;
            const std::uint64_t own = grid->cases();
            control.progress = [this, before, own](std::uint64_t done, std::uint64_t total) {
                return control_.progress(before + (done - own), before + (total - own));
            };
        }
        d.control_ = control;
        const bool done = d.judgeRows();
        refinedCases_ += d.refinedCases_;
        if (!done) {
            cancelled_ = true;
            return;
        }
        // The best over the map: a point refined along the first option
        // that beats the best of the grid's rows.
        const Quantity q = question_.best;
        if (q != kNoQuantity && d.best_.found && d.best_.refined &&
            (!best_.found || d.best_.row.magnitude[q] < best_.row.magnitude[q])) {
            best_ = d.best_;
            best_.inMap = true;
            best_.mapIndex = map_.size();
        }
        m.study = std::move(study);
        m.grid = std::move(grid);
        m.along = std::move(design);
        map_.push_back(std::move(m));
    }
}

}  // namespace pexmoor::design
