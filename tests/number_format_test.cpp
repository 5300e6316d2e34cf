#include "numeric/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_format_reference.h"

namespace pexmoor {
namespace {

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

constexpr std::uint64_t kIndefinite = 0xFFF8000000000000ull;
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ull;  // the indefinite's sign twin
const double kInf = std::numeric_limits<double>::infinity();

enum class Form { Fixed, Exponent };

std::string render(Form form, double value, int width, int precision)
{
    char text[kMaxNumberText];
    const std::size_t length = form == Form::Fixed ? renderFixed(text, value, width, precision)
                                                   : renderExponent(text, value, width, precision);
    return std::string(text, length);
}

std::string describe(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "0x%016" PRIX64 " (%.17g)", std::bit_cast<std::uint64_t>(value), value);
    return text;
}

struct Case {
    double value;
    Form form;
    int width;
    int precision;
    const char* expected;
};

// The report conversions: "%12.4f" (also "%12.4lf"), "%14.4f", "%12.5e", "%10.4e".
const Case kCases[] = {
    // Single values.
    {1.5, Form::Fixed, 12, 4, R"(      1.5000)"},
    {386.0, Form::Fixed, 12, 4, R"(    386.0000)"},
    {0.00001, Form::Fixed, 12, 4, R"(      0.0000)"},
    {-0.00001, Form::Fixed, 12, 4, R"(     -0.0000)"},
    {-0.0, Form::Fixed, 12, 4, R"(      0.0000)"},
    {0.0, Form::Fixed, 14, 4, R"(        0.0000)"},
    {0.03125, Form::Fixed, 12, 4, R"(      0.0313)"},
    {-0.03125, Form::Fixed, 12, 4, R"(     -0.0313)"},
    {0.99999, Form::Fixed, 12, 4, R"(      1.0000)"},
    {-0.00005, Form::Fixed, 12, 4, R"(     -0.0001)"},  // just above the tie
    {1234567.0, Form::Fixed, 12, 4, R"(1234567.0000)"},
    {10000000.0, Form::Fixed, 12, 4, R"(10000000.0000)"},
    {-12345678.9, Form::Fixed, 12, 4, R"(-12345678.9000)"},
    {1234.5678, Form::Fixed, 14, 4, R"(     1234.5678)"},
    // 18 exact digits ending in 5 go up; past 17 digits the fixed form is zeros.
    {1000000000000000.25, Form::Fixed, 12, 4, R"(1000000000000000.3000)"},
    {123456789012345678901.0, Form::Fixed, 12, 4, R"(123456789012345680000.0000)"},
    {0.0, Form::Exponent, 12, 5, R"(0.00000e+000)"},
    {-0.0, Form::Exponent, 10, 4, R"(0.0000e+000)"},
    {1.5, Form::Exponent, 12, 5, R"(1.50000e+000)"},
    {150.25, Form::Exponent, 12, 5, R"(1.50250e+002)"},
    {0.00001, Form::Exponent, 10, 4, R"(1.0000e-005)"},
    {-0.00005, Form::Exponent, 10, 4, R"(-5.0000e-005)"},
    {9.999996, Form::Exponent, 10, 4, R"(1.0000e+001)"},
    {1.03125, Form::Exponent, 10, 4, R"(1.0313e+000)"},  // exact tie, away from zero
    {2e300, Form::Exponent, 10, 4, R"(2.0000e+300)"},
    {DBL_MAX, Form::Exponent, 12, 5, R"(1.79769e+308)"},
    {4.9406564584124654e-324, Form::Exponent, 10, 4, R"(4.9407e-324)"},
    // Non-finite values.
    {kInf, Form::Fixed, 12, 4, R"(      1.#INF)"},
    {-kInf, Form::Fixed, 12, 4, R"(     -1.#INF)"},
    {fromBits(kIndefinite), Form::Fixed, 12, 4, R"(     -1.#IND)"},
    {fromBits(kQuietNaN), Form::Fixed, 12, 4, R"(      1.#QNB)"},
    {fromBits(kQuietNaN | 1), Form::Fixed, 12, 4, R"(      1.#QNB)"},
    {fromBits(kIndefinite | 1), Form::Fixed, 12, 4, R"(     -1.#QNB)"},
    {kInf, Form::Fixed, 14, 4, R"(        1.#INF)"},
    {-kInf, Form::Fixed, 14, 4, R"(       -1.#INF)"},
    {fromBits(kIndefinite), Form::Fixed, 14, 4, R"(       -1.#IND)"},
    {fromBits(kQuietNaN), Form::Fixed, 14, 4, R"(        1.#QNB)"},
    {fromBits(kIndefinite | 1), Form::Fixed, 14, 4, R"(       -1.#QNB)"},
    {kInf, Form::Exponent, 12, 5, R"(1.#INF0e+000)"},
    {-kInf, Form::Exponent, 12, 5, R"(-1.#INF0e+000)"},
    {fromBits(kIndefinite), Form::Exponent, 12, 5, R"(-1.#IND0e+000)"},
    {fromBits(kQuietNaN), Form::Exponent, 12, 5, R"(1.#QNANe+000)"},
    {fromBits(kIndefinite | 1), Form::Exponent, 12, 5, R"(-1.#QNANe+000)"},
    {kInf, Form::Exponent, 10, 4, R"(1.#INFe+000)"},
    {-kInf, Form::Exponent, 10, 4, R"(-1.#INFe+000)"},
    {fromBits(kIndefinite), Form::Exponent, 10, 4, R"(-1.#INDe+000)"},
    {fromBits(kQuietNaN), Form::Exponent, 10, 4, R"(1.#QNBe+000)"},
    {fromBits(kIndefinite | 1), Form::Exponent, 10, 4, R"(-1.#QNBe+000)"},
    {fromBits(0x7FF0000000000001ull), Form::Fixed, 12, 4, R"(      1.#QNB)"},  // signalling
    {fromBits(0xFFF4000000000000ull), Form::Exponent, 10, 4, R"(-1.#QNBe+000)"},
    // Other widths and precisions.
    {2.5, Form::Fixed, 0, 0, R"(3)"},
    {2.5, Form::Exponent, 0, 0, R"(3e+000)"},
    {0.5, Form::Fixed, 3, 0, R"(  1)"},
    {kInf, Form::Fixed, 0, 0, R"(1)"},
    {kInf, Form::Fixed, 0, 1, R"(1.$)"},
    {kInf, Form::Fixed, 0, 2, R"(1.#J)"},
    {kInf, Form::Fixed, 0, 3, R"(1.#IO)"},
    {fromBits(kIndefinite), Form::Exponent, 0, 7, R"(-1.#IND000e+000)"},
    {0.1, Form::Fixed, 0, 17, R"(0.10000000000000001)"},
    {0.1, Form::Exponent, 26, 17, R"(  1.00000000000000010e-001)"},
    {-1.0, Form::Fixed, 64, 4, R"(                                                         -1.0000)"},
};

TEST(NumberFormat, RendersTheReportTables)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(render(c.form, c.value, c.width, c.precision), c.expected)
            << describe(c.value) << " as %" << c.width << "." << c.precision << (c.form == Form::Fixed ? "f" : "e");
    }
}

