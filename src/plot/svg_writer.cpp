/*
 * Draws the record as an SVG page with two panels that share one time axis, relative displacement
 * above and acceleration below, from the pixel columns and the shown extremes in Record.
 * svgPicture writes the page head, builds a Frame for each panel whose axes map times and values
 * to page coordinates, and calls panel for each. panel draws the grid, frame, tick labels, clipped
 * curves, peak marks, legend and notes of values that are not finite, in that order. The base
 * pulse, when given, is drawn last into the acceleration panel, reusing that panel's clip path and
 * continuing its legend.
 */
#include "plot/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "companion/svg.h"
#include "companion/ticks.h"
#include "companion/xml_text.h"

namespace pexmoor::plot {

using companion::Axis;
using companion::chooseTicks;
using companion::glance;
using companion::Label;
using companion::scaleText;
using companion::Svg;
using companion::textWidth;
using companion::xmlText;

namespace {

struct CurveStyle {
    double width;
    const char* dash;  // nullptr: solid
};
// Indexed by Curve, so its order follows the Curve values; a dash string becomes a
// stroke-dasharray.
constexpr CurveStyle kStyle[kCurveCount] = {
    {2.8, nullptr}, {1.3, nullptr}, {1.3, "7 4"}, {2.8, nullptr}, {1.3, nullptr},
};

// What the legend calls each curve, and the short name of its peak and notes.
struct Labels {
    std::string legend[kCurveCount];
    std::string name[kCurveCount];
};

Labels labelsFor(const MassNames& masses)
{
    Labels l;
    // Long names shortened: the legend keeps to its line.
    const std::string first = companion::shortenedText(masses.first, companion::kMostName);
    const std::string second = companion::shortenedText(masses.second, companion::kMostName);
    for (Curve c : {kDisplacement1, kAcceleration1}) l.legend[c] = l.name[c] = first;
    for (Curve c : {kDisplacement2, kAcceleration2}) l.legend[c] = l.name[c] = second;
    // The deflection is named second minus first, with the typographic minus sign.
    l.legend[kDeflection] = "spring deflection, " + second + " \u2212 " + first;
    l.name[kDeflection] = "deflection";
    return l;
}

// Every coordinate is checked before it is written: a point whose place is
// not a finite number on the page (or far off it) is left out, and a curve
// breaks there. Values are halved first, so that spans between the largest
// doubles stay finite.
bool onPage(std::initializer_list<double> coordinates)
{
    // The 1e6 bound keeps far-off points out as well as infinities and NaN; an empty list passes.
    return std::all_of(coordinates.begin(), coordinates.end(),
                       [](double c) { return std::isfinite(c) && std::fabs(c) < 1e6; });
}

struct Frame {
    PanelBox box;
    Axis time, value;
    // Maps time.lo to box.left and time.hi to box.right, linearly.
    double x(double t) const { return box.left + fraction(t, time.lo, time.hi) * (box.right - box.left); }
    // lo and hi are swapped so that hi lands on box.top, since page y grows downwards: with lo -2,
    // hi 2 and v 1 the fraction is 0.25, a quarter of the way down.
    double y(double v) const { return box.top + fraction(v, value.hi, value.lo) * (box.bottom - box.top); }
    // Where v lies from a to b: in halves only where b - a overflows, since
    // halves of subnormals lose digits.
    static double fraction(double v, double a, double b)
    {
        // b - a overflows for a of -1e308 and b of 1e308; halving each keeps the span finite, and
        // v 0 then gives 0.5e308 / 1e308 = 0.5.
        if (std::isfinite(b - a)) return (v - a) / (b - a);
        return (v * 0.5 - a * 0.5) / (b * 0.5 - a * 0.5);
    }
};

void curvePath(Svg& svg, const Frame& f, const Record& record, Curve curve)
{
    std::vector<std::vector<companion::PagePoint>> page;
    // Each run from polyline becomes its own subpath, so gaps in the columns stay gaps on the
    // page.
    for (const std::vector<Point>& run : record.columns.polyline(curve)) {
        page.emplace_back();
        for (const Point& p : run) page.back().push_back({f.x(p.time), f.y(p.value)});
    }
    companion::curvePath(svg, page, {kCurveColour[curve], kStyle[curve].width, kStyle[curve].dash});
}

void peakMark(Svg& svg, const Frame& f, const Record& record, const Labels& labels, Curve curve, const char* unit,
              std::vector<Label>& placed)
{
    const CurveSummary& c = record.shown[curve];
    // No mark when the shown part has no finite value or has any value that is not finite.
    if (!c.anyFinite || c.anyNonFinite) return;
    // The peak is the extreme of larger magnitude, the largest on a tie: largest 3 and smallest -5
    // mark -5.
    const Extreme& peak = std::fabs(c.largest.value) >= std::fabs(c.smallest.value) ? c.largest : c.smallest;
    const double x = f.x(peak.at), y = f.y(peak.value);
    if (!onPage({x, y})) return;
    // An empty unit, as for unknown units, leaves no trailing blank.
    const std::string text = labels.name[curve] + " peak " + glance(peak.value, 5) + (unit[0] ? " " : "") + unit +
                             " at " + glance(peak.at, 6) + " sec";
    // placed is shared by the curves of one panel and starts empty for each panel.
    companion::peakMark(svg, x, y, kCurveColour[curve], text, {f.box.left, f.box.top, f.box.right, f.box.bottom},
                        placed);
}

void panel(Svg& svg, const Frame& f, const Record& record, const Labels& labels, std::initializer_list<Curve> curves,
           const std::string& quantity, const char* unit, bool timeLabels, int id)
{
    const PanelBox& b = f.box;
    // Grid at the ticks, the zero line, the frame.
    svg.raw("<g stroke=\"#dddddd\" stroke-width=\"0.8\">\n");
    for (double t : f.time.ticks) {
        if (onPage({f.x(t)}))
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", f.x(t), b.top, f.x(t), b.bottom);
    }
    for (double v : f.value.ticks) {
        if (onPage({f.y(v)}))
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", b.left, f.y(v), b.right, f.y(v));
    }
    svg.raw("</g>\n");
    // The zero line is asked for only when the value range strictly spans zero.
    companion::panelFrame(svg, b.left, b.top, b.right, b.bottom, f.value.lo < 0.0 && f.value.hi > 0.0, f.y(0.0));

    // Tick labels and axis titles.
    svg.add("<g font-size=\"13\" fill=\"#1a1a1a\" text-anchor=\"end\">\n");
    for (std::size_t i = 0; i < f.value.ticks.size(); ++i) {
        if (!onPage({f.y(f.value.ticks[i])})) continue;
        svg.add("<text x=\"%.1f\" y=\"%.1f\">", b.left - 8, f.y(f.value.ticks[i]) + 4.5);
        svg.raw(f.value.labels[i] + "</text>\n");
    }
    svg.raw("</g>\n");
    // The ticks' scale text and the unit are joined by a blank; with neither, the axis says unit
    // of the run.
    std::string unitText = scaleText(f.value.scale);
    if (unit[0]) unitText += (unitText.empty() ? "" : " ") + std::string(unit);
    if (unitText.empty()) unitText = "unit of the run";
    svg.add(
        "<text transform=\"translate(36 %.1f) rotate(-90)\" font-size=\"14\" text-anchor=\"middle\" "
        "fill=\"#1a1a1a\">",
        (b.top + b.bottom) / 2);
    svg.raw(xmlText(quantity + " (" + unitText + ")") + "</text>\n");
    // svgPicture passes true only for the acceleration panel, the lower one.
    if (timeLabels) {
        svg.raw("<g font-size=\"13\" fill=\"#1a1a1a\" text-anchor=\"middle\">\n");
        for (std::size_t i = 0; i < f.time.ticks.size(); ++i) {
            if (!onPage({f.x(f.time.ticks[i])})) continue;
            svg.add("<text x=\"%.1f\" y=\"%.1f\">", f.x(f.time.ticks[i]), b.bottom + 20);
            svg.raw(f.time.labels[i] + "</text>\n");
        }
        svg.raw("</g>\n");
        std::string timeUnit = scaleText(f.time.scale);
        timeUnit += (timeUnit.empty() ? "" : " ") + std::string("sec");
        svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\" text-anchor=\"middle\" fill=\"#1a1a1a\">",
                (b.left + b.right) / 2, b.bottom + 44);
        svg.raw("time (" + timeUnit + ")</text>\n");
    }

