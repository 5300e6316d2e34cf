#include "design/judge.h"

#include <algorithm>
#include <limits>

#include "numeric/real.h"

namespace pexmoor::design {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

Judged emptyRow(std::uint64_t number, double x)
{
    Judged row;
    row.number = number;
    row.x = x;
    std::fill(std::begin(row.magnitude), std::end(row.magnitude), -1.0);
    std::fill(std::begin(row.at), std::end(row.at), kNotANumber);
    return row;
}

void takeCase(Judged& row, const CaseResult& r, double worstValue)
{
    if (r.status != Status::Ok) {
        if (row.status == Status::Ok) row.status = r.status;
        return;
    }
    for (int q = 0; q < kQuantityCount; ++q) {
        const double m = r.quantity[q].largestMagnitude();
        // Strictly larger: on a tie the first value in case order stays.
        if (m > row.magnitude[q]) {
            row.magnitude[q] = m;
            row.at[q] = worstValue;
        }
    }
}

bool holdsLimit(const Judged& row, const Limit& limit)
{
    return row.status == Status::Ok && row.magnitude[limit.quantity] <= limit.value;
}

void closeRow(Judged& row, const Question& question)
{
    if (row.status != Status::Ok) std::fill(std::begin(row.magnitude), std::end(row.magnitude), kNotANumber);
    row.meets = row.status == Status::Ok;
    for (const Limit& l : question.limits) row.meets = row.meets && holdsLimit(row, l);
}

double marginPercent(const Limit& limit, double magnitude)
{
    return (((Real(limit.value) - Real(magnitude)) / Real(limit.value)) * 100.0).value;
}

const char* meetsText(const Question& question, const CaseResult& r)
{
    if (r.status != Status::Ok) return "-";
    for (const Limit& l : question.limits) {
        if (!(r.quantity[l.quantity].largestMagnitude() <= l.value)) return "no";
    }
    return "yes";
}

}  // namespace pexmoor::design
