#pragma once
// The arithmetic of the formulas: IEEE doubles, one rounding per operation in
// the order written, and not-a-numbers that come out as an x86-64 processor
// makes them from the operands in the order written, whatever processor and
// optimiser run the program.
//
// The reports spell the two quiet not-a-numbers differently: the indefinite
// (sign bit set) as -1.#IND and its sign twin as 1.#QNB. So the rules are:
//   - an invalid operation on numbers (0/0, inf - inf, 0 * inf, the square
//     root of a negative number, the sine of an infinity) gives the
//     indefinite;
//   - a not-a-number operand passes through unchanged; of two, the first
//     written;
//   - a sign change flips the sign bit, of a not-a-number too.
// An x86-64 processor follows the first two rules by itself, as long as it
// gets the operands in the order written; an optimiser would swap them where
// that saves a move, so there each operation is its one instruction, written
// out. ARM64 makes its not-a-numbers with the sign bit clear, so elsewhere
// each not-a-number result is replaced by the one the rules give. The third
// rule is the optimiser's matter too: it may rewrite -(a * b) as (-a) * b, or
// (-a) + b as b - a, the same for every number but not for the sign of a
// not-a-number. The sign change below is opaque to it.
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

inline constexpr std::uint64_t kQuietBit = 0x0008000000000000ull;
// The not-a-number of invalid operations on x86-64: sign bit set, exponent
// all ones, only the top fraction bit set.
inline constexpr std::uint64_t kIndefiniteBits = 0xFFF8000000000000ull;

inline double indefinite() { return std::bit_cast<double>(kIndefiniteBits); }

// The value as it stands, hidden from the optimiser behind an empty
// assembler statement. The optimiser takes one not-a-number for as good as
// any other: where it knows a value to be a not-a-number it may compute on
// with another one it has at hand, and it may merge a sign change into the
// operation beside it. A hidden value is computed with as it is.
inline double opaque(double v)
{
#if defined(__x86_64__) || defined(_M_X64)
    asm("" : "+x"(v));
#elif defined(__aarch64__)
    asm("" : "+w"(v));
#else
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    asm("" : "+r"(bits));
    v = std::bit_cast<double>(bits);
#endif
    return v;
}

// The not-a-number an operation on a and b gives by the rules: the first
// not-a-number operand, made quiet, or the indefinite when both operands
// are numbers.
inline double notANumberOf(double a, double b)
{
    const auto quiet = [](double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) | kQuietBit); };
    if (std::isnan(a)) return quiet(a);
    if (std::isnan(b)) return quiet(b);
    return indefinite();
}

namespace detail {
// The result of an operation on a and b: the processor's own where it is a
// number, and the not-a-number of the rules where it is not.
inline double rule(double result, double a, double b)
{
    if (std::isnan(result)) [[unlikely]]
        return opaque(notANumberOf(a, b));
    return result;
}

#if defined(__x86_64__) || defined(_M_X64)
inline double add(double a, double b)
{
    asm("addsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}
inline double subtract(double a, double b)
{
    asm("subsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}
inline double multiply(double a, double b)
{
    asm("mulsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}
inline double divide(double a, double b)
{
    asm("divsd %1, %0" : "+x"(a) : "xm"(b));
    return a;
}
#else
inline double add(double a, double b) { return rule(a + b, a, b); }
inline double subtract(double a, double b) { return rule(a - b, a, b); }
inline double multiply(double a, double b) { return rule(a * b, a, b); }
inline double divide(double a, double b) { return rule(a / b, a, b); }
#endif
}  // namespace detail

inline Real operator+(Real a, Real b) { return detail::add(a.value, b.value); }
inline Real operator-(Real a, Real b) { return detail::subtract(a.value, b.value); }
inline Real operator*(Real a, Real b) { return detail::multiply(a.value, b.value); }
inline Real operator/(Real a, Real b) { return detail::divide(a.value, b.value); }

// The sign change: the sign bit flipped, of a value hidden from the
// optimiser, and hidden again, so that the change cannot be merged into the
// operation before it or after it.
inline Real operator-(Real x) { return opaque(-opaque(x.value)); }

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

inline bool isFinite(Real x) { return std::isfinite(x.value); }

namespace detail {
// A function of one argument under the same rules, whatever its library
// does: a not-a-number argument comes back unchanged (made quiet), and a
// not-a-number made from a number is the indefinite.
template <double (*F)(double)>
Real libraryFunction(Real x)
{
    return rule(F(x.value), x.value, x.value);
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
