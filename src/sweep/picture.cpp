/*
 * Draws a sweep's SVG picture in one of two forms: the time histories of the one case, or the
 * peaks of every case (or of the envelope's rows) against the one or two varied options.
 * DesignPicture::start checks that the sweep can be drawn and keeps pointers to the grid, the
 * options and the design, so those must outlive the picture and start must come before add and
 * draw. add collects the results: the one case whole, or each case's largest magnitudes. draw then
 * picks oneCase or designCurves by whether anything varies. Both forms lay out an upper panel of
 * displacements and a lower one of accelerations, with legends, peak labels and notes.
 */
#include "sweep/picture.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "companion/xml_text.h"
#include "core/modes.h"
#include "core/response.h"
#include "core/time_grid.h"
#include "sweep/svg_page.h"

namespace pexmoor::sweep {

using companion::chooseTicks;
using companion::scaleText;

namespace {

constexpr const char* kInk = "#1a1a1a";
// Grey used for every quantity's line style when a second option varies, since colour then tells
// the series apart.
constexpr const char* kQuantityInk = "#555555";

// The curves of each panel: mass 1 dark and wide under mass 2 light and
// narrow, the deflection dashed, the base pulse dotted.
constexpr Stroke kMass1Stroke{kBlue, 2.8, nullptr};
constexpr Stroke kMass2Stroke{kOrange, 1.3, nullptr};
constexpr Stroke kDeflectionStroke{kGreen, 1.3, "7 4"};
constexpr Stroke kPulseStroke{kPurple, 1.6, "2 3"};

// The curves of the values of a second option: colour and marker each.
constexpr const char* kSeriesColour[kMostCurves] = {kBlue,       kOrange, kGreen, kPurple,
                                                    kVermillion, kSky,    kBlack, kYellow};

// mass is 0 or 1. An empty name falls back to a number counted from one, so names[1] empty gives
// "mass 2".
std::string massName(const SweepOptions& o, int mass)
{
    return o.names[mass].empty() ? "mass " + std::to_string(mass + 1) : o.names[mass];
}

std::string deflectionName(const SweepOptions& o)
{
    // Mass 2 minus mass 1, the same order oneCase uses when it computes the deflection curve as
    // displacement[1] − displacement[0].
    return "deflection, " + massName(o, 1) + " \u2212 " + massName(o, 0);
}

// Pictures are read by a person: displacements in mm (metric) or in, and
// accelerations in G, whatever the table's units.
const char* displacementUnit(UnitSystem u) { return design::readableUnit(kDisplacement1, u); }
// Every acceleration, the base pulse included, is shown in mass 1's readable acceleration unit.
const char* accelerationUnit(UnitSystem u) { return design::readableUnit(kAcceleration1, u); }
double shownPeak(Quantity q, double v, UnitSystem u) { return design::readable(q, v, u); }

using design::Shown;

// How a parameter is shown: its values times `factor`, in `unit`.
Shown shownAs(Parameter p, const SweepOptions& o)
{
    // Only the unit text is touched; the factor and the name stay as design::shownAs gives them.
    Shown s = design::shownAs(p, o);
    // The table's plain-text unit gets a superscript two for the picture; any other unit passes
    // through unchanged.
    if (s.unit == "m/sec^2") s.unit = "m/sec\u00b2";
    return s;
}

std::string valueText(const Shown& s, double value)
{
    // The value is multiplied by the factor before formatting, and the unit follows after a space
    // unless it is empty.
    return glance(value * s.factor, 5) + (s.unit.empty() ? "" : " " + s.unit);
}

std::string withUnit(const std::string& name, const std::string& unit)
{
    // ("time", "ms") gives "time (ms)"; an empty unit leaves the name alone.
    return unit.empty() ? name : name + " (" + unit + ")";
}

// Notes at the foot of the page, each line cut to what fits.
void footNotes(Svg& svg, const std::vector<std::string>& lines)
{
    // Lines go down from y = 812, 17 pixels apart, each escaped for XML; how they are broken is up
    // to the caller.
    double y = 812;
    for (const std::string& line : lines) {
        svg.add("<text x=\"36\" y=\"%.1f\" font-size=\"12\" fill=\"%s\" font-style=\"italic\">", y, kInk);
        svg.raw(companion::xmlText(line) + "</text>\n");
        y += 17;
    }
}

void emptyNote(Svg& svg, const Box& b, const std::string& text)
{
    // Centred in the panel's box, over wherever the curves would be.
    svg.add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"16\" text-anchor=\"middle\" fill=\"%s\">", (b.left + b.right) / 2,
            (b.top + b.bottom) / 2, kInk);
    svg.raw(companion::xmlText(text) + "</text>\n");
}

// A linear value axis over finite values, or -1 to 1 when there are none.
Scale valueScale(double lo, double hi, bool any)
{
    Scale s;
    // Falling back to −1..1 gives a panel with nothing finite in it an axis with ticks all the
    // same.
    s.axis = any ? chooseTicks(lo, hi, 6, true) : chooseTicks(-1.0, 1.0, 6, true);
    return s;
}

std::string yTitle(const std::string& quantity, const Scale& s, const std::string& unit)
{
    // The axis's scale text and the unit are joined by a space, and either may be empty. With both
    // empty, the title is just the quantity.
    std::string u = scaleText(s.axis.scale);
    if (!unit.empty()) u += (u.empty() ? "" : " ") + unit;
    return withUnit(quantity, u);
}

// The time histories of one case, reduced to the pixel columns of the time
// axis: each column keeps the smallest and the largest value of its steps in
// the order they came, so no peak falls between two pixels.
enum Curve { kCurveD1, kCurveD2, kCurveDefl, kCurveA1, kCurveA2, kCurvePulse, kCurves };

// One pixel column of one curve. min and max are the extremes of its finite values, each with the
// time it was first reached; any says a finite value was seen, and nonFinite records a value that
// was not, independently of any.
struct Column {
    double minTime = 0, min = 0, maxTime = 0, max = 0;
    bool any = false, nonFinite = false;
};

class Columns {
public:
    // Every curve gets kTimeColumns columns spread evenly over t0..t1.
    Columns(double t0, double t1) : t0_(t0), span_(t1 - t0)
    {
        for (auto& c : columns_) c.resize(kTimeColumns);
    }
    void add(Curve curve, double t, double v)
    {
        // The step's fraction of the span, scaled to columns. With t0 = 0 and t1 = 2, t = 1 gives
        // at = kTimeColumns / 2. A zero span puts every step in column 0.
        const double at = span_ > 0 ? (t - t0_) / span_ * kTimeColumns : 0.0;
        // Truncated and clamped to 0..kTimeColumns − 1, so the step at exactly t1 lands in the
        // last column rather than one past it.
        const int i = at >= kTimeColumns ? kTimeColumns - 1 : at > 0 ? static_cast<int>(at) : 0;
        Column& c = columns_[curve][i];
        if (!std::isfinite(v)) {
            c.nonFinite = true;
        } else if (!c.any) {
            // The first finite value sets both extremes to itself at its time and keeps any
            // earlier non-finite mark.
            c = {t, v, t, v, true, c.nonFinite};
        } else if (v < c.min) {
            c.min = v, c.minTime = t;
        } else if (v > c.max) {
            c.max = v, c.maxTime = t;
        }
    }
    // Runs of points; a column with values that are not finite ends a run.
    std::vector<std::vector<Point>> runs(Curve curve) const
    {
        // Starts with one empty run, which the loop fills or closes.
        std::vector<std::vector<Point>> list(1);
        for (const Column& c : columns_[curve]) {
            if (c.nonFinite) {
                // A column with a non-finite value closes the current run unless it is empty, so
                // no line bridges the gap.
                if (!list.back().empty()) list.emplace_back();
                continue;
            }
            if (!c.any) continue;
            // The two extremes go out in the order they happened, so the line keeps its shape in
            // time. A column of one step has minTime equal to maxTime and gives a single point.
            const bool minFirst = c.minTime <= c.maxTime;
            list.back().push_back(minFirst ? Point{c.minTime, c.min} : Point{c.maxTime, c.max});
            if (c.minTime != c.maxTime)
                list.back().push_back(minFirst ? Point{c.maxTime, c.max} : Point{c.minTime, c.min});
        }
        // A trailing empty run is dropped, so a curve with no finite values yields an empty list.
        if (list.back().empty()) list.pop_back();
        return list;
    }
    // Widens lo and hi across calls. The caller starts with any false and calls this once for each
    // curve of a panel, giving one range for them all.
    void range(Curve curve, double& lo, double& hi, bool& any) const
    {
        for (const Column& c : columns_[curve]) {
            if (!c.any) continue;
            lo = any ? std::min(lo, c.min) : c.min;
            hi = any ? std::max(hi, c.max) : c.max;
            any = true;
        }
    }
    bool anyNonFinite(Curve curve) const
    {
        return std::any_of(columns_[curve].begin(), columns_[curve].end(), [](const Column& c) { return c.nonFinite; });
    }

private:
    double t0_, span_;
    std::vector<Column> columns_[kCurves];
};

// The peak of a curve, marked and labelled clear of the labels before it.
void peakMark(Svg& svg, const Frame& f, double t, double v, const char* colour, const std::string& text,
              std::vector<Label>& placed)
{
    // The peak goes from data to pixel coordinates through the frame. The box is passed as the
    // bounds for the mark, and placed gathers the labels already drawn.
    companion::peakMark(svg, f.px(t), f.py(v), colour, text, {f.box.left, f.box.top, f.box.right, f.box.bottom},
                        placed);
}

// 0.05 gives "5 %", through glance with 3.
std::string percent(double ratio) { return glance(ratio * 100.0, 3) + " %"; }

}  // namespace

