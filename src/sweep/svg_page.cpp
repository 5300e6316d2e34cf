/*
 * Draws the panels of the sweep's pictures into an Svg that every call appends to. logScale builds
 * a logarithmic axis, and a Frame maps data values into its panel's box through px and py, which
 * panelAxes, polyline and the markers all place by. A panel is drawn as panelAxes, then
 * beginCurves, its curves and markers, then endCurves, so the curves lie above the grid and frame
 * and are clipped to the panel.
 */
#include "sweep/svg_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "companion/xml_text.h"

namespace pexmoor::sweep {

using companion::chooseTicks;
using companion::onPage;
using companion::scaleText;
using companion::xmlText;

namespace {

constexpr const char* kInk = "#1a1a1a";

// Where v lies from a to b, as a fraction: in halves where b - a overflows,
// as it does between the largest doubles (halves of subnormals lose digits,
// so only there).
double fraction(double v, double a, double b)
{
    // With a = -max and b = max, b - a is infinite; the halves give v = 0 as (max/2)/max = 0.5.
    if (std::isfinite(b - a)) return (v - a) / (b - a);
    return (v * 0.5 - a * 0.5) / (b * 0.5 - a * 0.5);
}

}  // namespace

Scale logScale(double lo, double hi)
{
    Scale s;
    s.log = true;
    // Also taken when either end is NaN. For lo = hi = 3 the axis becomes 1.5 to 6; the halving is
    // skipped where it would reach zero.
    if (!(hi > lo)) {
        // A single value: a factor of two each way, within the doubles.
        if (lo / 2.0 > 0.0) lo = lo / 2.0;
        hi = std::min(hi * 2.0, std::numeric_limits<double>::max());
    }
    s.axis.lo = lo;
    s.axis.hi = hi;
    // For 1.5 to 6: first 0, last 1. The powers give no tick there, so the second pass keeps 2 and
    // 5.
    const int first = static_cast<int>(std::floor(std::log10(lo))), last = static_cast<int>(std::ceil(std::log10(hi)));
    // The powers of ten alone when they give three ticks or more; else 1, 2, 5.
    for (const std::vector<int>& multiples : {std::vector<int>{1}, std::vector<int>{1, 2, 5}}) {
        // The second pass starts afresh, so its ticks replace rather than add to the first's.
        s.axis.ticks.clear();
        for (int e = first; e <= last; ++e) {
            for (int m : multiples) {
                const double tick = m * std::pow(10.0, e);
                // pow overflows to infinity near the top of the doubles and underflows to zero
                // near the bottom.
                if (!std::isfinite(tick) || tick == 0.0) continue;  // beyond the doubles
                // The relative slack keeps a tick that equals an end but for rounding, as pow(10,
                // -3) against 0.001 may.
                if (tick >= lo * (1 - 1e-12) && tick <= hi * (1 + 1e-12)) s.axis.ticks.push_back(tick);
            }
        }
        if (s.axis.ticks.size() >= 3) break;
    }
    // Within a factor of five: the ends themselves.
    if (s.axis.ticks.size() < 2) s.axis.ticks = {lo, hi};
    // panelAxes reads labels[i] for ticks[i], so the two lists must stay the same length.
    s.axis.labels.clear();
    // 20000 rather than 2e+04: seven digits before an exponent is used.
    for (double t : s.axis.ticks) s.axis.labels.push_back(glance(t, 7));
    return s;
}

double Frame::px(double v) const
{
    const double a = x.axis.lo, b = x.axis.hi;
    // A log axis needs v above zero: on an axis from 10 to 1000, v = 100 gives at = 0.5, the
    // middle of the box.
    const double at = x.log ? (std::log(v) - std::log(a)) / (std::log(b) - std::log(a)) : fraction(v, a, b);
    return box.left + at * (box.right - box.left);
}

double Frame::py(double v) const
{
    const double a = y.axis.lo, b = y.axis.hi;
    const double at = y.log ? (std::log(v) - std::log(a)) / (std::log(b) - std::log(a)) : fraction(v, a, b);
    // Subtracted from the bottom because SVG's y grows downward: the axis's lo lands on box.bottom
    // and hi on box.top.
    return box.bottom - at * (box.bottom - box.top);
}

void panelAxes(Svg& svg, const Frame& f, const std::string& yTitle, const std::string& xTitle, bool xLabels)
{
    const Box& b = f.box;
    // The grid goes first, so the frame, labels and curves written after it lie on top.
    svg.raw("<g stroke=\"#dddddd\" stroke-width=\"0.8\">\n");
    for (double t : f.x.axis.ticks) {
        if (onPage(f.px(t)))
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", f.px(t), b.top, f.px(t), b.bottom);
    }
    for (double v : f.y.axis.ticks) {
        if (onPage(f.py(v)))
            svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", b.left, f.py(v), b.right, f.py(v));
    }
    svg.raw("</g>\n");
    // Only a linear axis spanning zero gets its zero line, drawn at py(0).
    const bool acrossZero = !f.y.log && f.y.axis.lo < 0.0 && f.y.axis.hi > 0.0;
    companion::panelFrame(svg, b.left, b.top, b.right, b.bottom, acrossZero, acrossZero ? f.py(0.0) : 0.0);

    svg.add("<g font-size=\"13\" fill=\"%s\" text-anchor=\"end\">\n", kInk);
    for (std::size_t i = 0; i < f.y.axis.ticks.size(); ++i) {
        if (!onPage(f.py(f.y.axis.ticks[i]))) continue;
        // 8 left of the frame, and the baseline 4.5 lower, so the label sits about level with its
        // grid line.
        svg.add("<text x=\"%.1f\" y=\"%.1f\">", b.left - 8, f.py(f.y.axis.ticks[i]) + 4.5);
        svg.raw(f.y.axis.labels[i] + "</text>\n");
    }
    svg.raw("</g>\n");
    svg.add(
        "<text transform=\"translate(36 %.1f) rotate(-90)\" font-size=\"14\" text-anchor=\"middle\" "
        "fill=\"%s\">",
        (b.top + b.bottom) / 2, kInk);
    svg.raw(xmlText(yTitle) + "</text>\n");
    // The upper of two panels sharing one x axis passes false and gets neither x labels nor x
    // title.
    if (!xLabels) return;
    svg.add("<g font-size=\"13\" fill=\"%s\" text-anchor=\"middle\">\n", kInk);
    for (std::size_t i = 0; i < f.x.axis.ticks.size(); ++i) {
        if (!onPage(f.px(f.x.axis.ticks[i]))) continue;
        svg.add("<text x=\"%.1f\" y=\"%.1f\">", f.px(f.x.axis.ticks[i]), b.bottom + 20);
        svg.raw(f.x.axis.labels[i] + "</text>\n");
    }
    svg.raw("</g>\n");
    svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\" text-anchor=\"middle\" fill=\"%s\">", (b.left + b.right) / 2,
            b.bottom + 44, kInk);
    svg.raw(xmlText(xTitle) + "</text>\n");
}

