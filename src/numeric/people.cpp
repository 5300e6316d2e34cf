/*
 * Rounds doubles and decimal texts to a chosen count of significant digits, and spells the results
 * for terminals, report pages and picture labels. A value is first written as decimal text with
 * renderExponent, split into sign, digit string and first-digit exponent by decimalParts, and cut
 * to length by roundedDigits into a Rounded. The spelling functions read only that Rounded. Peaks
 * first pass through writtenValue: their %10.4e text is read back into a double, scaled with Real
 * arithmetic, written again to 15 significant digits and only then rounded. No call keeps state
 * between calls.
 */
#include "numeric/people.h"

#include <cmath>
#include <cstdlib>

#include "numeric/decimal.h"
#include "numeric/number_format.h"
#include "numeric/real.h"

namespace pexmoor {

namespace {

// The widest a text of digits may ask for: pexmoor's rendering gives 17.
constexpr int kMostDigits = 17;

// pexmoor's %10.4e, the digits a peak is written with.
constexpr int kWrittenWidth = 10, kWrittenPrecision = 4;

// Superscript digits indexed by a digit's value, used by pageText to spell the exponent after ×10.
constexpr const char* kSuperscript[10] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                          "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};

// A Rounded with no digits; nan picks the spelling, and negative matters only for an infinity.
Rounded notFinite(double value)
{
    Rounded r;
    r.finite = false;
    r.nan = std::isnan(value);
    r.negative = !r.nan && value < 0;
    return r;
}

// Clamps the digit count to 1..17, so 0 gives 1 and 20 gives 17; roundedValue then asks
// renderExponent for precision n − 1, which stays inside its 0..17.
int clampDigits(int digits) { return digits < 1 ? 1 : digits > kMostDigits ? kMostDigits : digits; }

// Significant digits and the exponent of the first, from a decimal text;
// false when the text is not one.
bool decimalParts(std::string_view text, bool& negative, std::string& digits, int& exponent)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    digits.clear();
    // pointAt counts the digits read before the point. For "-0.0123e2": digits "00123", pointAt 1,
    // scale 2, first 2, so exponent = 1 − 2 − 1 + 2 = 0 and digits "123", which is 1.23.
    int pointAt = -1, read = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && pointAt < 0) {
            pointAt = read;
            continue;
        }
        if (c < '0' || c > '9') break;
        digits += c;
        ++read;
    }
    if (read == 0) return false;
    if (pointAt < 0) pointAt = read;
    int scale = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return false;
        std::string_view e = text.substr(i + 1);
        bool minus = false;
        if (!e.empty() && (e.front() == '-' || e.front() == '+')) {
            minus = e.front() == '-';
            e.remove_prefix(1);
        }
        // At most six exponent digits, so scale cannot overflow an int.
        if (e.empty() || e.size() > 6) return false;
        for (char c : e) {
            if (c < '0' || c > '9') return false;
            scale = scale * 10 + (c - '0');
        }
        if (minus) scale = -scale;
    }
    // Leading zeros moved into the exponent.
    const std::size_t first = digits.find_first_not_of('0');
    // All zeros collapse to the single "0" with exponent 0, the zero form Rounded expects.
    if (first == std::string::npos) {
        digits.assign(1, '0');
        exponent = 0;
        return true;
    }
    exponent = pointAt - static_cast<int>(first) - 1 + scale;
    digits.erase(0, first);
    return true;
}

// `digits` cut to `n` significant digits, half away from zero.
Rounded roundedDigits(bool negative, std::string digits, int exponent, int n)
{
    Rounded r;
    r.negative = negative;
    // A zero gets n zeros and loses its sign, so a negative zero is spelled without a minus.
    if (digits == "0") {
        r.digits.assign(static_cast<std::size_t>(n), '0');
        r.negative = false;
        return r;
    }
    const std::size_t size = static_cast<std::size_t>(n);
    // Only the first dropped digit decides. The sign is kept apart, so 5 or more rounds away from
    // zero. Strings shorter than n are padded with zeros.
    const bool up = digits.size() > size && digits[size] >= '5';
    digits.resize(size, '0');
    if (up) {
        std::size_t i = size;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    r.digits = digits;
    r.exponent = exponent;
    return r;
}

// The digits without the zeros that end them (at least one digit).
std::string withoutTrailingZeros(const std::string& digits)
{
    const std::size_t last = digits.find_last_not_of('0');
    return last == std::string::npos ? "0" : digits.substr(0, last + 1);
}

// A plain decimal of the digits, keeping those given.
// (Built by appending: g++ 12 warns falsely on "text" + std::string in
// position-independent code.)
std::string plainDecimal(const std::string& digits, int exponent)
{
    std::string text;
    if (exponent < 0) {
        // Exponent −3 with "12" gives "0.0012"; exponent 1 with "12345" gives "12.345"; exponent 4
        // with "12" gives "12000".
        text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        return text;
    }
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (whole >= digits.size()) return text.append(digits).append(whole - digits.size(), '0');
    return text.append(digits, 0, whole).append(1, '.').append(digits, whole, std::string::npos);
}

std::string withMinus(const Rounded& r, const std::string& text, const char* minus)
{
    // The minus is added only to a nonzero negative value.
    if (!r.negative || r.isZero()) return text;
    std::string signed_(minus);
    return signed_.append(text);
}

std::string plainOrExponent(const Rounded& r, const char* minus)
{
    if (!r.finite) return r.nan ? "nan" : r.negative ? std::string(minus).append("inf") : "inf";
    if (r.isZero()) return "0";
    const std::string digits = withoutTrailingZeros(r.digits);
    // A plain decimal from 1e-4 to below 1e7. Otherwise the exponent form with at least two
    // exponent digits, such as 1.235e+07.
    if (r.exponent >= -4 && r.exponent < 7) return withMinus(r, plainDecimal(digits, r.exponent), minus);
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text.append(1, '.').append(digits, 1, std::string::npos);
    const int e = std::abs(r.exponent);
    text.append(r.exponent < 0 ? "e-" : "e+").append(e < 10 ? "0" : "").append(std::to_string(e));
    return withMinus(r, text, minus);
}

}  // namespace

