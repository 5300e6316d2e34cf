// Exact rendering of doubles for "%W.Pf" and "%W.Pe", and of "%ld".
//
// A finite value goes through five steps, each its own function below:
//   1. split the binary value into sign, significand and power of two;
//   2. scale it to decimal: multiply by the power of ten that brings its
//      first 18 significant digits before the point;
//   3. take those 18 digits (whatever follows them is ignored);
//   4. round half up to 17 digits, the digit string every conversion starts from;
//   5. round half up to the precision of the conversion, then lay out the text.
// Only step 2 is inexact arithmetic, and only on its fast path: the product
// with a cached 128-bit power of ten decides the integer part unless it lies
// within the power's truncation error below an integer; there, and only
// there, the product is redone exactly over an array of 64-bit limbs. Steps
// 3 to 5 are integer arithmetic on that exact integer part, so both rounding
// boundaries (the 18th digit, and the first digit past the precision) are
// decided exactly. The time histories write millions of values, so the fast
// path divides only by constants or by multiplication with exact reciprocals.
// Non-finite values are written as the special texts 1#INF, 1#IND and 1#QNAN.
#include "numeric/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "numeric/real.h"  // kIndefiniteBits: the not-a-number of invalid operations

namespace pexmoor {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kMaxPrecision = 17;
constexpr int kMaxWidth = 64;

constexpr std::uint64_t kPow10[20] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// 5^27 is the largest power of five below 2^63: a significand times it still
// fits in 128 bits.
constexpr int kPow5Step = 27;
constexpr std::uint64_t kPow5[kPow5Step + 1] = {
    1ull,
    5ull,
    25ull,
    125ull,
    625ull,
    3125ull,
    15625ull,
    78125ull,
    390625ull,
    1953125ull,
    9765625ull,
    48828125ull,
    244140625ull,
    1220703125ull,
    6103515625ull,
    30517578125ull,
    152587890625ull,
    762939453125ull,
    3814697265625ull,
    19073486328125ull,
    95367431640625ull,
    476837158203125ull,
    2384185791015625ull,
    11920928955078125ull,
    59604644775390625ull,
    298023223876953125ull,
    1490116119384765625ull,
    7450580596923828125ull,
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ---------------------------------------------------------------------------
// Step 1: split the binary value.

enum class Kind { Zero, Finite, Infinity, Indefinite, OtherNaN };

struct BinaryValue {
    Kind kind;
    bool negative;
    std::uint64_t significand;  // a finite value is significand * 2^exponent,
    int exponent;               // with the significand in [2^52, 2^53)
};

BinaryValue splitBinary(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction == 0) return {Kind::Infinity, negative, 0, 0};
        // A signalling not-a-number, once made quiet, is never the indefinite:
        // it keeps a payload bit besides the quiet bit.
        return {bits == kIndefiniteBits ? Kind::Indefinite : Kind::OtherNaN, negative, 0, 0};
    }
    if (biased == 0) {
        if (fraction == 0) return {Kind::Zero, negative, 0, 0};
        // A subnormal, its significand moved up to the top bit of the others, so
        // that every leading power of two is exponent + 52 without counting bits.
        const int shift = std::countl_zero(fraction) - 11;
        return {Kind::Finite, negative, fraction << shift, -1074 - shift};
    }
    return {Kind::Finite, negative, fraction | (1ull << 52), biased - 1075};
}

// ---------------------------------------------------------------------------
// Step 2: scale to decimal.
//
// The integer part of significand * 2^exponent * 10^scale comes from a cached
// 128-bit power of ten in one multiplication. The cached power is truncated,
// so the product can fall short of the true one by less than one significand;
// that shortfall can only hide a carry into the integer part when the
// fraction bits of the product are that close below the next integer. Then,
// and only then, the product is redone exactly over an array of 64-bit limbs.
// For scales 0 to 55 (magnitudes from about 1e-38 to 1e18, where time
// histories live) the cached power is 10^scale itself, as 5^55 < 2^128.

