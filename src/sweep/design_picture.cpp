/*
 * Draws a study's design curves: for each quantity, the largest magnitude over the record against
 * the first varied option, one curve for each value of a second, or hands the whole page to
 * mapPicture. start checks the options, decides whether the points come from the cases passed to
 * add or from the design's rows (fromRows_), and whether a map is drawn instead (mapped_). draw
 * reads the point for x index i and curve s at i * series + s, so the points must come with the
 * first option's index outermost and the second's innermost. It lays out two panels with their
 * limits, the stretch where every limit holds, the best, a key for the curves, and a list of the
 * gaps. The stored pointers must outlive draw, which must follow start.
 */
#include "sweep/design_picture.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "companion/xml_text.h"
#include "design/units.h"
#include "sweep/map_picture.h"
#include "sweep/picture_parts.h"

namespace pexmoor::sweep {

using companion::chooseTicks;
using companion::scaleText;

namespace {

// The curves of the values of a second option: colour and marker each.
constexpr const char* kSeriesColour[kMostCurves] = {kBlue,       kOrange, kGreen, kPurple,
                                                    kVermillion, kSky,    kBlack, kYellow};

}  // namespace

bool DesignPicture::start(const Grid& grid, const SweepOptions& options, const design::Design* design,
                          std::string& message)
{
    grid_ = &grid;
    options_ = &options;
    design_ = design;
    // enveloped means the design reduces the rows over --worst, so the rows vary only along the
    // options that still vary.
    const bool enveloped = design != nullptr && design->enveloped();
    // The envelope's rows vary along the options that still vary.
    varied_ = enveloped ? design->stillVaried() : grid.varied();
    // Rows over bands are drawn as the design judged them.
    fromRows_ = design != nullptr && (design->enveloped() || design->banded());
    const std::vector<Parameter>& varied = varied_;
    // Added to the messages so that they name the option the envelope has already taken out.
    const std::string besides =
        enveloped ? std::string(" besides --worst ") + parameterName(options.question.worst) : std::string();
    // A shard holds only some of the cases, and the curves need all of them.
    if (options.shards > 1) {
        message = "a picture needs every case: draw it without --shard";
        return false;
    }
    // One varied option gives the x axis and a second gives the curves; a third has no place in
    // the picture.
    if (varied.size() > 2) {
        message = "a picture draws against one or two varied options, and " + std::to_string(varied.size()) + " vary" +
                  besides + ": the table can always be had without -o";
        return false;
    }
    if (enveloped && varied.empty()) {
        message = "a picture of the worst over --" + std::string(parameterName(options.question.worst)) +
                  " draws against an option that varies besides it";
        return false;
    }
    // One case's time histories are not the worst over its bands.
    if (fromRows_ && varied.empty()) {
        message = "a picture of the worst over bands draws against an option that varies";
        return false;
    }
    // Limits the first option's values to kMostPictureValues.
    if (!varied.empty() && options.values[varied[0]].size() > kMostPictureValues) {
        message = "a picture draws at most " + std::to_string(kMostPictureValues) + " values of --" +
                  parameterName(varied[0]) + ": the table can always be had without -o";
        return false;
    }
    // Two options with limits: a map of the two, when the first's values
    // run one way.
    mapped_ = design != nullptr && varied.size() == 2 && !options.question.limits.empty();
    // The map needs the first option's values to run strictly one way: 1, 2, 4 rises and 4, 2, 1
    // falls, but 1, 3, 2 does neither and falls back to curves. With a single value the loop never
    // runs, and the map is kept.
    if (mapped_) {
        const study::Values& first = options.values[varied[0]];
        bool up = true, down = true;
        for (std::uint64_t k = 1; k < first.size(); ++k) {
            up = up && first.at(k) > first.at(k - 1);
            down = down && first.at(k) < first.at(k - 1);
        }
        mapped_ = up || down;
    }
    // Each value of the second option is one row of the map.
    if (mapped_ && options.values[varied[1]].size() > kMostMapRows) {
        message = "a map draws at most " + std::to_string(kMostMapRows) + " values of --" + parameterName(varied[1]) +
                  ": the answer can always be had without -o";
        return false;
    }
    // kMostCurves matches the eight series colours, one for each curve.
    if (!mapped_ && varied.size() == 2 && options.values[varied[1]].size() > kMostCurves) {
        message = "a picture draws at most " + std::to_string(kMostCurves) + " curves, and --" +
                  parameterName(varied[1]) + " has " + std::to_string(options.values[varied[1]].size()) + " values" +
                  besides + ": the table can always be had without -o";
        return false;
    }
    // This checks the grid's varied options, not varied_, so an option taken out by --worst still
    // refuses --until.
    if (options.until > 0.0 && !grid.varied().empty()) {
        message = "--until applies to the picture of one case, and --" + std::string(parameterName(grid.varied()[0])) +
                  " varies";
        return false;
    }
    return true;
}

// From rows, the design gives the value; otherwise the case number is turned into an index into
// that option's values by the grid.
double DesignPicture::valueOf(Parameter p, std::uint64_t number) const
{
    if (fromRows_) return design_->rowValue(p, number);
    return options_->values[p].at(grid_->indexOf(p, number));
}

void DesignPicture::add(const CaseResult& r)
{
    // With rows, the cases are ignored, since draw takes its points from the design.
    if (fromRows_) return;  // drawn from the design's rows
    CasePeaks p{r.inputs.number, r.status, {}};
    // Keeps only each quantity's largest magnitude over the record.
    for (int q = 0; q < kQuantityCount; ++q) p.magnitude[q] = r.quantity[q].largestMagnitude();
    points_.push_back(p);
}

std::string DesignPicture::draw() const
{
    // mapped_ is set only when design_ is not null, so the dereference is covered.
    if (mapped_) return mapPicture(*design_, *options_);
    const SweepOptions& o = *options_;
    const std::vector<Parameter>& varied = varied_;
    const Parameter xParameter = varied[0];
    const bool enveloped = fromRows_;
    // The points: the cases, or the design's rows (the envelope's, or the worst over bands).
    std::vector<CasePeaks> enveloping;
    // Each judged row becomes a point, keeping only the first kQuantityCount magnitudes.
    if (enveloped) {
        for (const design::Judged& row : design_->rows()) {
            CasePeaks p{row.number, row.status, {}};
            // The peaks only: a row holds the judged spectra after them.
            std::copy(row.magnitude, row.magnitude + kQuantityCount, p.magnitude);
            enveloping.push_back(p);
        }
    }
    const std::vector<CasePeaks>& points = enveloped ? enveloping : points_;
    const std::vector<design::Limit> noLimits;
    // Without a design there are no limits, and an empty list stands in for them.
    const std::vector<design::Limit>& limits = design_ != nullptr ? design_->question().limits : noLimits;
    const Values& xValues = o.values[xParameter];
    const std::uint64_t n = xValues.size();
    // A single varied option draws one series.
    const std::uint64_t series = varied.size() == 2 ? o.values[varied[1]].size() : 1;
    const Shown xShown = shownAs(xParameter, o);
    // Any second varied option counts, even one with a single value, so its colour key is drawn.
    const bool twoOptions = series > 1 || varied.size() == 2;

    // x positions in the order of their values, so that a list in any order
    // draws one line.
    std::vector<std::uint64_t> order(n);
    // Sorts the indices by value, so a list in any order draws one line: the values 5, 1, 3 give
    // the order 1, 2, 0. The stable sort keeps equal values in list order.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return xValues.at(a) < xValues.at(b); });
    // The x range spans the smallest and largest values after conversion to the shown unit.
    const double xLo = xValues.at(order.front()) * xShown.factor, xHi = xValues.at(order.back()) * xShown.factor;

    Svg svg;
    // Opens the facts line, either with the rows and what each is the worst over, or with the case
    // count.
    std::string facts = std::to_string(points.size()) + (enveloped ? " rows, each the worst over " : " cases; ");
    const bool overWorst = design_ != nullptr && design_->enveloped();
    if (overWorst) {
        const Parameter w = o.question.worst;
        facts += std::to_string(o.values[w].size()) + " values of " + parameterName(w);
    }
    if (design_ != nullptr && design_->banded()) {
        facts += (overWorst ? " and the bands " : "the bands ") + bandsText(o);
    }
    if (enveloped) facts += "; ";
    facts += std::string(o.units == kEnglish ? "English" : "metric") +
             " units; the largest magnitude of each quantity over the record";
    facts += limitsText(limits, o.units);
    std::string title = o.title;
    if (title.empty()) {
        title = "Peaks against " + withUnit(xShown.name, xShown.unit);
        if (varied.size() == 2) title += ", one curve for each " + std::string(parameterName(varied[1]));
    }
    pageHead(svg, title, facts);

    // Two options: the panels leave room on the right for the key of the curves.
    Box upper = kUpperPanel, lower = kLowerPanel;
    // Narrows both panels so that the key of the curves fits at x = 1046.
    if (twoOptions) upper.right = lower.right = 1030.0;

    const struct {
        Box box;
        std::vector<Quantity> quantities;
        const char* name;
        const char* unit;
    } panels[] = {
        {upper,
         {kDisplacement1, kDisplacement2, kDeflection},
         "largest |relative displacement|",
         displacementUnit(o.units)},
        {lower, {kAcceleration1, kAcceleration2}, "largest |acceleration|", accelerationUnit(o.units)},
    };
    // Indexed by quantity; each mass keeps one stroke in both panels.
    const Stroke quantityStroke[kQuantityCount] = {kMass1Stroke, kMass2Stroke, kDeflectionStroke, kMass1Stroke,
                                                   kMass2Stroke};
    // With two options the colour and the marker tell the curves apart; the
    // quantity is told by the line style.
    const Stroke quantityStyle[kQuantityCount] = {{kQuantityInk, 1.8, "2 3"},
                                                  {kQuantityInk, 1.8, nullptr},
                                                  {kQuantityInk, 1.8, "8 4"},
                                                  {kQuantityInk, 1.8, "2 3"},
                                                  {kQuantityInk, 1.8, nullptr}};
    const int quantityMarker[kQuantityCount] = {0, 1, 3, 0, 1};
    const std::string quantityName[kQuantityCount] = {massName(o, 0), massName(o, 1), deflectionName(o), massName(o, 0),
                                                      massName(o, 1)};
    // Markers at every point when there are few, else at about fifteen.
    const std::uint64_t stride = n <= 60 ? 1 : (n + 14) / 15;

    int id = 1;
    for (const auto& panel : panels) {
        double hi = 0;
        bool any = false;
        // The value axis starts at zero, and only Ok points raise its top.
        for (const CasePeaks& p : points) {
            if (p.status != Status::Ok) continue;
            for (Quantity q : panel.quantities) hi = std::max(hi, shownPeak(q, p.magnitude[q], o.units)), any = true;
        }
        // The limits on this panel's quantities, and room for them.
        std::vector<const design::Limit*> panelLimits;
        for (const design::Limit& l : limits) {
            if (std::find(panel.quantities.begin(), panel.quantities.end(), l.quantity) == panel.quantities.end())
                continue;
            panelLimits.push_back(&l);
            // Raises the top to 5 % above the limit, so that the limit line and its label stay
            // inside the panel.
            hi = std::max(hi, shownPeak(l.quantity, l.value, o.units) * 1.05);
        }
        // A limit alone is enough to give the panel a scale, even with no Ok point.
        Frame f{panel.box, {}, valueScale(0.0, hi, any || !panelLimits.empty())};
        if (xValues.logarithmic()) {
            f.x = logScale(xLo, xHi);
        } else {
            f.x.axis = chooseTicks(xLo, xHi, 8, false);
        }
        std::string xUnit = scaleText(f.x.axis.scale);
        if (!xShown.unit.empty()) xUnit += (xUnit.empty() ? "" : " ") + xShown.unit;
        panelAxes(svg, f, yTitle(panel.name, f.y, panel.unit), withUnit(xShown.name, xUnit), id == 2);
        beginCurves(svg, f, id);
        // Where every limit holds, shaded along the axis.
        if (design_ != nullptr && design_->holds().defined && !limits.empty()) {
            for (const design::Stretch& stretch : design_->holds().all) {
                const double x0 = f.px(stretch.from * xShown.factor), x1 = f.px(stretch.to * xShown.factor);
                svg.add(
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" "
                    "fill-opacity=\"0.15\"/>\n",
                    std::min(x0, x1) - 1.0, f.box.top, std::fabs(x1 - x0) + 2.0, f.box.bottom - f.box.top, kGreen);
            }
        }
        for (const design::Limit* l : panelLimits) {
            const double y = f.py(shownPeak(l->quantity, l->value, o.units));
            svg.add(
                "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"1.6\" "
                "stroke-dasharray=\"10 4 2 4\"/>\n",
                f.box.left, y, f.box.right, y, kVermillion);
        }
        for (std::uint64_t s = 0; s < series; ++s) {
            for (Quantity q : panel.quantities) {
                Stroke stroke = twoOptions ? quantityStyle[q] : quantityStroke[q];
                if (twoOptions) stroke.colour = kSeriesColour[s];
                // A point that is not Ok ends the run, so a gap shows in the line instead of a
                // line drawn across it.
                std::vector<std::vector<Point>> runs(1);
                for (std::uint64_t i : order) {
                    // This is the point for x index i and series s, which relies on the order in
                    // which the points were collected.
                    const CasePeaks& p = points[i * series + s];
                    if (p.status != Status::Ok) {
                        if (!runs.back().empty()) runs.emplace_back();
                        continue;
                    }
                    runs.back().push_back({xValues.at(i) * xShown.factor, shownPeak(q, p.magnitude[q], o.units)});
                }
                polyline(svg, f, runs, stroke);
                // With two options the marker shape tells the series apart; with one option it
                // tells the quantity.
                const int shape = twoOptions ? static_cast<int>(s) : quantityMarker[q];
                for (std::uint64_t k = 0; k < n; ++k) {
                    const std::uint64_t i = order[k];
                    const CasePeaks& p = points[i * series + s];
                    // Offsets each series' markers so the curves do not all mark the same x: with
                    // stride 7 and s = 3 the offset is 21 / 8 = 2, so markers fall at k = 5, 12,
                    // 19 and so on.
                    if (p.status != Status::Ok || (k + s * stride / kMostCurves) % stride != 0) continue;
                    marker(svg, f.px(xValues.at(i) * xShown.factor), f.py(shownPeak(q, p.magnitude[q], o.units)), shape,
                           stroke.colour);
                }
            }
        }
        endCurves(svg);
        // Each limit named at the right end of its line.
        for (const design::Limit* l : panelLimits) {
            const double v = shownPeak(l->quantity, l->value, o.units);
            svg.add(
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\" fill=\"%s\" "
                "stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">",
                f.box.right - 6, f.py(v) - 5, kVermillion);
            // The text is escaped, and it writes the limit as quantity ≤ value with its unit.
            svg.raw(companion::xmlText("limit: " + std::string(design::quantityName(l->quantity)) + " \u2264 " +
                                       labelNumber(v) + " " + design::readableUnit(l->quantity, o.units)) +
                    "</text>\n");
        }
        // The best design, on the panel of its quantity; a spectrum's best on
        // the curve of its mass's acceleration (the base's: mass 1's, which
        // it drives), with its margin.
        const Quantity bq = o.question.best;
        // A spectrum best is placed on an acceleration curve: mass 2's spectrum goes on mass 2's
        // curve, and any other spectrum goes on mass 1's.
        const Quantity drawnAs = !design::isSpectrum(bq)             ? bq
                                 : bq == design::spectrumQuantity(2) ? kAcceleration2
                                                                     : kAcceleration1;
        // The two panels list different quantities, so the best is drawn on one panel at most.
        if (design_ != nullptr && design_->best().found &&
            std::find(panel.quantities.begin(), panel.quantities.end(), drawnAs) != panel.quantities.end()) {
            const design::Best& best = design_->best();
            // A best on a crossing is drawn and labelled as the answer prints it.
            const design::ShownEnd* onEnd = design_->bestOnEnd();
            const design::Judged& row = onEnd != nullptr ? onEnd->row : best.row;
            // The best's x comes from the crossing it sits on, else from its refined x, else from
            // its row's grid value.
            const double bx = (onEnd != nullptr ? onEnd->value
                               : best.refined   ? best.row.x
                                                : valueOf(xParameter, best.row.number)) *
                              xShown.factor;
            // y is the row's magnitude of the quantity drawn, so a spectrum best sits on its
            // acceleration curve while its label gives the spectrum's own figure.
            const double by = shownPeak(drawnAs, row.magnitude[drawnAs], o.units);
            const std::string judged = design::isSpectrum(bq)
                                           ? design::judgedText(bq, row.magnitude[bq], row.hz[bq], o.units)
                                           : peakLabel(bq, row.magnitude[bq], o.units) + " " + panel.unit;
            std::vector<Label> placed;
            // A best on a crossing keeps the number of digits the answer prints; otherwise four
            // are used.
            companion::peakMark(svg, f.px(bx), f.py(by), kBlack,
                                "best: " + xShown.name + " = " +
                                    labelNumber(bx, onEnd != nullptr && onEnd->digits > 0 ? onEnd->digits : 4) +
                                    (xShown.unit.empty() ? "" : " " + xShown.unit) + ", " + design::quantityName(bq) +
                                    " " + judged,
                                {f.box.left, f.box.top, f.box.right, f.box.bottom}, placed);
        }
        double x = panel.box.left;
        for (Quantity q : panel.quantities) {
            // With two options the legend shows only line styles (-1, no marker), because the
            // markers belong to the series.
            x = legendEntry(svg, x, panel.box.top - 10, twoOptions ? quantityStyle[q] : quantityStroke[q],
                            twoOptions ? -1 : quantityMarker[q], quantityName[q]);
        }
        if (!any) emptyNote(svg, panel.box, "no ok case to draw");
        ++id;
    }

    // The key of the second option's curves, right of the panels.
    if (twoOptions) {
        const Shown sShown = shownAs(varied[1], o);
        double y = upper.top + 4;
        svg.add("<text x=\"1046\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\" fill=\"%s\">", y, kInk);
        svg.raw(companion::xmlText(withUnit(sShown.name, sShown.unit)) + "</text>\n");
        // Each value of the second option gets a row 24 px lower, with the marker shape its series
        // uses.
        for (std::uint64_t s = 0; s < series; ++s) {
            y += 24;
            legendEntry(svg, 1046, y, {kSeriesColour[s], 1.8, nullptr}, static_cast<int>(s),
                        labelNumber(o.values[varied[1]].at(s) * sShown.factor));
        }
    }

    // The gaps: cases without an ok result, listed under the picture.
    std::vector<std::string> gaps;
    std::size_t count = 0;
    for (const CasePeaks& p : points) {
        if (p.status == Status::Ok) continue;
        // Lists the first six gaps but counts all of them, so the rest can be summed up.
        if (++count > 6) continue;
        std::string text = (enveloped ? "row " : "case ") + std::to_string(p.number);
        for (Parameter v : varied) {
            text += ", " + std::string(parameterName(v)) + " = " + valueText(shownAs(v, o), valueOf(v, p.number));
        }
        gaps.push_back(text + ": " + statusText(p.status));
    }
    if (count > 0) {
        std::vector<std::string> lines = {"Gaps, cases without peaks: "};
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            std::string& line = lines.back();
            const std::string piece = gaps[i] + (i + 1 < gaps.size() ? "; " : "");
            // Starts a second line when the first grows too wide; no third line is opened, so the
            // second takes the rest.
            if (textWidth(line + piece, 12) > kPageWidth - 72 && lines.size() < 2) lines.push_back("");
            lines.back() += piece;
        }
        // Says how many gaps were counted but not listed.
        if (count > gaps.size())
            lines.back() += "; and " + std::to_string(count - gaps.size()) + " more (see the table)";
        footNotes(svg, lines);
    }
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

}  // namespace pexmoor::sweep