TEST(NumberFormat, WritesTheWholeIntegerPartOfTheLargestDouble)
{
    const std::string text = render(Form::Fixed, -DBL_MAX, 12, 4);
    EXPECT_EQ(text, "-17976931348623157" + std::string(292, '0') + ".0000");
    EXPECT_LE(render(Form::Fixed, DBL_MAX, 64, 17).size(), kMaxNumberText);
}

struct IntegerCase {
    std::int32_t value;
    int width;
    const char* expected;
};

TEST(NumberFormat, RendersIntegers)
{
    const IntegerCase cases[] = {
        {0, 0, "0"},
        {2, 0, "2"},
        {-1, 0, "-1"},
        {INT32_MAX, 0, "2147483647"},
        {INT32_MIN, 0, "-2147483648"},
        {-42, 6, "   -42"},
        {1234567, 3, "1234567"},
    };
    for (const IntegerCase& c : cases) {
        char text[kMaxNumberText];
        EXPECT_EQ(std::string(text, renderInteger(text, c.value, c.width)), c.expected)
            << c.value << " as %" << c.width << "ld";
    }
}

// ---------------------------------------------------------------------------
// Random doubles of every kind against the exact reference.

// AddressSanitizer slows the exact reference several times over, and so
// does the emulation the cross builds' unit tests run under (qemu-aarch64,
// wine); the runs against it are cut there, and only there (g++ announces the
// sanitizer with __SANITIZE_ADDRESS__, clang++ through __has_feature).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif
#if defined(PEXMOOR_CROSS_BUILD_TESTS)
constexpr bool kUnderEmulation = true;
#else
constexpr bool kUnderEmulation = false;
#endif
constexpr bool kCutRuns = kUnderSanitizer || kUnderEmulation;

