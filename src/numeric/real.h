#pragma once
// The arithmetic of the formulas: IEEE doubles, one rounding per operation in
// the order written, and not-a-numbers that come out as an x86-64 processor
// makes them, whatever processor and optimiser run the program.
//
// The reports spell the two quiet not-a-numbers differently: the indefinite
// (sign bit set) as -1.#IND and its sign twin as 1.#QNB. So two rules hold:
//   - an invalid operation on numbers (0/0, inf - inf, 0 * inf, the square
//     root of a negative number, the sine of an infinity) gives the
//     indefinite; a not-a-number operand passes through unchanged;
//   - a sign change flips the sign bit, of a not-a-number too.
// x86-64 follows the first rule by itself; ARM64 makes its not-a-numbers
// with the sign bit clear, so there each result is checked. The second rule
// is a matter of the optimiser: it may rewrite -(a * b) as (-a) * b or
// (-a) + b as b - a, which is the same for every number but not for the
// sign of a not-a-number. The sign change below is opaque to it.
//
// Real converts from double implicitly (literals read as in the formula) but
// never back: every operation on a Real goes through the rules here, and
// .value is the plain double at the edges (reading answers, writing numbers).
#include <bit>
#include <cmath>
#include <cstdint>

namespace pexmoor {

struct Real {
    double value = 0.0;
    constexpr Real() = default;
    constexpr Real(double v) : value(v) {}
};

inline constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
inline constexpr std::uint64_t kQuietBit = 0x0008000000000000ull;
// The not-a-number of invalid operations on x86-64: sign bit set, exponent
// all ones, only the top fraction bit set.
inline constexpr std::uint64_t kIndefiniteBits = 0xFFF8000000000000ull;

inline double indefinite() { return std::bit_cast<double>(kIndefiniteBits); }

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
inline constexpr bool kProcessorMakesIndefinite = true;
#else
inline constexpr bool kProcessorMakesIndefinite = false;
#endif

// The result of an operation with operands a and b as x86-64 gives it: a
// not-a-number made from numbers is the indefinite, and anything else is the
// processor's own result (a not-a-number operand has passed through).
inline double asOnX86(double result, double a, double b)
{
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) [[unlikely]] {
        return indefinite();
    }
    return result;
}

namespace detail {
inline double rule(double result, double a, double b)
{
    if constexpr (kProcessorMakesIndefinite) {
        return result;
    } else {
        return asOnX86(result, a, b);
    }
}
}  // namespace detail

inline Real operator+(Real a, Real b) { return detail::rule(a.value + b.value, a.value, b.value); }
inline Real operator-(Real a, Real b) { return detail::rule(a.value - b.value, a.value, b.value); }
inline Real operator*(Real a, Real b) { return detail::rule(a.value * b.value, a.value, b.value); }
inline Real operator/(Real a, Real b) { return detail::rule(a.value / b.value, a.value, b.value); }

// The sign change: the sign bit flipped, behind an empty assembler statement
// that hides the value from the optimiser, so that it cannot merge the
// change into the operation before or after it.
inline Real operator-(Real x)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x.value) ^ kSignBit;
    asm("" : "+r"(bits));
    return std::bit_cast<double>(bits);
}

inline Real& operator+=(Real& a, Real b) { return a = a + b; }
inline Real& operator-=(Real& a, Real b) { return a = a - b; }
inline Real& operator*=(Real& a, Real b) { return a = a * b; }
inline Real& operator/=(Real& a, Real b) { return a = a / b; }

// Comparisons as IEEE has them: any comparison with a not-a-number is false.
inline bool operator==(Real a, Real b) { return a.value == b.value; }
inline bool operator<(Real a, Real b) { return a.value < b.value; }
inline bool operator<=(Real a, Real b) { return a.value <= b.value; }
inline bool operator>(Real a, Real b) { return a.value > b.value; }
inline bool operator>=(Real a, Real b) { return a.value >= b.value; }

inline bool isNotANumber(Real x) { return std::isnan(x.value); }
inline bool isFinite(Real x) { return std::isfinite(x.value); }

namespace detail {
// A function of one argument under the same rules, whatever its library
// does: a not-a-number argument comes back unchanged (made quiet), and a
// not-a-number made from a number is the indefinite.
template <double (*F)(double)>
Real libraryFunction(Real x)
{
    if (std::isnan(x.value)) {
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x.value) | kQuietBit);
    }
    return asOnX86(F(x.value), x.value, x.value);
}
inline double sqrtOf(double x) { return std::sqrt(x); }
inline double expOf(double x) { return std::exp(x); }
inline double sinOf(double x) { return std::sin(x); }
inline double cosOf(double x) { return std::cos(x); }
}  // namespace detail

inline Real sqrt(Real x) { return detail::libraryFunction<detail::sqrtOf>(x); }
inline Real exp(Real x) { return detail::libraryFunction<detail::expOf>(x); }
inline Real sin(Real x) { return detail::libraryFunction<detail::sinOf>(x); }
inline Real cos(Real x) { return detail::libraryFunction<detail::cosOf>(x); }

}  // namespace pexmoor
