#pragma once
// The grid of cases: every combination of the values of the options, cases
// numbered from 1 in the order the options stand on the command line, the
// last varied option changing fastest; and the shard of it that one run
// computes.
#include <cstdint>
#include <string>
#include <vector>

#include "study/study.h"

namespace pexmoor::study {

inline constexpr std::uint64_t kMostCases = 100'000'000;

// One case as pexmoor's dialogue would take it.
struct CaseInputs {
    std::uint64_t number = 0;  // from 1
    UnitSystem units = kMetric;
    bool chain = false;
    double m1 = 0, k1 = 0, m2 = 0, k2 = 0;  // chain form only
    double m11 = 0, m12 = 0, m22 = 0, k11 = 0, k12 = 0, k22 = 0;
    double zeta1 = 0, zeta2 = 0;
    double dur = 0;  // sec
    double amp = 0;  // G (English) or m/sec^2 (metric)
    // From a drop: the velocity change `dv` (m/sec) that every pulse has, the
    // amplitude following the duration (setDuration).
    bool drop = false;
    double dv = 0;
};

// A case's duration changed, and with a drop its amplitude with it.
void setDuration(CaseInputs& c, double dur);

class Grid {
public:
    // False with a message when the grid has more than kMostCases cases.
    bool build(const Study& study, std::string& message);

    std::uint64_t cases() const { return cases_; }

    // The options with more than one value, in command-line order.
    const std::vector<Parameter>& varied() const { return varied_; }

    // The index of parameter p's value in case `number`.
    std::uint64_t indexOf(Parameter p, std::uint64_t number) const;

    // The cases between two neighbouring values of a varied parameter p.
    std::uint64_t stride(Parameter p) const { return stride_[p]; }

    const Study& study() const { return *study_; }

    // The parameters of case `number`; the matrices of the chain form are
    // the core's business (caseSystem).
    CaseInputs inputs(std::uint64_t number) const;

private:
    const Study* study_ = nullptr;
    std::vector<Parameter> varied_;
    std::uint64_t cases_ = 0;
    std::uint64_t stride_[kParameterCount] = {};  // cases between two values of a parameter
};

// The grid's cases as rows that leave one parameter out (the worst option
// of a design question): each row holds the cases that differ in that
// parameter alone; rows are numbered from 1 in case order. Leaving none out
// (kParameterCount), a row is a case.
class RowLayout {
public:
    RowLayout() = default;
    RowLayout(const Grid& grid, Parameter without);

    std::uint64_t rows() const { return rows_; }
    // The parameters that vary from row to row, in command-line order.
    const std::vector<Parameter>& varied() const { return varied_; }
    // The row of a case.
    std::uint64_t rowOf(std::uint64_t caseNumber) const;
    // The index of varied parameter p's value in a row.
    std::uint64_t indexOf(Parameter p, std::uint64_t row) const;
    // The value of parameter p in a row.
    double valueOf(Parameter p, std::uint64_t row) const;
    // The cases of a row, in case order: one for each value of the parameter
    // left out.
    std::vector<std::uint64_t> casesOf(std::uint64_t row) const;

private:
    const Grid* grid_ = nullptr;
    Parameter without_ = kParameterCount;
    std::vector<Parameter> varied_;
    std::uint64_t rows_ = 1;
    std::uint64_t stride_[kParameterCount] = {};  // rows between two values of a parameter
};

// The cases of shard k of n: k, k + n, k + 2n, ... up to `cases`.
struct Shard {
    std::uint64_t k = 1, n = 1;
    std::uint64_t count(std::uint64_t cases) const { return cases < k ? 0 : (cases - k) / n + 1; }
    std::uint64_t caseNumber(std::uint64_t j) const { return k + j * n; }
};

}  // namespace pexmoor::study