    // The curves, clipped to the panel, mass 1 under mass 2 under the deflection.
    svg.add("<clipPath id=\"panel%d\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n", id,
            b.left, b.top, b.right - b.left, b.bottom - b.top);
    svg.add("<g clip-path=\"url(#panel%d)\">\n", id);
    for (Curve c : curves) curvePath(svg, f, record, c);
    svg.raw("</g>\n");
    std::vector<Label> placed;
    // Peak marks follow the clipped group, so they are not clipped to the panel.
    for (Curve c : curves) peakMark(svg, f, record, labels, c, unit, placed);

    // Legend above the panel, notes of values that are not finite beside it.
    double x = b.left;
    const double y = b.top - 10;
    // Notes of values that are not finite, grouped by the time they begin.
    std::vector<std::pair<std::string, std::string>> notFinite;  // time, curves
    bool anyFinite = false;
    for (Curve c : curves) {
        svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"%s%s%s/>\n",
                x, y - 4.5, x + 30, y - 4.5, kCurveColour[c], kStyle[c].width,
                kStyle[c].dash ? " stroke-dasharray=\"" : "", kStyle[c].dash ? kStyle[c].dash : "",
                kStyle[c].dash ? "\"" : "");
        svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" fill=\"#1a1a1a\">", x + 36, y);
        svg.raw(xmlText(labels.legend[c]) + "</text>\n");
        // Each legend entry takes a 30-wide line sample, a gap of 6, its text and 28 more;
        // svgPicture repeats this advance to place the pulse's entry.
        x += 36 + textWidth(labels.legend[c], 13) + 28;
        const CurveSummary& s = record.shown[c];
        anyFinite = anyFinite || s.anyFinite;
        if (s.anyNonFinite) {
            // Curves are grouped by the glanced text of their start time, so two curves that stop
            // being finite at the same shown time share one note.
            const std::string from = glance(s.nonFiniteFromTime, 6);
            const std::string& name = labels.name[c];
            auto same =
                std::find_if(notFinite.begin(), notFinite.end(), [&](const auto& n) { return n.first == from; });
            if (same == notFinite.end())
                notFinite.emplace_back(from, name);
            else
                same->second += ", " + name;
        }
    }
    std::string notes;
    for (const auto& [from, names] : notFinite) {
        notes += (notes.empty() ? "" : "; ") + names + " not finite from " + from + " sec on";
    }
    if (!notes.empty()) {
        svg.add(
            "<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" text-anchor=\"end\" fill=\"#1a1a1a\" "
            "font-style=\"italic\">",
            b.right, y);
        svg.raw(xmlText(notes) + "</text>\n");
    }
    // The message appears only when no curve of the panel has a finite value.
    if (!anyFinite) {
        svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"16\" text-anchor=\"middle\" fill=\"#1a1a1a\">",
                (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        svg.raw("no finite values to draw</text>\n");
    }
}

