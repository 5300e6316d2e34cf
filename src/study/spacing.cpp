#include "study/spacing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/real.h"

namespace pexmoor::study {

namespace {

// An unevaluated sum hi + lo with |lo| at most half an ulp of hi: twice the
// digits of a double. The error-free steps below are exact under one IEEE
// rounding per operation, which the Real type guarantees.
struct Wide {
    Real hi, lo;
};

Wide wide(Real x) { return {x, 0.0}; }

// a + b exactly, as the rounded sum and its error.
Wide twoSum(Real a, Real b)
{
    const Real sum = a + b;
    const Real bPart = sum - a;
    const Real error = (a - (sum - bPart)) + (b - bPart);
    return {sum, error};
}

// The same for |a| >= |b|.
Wide fastTwoSum(Real a, Real b)
{
    const Real sum = a + b;
    const Real error = b - (sum - a);
    return {sum, error};
}

// a as the sum of two halves of 26 bits each (Dekker's split).
void split(Real a, Real& high, Real& low)
{
    const Real scaled = a * 134217729.0;  // 2^27 + 1
    high = scaled - (scaled - a);
    low = a - high;
}

// a * b exactly, as the rounded product and its error.
Wide twoProduct(Real a, Real b)
{
    const Real product = a * b;
    Real aHigh, aLow, bHigh, bLow;
    split(a, aHigh, aLow);
    split(b, bHigh, bLow);
    const Real error = (((aHigh * bHigh - product) + aHigh * bLow) + aLow * bHigh) + aLow * bLow;
    return {product, error};
}

Wide operator+(Wide a, Wide b)
{
    Wide s = twoSum(a.hi, b.hi);
    const Wide t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}

Wide operator-(Wide a) { return {-a.hi, -a.lo}; }
Wide operator-(Wide a, Wide b) { return a + -b; }

Wide operator*(Wide a, Wide b)
{
    Wide p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

// Long division: three quotient digits of a double each.
Wide operator/(Wide a, Wide b)
{
    const Real q1 = a.hi / b.hi;
    Wide rest = a - b * wide(q1);
    const Real q2 = rest.hi / b.hi;
    rest = rest - b * wide(q2);
    const Real q3 = rest.hi / b.hi;
    return fastTwoSum(q1, q2) + wide(q3);
}

// The natural logarithm of 2 to 107 bits.
const Wide kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
const Real kSqrt2 = 1.4142135623730951;

// ln x for a positive finite x: x = m 2^e with m in [1/sqrt 2, sqrt 2], and
// ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...) with s = (m - 1) / (m + 1),
// |s| <= 0.172; 26 terms take the series below 1e-40.
Wide logarithm(double x)
{
    int e = 0;
    Real m = 2.0 * std::frexp(x, &e);  // [1, 2), exact
    e -= 1;
    if (m > kSqrt2) {
        m = m * 0.5;
        e += 1;
    }
    const Wide s = wide(m - 1.0) / twoSum(m, 1.0);  // m - 1 is exact here
    const Wide s2 = s * s;
    constexpr int kTerms = 26;
    Wide series = wide(1.0) / wide(2.0 * kTerms + 1.0);
    for (int n = kTerms - 1; n >= 0; --n) series = series * s2 + wide(1.0) / wide(2.0 * n + 1.0);
    return wide(static_cast<double>(e)) * kLn2 + wide(2.0) * s * series;
}

// e^y, as a double, for y between the logarithms of two positive doubles:
// y = j ln 2 + r with |r| <= ln 2 / 2, e^r from the Taylor series of
// e^(r / 1024) - 1 and ten squarings (d -> d (d + 2) keeps the small
// difference from 1 exact), then scaled by 2^j.
double exponential(Wide y)
{
    const Real j = std::floor((y.hi / kLn2.hi + 0.5).value);
    const Wide r = (y - wide(j) * kLn2) * wide(1.0 / 1024.0);
    constexpr int kTerms = 14;
    Wide series = wide(1.0);
    for (int n = kTerms; n >= 2; --n) series = wide(1.0) + series * r / wide(static_cast<double>(n));
    Wide d = r * series;  // e^(r / 1024) - 1
    for (int i = 0; i < 10; ++i) d = d * (d + wide(2.0));
    const Wide power = d + wide(1.0);
    const int scale = static_cast<int>(j.value);
    double result = std::ldexp(power.hi.value, scale);
    // Among the subnormals the result keeps fewer bits than power.hi, which
    // may lie exactly halfway between two of them: then its low part says
    // which is nearer, so that the double-double value is rounded once.
    if (result < std::numeric_limits<double>::min() && power.lo.value != 0.0) {
        const double half = std::ldexp(0.5, -1074 - scale);  // half their spacing, at the scale of power
        const double off = power.hi.value - std::ldexp(result, -scale);
        if (off == half && power.lo.value > 0.0) result = std::nextafter(result, 1.0);
        if (off == -half && power.lo.value < 0.0) result = std::nextafter(result, 0.0);
    }
    return result;
}

}  // namespace

double linearValue(double from, double to, std::uint64_t count, std::uint64_t k)
{
    if (k == 0 || count < 2) return from;
    if (k + 1 >= count) return to;
    const double steps = static_cast<double>(count - 1);
    Real value = Real(from) + ((Real(to) - from) * static_cast<double>(k)) / steps;
    if (!std::isfinite(value.value)) {
        // The span or its product overflowed: the same operations on the
        // halves of the ends, exact scalings at these sizes, then doubled.
        const Real half = Real(from) * 0.5;
        value = (half + ((Real(to) * 0.5 - half) * static_cast<double>(k)) / steps) * 2.0;
    }
    // Rounding may step past an end by an ulp; the values stay between them.
    return std::clamp(value.value, std::min(from, to), std::max(from, to));
}

double geometricValue(double from, double to, std::uint64_t count, std::uint64_t k)
{
    if (k == 0 || count < 2) return from;
    if (k + 1 >= count) return to;
    // ln v = ln from + (ln to - ln from) k / (count - 1)
    const Wide lnFrom = logarithm(from);
    const Wide lnTo = logarithm(to);
    const Wide fraction = wide(static_cast<double>(k)) / wide(static_cast<double>(count - 1));
    return exponential(lnFrom + (lnTo - lnFrom) * fraction);
}

}  // namespace pexmoor::study
