// The ends of the stretches as the answer prints them: rounded inward at the
// digits shown, each checked by computing the case at the printed value and
// stepped inward until it meets; and a best that lies on such an end.
#include <algorithm>
#include <cmath>
#include <limits>

#include "design/design.h"
#include "design/units.h"
#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// A stretch's ends are printed at four digits, or at as many more as keep
// them apart and meeting; past these, at the crossing's own value.
constexpr int kShownDigits = 4;
constexpr int kMostShownDigits = 10;
constexpr int kAllDigits = 17;
// Steps inward at the digits shown before more digits are tried.
constexpr int kMostEndSteps = 20;

}  // namespace

Probed Design::pointAt(double x)
{
    Probed probed;
    auto known = [&](const std::vector<Judged>& rows) {
        for (const Judged& r : rows) {
            if (r.x != x) continue;
            probed.row = r;
            if (r.status != Status::Ok) probed.halt = Halt::NotOk;
            return true;
        }
        return false;
    };
    if (known(rows_) || known(refined_)) return probed;
    std::uint64_t near = 0;
    for (std::uint64_t i = 1; i < rows_.size(); ++i) {
        if (std::fabs(rows_[i].x - x) < std::fabs(rows_[near].x - x)) near = i;
    }
    return evaluate(x, rows_[near].number);
}

void Design::settleStretch(Stretch& s, const std::function<bool(const Judged&)>& meets)
{
    const Parameter p = stillVaried()[0];
    double lowest = rows_.front().x, highest = rows_.front().x;
    for (const Judged& r : rows_) lowest = std::min(lowest, r.x), highest = std::max(highest, r.x);
    auto isGridValue = [&](double x) {
        return std::any_of(rows_.begin(), rows_.end(), [x](const Judged& r) { return r.x == x; });
    };
    // An end at a value printed as it is: a grid value, or the crossing's own.
    auto exact = [&](ShownEnd& end, double x, int digits) {
        const Probed at = pointAt(x);
        end = {x, digits, x == lowest || x == highest, at.halt == Halt::None && meets(at.row), at.row};
        end.settled = true;
    };
    // The grid's own ends are printed as given; every other end, a grid
    // value among them, is rounded inward.
    const bool gridFrom = s.from == lowest || s.from == highest, gridTo = s.to == lowest || s.to == highest;
    if (s.from == s.to) {
        exact(s.shownFrom, s.from, isGridValue(s.from) ? 0 : kAllDigits);
        s.shownTo = s.shownFrom;
        return;
    }
    // Steps an end inward from `v` until the case at the printed value
    // meets, short of `bound`; false when none does.
    auto settle = [&](ShownEnd& end, Printed v, bool up, double bound) {
        for (int step = 0; step < kMostEndSteps; ++step) {
            const double x = tableValueOf(*study_, p, v);
            if (up ? !(x < bound) : !(x > bound)) return false;
            const Probed at = pointAt(x);
            if (cancelled_) return false;
            if (at.halt == Halt::None && meets(at.row)) {
                end = {x, v.digits, false, true, at.row};
                end.settled = true;
                return true;
            }
            v = nextPrinted(v, up);
        }
        return false;
    };
    for (int digits = kShownDigits; digits <= kMostShownDigits; ++digits) {
        const Printed a = printedToward(*study_, p, s.from, digits, true);
        const Printed b = printedToward(*study_, p, s.to, digits, false);
        const double to = gridTo ? s.to : tableValueOf(*study_, p, b);
        if (gridFrom) {
            exact(s.shownFrom, s.from, 0);
        } else if (!settle(s.shownFrom, a, true, to)) {
            if (cancelled_) return;
            continue;
        }
        if (gridTo) {
            exact(s.shownTo, s.to, 0);
            return;
        }
        if (settle(s.shownTo, b, false, s.shownFrom.value)) return;
        if (cancelled_) return;
    }
    // No printed value short of the crossing's own meets.
    if (!gridFrom) exact(s.shownFrom, s.from, isGridValue(s.from) ? 0 : kAllDigits);
    if (!gridTo) exact(s.shownTo, s.to, isGridValue(s.to) ? 0 : kAllDigits);
}

void Design::settleEnds()
{
    if (cancelled_ || question_.limits.empty()) return;
    for (const Limit& l : question_.limits) {
        for (Stretch& s : holds_.limit[l.quantity]) {
            settleStretch(s, [&l](const Judged& row) { return holdsLimit(row, l); });
            if (cancelled_) return;
        }
    }
    for (Stretch& s : holds_.all) {
        settleStretch(s, [](const Judged& row) { return row.meets; });
        if (cancelled_) return;
    }
}

const ShownEnd* Design::bestOnEnd() const
{
    if (best_.inMap) return map_[best_.mapIndex].along->bestOnEnd();
    if (!best_.refined || !holds_.defined) return nullptr;
    for (const Stretch& s : holds_.all) {
        for (const ShownEnd* e : {&s.shownFrom, &s.shownTo}) {
            const double value = e == &s.shownFrom ? s.from : s.to;
            if (value == best_.row.x && e->settled && e->checked && e->row.status == Status::Ok) return e;
        }
    }
    return nullptr;
}

}  // namespace pexmoor::design
