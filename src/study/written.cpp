#include "study/written.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "numeric/decimal.h"
#include "numeric/number_format.h"
#include "numeric/real.h"

namespace pexmoor::study {
namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr int kValueDecimals = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A field that is one of pexmoor's spellings of an infinity or a
// not-a-number: each value the writer can meet, rendered as the writer
// renders it, so that the reader knows exactly the writer's spellings (the
// indefinite, for one, always carries its sign bit).
bool readSpecial(std::string_view text, int decimals, WrittenNumber& out)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double indefinite = pexmoor::indefinite();
    // Every other not-a-number, of either sign, is written as the
    // indefinite's sign twin is.
    const double other = std::bit_cast<double>(kIndefiniteBits & ~kSignBit);
    const double otherNegative = std::bit_cast<double>(kIndefiniteBits | 1);
    for (double special : {infinity, -infinity, indefinite, other, otherNegative}) {
        char rendered[kMaxNumberText];
        if (text != std::string_view(rendered, renderExponent(rendered, special, 0, decimals))) continue;
        const double magnitude = std::isinf(special) ? infinity : std::numeric_limits<double>::quiet_NaN();
        out.value = std::signbit(special) ? -magnitude : magnitude;
        out.finite = false;
        out.beyond = false;
        out.digits = 0;
        out.exponent = 0;
        return true;
    }
    return false;
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

void copyText(char (&to)[16], std::string_view from)
{
    const std::size_t n = std::min(from.size(), sizeof to - 1);
    if (n > 0) std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

bool readWritten(std::string_view text, int decimals, WrittenNumber& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view body = text.substr(negative ? 1 : 0);
    // One digit, the point, the fraction, e, the exponent's sign and three digits.
    if (body.size() != static_cast<std::size_t>(decimals) + 7) return false;
    if (!isDigit(body[0]) || body[1] != '.') return false;
    const std::string_view fraction = body.substr(2, decimals);
    const std::string_view tail = body.substr(2 + decimals);
    if (fraction[0] == '#') return readSpecial(text, decimals, out);
    std::int64_t digits = body[0] - '0';
    for (char c : fraction) {
        if (!isDigit(c)) return false;
        digits = digits * 10 + (c - '0');
    }
    if (tail[0] != 'e' || (tail[1] != '+' && tail[1] != '-') || !isDigit(tail[2]) || !isDigit(tail[3]) ||
        !isDigit(tail[4])) {
        return false;
    }
    int exponent = (tail[2] - '0') * 100 + (tail[3] - '0') * 10 + (tail[4] - '0');
    if (tail[1] == '-') exponent = -exponent;
    out.finite = true;
    out.digits = negative ? -digits : digits;
    out.exponent = exponent - decimals;
    out.value = decimalToDouble(out.digits, out.exponent);
    out.beyond = std::isinf(out.value);
    if (out.beyond) out.value = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (negative && digits == 0) out.value = -0.0;
    return true;
}

WrittenNumber writtenAs(double value)
{
    char text[kMaxNumberText];
    WrittenNumber out;
    readWritten(std::string_view(text, renderExponent(text, value, 0, kValueDecimals)), kValueDecimals, out);
    return out;
}

double writtenDeflection(const WrittenNumber& mass1, const WrittenNumber& mass2)
{
    // Digits beyond the doubles stand for the largest double, which the
    // difference then starts from.
    const int apart = mass2.exponent - mass1.exponent;
    const bool digitsStand = mass1.finite && mass2.finite && !mass1.beyond && !mass2.beyond;
    if (digitsStand && apart >= -13 && apart <= 13) {
        const int exponent = std::min(mass1.exponent, mass2.exponent);
        const std::int64_t difference =
            mass2.digits * pow10(mass2.exponent - exponent) - mass1.digits * pow10(mass1.exponent - exponent);
        return decimalToDouble(difference, exponent);
    }
    return mass2.value - mass1.value;
}

void WrittenExtremes::keep(double value, std::string_view text, double at, std::string_view time)
{
    if (!(value - value == 0.0)) {  // infinite or not a number
        if (!anyNonFinite) {
            anyNonFinite = true;
            copyText(nonFiniteFrom, time);
            nonFiniteFromTime = at;
        }
        return;
    }
    const bool first = !anyFinite;
    anyFinite = true;
    if (first || value > largest.value) {
        largest.value = value;
        largest.at = at;
        copyText(largest.text, text);
        copyText(largest.time, time);
    }
    if (first || value < smallest.value) {
        smallest.value = value;
        smallest.at = at;
        copyText(smallest.text, text);
        copyText(smallest.time, time);
    }
}

}  // namespace pexmoor::study