// An unsigned integer of 64-bit limbs, least significant first. The largest
// needed is 2^960, the numerator of the cached negative powers below; the
// exact path stays below 2^845 (a significand times 5^341).
constexpr int kLimbs = 17;
struct BigNumber {
    std::uint64_t limb[kLimbs]{};
    int size = 0;
};

constexpr void multiplyBy(BigNumber& n, std::uint64_t factor)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < n.size; ++i) {
        const Uint128 product = static_cast<Uint128>(n.limb[i]) * factor + carry;
        n.limb[i] = static_cast<std::uint64_t>(product);
        carry = static_cast<std::uint64_t>(product >> 64);
    }
    if (carry != 0) n.limb[n.size++] = carry;
}

// n = floor(n / divisor)
constexpr void divideBy(BigNumber& n, std::uint64_t divisor)
{
    std::uint64_t remainder = 0;
    for (int i = n.size - 1; i >= 0; --i) {
        const Uint128 dividend = (static_cast<Uint128>(remainder) << 64) | n.limb[i];
        n.limb[i] = static_cast<std::uint64_t>(dividend / divisor);
        remainder = static_cast<std::uint64_t>(dividend % divisor);
    }
    while (n.size > 1 && n.limb[n.size - 1] == 0) --n.size;
}

constexpr BigNumber shiftedLeft(std::uint64_t value, int shift)
{
    BigNumber n{};
    const int index = shift / 64;
    const int offset = shift % 64;
    n.limb[index] = value << offset;
    n.limb[index + 1] = offset == 0 ? 0 : value >> (64 - offset);
    n.size = n.limb[index + 1] != 0 ? index + 2 : index + 1;
    return n;
}

// The 64 bits of n from bit `shift` up: floor(n / 2^shift) mod 2^64.
constexpr std::uint64_t highBits(const BigNumber& n, int shift)
{
    const int index = shift / 64;
    const int offset = shift % 64;
    if (index >= n.size) return 0;
    std::uint64_t bits = n.limb[index] >> offset;
    if (offset != 0 && index + 1 < n.size) bits |= n.limb[index + 1] << (64 - offset);
    return bits;
}

// floor(significand * 2^exponent * 10^scale), for a result below 2^64,
// exactly. Rarely needed, so kept out of line.
[[gnu::noinline]] std::uint64_t scaledFloor(std::uint64_t significand, int exponent, int scale)
{
    if (scale >= 0) {
        // significand * 5^scale * 2^(exponent + scale)
        BigNumber n;
        n.limb[0] = significand;
        n.size = 1;
        for (int left = scale; left > 0; left -= kPow5Step) {
            multiplyBy(n, kPow5[std::min(left, kPow5Step)]);
        }
        const int shift = exponent + scale;
        if (shift >= 0) return n.limb[0] << shift;  // the product is then one limb
        return highBits(n, -shift);
    }
    // A value this large (10^18 and more) is an integer with exponent + scale
    // >= 0: significand * 2^(exponent + scale) / 5^-scale
    BigNumber n = shiftedLeft(significand, exponent + scale);
    for (int left = -scale; left > 0; left -= kPow5Step) {
        divideBy(n, kPow5[std::min(left, kPow5Step)]);
    }
    return n.limb[0];
}

// 10^scale = (high * 2^64 + low + f) * 2^exponent with 0 <= f < 1 and the
// top bit of high set: the power of ten truncated to 128 bits.
struct CachedPower {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
};

// The scales step 3 asks for: 10^(17 - lead) for every lead of a double,
// from the largest (lead 308) to the smallest subnormal (lead -324).
constexpr int kMinScale = -290;
constexpr int kMaxScale = 341;

