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
    for (Parameter p : varied_) {
        const std::uint64_t size = study.values[p].size();
        if (size > kMostCases || cases_ * size > kMostCases) {
            message =
                "the grid has more than " + std::to_string(kMostCases) + " cases: split the study into several sweeps";
            return false;
        }
        cases_ *= size;
    }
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
    if (o.given[kZeta]) {
        c.zeta1 = c.zeta2 = value(kZeta);
    } else {
        c.zeta1 = value(kZeta1);
        c.zeta2 = value(kZeta2);
    }
    c.dur = value(kDur);
    c.amp = value(kAmp);
    return c;
}

}  // namespace pexmoor::study
