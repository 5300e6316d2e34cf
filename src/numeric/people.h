#pragma once
// Numbers for people: the one way every face of the project rounds a number
// that a person reads (the design answer, the notes on slips, the reports,
// the pictures' labels), and the ways it is spelled there.
//
// One rule, two sources:
//  - a value pexmoor does not write (a crossing, a stiffness, a margin, a
//    frequency of a spectrum) is rounded once from the double, half away
//    from zero, to the digits asked (4 unless said otherwise);
//  - a peak pexmoor also writes is rounded from its written digits (%10.4e),
//    read back and converted to the unit a person reads (G, mm), so that a
//    report of a run and a report of the same case computed again agree: the
//    converted value to 15 significant digits (which give back any decimal
//    of up to 15 digits, as 30 mm from 0.030000 m), then to the digits asked,
//    half away from zero.
#include <cstdint>
#include <string>
#include <string_view>

namespace pexmoor {

// A number rounded for a person: value = 0.d1 d2 ... dn x 10^(exponent + 1),
// d1 not zero (or the zero "0" with exponent 0).
struct Rounded {
    bool finite = true;
    bool nan = false;  // not finite: a not-a-number, else an infinity of the sign
    bool negative = false;
    std::string digits;  // the significant digits, as many as asked
    int exponent = 0;    // of the first digit

    bool isZero() const { return finite && digits.find_first_not_of('0') == std::string::npos; }
};

// A value pexmoor does not write, rounded once from the double.
Rounded roundedValue(double value, int digits = 4);

// A decimal text ("1.2345e+002", "0.03") rounded half away from zero, as
// written; a text that is not a finite decimal is not finite.
Rounded roundedDecimal(std::string_view text, int digits = 4);

// A value that stands for a decimal of up to 15 digits (an input as given,
// a written value read back and converted): its first 15 significant
// digits, which give back any such decimal (1.2345 stays 1.2345, not
// 1.23449999999999993), then `digits` of them, half away from zero.
Rounded roundedGiven(double value, int digits = 4);

// A peak as pexmoor writes it (%10.4e), read back, times `factor` (one
// rounding: 1000 for m to mm, 1 / 9.80665 for m/sec^2 to G, or 1), to 15
// significant digits and then to `digits`.
Rounded roundedPeak(double value, double factor, int digits = 4);
Rounded roundedPeakDivided(double value, double divisor, int digits = 4);

// The written digits of a value, "%10.4e" without its blanks.
std::string writtenDigits(double value);

// Spellings:
//  plainText   for text on a terminal or in a file: ASCII, trailing zeros
//              dropped, a plain decimal from 1e-4 to below 1e7, else
//              1.235e+07; "nan", "inf", "-inf" when not finite.
//  pageText    for a report's pages: the digits asked all shown (14.00),
//              U+2212 for the minus, a plain decimal from 1e-4 to below 1e6,
//              else 1.235x10^6 with a superscript exponent; "not finite".
//  labelText   for a picture's labels: as plainText, with U+2212 for the
//              minus.
std::string plainText(const Rounded& r);
std::string pageText(const Rounded& r);
std::string labelText(const Rounded& r);

// A value at a glance, as the pictures' ticks and facts show it: up to
// `digits` significant digits rounded once, trailing zeros dropped, the
// exponent form where the exponent is below -4 or not below `digits`
// (1.2346e+05), U+2212 for the minus.
std::string glanceNumber(double value, int digits);

// Shorthands for a value pexmoor does not write.
inline std::string plainNumber(double value, int digits = 4) { return plainText(roundedValue(value, digits)); }
inline std::string pageNumber(double value, int digits = 4) { return pageText(roundedValue(value, digits)); }
inline std::string labelNumber(double value, int digits = 4) { return labelText(roundedValue(value, digits)); }

}  // namespace pexmoor
