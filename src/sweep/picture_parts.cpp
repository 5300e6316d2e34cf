/*
 * Builds the labels and small SVG pieces that the sweep's pictures share. Names come from the
 * options, with a numbered fallback for unnamed masses. Peaks, limits and parameter values are put
 * into the units a person reads, through design's unit functions and labelNumber or labelText.
 * Foot notes, empty-panel notes and value axes are written straight into an Svg, and every text is
 * escaped with companion::xmlText.
 */
#include "sweep/picture_parts.h"

#include "companion/xml_text.h"

namespace pexmoor::sweep {

std::string massName(const SweepOptions& o, int mass)
{
    // A mass without a given name is numbered from 1, so index 0 reads "mass 1".
    return o.names[mass].empty() ? "mass " + std::to_string(mass + 1) : o.names[mass];
}

std::string deflectionName(const SweepOptions& o)
{
    // Deflection is mass 2 less mass 1, so index 1's name comes first. The sign is U+2212 minus,
    // not a hyphen.
    return "deflection, " + massName(o, 1) + " \u2212 " + massName(o, 0);
}

const char* displacementUnit(UnitSystem u) { return design::readableUnit(kDisplacement1, u); }
const char* accelerationUnit(UnitSystem u) { return design::readableUnit(kAcceleration1, u); }
double shownPeak(Quantity q, double v, UnitSystem u) { return design::readable(q, v, u); }

std::string peakLabel(Quantity q, double tableValue, UnitSystem u)
{
    return labelText(design::peakForPeople(q, tableValue, u));
}

Shown shownAs(Parameter p, const SweepOptions& o)
{
    Shown s = design::shownAs(p, o);
    // Only this one unit text is rewritten, to a superscript two. Every other unit passes through
    // as design gives it.
    if (s.unit == "m/sec^2") s.unit = "m/sec\u00b2";
    return s;
}

std::string valueText(const Shown& s, double value)
{
    // The value is scaled before rounding, so a factor of 1000 turns 0.011 into 11 before
    // labelNumber sees it. An empty unit adds no trailing blank.
    return labelNumber(value * s.factor) + (s.unit.empty() ? "" : " " + s.unit);
}

std::string limitLabel(const design::Limit& l, UnitSystem u)
{
    if (design::isSpectrum(l.quantity)) {
        // The file's own name: the folders would crowd the line.
        const std::string& source = l.source;
        // find_last_of splits on either slash, so both path styles lose their folders. With no
        // slash, npos keeps the whole source.
        const std::size_t slash = source.find_last_of("/\\");
        return std::string(design::quantityName(l.quantity)) + " under " +
               (slash == std::string::npos ? source : source.substr(slash + 1)) +
               (l.marginDb > 0.0 ? " less " + labelNumber(l.marginDb) + " dB" : std::string());
    }
    // A peak limit's value goes through shownPeak, so the label reads in mm, in or G like the
    // curves and not in the table's units.
    return std::string(design::quantityName(l.quantity)) + " \u2264 " + labelNumber(shownPeak(l.quantity, l.value, u)) +
           " " + design::readableUnit(l.quantity, u);
}

std::string withUnit(const std::string& name, const std::string& unit)
{
    return unit.empty() ? name : name + " (" + unit + ")";
}

std::string bandsText(const SweepOptions& o)
{
    std::string text;
    for (std::size_t k = 0; k < o.question.bands.size(); ++k) text += (k > 0 ? ", " : "") + o.question.bands[k].written;
    return text;
}

std::string limitsText(const std::vector<design::Limit>& limits, UnitSystem units)
{
    std::string text;
    for (std::size_t k = 0; k < limits.size(); ++k) {
        const design::Limit& l = limits[k];
        // Only the first limit brings the "; limits " prefix, so an empty vector adds nothing.
        text += (k == 0 ? "; limits " : ", ") + limitLabel(l, units);
    }
    return text;
}

void footNotes(Svg& svg, const std::vector<std::string>& lines)
{
    // The first line sits at y 812 and each further one 17 lower, so the third is at 846.
    double y = 812;
    for (const std::string& line : lines) {
        svg.add("<text x=\"36\" y=\"%.1f\" font-size=\"12\" fill=\"%s\" font-style=\"italic\">", y, kInk);
        svg.raw(companion::xmlText(line) + "</text>\n");
        y += 17;
    }
}

void emptyNote(Svg& svg, const Box& b, const std::string& text)
{
    svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"16\" text-anchor=\"middle\" fill=\"%s\">", (b.left + b.right) / 2,
            (b.top + b.bottom) / 2, kInk);
    svg.raw(companion::xmlText(text) + "</text>\n");
}

Scale valueScale(double lo, double hi, bool any)
{
    Scale s;
    // With no finite values there is no lo to hi span, so a symmetric -1 to 1 span gives the
    // ticks.
    s.axis = any ? companion::chooseTicks(lo, hi, 6, true) : companion::chooseTicks(-1.0, 1.0, 6, true);
    return s;
}

std::string yTitle(const std::string& quantity, const Scale& s, const std::string& unit)
{
    // The axis's scale text comes before the unit, with one blank only when both exist. withUnit
    // then drops the parentheses when both are empty.
    std::string u = companion::scaleText(s.axis.scale);
    if (!unit.empty()) u += (u.empty() ? "" : " ") + unit;
    return withUnit(quantity, u);
}

}  // namespace pexmoor::sweep