// The pulse, dotted, over the panel's time axis: a point per pixel column
// while it lasts, then the zero line it ends on.
constexpr const char* kPulseColour = "#CC79A7";

void pulseCurve(Svg& svg, const Frame& f, const BasePulse& pulse, double& legendX)
{
    // The pulse is evaluated only up to the lesser of its duration and the axis end; samples after
    // that are 0.
    const double end = std::min(pulse.dur, f.time.hi);
    std::string d;
    char command = 'M';
    // kPlotColumns + 1 samples span the axis from time.lo to time.hi, and times before 0 are
    // skipped; with dur 0.01 on an axis from 0 to 0.05 this gives a half sine up to 0.01, then the
    // zero line.
    for (int i = 0; i <= kPlotColumns; ++i) {
        const double t = f.time.lo + (f.time.hi - f.time.lo) * i / kPlotColumns;
        if (t < 0.0) continue;
        const double v = t <= end ? pulse.amp * std::sin(kPi * t / pulse.dur) : 0.0;
        const double x = f.x(t), y = f.y(v);
        // An off-page point is skipped and the path joins its neighbours; the first point kept
        // starts with M.
        if (!onPage({x, y})) continue;
        char point[64];
        std::snprintf(point, sizeof point, "%c%.1f %.1f", command, x, y);
        d += point;
        command = 'L';
    }
    // The path is written only when some point was kept, but the legend entry is drawn either way.
    if (!d.empty()) {
        svg.add(
            "<g clip-path=\"url(#panel2)\"><path fill=\"none\" stroke=\"%s\" stroke-width=\"1.6\" "
            "stroke-dasharray=\"2 3\" d=\"",
            kPulseColour);
        svg.raw(d + "\"/></g>\n");
    }
    const PanelBox& b = f.box;
    // The line sits at top - 14.5, the height of the curves' legend lines (y - 4.5 with y at top -
    // 10).
    svg.add(
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.6\" "
        "stroke-dasharray=\"2 3\"/>\n",
        legendX, b.top - 14.5, legendX + 30, b.top - 14.5, kPulseColour);
    svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" fill=\"#1a1a1a\">base pulse</text>\n", legendX + 36,
            b.top - 10);
}