Rounded roundedValue(double value, int digits)
{
    if (!std::isfinite(value)) return notFinite(value);
    const int n = clampDigits(digits);
    // pexmoor's own rendering of the value to n significant digits.
    char text[kMaxNumberText];
    // Width 0 adds no leading blanks, and precision n − 1 gives n significant digits, so the
    // rounding happens in renderExponent.
    const std::string_view e(text, renderExponent(text, value, 0, n - 1));
    bool negative = false;
    std::string d;
    int exponent = 0;
    decimalParts(e, negative, d, exponent);
    return roundedDigits(negative, d, exponent, n);
}

Rounded roundedDecimal(std::string_view text, int digits)
{
    bool negative = false;
    std::string d;
    int exponent = 0;
    // A text that is not a decimal comes back as a not-a-number.
    if (!decimalParts(text, negative, d, exponent)) return notFinite(std::nan(""));
    return roundedDigits(negative, d, exponent, clampDigits(digits));
}

std::string writtenDigits(double value)
{
    char text[kMaxNumberText];
    std::string_view e(text, renderExponent(text, value, kWrittenWidth, kWrittenPrecision));
    while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
    return std::string(e);
}

namespace {

// The double a written text stands for.
bool writtenValue(double value, double& read)
{
    bool negative = false;
    std::string d;
    int exponent = 0;
    if (!std::isfinite(value) || !decimalParts(writtenDigits(value), negative, d, exponent)) return false;
    // The five digits as an integer, times a power of ten: exact, then rounded once.
    std::int64_t whole = 0;
    // Five digits at most fit an int64 easily. The power of ten belongs to the last digit: for
    // "1.2345e+002" it is 2 − 5 + 1 = −2, giving 12345 × 10^−2.
    for (char c : d) whole = whole * 10 + (c - '0');
    read = decimalToDouble(negative ? -whole : whole, exponent - static_cast<int>(d.size()) + 1);
    return true;
}

}  // namespace

Rounded roundedGiven(double converted, int digits)
{
    if (!std::isfinite(converted)) return notFinite(converted);
    char text[kMaxNumberText];
    // Precision 14 gives the 15 significant digits that roundedDecimal then cuts to the digits
    // asked.
    const std::string_view e(text, renderExponent(text, converted, 0, 14));
    return roundedDecimal(e, digits);
}

Rounded roundedPeak(double value, double factor, int digits)
{
    double read = 0.0;
    if (!writtenValue(value, read)) return notFinite(value);
    // The product is one Real multiply, so it is rounded once and a not-a-number follows real.h's
    // rules.
    return roundedGiven((Real(read) * factor).value, digits);
}

Rounded roundedPeakDivided(double value, double divisor, int digits)
{
    double read = 0.0;
    if (!writtenValue(value, read)) return notFinite(value);
    // One division rounds once, whereas passing 1/divisor as a factor to roundedPeak would round
    // twice.
    return roundedGiven((Real(read) / divisor).value, digits);
}

std::string plainText(const Rounded& r) { return plainOrExponent(r, "-"); }

std::string labelText(const Rounded& r) { return plainOrExponent(r, "\u2212"); }

std::string pageText(const Rounded& r)
{
    if (!r.finite) return "not finite";
    if (r.isZero()) return "0";
    // Every digit asked is kept ("1400" with exponent 1 gives "14.00"). The plain form runs up to
    // exponent 5; exponent 6 gives 1.235×10⁶.
    if (r.exponent >= -4 && r.exponent <= 5) return withMinus(r, plainDecimal(r.digits, r.exponent), "\u2212");
    std::string text = r.digits.substr(0, 1);
    text.append(1, '.').append(r.digits, 1, std::string::npos).append("\u00d710");
    if (r.exponent < 0) text.append("\u207b");
    for (char c : std::to_string(std::abs(r.exponent))) text.append(kSuperscript[c - '0']);
    return withMinus(r, text, "\u2212");
}

std::string glanceNumber(double value, int digits)
{
    const Rounded r = roundedValue(value, digits);
    // A not-finite value or a zero is spelled as labelText spells it.
    if (!r.finite || r.isZero()) return labelText(r);
    const std::string kept = withoutTrailingZeros(r.digits);
    std::string text;
    // Plain only while the exponent is below the digits asked. With 4 digits, 12345.6 rounds to
    // "1235" with exponent 4, so it is written 1.235e+04.
    if (r.exponent >= -4 && r.exponent < clampDigits(digits)) {
        text = plainDecimal(kept, r.exponent);
    } else {
        text = kept.substr(0, 1);
        if (kept.size() > 1) text.append(1, '.').append(kept, 1, std::string::npos);
        const int e = std::abs(r.exponent);
        text.append(r.exponent < 0 ? "e-" : "e+").append(e < 10 ? "0" : "").append(std::to_string(e));
    }
    return withMinus(r, text, "\u2212");
}

}  // namespace pexmoor
