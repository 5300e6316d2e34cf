/*
 * Draws a map over the two options that still vary in a finished design. Each judged row is a
 * cell, light blue when it meets every limit, grey when it breaks one and hatched when it has no
 * ok case. Over the cells it draws bars where every limit holds along each map row, each limit's
 * boundary as a stepped line through the crossings in each row, and the best, with a key on the
 * right and a note below. cellsOf turns an option's values into sorted cell centres and edges,
 * cellOf finds a value's cell, and scaleOf makes an axis from the outer edges. The code reads
 * d.stillVaried()[0] and [1] and each map row's `along` design.
 */
#include "sweep/map_picture.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "companion/xml_text.h"
#include "design/units.h"
#include "sweep/picture_parts.h"

namespace pexmoor::sweep {

using companion::chooseTicks;
using companion::scaleText;

namespace {

// The cells: meets every limit, breaks one, or has no ok case. Light blue
// and grey differ in lightness as well as hue, so the map reads in any
// colour vision and in grey print; the cells without a case are hatched.
constexpr const char* kMeetsFill = "#9ecae1";
constexpr const char* kBreaksFill = "#e0e0e0";

// Each limit's boundary: a colour and a dash of its own.
constexpr Stroke kLimitStroke[] = {{kVermillion, 2.4, nullptr},
                                   {kBlack, 2.0, "8 4"},
                                   {kPurple, 2.4, "2 3"},
                                   {kGreen, 2.4, "10 4 2 4"},
                                   {kOrange, 2.4, "4 2"}};

// The grid values of an option in the order of their values, and the edges
// of their cells: half-way to each neighbour (on a log axis, the geometric
// mean), the outer cells as wide as their neighbour's half.
struct Cells {
    std::vector<double> sorted;  // shown values, ascending
    std::vector<double> edges;   // sorted.size() + 1
    // When set, cell edges are geometric means instead of arithmetic ones.
    bool log = false;
};

// Needs at least two values, so that edges[1] and edges[n - 1] are midpoints. Linear values 1, 2,
// 4 give the inner edges 1.5 and 3 and the outer edges 2 * 1 - 1.5 = 0.5 and 2 * 4 - 3 = 5;
// logarithmic values 1 and 4 give 2 in between and 1 / 2 = 0.5 and 16 / 2 = 8 outside.
Cells cellsOf(const study::Values& values, double factor, bool log)
{
    Cells c;
    c.log = log;
    // Values are converted to the shown unit before sorting, so the edges are in the axis's own
    // unit.
    for (std::uint64_t k = 0; k < values.size(); ++k) c.sorted.push_back(values.at(k) * factor);
    std::sort(c.sorted.begin(), c.sorted.end());
    const std::size_t n = c.sorted.size();
    auto mid = [&](double a, double b) { return log ? std::sqrt(a * b) : (a + b) / 2.0; };
    c.edges.resize(n + 1);
    for (std::size_t k = 1; k < n; ++k) c.edges[k] = mid(c.sorted[k - 1], c.sorted[k]);
    c.edges[0] = log ? c.sorted[0] * c.sorted[0] / c.edges[1] : 2.0 * c.sorted[0] - c.edges[1];
    c.edges[n] = log ? c.sorted[n - 1] * c.sorted[n - 1] / c.edges[n - 1] : 2.0 * c.sorted[n - 1] - c.edges[n - 1];
    return c;
}

std::size_t cellOf(const Cells& c, double shown)
{
    // Returns the index of the first sorted value not below `shown`. Callers scale by the same
    // factor, so a grid value finds its own cell; a value between two grid values gets the higher
    // one's cell.
    return static_cast<std::size_t>(std::lower_bound(c.sorted.begin(), c.sorted.end(), shown) - c.sorted.begin());
}

Scale scaleOf(const Cells& c)
{
    // The axis spans the outer edges, so the outer cells lie fully inside the box.
    if (c.log) return logScale(c.edges.front(), c.edges.back());
    Scale s;
    s.axis = chooseTicks(c.edges.front(), c.edges.back(), 8, false);
    return s;
}

}  // namespace

std::string mapPicture(const design::Design& d, const SweepOptions& o)
{
    // The first still-varied option runs along x and the second across y.
    const Parameter along = d.stillVaried()[0], across = d.stillVaried()[1];
    const Shown xShown = shownAs(along, o), yShown = shownAs(across, o);
    const Cells xs = cellsOf(o.values[along], xShown.factor, o.values[along].logarithmic());
    const Cells ys = cellsOf(o.values[across], yShown.factor, o.values[across].logarithmic());
    const std::vector<design::Limit>& limits = d.question().limits;

    Svg svg;
    std::string facts = std::to_string(d.rows().size()) + " rows";
    if (d.enveloped()) {
        facts += ", each the worst over " + std::to_string(o.values[o.question.worst].size()) + " values of " +
                 parameterName(o.question.worst);
    }
    if (d.banded()) {
        facts += (d.enveloped() ? " and the bands " : ", each the worst over the bands ") + bandsText(o);
    }
    facts += limitsText(limits, o.units);
    std::string title = o.title;
    if (title.empty()) {
        title = "Where every limit holds: " + withUnit(xShown.name, xShown.unit) + " against " +
                withUnit(yShown.name, yShown.unit);
    }
    pageHead(svg, title, facts);

    const Box box{110.0, 110.0, 960.0, 730.0};
    const Frame f{box, scaleOf(xs), scaleOf(ys)};
    std::string xUnit = scaleText(f.x.axis.scale), yUnit = scaleText(f.y.axis.scale);
    if (!xShown.unit.empty()) xUnit += (xUnit.empty() ? "" : " ") + xShown.unit;
    if (!yShown.unit.empty()) yUnit += (yUnit.empty() ? "" : " ") + yShown.unit;
    // Defines the diagonal hatch that the cells without an ok case and the key refer to as
    // url(#nocase).
    svg.raw(
        "<defs><pattern id=\"nocase\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
        "<path d=\"M0,8 L8,0\" stroke=\"#888888\" stroke-width=\"1\"/></pattern></defs>\n");
    panelAxes(svg, f, withUnit(yShown.name, yUnit), withUnit(xShown.name, xUnit), true);
    beginCurves(svg, f, 1);

    // The cells, a grid row each.
    auto cellBox = [&](double x, double y, double& x0, double& x1, double& y0, double& y1) {
        // The y edges are swapped because page y grows downward: the upper edge j + 1 gives the
        // top of the cell.
        const std::size_t i = cellOf(xs, x), j = cellOf(ys, y);
        x0 = f.px(xs.edges[i]), x1 = f.px(xs.edges[i + 1]);
        y0 = f.py(ys.edges[j + 1]), y1 = f.py(ys.edges[j]);
    };
    for (const design::Judged& row : d.rows()) {
        double x0, x1, y0, y1;
        cellBox(d.rowValue(along, row.number) * xShown.factor, d.rowValue(across, row.number) * yShown.factor, x0, x1,
                y0, y1);
        // A row that is not Ok is hatched whatever its `meets` says.
        const char* fill = row.status != Status::Ok ? "url(#nocase)" : row.meets ? kMeetsFill : kBreaksFill;
        svg.add(
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" stroke=\"white\" "
            "stroke-width=\"0.6\"/>\n",
            x0, y0, x1 - x0, y1 - y0, fill);
    }

    // The map's rows in the order of the second option's values.
    std::vector<std::size_t> order(d.map().size());
    // Sorts the map's rows by their value of the second option, so that the boundary steps from
    // one row to the next.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return d.map()[a].value < d.map()[b].value; });
    auto rowEdges = [&](const design::MapRow& m, double& top, double& bottom) {
        const std::size_t j = cellOf(ys, m.value * yShown.factor);
        top = f.py(ys.edges[j + 1]), bottom = f.py(ys.edges[j]);
    };
    // Where every limit holds in each row, refined: a bar across its middle.
    for (const design::MapRow& m : d.map()) {
        double top, bottom;
        rowEdges(m, top, bottom);
        // The bar is at most 6 px high, and a third of a thinner row: a 30 px row gets 6, a 12 px
        // row gets 4.
        const double h = std::min(6.0, (bottom - top) / 3.0);
        for (const design::Stretch& s : m.along->holds().all) {
            const double x0 = f.px(s.from * xShown.factor), x1 = f.px(s.to * xShown.factor);
            svg.add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n", x0 - 1.0,
                    (top + bottom) / 2.0 - h / 2.0, x1 - x0 + 2.0, h, kBlue);
        }
    }
    // Each limit's boundary: its crossings in each row, a step from row to
    // row. A stretch's end at the grid's end is no crossing.
    const double xFirst = xs.sorted.front(), xLast = xs.sorted.back();
    // Only the first five limits have a stroke, so any further limit gets neither a boundary nor a
    // key line.
    for (std::size_t li = 0; li < limits.size() && li < std::size(kLimitStroke); ++li) {
        const Quantity q = limits[li].quantity;
        std::vector<std::vector<companion::PagePoint>> runs;
        std::vector<std::vector<double>> crossings;  // per row in order
        std::size_t most = 0;
        for (std::size_t j : order) {
            std::vector<double> c;
            for (const design::Stretch& s : d.map()[j].along->holds().limit[q]) {
                // A stretch end that lies at either end of the grid is the grid's edge, not a
                // crossing: a stretch from xFirst to 3.2 gives the single crossing 3.2.
                if (s.from * xShown.factor > xFirst) c.push_back(s.from * xShown.factor);
                if (s.to * xShown.factor < xLast) c.push_back(s.to * xShown.factor);
            }
            most = std::max(most, c.size());
            crossings.push_back(c);
        }
        // The k-th crossings of consecutive rows are joined into one run. Each row adds a vertical
        // segment at its crossing, bottom to top, so joining the rows gives a staircase; a row
        // with fewer crossings ends the run.
        for (std::size_t k = 0; k < most; ++k) {
            runs.emplace_back();
            for (std::size_t r = 0; r < order.size(); ++r) {
                if (k >= crossings[r].size()) {
                    if (!runs.back().empty()) runs.emplace_back();
                    continue;
                }
                double top, bottom;
                rowEdges(d.map()[order[r]], top, bottom);
                const double x = f.px(crossings[r][k]);
                runs.back().push_back({x, bottom});
                runs.back().push_back({x, top});
            }
        }
        const Stroke& st = kLimitStroke[li];
        // The runs are already in page coordinates, so they go straight to curvePath.
        companion::curvePath(svg, runs, {st.colour, st.width, st.dash});
    }
    endCurves(svg);