Axis valueAxis(const Record& record, std::initializer_list<Curve> curves, const BasePulse* pulse = nullptr)
{
    double lo = 0.0, hi = 0.0;
    bool any = false;
    // A finite pulse puts both 0 and its amplitude into the range, so the axis shows the whole
    // pulse.
    if (pulse != nullptr && std::isfinite(pulse->amp)) {
        lo = std::min(0.0, pulse->amp);
        hi = std::max(0.0, pulse->amp);
        any = true;
    }
    for (Curve c : curves) {
        const CurveSummary& s = record.shown[c];
        if (!s.anyFinite) continue;
        // Without a pulse the first finite curve replaces the 0,0 start instead of widening it, so
        // a range lying all above 0 need not include 0.
        lo = any ? std::min(lo, s.smallest.value) : s.smallest.value;
        hi = any ? std::max(hi, s.largest.value) : s.largest.value;
        any = true;
    }
    // With nothing finite the axis falls back to -1 to 1.
    if (!any) lo = -1.0, hi = 1.0;
    return chooseTicks(lo, hi, 6, true);
}

}  // namespace

std::string svgPicture(const Record& record, const Units& units, const std::string& title, const MassNames& masses,
                       const BasePulse* pulse)
{
    const Labels labels = labelsFor(masses);
    Svg svg;
    // Reserves 512 KiB so that a large page's text needs few reallocations.
    svg.text().reserve(1 << 19);
    const bool known = units.known;
    std::string facts = std::to_string(record.lines) + (record.lines == 1 ? " line" : " lines");
    // The step is parsed back from its text to be shown in the glance form; it is empty for a
    // record of one line.
    if (record.timeStep[0]) facts += ", time step " + glance(std::strtod(record.timeStep, nullptr), 6) + " sec";
    facts += known ? (units.system == kEnglish ? ", English units" : ", metric units")
                   : ", units those of the run (quelby.out not readable)";
    facts += "; relative displacement from rel_disp.out, acceleration from accel.out";
    if (record.windowed) facts += "; shown up to " + glance(record.shownUntil, 6) + " sec";
    companion::pageHead(svg, title, facts);

    // The time axis runs from t0 to shownUntil; the acceleration frame copies it, so both panels
    // share ticks and mapping.
    Frame displacement{kDisplacementPanel, chooseTicks(record.t0, record.shownUntil, 10, false), {}};
    Frame acceleration = displacement;
    acceleration.box = kAccelerationPanel;
    displacement.value = valueAxis(record, {kDisplacement1, kDisplacement2, kDeflection});
    acceleration.value = valueAxis(record, {kAcceleration1, kAcceleration2}, pulse);

    // Unknown units give empty unit strings, which panel turns into unit of the run.
    const char* dUnit = !known ? "" : units.displacement;
    const char* aUnit = !known ? "" : units.system == kEnglish ? "G" : "m/sec\u00b2";
    panel(svg, displacement, record, labels, {kDisplacement1, kDisplacement2, kDeflection}, "relative displacement",
          dUnit, false, 1);
    panel(svg, acceleration, record, labels, {kAcceleration1, kAcceleration2}, "acceleration", aUnit, true, 2);
    if (pulse != nullptr) {
        // The legend's next place, after both masses' entries.
        double x = kAccelerationPanel.left;
        for (Curve c : {kAcceleration1, kAcceleration2}) x += 36 + textWidth(labels.legend[c], 13) + 28;
        pulseCurve(svg, acceleration, *pulse, x);
    }
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

}  // namespace pexmoor::plot