// The leading 128 bits of n (at least 2^128), for n * 2^exponent = 10^scale.
constexpr CachedPower leading128Bits(const BigNumber& n, int exponent)
{
    const int bits = 64 * n.size - std::countl_zero(n.limb[n.size - 1]);
    const int dropped = bits - 128;
    return {highBits(n, dropped + 64), highBits(n, dropped), exponent + dropped};
}

constexpr std::array<CachedPower, kMaxScale - kMinScale + 1> makeCachedPowers()
{
    std::array<CachedPower, kMaxScale - kMinScale + 1> powers{};
    // 10^scale = 5^scale * 2^scale, from the exact 5^scale * 2^128.
    BigNumber fives = shiftedLeft(1, 128);
    for (int scale = 0; scale <= kMaxScale; ++scale) {
        if (scale > 0) multiplyBy(fives, 5);
        powers[scale - kMinScale] = leading128Bits(fives, scale - 128);
    }
    // 10^-j = (2^960 / 5^j) * 2^(-j - 960); floor(2^960 / 5^j) is exact, each
    // step a floor division of the last by 5, and still has over 280 bits at j = 290.
    constexpr int kNumeratorBits = 960;
    BigNumber quotient = shiftedLeft(1, kNumeratorBits);
    for (int scale = -1; scale >= kMinScale; --scale) {
        divideBy(quotient, 5);
        powers[scale - kMinScale] = leading128Bits(quotient, scale - kNumeratorBits);
    }
    return powers;
}

constexpr auto kCachedPowers = makeCachedPowers();

// floor(significand * 2^exponent * 10^scale) from the cached power, for a
// product in [10^17, 10^19); false where the cached power cannot decide it.
bool scaledFloorFromCache(std::uint64_t significand, int exponent, int scale, std::uint64_t& result)
{
    const CachedPower& power = kCachedPowers[scale - kMinScale];
    // significand * (high:low) in three words; the top two form `upper`.
    const Uint128 lowProduct = static_cast<Uint128>(significand) * power.low;
    const Uint128 upper = static_cast<Uint128>(significand) * power.high + (lowProduct >> 64);
    const auto bottom = static_cast<std::uint64_t>(lowProduct);
    const auto upperHigh = static_cast<std::uint64_t>(upper >> 64);
    const auto upperLow = static_cast<std::uint64_t>(upper);
    // The product stands 116 to 124 bits above its integer part, as a product
    // of 2^179 to 2^181 scales to 10^17 to 10^19: 52 to 60 of those bits are
    // in `upper`.
    const int upperFractionBits = -(exponent + power.exponent) - 64;
    result = (upperHigh << (64 - upperFractionBits)) | (upperLow >> upperFractionBits);

    // The true product exceeds the computed one by less than `significand`.
    // That reaches the next integer only if every fraction bit in `upper` is
    // set and `bottom` lies within `significand` of overflowing.
    const std::uint64_t upperFractionMask = (std::uint64_t{1} << upperFractionBits) - 1;
    const bool fractionNearOne = (upperLow & upperFractionMask) == upperFractionMask && bottom > ~significand;
    return !fractionNearOne;
}

// floor(log10(2^power)), exact for |power| <= 1650.
int floorLog10Pow2(int power) { return (power * 78913) >> 18; }

// ---------------------------------------------------------------------------
// Division by a power of ten, without a divide instruction.
//
// floor(n / 10^j) = floor(floor(n / 2^j) / 5^j). The second division is a
// multiplication by factor = ceil(2^s / 5^j), s = (64 - j) + l with 2^l the
// power of two at or above 5^j: for the (64 - j)-bit dividend m = n / 2^j,
// m * factor / 2^s exceeds m / 5^j by less than m / 2^s < 1 / 5^j, too
// little to reach the next integer. The factor fits in 64 bits and the
// product in 128, and s >= 64 leaves a shift of the high word only.

struct Reciprocal {
    std::uint64_t factor;
    int highShift;  // s - 64
};

constexpr int kMaxDividedPower = 19;