    // The best.
    const design::Best& best = d.best();
    // The best is drawn only when the question asks for one and the design found it.
    if (best.found && d.question().best != design::kNoQuantity) {
        const design::ShownEnd* onEnd = d.bestOnEnd();
        const design::Judged& row = onEnd != nullptr ? onEnd->row : best.row;
        // The best's x comes from the crossing it sits on, else from its refined x, else from its
        // row's grid value.
        const double bx = (onEnd != nullptr ? onEnd->value
                           : best.refined   ? best.row.x
                                            : d.rowValue(along, best.row.number)) *
                          xShown.factor;
        // The best's y is its map row's value when it lies in the map, else its grid row's value.
        const double by =
            (best.inMap ? d.map()[best.mapIndex].value : d.rowValue(across, best.row.number)) * yShown.factor;
        const Quantity bq = d.question().best;
        const bool accel = bq == kAcceleration1 || bq == kAcceleration2;
        const std::string judged = design::isSpectrum(bq)
                                       ? design::judgedText(bq, row.magnitude[bq], row.hz[bq], o.units)
                                       : peakLabel(bq, row.magnitude[bq], o.units) + " " +
                                             (accel ? accelerationUnit(o.units) : displacementUnit(o.units));
        std::vector<Label> placed;
        // Marker shape 7 is the one repeated in the key below.
        marker(svg, f.px(bx), f.py(by), 7, kBlack);
        companion::peakMark(svg, f.px(bx), f.py(by), kBlack,
                            "best: " + xShown.name + " = " +
                                labelNumber(bx, onEnd != nullptr && onEnd->digits > 0 ? onEnd->digits : 4) +
                                (xShown.unit.empty() ? "" : " " + xShown.unit) + ", " + yShown.name + " = " +
                                labelNumber(by) + (yShown.unit.empty() ? "" : " " + yShown.unit) + ", " +
                                design::quantityName(bq) + " " + judged,
                            {box.left, box.top, box.right, box.bottom}, placed);
    }