constexpr int kRandomValues = kCutRuns ? 150000 : 1000000;

class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed = 20240611) : random_(seed) {}

    double next()
    {
        switch (count_++ % 10) {
        case 0:
        case 1:
            return anyBits();
        case 2:
            return reportRange();
        case 3:
            return subnormal();
        case 4:
            return largest();
        case 5:
            return withNeighbour(dyadicTie());
        case 6:
            return withNeighbour(decimalTie());
        case 7:
            return notFinite();
        case 8:
            return oscillation();
        default:
            return shortDecimal();
        }
    }

private:
    std::uint64_t bits() { return random_(); }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double signed_(double value) { return (random_() & 1) != 0 ? -value : value; }

    double anyBits() { return fromBits(bits()); }

    // Magnitudes the reports and time histories see, 1e-13 .. 1e10.
    double reportRange()
    {
        const std::uint64_t exponent = static_cast<std::uint64_t>(uniform(1023 - 44, 1023 + 33));
        return fromBits((bits() & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
    }

    double subnormal() { return fromBits(bits() & 0x800FFFFFFFFFFFFFull); }

    double largest()
    {
        const std::uint64_t exponent = static_cast<std::uint64_t>(uniform(2040, 2046));
        const std::uint64_t fraction = (random_() & 3) == 0 ? 0xFFFFFFFFFFFFFull : bits() & 0xFFFFFFFFFFFFFull;
        return signed_(fromBits((exponent << 52) | fraction));
    }

    // An odd m over 2^b has exactly b decimals and its digits are those of
    // m * 5^b, ending in 5: a tie for "%.(b-1)f", and for the exponent form of
    // precision p when m * 5^b has p + 2 digits. 18 digits is a tie between
    // the 17th and 18th digit.
    double dyadicTie()
    {
        if ((random_() & 1) != 0) {
            const int b = uniform(1, 20);
            const std::uint64_t m = (bits() >> uniform(11, 62)) | 1;
            return signed_(std::ldexp(static_cast<double>(m), -b));
        }
        static constexpr int kDigitCounts[] = {5, 6, 7, 18};
        const int digits = kDigitCounts[uniform(0, 3)];
        for (;;) {
            const int b = uniform(1, 25);
            const double pow5 = std::pow(5.0, b);
            const double low = std::ceil(std::pow(10.0, digits - 1) / pow5);
            const double high = std::fmin(std::floor(std::pow(10.0, digits) / pow5) - 1, 0x1p53 - 1);
            if (low > high) continue;
            std::uint64_t m =
                static_cast<std::uint64_t>(low) + random_() % (static_cast<std::uint64_t>(high - low) + 1);
            m |= 1;
            return signed_(std::ldexp(static_cast<double>(m), -b));
        }
    }

    // The double nearest to a decimal tie at 5, 6, 7 or 18 significant
    // digits, anywhere in the exponent range.
    double decimalTie()
    {
        static constexpr int kDigitCounts[] = {5, 6, 7, 18};
        const int digits = kDigitCounts[uniform(0, 3)];
        std::string text = std::to_string(uniform(1, 9)) + ".";
        for (int i = 2; i < digits; ++i) text += static_cast<char>('0' + uniform(0, 9));
        text += "5e" + std::to_string(uniform(-300, 300));
        return signed_(std::strtod(text.c_str(), nullptr));
    }

    double withNeighbour(double value)
    {
        switch (random_() % 3) {
        case 0:
            return std::nextafter(value, kInf);
        case 1:
            return std::nextafter(value, -kInf);
        default:
            return value;
        }
    }

    double notFinite()
    {
        switch (random_() % 6) {
        case 0:
            return fromBits(kIndefinite);
        case 1:
            return signed_(kInf);
        case 2:
            return signed_(0.0);
        case 3:
            return fromBits(0x7FF4000000000000ull | (bits() & 0x8003FFFFFFFFFFFFull));  // signalling
        default:
            return fromBits(0x7FF0000000000000ull | (bits() & 0x800FFFFFFFFFFFFFull) | 1);
        }
    }

    // Values and times of a decaying oscillation, as in a time history.
    double oscillation()
    {
        const double t = uniform(0, 20000) * 0.000731;
        if ((random_() & 1) != 0) return t;
        return 0.0123 * std::exp(-0.7 * t) * std::sin(31.4 * t);
    }

    double shortDecimal()
    {
        const std::string text = std::to_string(uniform(0, 999999)) + "e" + std::to_string(uniform(-12, 12));
        return signed_(std::strtod(text.c_str(), nullptr));
    }

    std::mt19937_64 random_;
    int count_ = 0;
};

struct Format {
    Form form;
    int width;
    int precision;
};

// One conversion of value against the reference; a difference is reported
// with the value's bits and both texts.
bool matchesReference(const reference::Rendering& expected, double value, const Format& f)
{
    const std::string want =
        f.form == Form::Fixed ? expected.fixed(f.width, f.precision) : expected.exponent(f.width, f.precision);
    const std::string got = render(f.form, value, f.width, f.precision);
    if (got == want) return true;
    ADD_FAILURE() << describe(value) << " as %" << f.width << "." << f.precision << (f.form == Form::Fixed ? "f" : "e")
                  << "\n  rendered:  [" << got << "]\n  reference: [" << want << "]";
    return false;
}

TEST(NumberFormat, MatchesTheExactReferenceForRandomDoubles)
{
    const Format inUse[] = {
        {Form::Fixed, 12, 4}, {Form::Fixed, 14, 4}, {Form::Exponent, 12, 5}, {Form::Exponent, 10, 4}};
    ValueSource values;
    std::mt19937_64 formats{7};
    int failures = 0;
    for (int i = 0; i < kRandomValues && failures < 20; ++i) {
        const double value = values.next();
        const reference::Rendering expected(value);
        for (const Format& f : inUse) failures += matchesReference(expected, value, f) ? 0 : 1;
        // Any other width and precision, one of each form per value.
        const auto width = static_cast<int>(formats() % 65);
        const auto precision = static_cast<int>(formats() % 18);
        failures += matchesReference(expected, value, {Form::Fixed, width, precision}) ? 0 : 1;
        failures += matchesReference(expected, value, {Form::Exponent, width, precision}) ? 0 : 1;
    }
}

// ---------------------------------------------------------------------------
// Identity with the exact reference over ten million doubles, most of them
// next to a boundary the renderer decides: the 18th digit's 5 (the rounding
// to 17 digits), the first digit past the precision of the time-history forms
// and of the fixed forms, ties that are exactly representable, values whose
// scaled digits are an exact integer (where the cached power of ten alone
// cannot decide the integer part), and powers of ten (where the estimated
// leading digit is one too small and where a carry makes a new leading digit).

constexpr int kIdentityValues = kCutRuns ? 1000000 : 10000000;
constexpr int kIdentityShards = 4;  // separate tests, so that ctest runs them side by side

// x * 10^power, within a few units in the last place.
double timesPowerOfTen(double x, int power)
{
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    for (; power > 22; power -= 22) x *= 1e22;
    for (; power < -22; power += 22) x /= 1e22;
    return power >= 0 ? x * kExact[power] : x / kExact[-power];
}

// The double `steps` doubles above value (below it for a negative count).
double stepped(double value, int steps)
{
    for (; steps > 0; --steps) value = std::nextafter(value, kInf);
    for (; steps < 0; ++steps) value = std::nextafter(value, -kInf);
    return value;
}

std::uint64_t pow5(int power)
{
    std::uint64_t result = 1;
    for (int i = 0; i < power; ++i) result *= 5;
    return result;
}

__extension__ typedef unsigned __int128 Uint128;

std::uint64_t mulMod(std::uint64_t a, std::uint64_t b, std::uint64_t modulus)
{
    return static_cast<std::uint64_t>(static_cast<Uint128>(a) * b % modulus);
}

std::uint64_t powMod(std::uint64_t base, int power, std::uint64_t modulus)
{
    std::uint64_t result = 1;
    for (int i = 0; i < power; ++i) result = mulMod(result, base, modulus);
    return result;
}

// The inverse of an odd number modulo 2^64, by Newton's iteration (each step
// doubles the correct low bits).
std::uint64_t inverseMod2To64(std::uint64_t odd)
{
    std::uint64_t inverse = odd;  // correct to 3 bits
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

int bitWidth(Uint128 value)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(value));
}