constexpr std::array<Reciprocal, kMaxDividedPower + 1> makeReciprocals()
{
    std::array<Reciprocal, kMaxDividedPower + 1> reciprocals{};
    std::uint64_t five = 1;
    for (int j = 1; j <= kMaxDividedPower; ++j) {
        five *= 5;
        const int l = std::bit_width(five - 1);
        const Uint128 power = static_cast<Uint128>(1) << (64 - j + l);
        reciprocals[j] = {static_cast<std::uint64_t>((power + five - 1) / five), l - j};
    }
    return reciprocals;
}

constexpr auto kReciprocals = makeReciprocals();

// Each factor is ceil(2^s / 5^j) itself, not cut to 64 bits: factor * 5^j
// lies in [2^s, 2^s + 5^j).
constexpr bool reciprocalsAreExact()
{
    std::uint64_t five = 1;
    for (int j = 1; j <= kMaxDividedPower; ++j) {
        five *= 5;
        const Uint128 power = static_cast<Uint128>(1) << (64 + kReciprocals[j].highShift);
        const Uint128 product = static_cast<Uint128>(kReciprocals[j].factor) * five;
        if (product < power || product - power >= five) return false;
    }
    return true;
}
static_assert(reciprocalsAreExact());

// floor(n / 10^j) for 1 <= j <= 19 and any 64-bit n.
std::uint64_t divideByPow10(std::uint64_t n, int j)
{
    const Reciprocal& r = kReciprocals[j];
    const Uint128 product = static_cast<Uint128>(n >> j) * r.factor;
    return static_cast<std::uint64_t>(product >> 64) >> r.highShift;
}

// ---------------------------------------------------------------------------
// Steps 3 and 4: take 18 digits, round half up to 17.

// A digit string as an integer, and the power of ten of its first digit.
struct DecimalDigits {
    std::uint64_t digits;
    int lead;
};

// The value scaled by 10^(17 - lead): 18 digits before the point, or 19 when
// the estimated lead is one too small. The leading power of ten follows from
// the leading power of two, exactly or one too small; the scaled value then
// lies in [10^17, 10^19). Whatever follows the point is ignored.
[[gnu::always_inline]] inline DecimalDigits take18Digits(std::uint64_t significand, int exponent)
{
    const int lead = floorLog10Pow2(exponent + 52);
    std::uint64_t digits = 0;
    if (!scaledFloorFromCache(significand, exponent, 17 - lead, digits)) {
        digits = scaledFloor(significand, exponent, 17 - lead);
    }
    return {digits, lead};
}

// Half up on the 18th digit: add 5 in its place and drop it. Nineteen digits
// first drop their last one.
DecimalDigits roundHalfUpTo17(DecimalDigits d)
{
    const bool nineteen = d.digits >= kPow10[18];
    const std::uint64_t digits18 = nineteen ? d.digits / 10 : d.digits;
    const int lead = nineteen ? d.lead + 1 : d.lead;
    const std::uint64_t digits = (digits18 + 5) / 10;
    if (digits == kPow10[17]) {  // 99..9 followed by 5 or more: a new leading digit
        return {kPow10[16], lead + 1};
    }
    return {digits, lead};
}

// The 17-digit string of a finite value; zero is all zeros with lead 0.
[[gnu::always_inline]] inline DecimalDigits digitString(const BinaryValue& b)
{
    if (b.kind == Kind::Zero) return {0, 0};
    return roundHalfUpTo17(take18Digits(b.significand, b.exponent));
}

// ---------------------------------------------------------------------------
// Step 5: round half up to the precision, lay out the text.

// The first `kept` digits of a 17-digit string, rounded half up on the first
// dropped digit (kept < 17). The carry may give 10^kept.
std::uint64_t roundHalfUpToKept(std::uint64_t digits17, int kept)
{
    if (kept < 0) return 0;  // the first dropped digit is a leading zero
    if (kept >= 17) return digits17;
    const int dropped = 17 - kept;
    return divideByPow10(digits17 + 5 * kPow10[dropped - 1], dropped);
}

