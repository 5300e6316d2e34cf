#include "companion/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "numeric/decimal.h"

namespace pexmoor::companion {
namespace {

constexpr const char* kMinus = "\u2212";
constexpr int kSmallestStepExponent = -300;

// Floor division for the power of ten shared by the labels.
int floorDiv3(int e) { return e >= 0 ? e / 3 * 3 : -((-e + 2) / 3 * 3); }

// The label of the tick n * 10^k, divided by 10^scale, written exactly from
// its integer digits so that no rounding shows.
std::string label(std::int64_t n, int k, int scale)
{
    char digits[24];
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const int count = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
    std::string text = n < 0 ? kMinus : "";
    if (k >= scale) {
        text.append(digits, static_cast<std::size_t>(count));
        if (n != 0) text.append(static_cast<std::size_t>(k - scale), '0');
        return text;
    }
    // Digits before the point, at least 0, then the fraction without the
    // zeros that end it: 0.50 reads as 0.5.
    const int decimals = scale - k;
    const int whole = count - decimals;
    if (whole <= 0)
        text += '0';
    else
        text.append(digits, static_cast<std::size_t>(whole));
    int last = count - 1;
    while (last >= 0 && last >= whole && digits[last] == '0') --last;
    if (last >= std::max(whole, 0)) {
        text += '.';
        for (int i = whole; i <= last; ++i) text += i < 0 ? '0' : digits[i];
    }
    return text;
}

}  // namespace

std::string scaleText(int scale)
{
    if (scale == 0) return "";
    static const char* const kSuperscript[10] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                 "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string text = "\u00d710";
    if (scale < 0) text += "\u207b";
    for (char c : std::to_string(scale < 0 ? -scale : scale)) text += kSuperscript[c - '0'];
    return text;
}

Axis chooseTicks(double lo, double hi, int wanted, bool extend)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = -1.0, hi = 1.0;
    if (hi < lo) std::swap(lo, hi);
    wanted = std::max(wanted, 2);
    // A span too small to show beside the size of the values is drawn as a
    // zero span: a tenth of the value above and below it (or ±1 around 0).
    const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
    if (hi - lo <= magnitude * 1e-12) {
        const double mid = lo / 2 + hi / 2;
        double half = mid == 0.0 ? 1.0 : std::fabs(mid) * 0.1;
        if (half == 0.0) half = std::fabs(mid);
        // Near the largest double the widened axis stops at it.
        lo = std::max(mid - half, -std::numeric_limits<double>::max());
        hi = std::min(mid + half, std::numeric_limits<double>::max());
    }

    // Halves keep the spans of the largest doubles finite.
    const double raw = (hi / wanted) - (lo / wanted);
    // Steps of 10^-300 at least: below it the quotient loses its digits and
    // the subnormal steps theirs, and tick indices would be far off. Values
    // that small are drawn at 0, on an axis of that step.
    int k = kSmallestStepExponent;
    int m = 1;
    const bool clamped = !(raw >= decimalToDouble(1, kSmallestStepExponent));
    if (!clamped) {
        k = static_cast<int>(std::floor(std::log10(raw)));
        for (int candidate : {1, 2, 5, 10}) {
            m = candidate;
            if (decimalToDouble(candidate, k) >= raw * (1 - 1e-9)) break;
        }
    }
    if (m == 10) m = 1, ++k;
    const double step = decimalToDouble(m, k);

    // Tick indices; a quotient within rounding of a whole number is one.
    auto index = [](double q, bool up) {
        const double nearest = std::round(q);
        if (std::fabs(q - nearest) <= 1e-9 * std::max(1.0, std::fabs(q))) return nearest;
        return up ? std::ceil(q) : std::floor(q);
    };
    double first = index(lo / step, !extend);
    double last = index(hi / step, extend);
    if (!extend && clamped) {
        // A step of 10^-300 far above the span: a tick within rounding of
        // an end would be far outside it.
        first = std::ceil(lo / step);
        last = std::floor(hi / step);
    }
    if (extend && !(last > first)) {
        // Values within a step of 10^-300 around a tick: the ticks beside it.
        if (lo < 0.0) first -= 1.0;
        if (!(lo < 0.0) || hi > 0.0) last += 1.0;
    }