    // The key, right of the map.
    double y = box.top + 4;
    // The key's rows share `y`; keyLine writes the text beside the swatch, and the callers advance
    // y.
    auto keyLine = [&](const std::string& text) {
        svg.add("<text x=\"1000\" y=\"%.1f\" font-size=\"12\" fill=\"%s\">", y + 4, kInk);
        svg.raw(companion::xmlText(text) + "</text>\n");
    };
    // Each swatch moves the key down one 24 px row.
    auto swatch = [&](const char* fill, const std::string& text) {
        svg.add(
            "<rect x=\"980\" y=\"%.1f\" width=\"14\" height=\"12\" fill=\"%s\" stroke=\"#888888\" "
            "stroke-width=\"0.6\"/>\n",
            y - 4, fill);
        keyLine(text);
        y += 24;
    };
    swatch(kMeetsFill, "meets every limit");
    swatch(kBreaksFill, "breaks a limit");
    swatch("url(#nocase)", "no ok case");
    svg.add("<rect x=\"980\" y=\"%.1f\" width=\"14\" height=\"6\" fill=\"%s\"/>\n", y - 1, kBlue);
    keyLine("every limit holds, refined");
    y += 24;
    // Uses the same five-limit cap as the boundaries, so the key matches what was drawn.
    for (std::size_t li = 0; li < limits.size() && li < std::size(kLimitStroke); ++li) {
        const design::Limit& l = limits[li];
        const Stroke& st = kLimitStroke[li];
        svg.add("<line x1=\"980\" y1=\"%.1f\" x2=\"994\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"%s/>\n", y + 1,
                y + 1, st.colour, st.width,
                st.dash != nullptr ? (std::string(" stroke-dasharray=\"") + st.dash + "\"").c_str() : "");
        // A spectrum's curve is named in full above the map; here briefly.
        keyLine((design::isSpectrum(l.quantity) ? std::string(design::quantityName(l.quantity)) + " under its curve"
                                                : limitLabel(l, o.units)) +
                ": its edge");
        y += 24;
    }
    // The key line for the best matches the question: the largest margin for a spectrum, the
    // smallest value otherwise.
    if (best.found && d.question().best != design::kNoQuantity) {
        marker(svg, 987, y + 1, 7, kBlack);
        const Quantity bq = d.question().best;
        keyLine(design::isSpectrum(bq) ? std::string("best, the largest ") + design::quantityName(bq) + " margin"
                                       : std::string("best, the smallest ") + design::quantityName(bq));
    }
    footNotes(svg,
              {"Each cell is a grid row; its edges lie half-way to its neighbours. The edges of the limits and the "
               "blue bars are refined along " +
               xShown.name + " in each row of " + yShown.name + "."});
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

}  // namespace pexmoor::sweep