std::uint64_t pow10(int power)
{
    std::uint64_t result = 1;
    for (int i = 0; i < power; ++i) result *= 10;
    return result;
}

class BoundaryValues {
public:
    explicit BoundaryValues(std::uint64_t seed) : random_(seed), others_(seed) {}

    double next()
    {
        switch (count_++ % 18) {
        case 0:
        case 1:
            return nearTie(18);  // the rounding to 17 digits
        case 2:
        case 3:
            return nearIntegerScaled();
        case 4:
        case 5:
            return nearTie(6);  // "%10.4e" keeps 5 digits
        case 6:
        case 7:
            return nearTie(7);  // "%12.5e" keeps 6
        case 8:
            return nearFixedTie();
        case 9:
            return representableTie();
        case 10:
            return shortDecimal();
        case 11:
            return nearPowerOfTen();
        case 12:
            return timeOfHistory();
        case 13:
        case 14:
            return oscillation();
        case 15:
            return historyMagnitude();
        default:
            return others_.next();  // every kind of double
        }
    }

private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double fraction() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    bool oneIn(int n) { return random_() % static_cast<std::uint64_t>(n) == 0; }
    double signed_(double value) { return (random_() & 1) != 0 ? -value : value; }

    // The power of ten of a value's first digit: mostly where time histories
    // live, 1e-20 to 1e3, otherwise anywhere.
    int magnitude() { return oneIn(4) ? uniform(-322, 307) : uniform(-20, 3); }