    // The ticks n * 10^k; at most 64, their multiples of m whole numbers
    // that an int64 holds.
    std::vector<std::int64_t> multiples;
    if (std::fabs(first) < 1e15 && std::fabs(last) < 1e15) {
        for (double i = first; i <= last && multiples.size() < 64; i += 1.0)
            multiples.push_back(static_cast<std::int64_t>(i) * m);
    }

    Axis axis;
    axis.lo = lo;
    axis.hi = hi;
    for (std::int64_t n : multiples) {
        const double value = decimalToDouble(n, k);
        if (!std::isfinite(value)) continue;  // beyond the largest double: the axis ends at the values
        axis.ticks.push_back(value);
    }
    if (extend && !axis.ticks.empty()) {
        axis.lo = std::min(lo, axis.ticks.front());
        axis.hi = std::max(hi, axis.ticks.back());
    }

    // The decimal exponent of the largest tick, from its digits.
    std::int64_t largest = 0;
    for (std::int64_t n : multiples) largest = std::max(largest, n < 0 ? -n : n);
    const int largestExponent = k + static_cast<int>(std::to_string(largest).size()) - 1;
    axis.scale = (k >= -3 && largestExponent < 5) ? 0 : floorDiv3(largestExponent);
    for (std::int64_t n : multiples) {
        if (!std::isfinite(decimalToDouble(n, k))) continue;
        axis.labels.push_back(label(n, k, axis.scale));
    }
    return axis;
}

Axis logTicks(double lo, double hi)
{
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) lo = 1.0, hi = 10.0;
    // Powers of ten from about 1e-300 to 1e300 are exact enough to compare.
    lo = std::max(lo, 1e-300);
    hi = std::min(hi, 1e300);
    // The decade of a value: 10^e <= v < 10^(e+1), mended where log10 rounds.
    auto decade = [](double v) {
        int e = static_cast<int>(std::floor(std::log10(v)));
        if (decimalToDouble(1, e) > v * (1 + 1e-12)) --e;
        if (decimalToDouble(1, e + 1) <= v * (1 + 1e-12)) ++e;
        return e;
    };
    const bool wide = std::log10(hi) - std::log10(lo) > 3.0;
    // The ends: m 10^e with m of 1, 2, 5 (or 1 alone when the axis is wide).
    const std::vector<int> ends = wide ? std::vector<int>{1} : std::vector<int>{1, 2, 5};
    int loE = decade(lo), loM = 1;
    for (int m : ends)
        if (decimalToDouble(m, loE) <= lo * (1 + 1e-12)) loM = m;
    int hiE = decade(hi), hiM = 10;
    for (auto m = ends.rbegin(); m != ends.rend(); ++m)
        if (decimalToDouble(*m, hiE) >= hi * (1 - 1e-12)) hiM = *m;
    if (hiM == 10) hiM = 1, ++hiE;
    if (loE == hiE && loM == hiM) {
        // One value: the next round value above it.
        if (wide || hiM == 5)
            hiM = 1, ++hiE;
        else
            hiM = hiM == 1 ? 2 : 5;
    }
    Axis axis;
    axis.lo = decimalToDouble(loM, loE);
    axis.hi = decimalToDouble(hiM, hiE);
    const int decades = hiE - loE;
    const int every = decades > 12 ? (decades + 11) / 12 : 1;  // labelled powers of ten
    for (int e = loE; e <= hiE; ++e) {
        for (int m = 1; m <= 9; ++m) {
            if ((e == loE && m < loM) || (e == hiE && m > hiM)) continue;
            const double value = decimalToDouble(m, e);
            if (m == 1 && (e - loE) % every == 0) {
                axis.ticks.push_back(value);
                axis.labels.push_back(label(1, e, 0));
            } else if (!wide && (m == 2 || m == 5)) {
                axis.ticks.push_back(value);
                axis.labels.push_back(label(m, e, 0));
            } else if (every == 1) {
                axis.minor.push_back(value);
            }
        }
    }
    return axis;
}

}  // namespace pexmoor::companion