void beginCurves(Svg& svg, const Frame& f, int id)
{
    const Box& b = f.box;
    // The clip reaches 6 beyond the box on each side, so a marker or a thick line at the edge is
    // not cut in half. The id names the clipPath, so each panel on a page needs its own.
    svg.add("<clipPath id=\"panel%d\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n", id,
            b.left - 6, b.top - 6, b.right - b.left + 12, b.bottom - b.top + 12);
    svg.add("<g clip-path=\"url(#panel%d)\">\n", id);
}

// Closes the group beginCurves opened; each beginCurves needs exactly one endCurves.
void endCurves(Svg& svg) { svg.raw("</g>\n"); }

void polyline(Svg& svg, const Frame& f, const std::vector<std::vector<Point>>& runs, const Stroke& stroke)
{
    std::vector<std::vector<companion::PagePoint>> page;
    for (const std::vector<Point>& run : runs) {
        // Each run becomes its own list of page points, so curvePath draws the runs as separate
        // lines with nothing joining them.
        page.emplace_back();
        for (const Point& p : run) page.back().push_back({f.px(p.x), f.py(p.y)});
    }
    companion::curvePath(svg, page, {stroke.colour, stroke.width, stroke.dash});
}

void marker(Svg& svg, double x, double y, int shape, const char* colour)
{
    constexpr double r = 4.5;
    // Points that onPage refuses are not drawn at all.
    if (!onPage(x) || !onPage(y)) return;
    const char* closed = "fill=\"white\" stroke-width=\"1.6\"";
    // Shapes past 7 wrap round: 9 draws as 1, the square.
    switch (shape % 8) {
    case 0:
        svg.add("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" %s stroke=\"%s\"/>\n", x, y, r, closed, colour);
        break;
    case 1:
        svg.add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" %s stroke=\"%s\"/>\n", x - r, y - r, 2 * r,
                2 * r, closed, colour);
        break;
    case 2:
        // Apex 1.2 r above the point, base 0.8 r below; case 4 is the same triangle upside down.
        svg.add("<path d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fZ\" %s stroke=\"%s\"/>\n", x, y - 1.2 * r, x + r, y + 0.8 * r,
                x - r, y + 0.8 * r, closed, colour);
        break;
    case 3:
        svg.add("<path d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fL%.1f %.1fZ\" %s stroke=\"%s\"/>\n", x, y - 1.3 * r,
                x + 1.3 * r, y, x, y + 1.3 * r, x - 1.3 * r, y, closed, colour);
        break;
    case 4:
        svg.add("<path d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fZ\" %s stroke=\"%s\"/>\n", x, y + 1.2 * r, x + r, y - 0.8 * r,
                x - r, y - 0.8 * r, closed, colour);
        break;
    case 5:
        // The open shapes (cross, plus, star) have no fill and are drawn in strokes alone, a
        // little heavier.
        svg.add("<path d=\"M%.1f %.1fL%.1f %.1fM%.1f %.1fL%.1f %.1f\" stroke-width=\"2\" stroke=\"%s\"/>\n", x - r,
                y - r, x + r, y + r, x - r, y + r, x + r, y - r, colour);
        break;
    case 6:
        svg.add("<path d=\"M%.1f %.1fL%.1f %.1fM%.1f %.1fL%.1f %.1f\" stroke-width=\"2\" stroke=\"%s\"/>\n",
                x - 1.2 * r, y, x + 1.2 * r, y, x, y - 1.2 * r, x, y + 1.2 * r, colour);
        break;
    default:
        svg.add(
            "<path d=\"M%.1f %.1fL%.1f %.1fM%.1f %.1fL%.1f %.1fM%.1f %.1fL%.1f %.1f\" stroke-width=\"1.6\" "
            "stroke=\"%s\"/>\n",
            x, y - 1.2 * r, x, y + 1.2 * r, x - r, y - 0.6 * r, x + r, y + 0.6 * r, x - r, y + 0.6 * r, x + r,
            y - 0.6 * r, colour);
        break;
    }
}

double legendEntry(Svg& svg, double x, double y, const Stroke& stroke, int shape, const std::string& name)
{
    svg.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"", x, y - 4.5,
            x + 30, y - 4.5, stroke.colour, stroke.width);
    if (stroke.dash) svg.add(" stroke-dasharray=\"%s\"", stroke.dash);
    svg.raw("/>\n");
    // At the sample line's midpoint, x + 15.
    if (shape >= 0) marker(svg, x + 15, y - 4.5, shape, stroke.colour);
    svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" fill=\"%s\">", x + 36, y, kInk);
    svg.raw(xmlText(name) + "</text>\n");
    // The name starts at x + 36; a 24 gap follows it. From x = 110 with a name 60 wide, the next
    // entry starts at 230.
    return x + 36 + textWidth(name, 13) + 24;
}

}  // namespace pexmoor::sweep
