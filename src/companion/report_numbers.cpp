#include "companion/report_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "numeric/number_format.h"
#include "numeric/real.h"

namespace pexmoor::companion {

namespace {

constexpr const char* kSuperscript[10] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                          "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};

}  // namespace

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string fourDigits(double value)
{
    if (!std::isfinite(value)) return "not finite";
    // First 15 significant digits, which every decimal of up to 15 digits
    // comes back as after one rounding to a double (1.2345 mm stays 1.2345,
    // not 1.23449999999999993), then 4 of them, half away from zero.
    char text[kMaxNumberText];
    const std::string_view e(text, renderExponent(text, value, 0, 14));
    const bool negative = e.front() == '-';
    const std::string_view mantissa = e.substr(negative ? 1 : 0, 16);
    std::string digits = std::string(1, mantissa[0]) + std::string(mantissa.substr(2));
    int exponent = std::atoi(std::string(e.substr(e.find('e') + 1)).c_str());
    const bool up = digits[4] >= '5';
    digits.resize(4);
    if (up) {
        int i = 3;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits = "1000";
            ++exponent;
        }
    }
    if (digits == "0000") return "0";
    std::string out = negative ? "\u2212" : "";
    if (exponent >= -4 && exponent <= 5) {
        if (exponent < 0) {
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (exponent >= 3) {
            out += digits + std::string(static_cast<std::size_t>(exponent - 3), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                   digits.substr(static_cast<std::size_t>(exponent + 1));
        }
        return out;
    }
    out += digits.substr(0, 1) + "." + digits.substr(1) + "\u00d710";
    if (exponent < 0) out += "\u207b";
    for (char c : std::to_string(std::abs(exponent))) out += kSuperscript[c - '0'];
    return out;
}

double writtenValue(std::string_view text)
{
    text = trimmed(text);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return value;
}

std::string readDisplacement(std::string_view written, const ReadingUnits& units)
{
    return fourDigits((Real(writtenValue(written)) * units.displacementFactor()).value);
}

std::string readAcceleration(std::string_view written, const ReadingUnits& units)
{
    const Real value = writtenValue(written);
    return fourDigits(units.english ? value.value : (value / kGravity).value);
}

std::string readTime(std::string_view written) { return fourDigits((Real(writtenValue(written)) * 1000.0).value); }

std::string readAmplification(std::string_view largestMagnitude, double amplitude)
{
    return fourDigits((Real(writtenValue(largestMagnitude)) / Real(std::fabs(amplitude))).value);
}

std::string largerMagnitude(std::string_view a, std::string_view b)
{
    a = trimmed(a);
    b = trimmed(b);
    const std::string_view larger = std::fabs(writtenValue(b)) > std::fabs(writtenValue(a)) ? b : a;
    return std::string(!larger.empty() && larger.front() == '-' ? larger.substr(1) : larger);
}

}  // namespace pexmoor::companion