// The refusals below are messages for the user; the checks run in order and the first that fails
// wins.
bool DesignPicture::start(const Grid& grid, const SweepOptions& options, const design::Design* design,
                          std::string& message)
{
    grid_ = &grid;
    options_ = &options;
    design_ = design;
    // Enveloped means a design whose rows are each the worst over the --worst option.
    const bool enveloped = design != nullptr && design->enveloped();
    // The envelope's rows vary along the options that still vary.
    varied_ = enveloped ? design->stillVaried() : grid.varied();
    const std::vector<Parameter>& varied = varied_;
    const std::string besides =
        enveloped ? std::string(" besides --worst ") + parameterName(options.question.worst) : std::string();
    // A shard holds only some of the cases, so its picture would have holes.
    if (options.shards > 1) {
        message = "a picture needs every case: draw it without --shard";
        return false;
    }
    if (varied.size() > 2) {
        message = "a picture draws against one or two varied options, and " + std::to_string(varied.size()) + " vary" +
                  besides + ": the table can always be had without -o";
        return false;
    }
    // An envelope over the only varied option leaves nothing for the x axis.
    if (enveloped && varied.empty()) {
        message = "a picture of the worst over --" + std::string(parameterName(options.question.worst)) +
                  " draws against an option that varies besides it";
        return false;
    }
    // The first varied option is the x axis, and its value count is capped at kMostPictureValues.
    if (!varied.empty() && options.values[varied[0]].size() > kMostPictureValues) {
        message = "a picture draws at most " + std::to_string(kMostPictureValues) + " values of --" +
                  parameterName(varied[0]) + ": the table can always be had without -o";
        return false;
    }
    // The second option's values become the curves. kSeriesColour holds kMostCurves colours, one
    // per curve index.
    if (varied.size() == 2 && options.values[varied[1]].size() > kMostCurves) {
        message = "a picture draws at most " + std::to_string(kMostCurves) + " curves, and --" +
                  parameterName(varied[1]) + " has " + std::to_string(options.values[varied[1]].size()) + " values" +
                  besides + ": the table can always be had without -o";
        return false;
    }
    // This tests the grid, not varied_: --until needs a sweep of one case, and an envelope over a
    // varied option does not count as one.
    if (options.until > 0.0 && !grid.varied().empty()) {
        message = "--until applies to the picture of one case, and --" + std::string(parameterName(grid.varied()[0])) +
                  " varies";
        return false;
    }
    return true;
}

