#pragma once
// Whether two tables of pexmoor-sweep, one from each platform, agree as the
// sweep promises: the inputs, nt and status the same text; every computed
// number within a few units in the last place, since the C libraries' sin,
// cos and exp may differ in their last bits; and every peak the same when
// rendered as pexmoor renders it (%10.4e).
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/number_format.h"
#include "record/formats.h"

namespace pexmoor::testing {

inline constexpr std::uint64_t kMostUnitsApart = 4;

struct Agreement {
    bool agree = true;
    bool identical = true;            // byte for byte
    std::uint64_t differing = 0;      // values that differ in their last places
    std::uint64_t mostApart = 0;      // the largest distance among them, in units in the last place
    std::vector<std::string> faults;  // the first few, with row and column
};

inline std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// How many doubles lie between a and b, both finite.
inline std::uint64_t unitsApart(double a, double b)
{
    auto ordered = [](double x) {
        const std::int64_t bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t x = ordered(a), y = ordered(b);
    return x > y ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
                 : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
}

inline bool readDouble(std::string_view text, double& value)
{
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

inline std::string asPexmoorWritesIt(double value)
{
    char text[kMaxNumberText + 1];
    return std::string(text, renderExponent(text, value, kValueWidth, kValuePrecision));
}

enum class Column { Exact, Computed, Peak };

inline Column kindOf(std::string_view name)
{
    static constexpr std::string_view kComputed[] = {"fn1", "fn2", "dt", "gain1", "gain2"};
    if (std::find(std::begin(kComputed), std::end(kComputed), name) != std::end(kComputed)) return Column::Computed;
    const auto endsWith = [&](std::string_view end) {
        return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
    };
    if (endsWith("_max") || endsWith("_min")) return Column::Peak;
    if (endsWith("_max_t") || endsWith("_min_t")) return Column::Computed;
    return Column::Exact;  // case, the inputs, units, nt, status
}

inline Agreement tablesAgree(const std::string& reference, const std::string& candidate)
{
    Agreement result;
    result.identical = reference == candidate;
    if (result.identical) return result;
    auto fault = [&](std::string text) {
        result.agree = false;
        if (result.faults.size() < 10) result.faults.push_back(std::move(text));
    };
    const std::vector<std::string_view> a = splitOn(reference, '\n'), b = splitOn(candidate, '\n');
    if (a.size() != b.size()) {
        fault("the tables have " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " lines");
        return result;
    }
    const std::vector<std::string_view> header = splitOn(a[0], ',');
    for (std::size_t row = 0; row < a.size(); ++row) {
        const std::vector<std::string_view> x = splitOn(a[row], ','), y = splitOn(b[row], ',');
        const std::string where = "line " + std::to_string(row + 1);
        if (row == 0 || x.size() != header.size() || y.size() != header.size()) {
            if (a[row] != b[row]) fault(where + " differs: " + std::string(a[row]) + " | " + std::string(b[row]));
            continue;
        }
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (x[c] == y[c]) continue;
            const std::string at =
                where + ", " + std::string(header[c]) + ": " + std::string(x[c]) + " and " + std::string(y[c]);
            const Column kind = kindOf(header[c]);
            double u = 0.0, v = 0.0;
            if (kind == Column::Exact || !readDouble(x[c], u) || !readDouble(y[c], v)) {
                fault(at);
                continue;
            }
            const std::uint64_t apart = unitsApart(u, v);
            ++result.differing;
            result.mostApart = std::max(result.mostApart, apart);
            if (apart > kMostUnitsApart) {
                fault(at + " are " + std::to_string(apart) + " units in the last place apart");
            } else if (kind == Column::Peak && asPexmoorWritesIt(u) != asPexmoorWritesIt(v)) {
                fault(at + " are written " + asPexmoorWritesIt(u) + " and " + asPexmoorWritesIt(v));
            }
        }
    }
    return result;
}

}  // namespace pexmoor::testing
