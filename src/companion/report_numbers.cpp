/*
 * Turns the texts pexmoor writes into the digits a report shows. Each reader parses with
 * writtenValue, converts the unit, then rounds through fourDigits. A text that does not parse
 * becomes NaN and so reads as not finite.
 */
#include "companion/report_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "numeric/people.h"
#include "numeric/real.h"

namespace pexmoor::companion {

// Only spaces and tabs count as blanks; newlines stay.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string fourDigits(double value) { return pageText(roundedGiven(value, 4)); }

double writtenValue(std::string_view text)
{
    text = trimmed(text);
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "1#INF" stops at '#' and gives NaN. Infinities
    // that parse are rejected by isfinite.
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
    // Ties and NaN comparisons pick a, so an unparsable b never wins.
    const std::string_view larger = std::fabs(writtenValue(b)) > std::fabs(writtenValue(a)) ? b : a;
    // Example: "-3.4e-02" and "1.2e-02" give "3.4e-02".
    return std::string(!larger.empty() && larger.front() == '-' ? larger.substr(1) : larger);
}

}  // namespace pexmoor::companion