// Writes exactly `count` digits of a value below 10^count, zero-filled on the
// left, from the right: eight at a time while they need 64 bits, then pairs
// in 32-bit steps.
[[gnu::always_inline]] inline void writeDigits(char* out, std::uint64_t value, int count)
{
    char* p = out + count;
    while (value > UINT32_MAX) {
        auto low = static_cast<std::uint32_t>(value % 100000000);
        value /= 100000000;
        for (int i = 0; i < 4; ++i, low /= 100) std::memcpy(p -= 2, kDigitPairs + 2 * (low % 100), 2);
        count -= 8;
    }
    auto rest = static_cast<std::uint32_t>(value);
    for (; count >= 2; count -= 2, rest /= 100) std::memcpy(p -= 2, kDigitPairs + 2 * (rest % 100), 2);
    if (count != 0) p[-1] = static_cast<char>('0' + rest);
}

int decimalLength(std::uint64_t value)
{
    int length = 1;
    while (length < 20 && value >= kPow10[length]) ++length;
    return length;
}

// Right-aligns a text of `length` characters in `width`: writes the blanks
// and returns where the text starts.
char* padLeft(char* out, int width, int length)
{
    for (int i = length; i < width; ++i) *out++ = ' ';
    return out;
}

// "e+ddd": the exponent with its sign and three digits (|exponent| <= 324).
char* writeExponent(char* p, int exponent)
{
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const auto magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    p[0] = static_cast<char>('0' + magnitude / 100);
    std::memcpy(p + 1, kDigitPairs + 2 * (magnitude % 100), 2);
    return p + 3;
}

// The special text of a non-finite value stands where the digit string would:
// its first character is the integer part, the rest the fraction, padded with
// 0 or cut at the precision; a cut raises the last kept character by one code
// when the first cut character is at or above '5'. Kept out of line, away
// from the renderers of numbers.
[[gnu::noinline]] std::size_t renderSpecial(char* out, const BinaryValue& b, int width, int precision,
                                            bool exponentForm)
{
    const char* text = b.kind == Kind::Infinity ? "1#INF" : b.kind == Kind::Indefinite ? "1#IND" : "1#QNAN";
    char body[2 + 1 + kMaxPrecision + 5];
    char* p = body;
    if (b.negative) *p++ = '-';
    *p++ = text[0];
    if (precision > 0) *p++ = '.';
    const char* fraction = text + 1;
    const int available = static_cast<int>(std::strlen(fraction));
    for (int i = 0; i < precision; ++i) *p++ = i < available ? fraction[i] : '0';
    if (precision < available && fraction[precision] >= '5') ++p[-1];
    if (exponentForm) p = writeExponent(p, 0);

    const int length = static_cast<int>(p - body);
    char* start = padLeft(out, width, length);
    std::memcpy(start, body, static_cast<std::size_t>(length));
    return static_cast<std::size_t>(start + length - out);
}

int clampPrecision(int precision) { return std::clamp(precision, 0, kMaxPrecision); }
int clampWidth(int width) { return std::clamp(width, 0, kMaxWidth); }

