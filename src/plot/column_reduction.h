#pragma once
// The reduction of a record to the pixel columns of the picture's time axis.
// Each column keeps, for every curve, the smallest and the largest value of
// the lines it covers, so that no peak falls between two pixels, and its first
// and last value, so that neighbouring columns join where the curve runs.
// Memory depends on the number of columns only, never on the record.
#include <cmath>
#include <vector>

#include "plot/curves.h"

namespace pexmoor::plot {

struct ColumnValues {
    double first = 0.0, last = 0.0, min = 0.0, max = 0.0;
    bool minBeforeMax = true;  // order in which the extremes were reached
    bool anyFinite = false;
    bool nonFinite = false;  // a value that is not finite fell in this column
};

struct Point {
    double time, value;
};

class ColumnReduction {
public:
    // `columns` columns spanning the times t0 to t1 of the record.
    void reset(int columns, double t0, double t1);

    int columnOf(double time) const
    {
        if (!(span_ > 0.0)) return 0;
        const double at = (time - t0_) / span_ * columns_;
        if (!(at > 0.0)) return 0;
        return at >= columns_ ? columns_ - 1 : static_cast<int>(at);
    }

    void add(int column, Curve curve, double value)
    {
        ColumnValues& c = values_[curve][column];
        if (!std::isfinite(value)) {
            c.nonFinite = true;
        } else if (!c.anyFinite) {
            c.first = c.last = c.min = c.max = value;
            c.anyFinite = true;
        } else {
            c.last = value;
            if (value < c.min) {
                c.min = value;
                c.minBeforeMax = false;
            } else if (value > c.max) {
                c.max = value;
                c.minBeforeMax = true;
            }
        }
    }

    int columns() const { return columns_; }
    const ColumnValues& at(Curve curve, int column) const { return values_[curve][column]; }
    double columnTime(int column) const { return t0_ + (column + 0.5) / columns_ * span_; }

    // The curve as runs of points to be joined by lines, column by column.
    // A column where values are not finite ends a run: the curve has a gap.
    std::vector<std::vector<Point>> polyline(Curve curve) const;

private:
    int columns_ = 0;
    double t0_ = 0.0, span_ = 0.0;
    std::vector<ColumnValues> values_[kCurveCount];
};

}  // namespace pexmoor::plot