    // The double nearest to a decimal of `digits` significant digits ending in
    // 5, or a few doubles off it: exact digits that read ..4999.. or ..5000..
    // from that place on. Some are ..99995, whose rounding carries into a new
    // leading digit.
    double nearTie(int digits)
    {
        const bool nines = oneIn(8);
        std::uint64_t n = nines ? 9 : static_cast<std::uint64_t>(uniform(1, 9));
        for (int i = 2; i < digits; ++i) n = n * 10 + (nines ? 9 : static_cast<std::uint64_t>(uniform(0, 9)));
        n = n * 10 + 5;
        const double near = timesPowerOfTen(static_cast<double>(n), magnitude() - (digits - 1));
        return signed_(stepped(near, uniform(-3, 3)));
    }

    // Doubles whose scaled value x = |v| * 10^(17 - lead) lies a hair from an
    // integer N of 18 digits, at N - e or N + e with e = t / 2^L or t / 5^j and
    // t small: the digits past the 18th read 999.. or 000.. far out, and only an
    // exact product tells on which side of N the value lies. Built backwards
    // from N and the scale:
    //  - below 1e17, v = m / 2^(L + k) makes x = m * 5^k / 2^L, so
    //    m = (N * 2^L -+ t) / 5^k, an integer when N = +-t / 2^L modulo 5^k;
    //  - from 1e18 on, v = m * 2^(s + j) makes x = m * 2^s / 5^j, so
    //    m = (N * 5^j -+ t) / 2^s, an integer when N = +-t / 5^j modulo 2^s.
    // N is random but for that residue, t mostly tiny; m must land in
    // [2^52, 2^53).
    double nearIntegerScaled()
    {
        for (;;) {
            const bool below = (random_() & 1) != 0;
            const std::uint64_t target = pow10(17) + random_() % (9 * pow10(17));
            if ((random_() & 1) != 0) {
                const int k = uniform(4, 25);
                const std::uint64_t five = pow5(k);
                const int bits = 52 + std::bit_width(five) - std::bit_width(target);  // L
                if (bits < 2) continue;
                const std::uint64_t t = 1 + random_() % (std::uint64_t{1} << uniform(0, std::min(bits - 1, 20)));
                const std::uint64_t half = (five + 1) / 2;  // 1/2 modulo 5^k
                const std::uint64_t residue =
                    mulMod(below ? t % five : five - t % five, powMod(half, bits, five), five);
                const std::uint64_t n = target - (target + five - residue) % five;
                const Uint128 scaled = static_cast<Uint128>(n) << bits;
                const Uint128 m = (below ? scaled - t : scaled + t) / five;
                if (n < pow10(17) || m < (Uint128{1} << 52) || m >= (Uint128{1} << 53)) continue;
                return signed_(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(m)), -(bits + k)));
            }
            const int j = uniform(1, 22);
            const std::uint64_t five = pow5(j);
            const int bits = bitWidth(static_cast<Uint128>(target) * five) - 53;  // s
            const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
            const std::uint64_t t = 1 + random_() % std::min(five / 2 + 1, std::uint64_t{1} << uniform(0, 20));
            const std::uint64_t residue = (below ? t : 0 - t) * inverseMod2To64(five) & mask;
            const std::uint64_t n = target - ((target - residue) & mask);
            const Uint128 product = static_cast<Uint128>(n) * five;
            const Uint128 m = (below ? product - t : product + t) >> bits;
            if (n < pow10(17) || m < (Uint128{1} << 52) || m >= (Uint128{1} << 53)) continue;
            return signed_(std::ldexp(static_cast<double>(static_cast<std::uint64_t>(m)), bits + j));
        }
    }

    // x.xxxx5 with up to nine integer digits: the fifth decimal decides the
    // fixed forms "%12.4f" and "%14.4f".
    double nearFixedTie()
    {
        const int digits = uniform(0, 9) + 4;
        std::uint64_t n = 0;
        for (int i = 0; i < digits; ++i) n = n * 10 + static_cast<std::uint64_t>(uniform(0, 9));
        n = n * 10 + 5;
        return signed_(stepped(static_cast<double>(n) / 1e5, uniform(-2, 2)));
    }

    // Ties the double holds exactly: an odd m over 2^b has b decimals, the last
    // a 5, and the digits of m * 5^b. With 18 of them it is a tie of the
    // rounding to 17 digits, with 6 or 7 one of the time-history forms; b = 5
    // makes a tie of the fixed forms.
    double representableTie()
    {
        if (oneIn(4)) {
            const std::uint64_t m = (random_() >> uniform(11, 62)) | 1;
            return signed_(std::ldexp(static_cast<double>(m), -5));
        }
        static constexpr int kDigits[] = {6, 7, 18};
        const int digits = kDigits[uniform(0, 2)];
        for (;;) {
            const int b = uniform(1, 27);
            const std::uint64_t five = pow5(b);
            const std::uint64_t low = (pow10(digits - 1) + five - 1) / five;
            const std::uint64_t high = std::min((pow10(digits) - 1) / five, (std::uint64_t{1} << 53) - 1);
            if (low > high) continue;
            const std::uint64_t m = (low + random_() % (high - low + 1)) | 1;
            if (m > high) continue;
            return signed_(std::ldexp(static_cast<double>(m), -b));
        }
    }

    // Values whose exact decimal is short, so that the renderer's scaled value
    // is an integer or close to one, and their neighbours: small ones m / 2^b
    // with m * 5^b below 10^19, large ones m * 5^j * 2^s, a multiple of 10^j
    // from 2^s on (there the cached powers of ten are inexact).
    double shortDecimal()
    {
        double value;
        if ((random_() & 1) != 0) {
            const int b = uniform(1, 27);
            const std::uint64_t limit = std::min(pow10(19) / pow5(b), std::uint64_t{1} << 53);
            value = std::ldexp(static_cast<double>((random_() % limit) | 1), -b);
        } else {
            const int j = uniform(1, 22);
            const std::uint64_t m = 1 + random_() % ((std::uint64_t{1} << 53) / pow5(j));
            value = std::ldexp(static_cast<double>(m * pow5(j)), std::max(0, j + uniform(-5, 30)));
        }
        return signed_(stepped(value, uniform(-1, 1)));
    }

    // 10^n and its neighbours: 9.99..e(n-1) against 1.00..en.
    double nearPowerOfTen()
    {
        const int n = oneIn(2) ? uniform(-323, 308) : uniform(-22, 4);
        return signed_(stepped(timesPowerOfTen(1.0, n), uniform(-4, 4)));
    }

    // A time of a history, i * dt.
    double timeOfHistory()
    {
        static constexpr double kSteps[] = {1e-4, 2e-4, 2.5e-4, 5e-4, 0.000731, 1e-3, 2e-3, 5e-3, 1e-2, 0.05 / 3};
        return uniform(0, 2000000) * kSteps[uniform(0, 9)];
    }

    // A displacement or acceleration of a decaying oscillation.
    double oscillation()
    {
        const double omega = std::exp(7 * fraction());  // 1 to 1100 rad/s
        const double t = 20 * fraction();
        const double envelope = std::pow(10.0, uniform(-5, 2)) * std::exp(-35 * fraction());
        const double displacement = envelope * std::sin(omega * t);
        return oneIn(2) ? displacement : -omega * omega * displacement;
    }

    // Any bits with a magnitude from 1e-21 to 8e3.
    double historyMagnitude()
    {
        const auto exponent = static_cast<std::uint64_t>(uniform(1023 - 70, 1023 + 12));
        return fromBits((random_() & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
    }

    std::mt19937_64 random_;
    ValueSource others_;
    int count_ = 0;
};

class NumberFormatIdentity : public testing::TestWithParam<int> {};

TEST_P(NumberFormatIdentity, MatchesTheExactReferenceNearRoundingBoundaries)
{
    // Both time-history forms, all 17 digits of the string, then in turn the
    // fixed forms and any width and precision of either form.
    const Format always[] = {{Form::Exponent, 12, 5}, {Form::Exponent, 10, 4}, {Form::Exponent, 0, 16}};
    BoundaryValues values(static_cast<std::uint64_t>(GetParam()) + 1);
    std::mt19937_64 formats(static_cast<std::uint64_t>(GetParam()) + 100);
    int failures = 0;
    for (int i = 0; i < kIdentityValues / kIdentityShards && failures < 20; ++i) {
        const double value = values.next();
        const reference::Rendering expected(value);
        for (const Format& f : always) failures += matchesReference(expected, value, f) ? 0 : 1;
        const auto width = static_cast<int>(formats() % 65);
        const auto precision = static_cast<int>(formats() % 18);
        const Format turn[] = {{Form::Fixed, 12, 4},
                               {Form::Fixed, 14, 4},
                               {Form::Exponent, width, precision},
                               {Form::Fixed, width, precision}};
        failures += matchesReference(expected, value, turn[i % 4]) ? 0 : 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, NumberFormatIdentity, testing::Range(0, kIdentityShards));

}  // namespace
}  // namespace pexmoor