// The exponent form at one precision, a constant here so that every division
// by a power of ten below is by a constant.
template <int kPrecision>
std::size_t renderExponentAt(char* out, double value, int width)
{
    const BinaryValue b = splitBinary(value);
    if (b.kind != Kind::Finite && b.kind != Kind::Zero) {
        return renderSpecial(out, b, width, kPrecision, true);
    }
    DecimalDigits d = digitString(b);

    // One digit before the point and kPrecision after it; past 17 digits the
    // string goes on in zeros.
    constexpr int kKept = kPrecision + 1;
    constexpr int kWritten = std::min(kKept, 17);
    std::uint64_t rounded = d.digits;
    if constexpr (kKept < 17) {
        rounded = roundHalfUpToKept(d.digits, kKept);
        if (rounded == kPow10[kKept]) {  // carried into a new leading digit
            rounded = kPow10[kKept - 1];
            ++d.lead;
        }
    }

    const bool minus = b.negative && b.kind != Kind::Zero;
    const int length = (minus ? 1 : 0) + 1 + (kPrecision > 0 ? 1 + kPrecision : 0) + 5;
    char* p = padLeft(out, width, length);
    if (minus) *p++ = '-';
    if constexpr (kPrecision > 0) {
        // The digits one place to the right, then the first moved before the point.
        writeDigits(p + 1, rounded, kWritten);
        p[0] = p[1];
        p[1] = '.';
        if constexpr (kKept > kWritten) p[1 + kWritten] = '0';
        p += 1 + kKept;
    } else {
        *p++ = static_cast<char>('0' + rounded);
    }
    p = writeExponent(p, d.lead);
    return static_cast<std::size_t>(p - out);
}

using ExponentRenderer = std::size_t (*)(char*, double, int);

template <int... kPrecisions>
constexpr std::array<ExponentRenderer, sizeof...(kPrecisions)> makeExponentRenderers(
    std::integer_sequence<int, kPrecisions...>)
{
    return {&renderExponentAt<kPrecisions>...};
}

constexpr auto kExponentRenderers = makeExponentRenderers(std::make_integer_sequence<int, kMaxPrecision + 1>());

}  // namespace

std::size_t renderFixed(char* out, double value, int width, int precision)
{
    width = clampWidth(width);
    precision = clampPrecision(precision);
    const BinaryValue b = splitBinary(value);
    if (b.kind != Kind::Finite && b.kind != Kind::Zero) {
        return renderSpecial(out, b, width, precision, false);
    }
    const DecimalDigits d = digitString(b);

    // The digits from the leading one down to the last decimal: the value
    // rounded to `precision` decimals, as an integer. Past 17 digits the
    // string goes on in zeros.
    const int kept = d.lead + 1 + precision;
    const bool longForm = kept > 17;
    const std::uint64_t rounded = longForm ? d.digits : roundHalfUpToKept(d.digits, kept);
    const int count = longForm ? kept : (rounded == 0 ? 0 : decimalLength(rounded));
    const int digitCount = std::max(count, precision + 1);  // at least "0" before the point

    const bool minus = b.negative && b.kind != Kind::Zero;
    const int length = (minus ? 1 : 0) + digitCount + (precision > 0 ? 1 : 0);
    char* p = padLeft(out, width, length);
    if (minus) *p++ = '-';

    char digits[kMaxNumberText];
    if (longForm) {
        writeDigits(digits, d.digits, 17);
        std::memset(digits + 17, '0', static_cast<std::size_t>(kept - 17));
    } else {
        std::memset(digits, '0', static_cast<std::size_t>(digitCount - count));
        writeDigits(digits + (digitCount - count), rounded, count);
    }
    const int integerDigits = digitCount - precision;
    std::memcpy(p, digits, static_cast<std::size_t>(integerDigits));
    p += integerDigits;
    if (precision > 0) {
        *p++ = '.';
        std::memcpy(p, digits + integerDigits, static_cast<std::size_t>(precision));
        p += precision;
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t renderExponent(char* out, double value, int width, int precision)
{
    return kExponentRenderers[clampPrecision(precision)](out, value, clampWidth(width));
}

std::size_t renderInteger(char* out, std::int32_t value, int width)
{
    width = clampWidth(width);
    const bool minus = value < 0;
    const std::uint64_t magnitude =
        minus ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint64_t>(value);
    const int count = decimalLength(magnitude);
    const int length = (minus ? 1 : 0) + count;
    char* p = padLeft(out, width, length);
    if (minus) *p++ = '-';
    writeDigits(p, magnitude, count);
    return static_cast<std::size_t>(p + count - out);
}

}  // namespace pexmoor
