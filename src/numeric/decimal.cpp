/*
 * Turns a signed integer of digits and a power of ten into the nearest double. Small cases take
 * one exactly rounded floating-point operation. The rest are written out as decimal text and
 * parsed with std::from_chars, and results out of range are set to a zero or an infinity of the
 * value's sign.
 */
#include "numeric/decimal.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace pexmoor {

namespace {

// Every power up to 1e22 is exactly representable as a double.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double decimalToDouble(std::int64_t digits, int exponent)
{
    const bool negative = digits < 0;
    // Negating in unsigned arithmetic also handles the most negative int64_t.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(digits) : static_cast<std::uint64_t>(digits);
    // Keeps the sign of zero: 0 digits give +0.0.
    if (magnitude == 0) return negative ? -0.0 : 0.0;
    // Both operands exact, so one multiplication or division rounds once.
    if (magnitude <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
        const double m = static_cast<double>(magnitude);
        const double value = exponent >= 0 ? m * kPow10[exponent] : m / kPow10[-exponent];
        return negative ? -value : value;
    }
    char text[48];
    // At most 20 digits, a sign, an 'e' and an int exponent, so the text fits in 48 characters.
    const int length = std::snprintf(text, sizeof text, "%s%llue%d", negative ? "-" : "",
                                     static_cast<unsigned long long>(magnitude), exponent);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    // Out of range: from_chars leaves the value alone; the nearest is 0 or infinity.
    if (r.ec == std::errc::result_out_of_range) {
        value = exponent < 0 ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) value = -value;
    }
    return value;
}

}  // namespace pexmoor
