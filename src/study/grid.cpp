/*
 * Maps case numbers onto value indices as a mixed-radix count and builds each case's inputs from
 * the Study. build must run before any other call: it picks the varied parameters, counts the
 * cases and gives each a stride, and the Grid keeps a pointer to the Study, which must outlive it.
 * RowLayout regroups the same cases into rows that leave one parameter out, reusing the Grid's
 * indices and strides to go from rows back to cases.
 */
#include "study/grid.h"

namespace pexmoor::study {

bool Grid::build(const Study& study, std::string& message)
{
    study_ = &study;
    varied_.clear();
    for (Parameter p : study.order) {
        if (study.values[p].size() > 1) varied_.push_back(p);
    }
    // Product of the sizes, refused before it can overflow.
    cases_ = 1;
    // Checking size on its own first keeps the product below 2^64: both factors are then at most
    // 1e8, so it is at most 1e16.
    for (Parameter p : varied_) {
        const std::uint64_t size = study.values[p].size();
        if (size > kMostCases || cases_ * size > kMostCases) {
            message =
                "the grid has more than " + std::to_string(kMostCases) + " cases: split the study into several sweeps";
            return false;
        }
        cases_ *= size;
    }
    // The last varied parameter gets stride 1, and each earlier one the product of the sizes after
    // it. With A of 3 values, then B of 2: B 1, A 2, and 6 cases.
    std::uint64_t stride = 1;
    for (auto p = varied_.rbegin(); p != varied_.rend(); ++p) {
        stride_[*p] = stride;
        stride *= study.values[*p].size();
    }
    return true;
}

std::uint64_t Grid::indexOf(Parameter p, std::uint64_t number) const
{
    const std::uint64_t size = study_->values[p].size();
    if (size <= 1) return 0;
    // Case numbers start at 1. With the strides above, case 5 gives A (4 / 2) % 3 = 2 and B 4 % 2
    // = 0.
    return (number - 1) / stride_[p] % size;
}

CaseInputs Grid::inputs(std::uint64_t number) const
{
    const Study& o = *study_;
    auto value = [&](Parameter p) { return o.values[p].at(indexOf(p, number)); };
    CaseInputs c;
    c.number = number;
    c.units = o.units;
    c.chain = o.chain;
    if (o.chain) {
        c.m1 = value(kM1);
        c.k1 = value(kK1);
        c.m2 = value(kM2);
        c.k2 = value(kK2);
    } else {
        c.m11 = value(kM11);
        c.m12 = value(kM12);
        c.m22 = value(kM22);
        c.k11 = value(kK11);
        c.k12 = value(kK12);
        c.k22 = value(kK22);
    }
    // One --zeta is the damping ratio of both modes; checkModel refuses it beside --zeta1 or
    // --zeta2.
    if (o.given[kZeta]) {
        c.zeta1 = c.zeta2 = value(kZeta);
    } else {
        c.zeta1 = value(kZeta1);
        c.zeta2 = value(kZeta2);
    }
    c.drop = o.drop.given;
    c.dv = o.drop.dv;
    // With a drop, --amp is never given (checkModel refuses it), so the amplitude comes from the
    // velocity change and this case's duration.
    if (c.drop) {
        setDuration(c, value(kDur));
    } else {
        c.dur = value(kDur);
        c.amp = value(kAmp);
    }
    return c;
}

void setDuration(CaseInputs& c, double dur)
{
    c.dur = dur;
    if (c.drop) c.amp = dropAmplitude(c.dv, dur, c.units);
}

RowLayout::RowLayout(const Grid& grid, Parameter without) : grid_(&grid), without_(without)
{
    for (Parameter p : grid.varied()) {
        if (p != without) varied_.push_back(p);
    }
    // Strides are counted over the parameters left after removing `without`. With A(3), B(2), C(4)
    // and B left out: C 1, A 4, and 12 rows.
    for (auto p = varied_.rbegin(); p != varied_.rend(); ++p) {
        stride_[*p] = rows_;
        rows_ *= grid.study().values[*p].size();
    }
}

std::uint64_t RowLayout::rowOf(std::uint64_t caseNumber) const
{
    std::uint64_t row = 0;
    for (Parameter p : varied_) row += grid_->indexOf(p, caseNumber) * stride_[p];
    // Rows, like cases, are numbered from 1.
    return row + 1;
}

std::uint64_t RowLayout::indexOf(Parameter p, std::uint64_t row) const
{
    const std::uint64_t size = grid_->study().values[p].size();
    if (size <= 1) return 0;
    return (row - 1) / stride_[p] % size;
}

double RowLayout::valueOf(Parameter p, std::uint64_t row) const { return grid_->study().values[p].at(indexOf(p, row)); }

std::vector<std::uint64_t> RowLayout::casesOf(std::uint64_t row) const
{
    std::uint64_t first = 1;
    // The row's first case: the case numbers of the kept parameters' indices, with the left-out
    // parameter at index 0.
    for (Parameter p : varied_) first += indexOf(p, row) * grid_->stride(p);
    // A left-out parameter with a single value gives one case per row, as leaving none out does.
    const bool across = without_ != kParameterCount && grid_->study().values[without_].size() > 1;
    const std::uint64_t count = across ? grid_->study().values[without_].size() : 1;
    std::vector<std::uint64_t> cases;
    cases.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k) cases.push_back(first + (across ? k * grid_->stride(without_) : 0));
    return cases;
}

}  // namespace pexmoor::study