// Envelope rows answer from the design. Otherwise the grid turns the case number into an index in
// that option's value list, and at() throws if it is out of range.
double DesignPicture::valueOf(Parameter p, std::uint64_t number) const
{
    if (design_ != nullptr && design_->enveloped()) return design_->rowValue(p, number);
    return options_->values[p].at(grid_->indexOf(p, number));
}

void DesignPicture::add(const CaseResult& r)
{
    // The cases are ignored here, because designCurves reads the design's rows instead.
    if (design_ != nullptr && design_->enveloped()) return;  // drawn from the envelope's rows
    if (varied_.empty()) {
        // A later case replaces an earlier one; with nothing varied there is only one.
        first_ = r;
        return;
    }
    // Only the number, the status and each quantity's largest magnitude are kept. designCurves
    // reads the point for x index i and series s at i * series + s, so the cases must arrive in
    // the grid's order.
    CasePeaks p{r.inputs.number, r.status, {}};
    for (int q = 0; q < kQuantityCount; ++q) p.magnitude[q] = r.quantity[q].largestMagnitude();
    points_.push_back(p);
}

std::string DesignPicture::draw() const { return varied_.empty() ? oneCase() : designCurves(); }

// The histories are not stored: the case's system, modes and time grid are rebuilt from its inputs
// and the response is stepped again.
std::string DesignPicture::oneCase() const
{
    const SweepOptions& o = *options_;
    const CaseResult& r = first_;
    CaseInputs inputs = r.inputs;
    const System system = caseSystem(inputs);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid timeGrid_ = timeGrid(modes.frequencies, system.dur);
    const Real dt = timeGrid_.dt;

    // The steps shown: all, or those up to --until.
    std::int32_t shown = r.status == Status::Refused ? 0 : std::max(timeGrid_.nt, 0);
    if (o.until > 0.0 && shown > 0) {
        // With --until 0.05 sec and dt 0.001 sec, last is 50, so 51 steps (0 to 0.05 sec) are
        // shown if the record is longer. The max with 1 keeps at least one step.
        const double last = std::floor(o.until / dt.value);
        if (last + 1 < shown) shown = static_cast<std::int32_t>(std::max(last + 1, 1.0));
    }
    // One step shown: the window asked for, or a second when none was.
    const double tEnd = shown > 1 ? (Real(static_cast<double>(shown - 1)) * dt).value : o.until > 0.0 ? o.until : 1.0;
    const UnitSystem units = inputs.units;
    // Displacements in mm or in, accelerations in G.
    auto displacement = [&](Real v) { return shownPeak(kDisplacement1, v.value, units); };
    auto acceleration = [&](Real v) { return shownPeak(kAcceleration1, v.value, units); };
    Columns columns(0.0, tEnd);
    if (shown > 0) {
        Stepper stepper = startResponse(system, modes, timeGrid_);
        for (std::int32_t i = 0; i < shown; ++i) {
            const Step s = responseAt(stepper, i);
            const double t = s.t.value;
            columns.add(kCurveD1, t, displacement(s.displacement[0]));
            columns.add(kCurveD2, t, displacement(s.displacement[1]));
            // Mass 2 minus mass 1, matching deflectionName.
            columns.add(kCurveDefl, t, displacement(s.displacement[1] - s.displacement[0]));
            columns.add(kCurveA1, t, acceleration(s.acceleration[0]));
            columns.add(kCurveA2, t, acceleration(s.acceleration[1]));
            // The base acceleration, in the unit of the accelerations.
            if (s.t <= system.dur)
                columns.add(kCurvePulse, t, acceleration(Real(inputs.amp) * sin(Real(kPi) * s.t / system.dur)));
        }
        // Steps fall on multiples of dt and need not land on dur, so a point at (dur, 0) closes
        // the pulse at zero when its end lies inside the window.
        if (system.dur.value <= tEnd && system.dur.value > 0.0) columns.add(kCurvePulse, system.dur.value, 0.0);
    }

    Svg svg;
    const Shown dur = shownAs(kDur, o);
    std::string facts = "fn1 = " + glance(r.fn[0], 4) + " Hz, fn2 = " + glance(r.fn[1], 4) + " Hz; damping " +
                        percent(inputs.zeta1) + " and " + percent(inputs.zeta2) + "; half-sine of " +
                        glance(acceleration(inputs.amp), 5) + " G for " + valueText(dur, inputs.dur) + "; " +
                        std::to_string(r.nt) + (r.nt == 1 ? " step" : " steps") + " of " + glance(r.dt, 4) + " sec";
    // Says so when --until cut the record short.
    if (shown > 0 && shown < r.nt) facts += ", the first " + glance(tEnd, 4) + " sec shown";
    pageHead(svg, o.title.empty() ? "Half-sine response of one case" : o.title, facts);

    // Each panel lists the curves it draws. strokes, names and peakOf below are indexed by Curve,
    // so their order must follow the enum.
    const std::pair<Box, std::vector<Curve>> panels[] = {
        {kUpperPanel, {kCurveD1, kCurveD2, kCurveDefl}},
        {kLowerPanel, {kCurveA1, kCurveA2, kCurvePulse}},
    };
    const Stroke strokes[kCurves] = {kMass1Stroke, kMass2Stroke, kDeflectionStroke,
                                     kMass1Stroke, kMass2Stroke, kPulseStroke};
    const std::string names[kCurves] = {massName(o, 0), massName(o, 1), deflectionName(o),
                                        massName(o, 0), massName(o, 1), "base pulse"};
    // kQuantityCount marks the base pulse as having no peak to label.
    const Quantity peakOf[kCurves] = {kDisplacement1, kDisplacement2, kDeflection,
                                      kAcceleration1, kAcceleration2, kQuantityCount};
    int id = 1;
    for (const auto& [box, curves] : panels) {
        // id 1 is the upper panel, of displacements; id 2 is the lower, of accelerations.
        const bool upper = id == 1;
        double lo = 0, hi = 0;
        bool any = false;
        for (Curve c : curves) columns.range(c, lo, hi, any);
        Frame f{box, {}, valueScale(lo, hi, any)};
        // The time axis always starts at zero and ends at tEnd.
        f.x.axis = chooseTicks(0.0, tEnd, 10, false);
        const std::string scale = scaleText(f.x.axis.scale);
        const std::string timeUnit = scale.empty() ? std::string("sec") : scale + " sec";
        const std::string unit = upper ? displacementUnit(units) : accelerationUnit(units);
        panelAxes(svg, f, yTitle(upper ? "relative displacement" : "acceleration", f.y, unit),
                  "time (" + timeUnit + ")", !upper);
        beginCurves(svg, f, id);
        for (Curve c : curves) polyline(svg, f, columns.runs(c), strokes[c]);
        endCurves(svg);
        // The peaks of the record, where they fall in the window shown.
        std::vector<Label> placed;
        std::string notFinite;
        for (Curve c : curves) {
            if (peakOf[c] == kQuantityCount) continue;
            // Non-finite values are reported whatever the status; peaks are labelled only for an
            // Ok case.
            if (columns.anyNonFinite(c)) notFinite += (notFinite.empty() ? "" : ", ") + names[c];
            if (r.status != Status::Ok) continue;
            const QuantityExtremes& q = r.quantity[peakOf[c]];
            // The peak is the extreme of larger magnitude, with ties going to the maximum: max 3
            // and min −5 mark −5 at minTime.
            const bool largest = std::fabs(q.max) >= std::fabs(q.min);
            const double t = largest ? q.maxTime : q.minTime;
            const double v = shownPeak(peakOf[c], largest ? q.max : q.min, units);
            // A peak after the window shown is not marked.
            if (t > tEnd) continue;
            peakMark(svg, f, t, v, strokes[c].colour,
                     (c == kCurveDefl ? std::string("deflection") : names[c]) + " peak " + glance(v, 5) + " " + unit +
                         " at " + glance(t, 6) + " sec",
                     placed);
        }
        double x = box.left;
        for (Curve c : curves) x = legendEntry(svg, x, box.top - 10, strokes[c], -1, names[c]);
        if (!notFinite.empty()) {
            svg.add(
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" text-anchor=\"end\" fill=\"%s\" "
                "font-style=\"italic\">",
                box.right, box.top - 10, kInk);
            svg.raw(companion::xmlText(notFinite + ": values not finite, not drawn") + "</text>\n");
        }
        // With no steps the note gives the case's status; with steps but no finite value it says
        // so instead.
        if (shown == 0)
            emptyNote(svg, box, std::string("no steps to draw: ") + statusText(r.status));
        else if (!any)
            emptyNote(svg, box, "no finite values to draw");
        ++id;
    }
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

// Draws each quantity's largest magnitude against the first varied option, with one curve per
// value of the second, plus any limits, the stretch where all of them hold, and the best design.
std::string DesignPicture::designCurves() const
{
    const SweepOptions& o = *options_;
    const std::vector<Parameter>& varied = varied_;
    const Parameter xParameter = varied[0];
    const bool enveloped = design_ != nullptr && design_->enveloped();
    // The points: the cases, or the envelope's rows.
    std::vector<CasePeaks> enveloping;
    if (enveloped) {
        // Envelope rows are copied into the same shape as the cases' points, so one drawing path
        // serves both.
        for (const design::Judged& row : design_->rows()) {
            CasePeaks p{row.number, row.status, {}};
            std::copy(std::begin(row.magnitude), std::end(row.magnitude), p.magnitude);
            enveloping.push_back(p);
        }
    }
    const std::vector<CasePeaks>& points = enveloped ? enveloping : points_;
    const std::vector<design::Limit> noLimits;
    // Without a design there are no limits to draw.
    const std::vector<design::Limit>& limits = design_ != nullptr ? design_->question().limits : noLimits;
    const Values& xValues = o.values[xParameter];
    const std::uint64_t n = xValues.size();
    // series is the number of curves per quantity: the second option's value count, or 1.
    const std::uint64_t series = varied.size() == 2 ? o.values[varied[1]].size() : 1;
    const Shown xShown = shownAs(xParameter, o);
    // True whenever a second option varies, even one with a single value.
    const bool twoOptions = series > 1 || varied.size() == 2;

    // x positions in the order of their values, so that a list in any order
    // draws one line.
    std::vector<std::uint64_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // x indexes sorted by value, so values listed as {3, 1, 2} give order {1, 2, 0}. The sort is
    // stable, so equal values keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return xValues.at(a) < xValues.at(b); });
    // The ends of the sorted order give the x range in displayed units.
    const double xLo = xValues.at(order.front()) * xShown.factor, xHi = xValues.at(order.back()) * xShown.factor;

    Svg svg;
    std::string facts = std::to_string(points.size()) + (enveloped ? " rows, each the worst over " : " cases; ");
    if (enveloped) {
        const Parameter w = o.question.worst;
        facts += std::to_string(o.values[w].size()) + " values of " + parameterName(w) + "; ";
    }
    facts += std::string(o.units == kEnglish ? "English" : "metric") +
             " units; the largest magnitude of each quantity over the record";
    for (std::size_t k = 0; k < limits.size(); ++k) {
        const design::Limit& l = limits[k];
        facts += (k == 0 ? "; limits " : ", ") + std::string(design::quantityName(l.quantity)) + " \u2264 " +
                 glance(shownPeak(l.quantity, l.value, o.units), 4) + " " + design::readableUnit(l.quantity, o.units);
    }
    std::string title = o.title;
    if (title.empty()) {
        title = "Peaks against " + withUnit(xShown.name, xShown.unit);
        if (varied.size() == 2) title += ", one curve for each " + std::string(parameterName(varied[1]));
    }
    pageHead(svg, title, facts);

    // Two options: the panels leave room on the right for the key of the curves.
    Box upper = kUpperPanel, lower = kLowerPanel;
    // Narrowing both panels leaves room for the key drawn at x = 1046.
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
    // Indexed by quantity. Mass 1's displacement and acceleration share one stroke, and so do mass
    // 2's.
    const Stroke quantityStroke[kQuantityCount] = {kMass1Stroke, kMass2Stroke, kDeflectionStroke, kMass1Stroke,
                                                   kMass2Stroke};
    // With two options the colour and the marker tell the curves apart; the
    // quantity is told by the line style.
    const Stroke quantityStyle[kQuantityCount] = {{kQuantityInk, 1.8, "2 3"},
                                                  {kQuantityInk, 1.8, nullptr},
                                                  {kQuantityInk, 1.8, "8 4"},
                                                  {kQuantityInk, 1.8, "2 3"},
                                                  {kQuantityInk, 1.8, nullptr}};
    // Marker shapes by quantity, used only with one option. With two, the shape is the series
    // index instead.
    const int quantityMarker[kQuantityCount] = {0, 1, 3, 0, 1};
    const std::string quantityName[kQuantityCount] = {massName(o, 0), massName(o, 1), deflectionName(o), massName(o, 0),
                                                      massName(o, 1)};
    // Markers at every point when there are few, else at about fifteen.
    const std::uint64_t stride = n <= 60 ? 1 : (n + 14) / 15;

    int id = 1;
    for (const auto& panel : panels) {
        double hi = 0;
        bool any = false;
        for (const CasePeaks& p : points) {
            if (p.status != Status::Ok) continue;
            // hi starts at zero, so the value axis always includes zero. Points without an Ok
            // status do not widen it.
            for (Quantity q : panel.quantities) hi = std::max(hi, shownPeak(q, p.magnitude[q], o.units)), any = true;
        }
        // The limits on this panel's quantities, and room for them.
        std::vector<const design::Limit*> panelLimits;
        for (const design::Limit& l : limits) {
            if (std::find(panel.quantities.begin(), panel.quantities.end(), l.quantity) == panel.quantities.end())
                continue;
            panelLimits.push_back(&l);
            // 5 % of headroom above each limit keeps its line off the panel's top edge.
            hi = std::max(hi, shownPeak(l.quantity, l.value, o.units) * 1.05);
        }
        // A panel with no Ok case but a limit is still scaled to that limit.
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
                std::vector<std::vector<Point>> runs(1);
                for (std::uint64_t i : order) {
                    // The point for x index i and series s sits at i * series + s.
                    const CasePeaks& p = points[i * series + s];
                    // A point without an Ok status breaks the line instead of joining its
                    // neighbours.
                    if (p.status != Status::Ok) {
                        if (!runs.back().empty()) runs.emplace_back();
                        continue;
                    }
                    runs.back().push_back({xValues.at(i) * xShown.factor, shownPeak(q, p.magnitude[q], o.units)});
                }
                polyline(svg, f, runs, stroke);
                const int shape = twoOptions ? static_cast<int>(s) : quantityMarker[q];
                for (std::uint64_t k = 0; k < n; ++k) {
                    const std::uint64_t i = order[k];
                    const CasePeaks& p = points[i * series + s];
                    // Each series' markers are offset by s·stride / kMostCurves positions, so
                    // different series put their markers on different x values. With a stride of 1
                    // every point is marked.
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
            svg.raw(companion::xmlText("limit: " + std::string(design::quantityName(l->quantity)) + " \u2264 " +
                                       glance(v, 4) + " " + design::readableUnit(l->quantity, o.units)) +
                    "</text>\n");
        }
        // The best design, on the panel of its quantity.
        if (design_ != nullptr && design_->best().found &&
            std::find(panel.quantities.begin(), panel.quantities.end(), o.question.best) != panel.quantities.end()) {
            const design::Best& best = design_->best();
            // A refined best lies between grid values and carries its own x; otherwise x is the
            // value of its row.
            const double bx = (best.refined ? best.row.x : valueOf(xParameter, best.row.number)) * xShown.factor;
            const double by = shownPeak(o.question.best, best.row.magnitude[o.question.best], o.units);
            // A fresh list, so the best's label is placed only against itself.
            std::vector<Label> placed;
            companion::peakMark(svg, f.px(bx), f.py(by), kBlack,
                                "best: " + xShown.name + " = " + glance(bx, 5) +
                                    (xShown.unit.empty() ? "" : " " + xShown.unit) + ", " +
                                    design::quantityName(o.question.best) + " " + glance(by, 4) + " " + panel.unit,
                                {f.box.left, f.box.top, f.box.right, f.box.bottom}, placed);
        }
        double x = panel.box.left;
        for (Quantity q : panel.quantities) {
            x = legendEntry(svg, x, panel.box.top - 10, twoOptions ? quantityStyle[q] : quantityStroke[q],
                            twoOptions ? -1 : quantityMarker[q], quantityName[q]);
        }
        // Limits and shading may still be drawn on a panel whose note says no Ok case exists.
        if (!any) emptyNote(svg, panel.box, "no ok case to draw");
        ++id;
    }

    // The key of the second option's curves, right of the panels.
    if (twoOptions) {
        const Shown sShown = shownAs(varied[1], o);
        // The key lists the option's name, then one entry per value, 24 pixels apart, in its
        // series colour and marker shape s.
        double y = upper.top + 4;
        svg.add("<text x=\"1046\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\" fill=\"%s\">", y, kInk);
        svg.raw(companion::xmlText(withUnit(sShown.name, sShown.unit)) + "</text>\n");
        for (std::uint64_t s = 0; s < series; ++s) {
            y += 24;
            legendEntry(svg, 1046, y, {kSeriesColour[s], 1.8, nullptr}, static_cast<int>(s),
                        glance(o.values[varied[1]].at(s) * sShown.factor, 5));
        }
    }

    // The gaps: cases without an ok result, listed under the picture.
    std::vector<std::string> gaps;
    std::size_t count = 0;
    for (const CasePeaks& p : points) {
        if (p.status == Status::Ok) continue;
        // Every gap is counted, but only the first six are written out.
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
            // A piece that would pass the page width less 72 starts a second line. There is never
            // a third: further pieces run on in the second line.
            if (textWidth(line + piece, 12) > kPageWidth - 72 && lines.size() < 2) lines.push_back("");
            lines.back() += piece;
        }
        // The gaps not written out are only counted here.
        if (count > gaps.size())
            lines.back() += "; and " + std::to_string(count - gaps.size()) + " more (see the table)";
        footNotes(svg, lines);
    }
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

}  // namespace pexmoor::sweep
