/*
 * Sets up the per-column values for a picture, then turns one curve's columns into drawable runs,
 * split wherever a non-finite value fell.
 */
#include "plot/column_reduction.h"

namespace pexmoor::plot {

void ColumnReduction::reset(int columns, double t0, double t1)
{
    columns_ = columns;
    t0_ = t0;
    span_ = t1 - t0;
    // Every curve's columns start empty, so reset must come before any add.
    for (std::vector<ColumnValues>& v : values_) v.assign(static_cast<std::size_t>(columns), ColumnValues{});
}

std::vector<std::vector<Point>> ColumnReduction::polyline(Curve curve) const
{
    std::vector<std::vector<Point>> runs(1);
    auto endRun = [&runs] {
        if (!runs.back().empty()) runs.emplace_back();
    };
    for (int column = 0; column < columns_; ++column) {
        const ColumnValues& c = values_[curve][column];
        if (c.nonFinite) endRun();
        if (c.anyFinite) {
            const double t = columnTime(column);
            const double lower = c.minBeforeMax ? c.min : c.max;
            const double upper = c.minBeforeMax ? c.max : c.min;
            // Up to four points share the column's centre time, with the extremes in the order
            // reached; a point equal to the previous one is skipped.
            for (double v : {c.first, lower, upper, c.last}) {
                std::vector<Point>& run = runs.back();
                if (run.empty() || run.back().time != t || run.back().value != v) run.push_back({t, v});
            }
        }
        if (c.nonFinite) endRun();
    }
    // Drops the empty run left after a final gap, so a curve with no finite value gives no runs.
    if (runs.back().empty()) runs.pop_back();
    return runs;
}

}  // namespace pexmoor::plot
