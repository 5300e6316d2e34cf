/*
 * Draws one computed case as an SVG page of two panels of time histories. CasePicture::start keeps
 * the options and refuses a grid with any varied option; add stores the CaseResult; draw builds
 * the model again from that result's inputs and steps the response up to --until. Each step's
 * values are fed into Columns, which keeps, for each curve and each pixel column of the time axis,
 * the smallest and largest value and their times. Columns then supplies the polylines (runs), the
 * value range and the note on values that are not finite. The peak marks come from the extremes
 * stored in the CaseResult, not from the columns. draw dereferences the options pointer, so start
 * must come first and the options must outlive the picture.
 */
#include "sweep/case_picture.h"

#include <algorithm>
#include <cmath>

#include "companion/xml_text.h"
#include "core/response.h"
#include "sweep/picture_parts.h"

namespace pexmoor::sweep {

using companion::chooseTicks;
using companion::scaleText;

namespace {

// The time histories of one case, reduced to the pixel columns of the time
// axis: each column keeps the smallest and the largest value of its steps in
// the order they came, so no peak falls between two pixels.
enum Curve { kCurveD1, kCurveD2, kCurveDefl, kCurveA1, kCurveA2, kCurvePulse, kCurves };

// One pixel column of one curve: `any` is set once a finite value has arrived, and `nonFinite`
// once any value was not finite; the min and max fields mean something only when `any` is set.
struct Column {
    double minTime = 0, min = 0, maxTime = 0, max = 0;
    bool any = false, nonFinite = false;
};

class Columns {
public:
    // Every curve gets kTimeColumns empty columns; span_ may be zero, which add handles.
    Columns(double t0, double t1) : t0_(t0), span_(t1 - t0)
    {
        for (auto& c : columns_) c.resize(kTimeColumns);
    }
    void add(Curve curve, double t, double v)
    {
        // Maps a time to a fractional column: with t0 = 0 and a span of 2 sec, t = 1 gives 1 / 2 *
        // 1040 = 520. A span of zero or less puts every step in column 0.
        const double at = span_ > 0 ? (t - t0_) / span_ * kTimeColumns : 0.0;
        // Clamps the index: t = t1 gives exactly kTimeColumns and lands in the last column, and a
        // negative or NaN `at` fails `at > 0` and lands in column 0.
        const int i = at >= kTimeColumns ? kTimeColumns - 1 : at > 0 ? static_cast<int>(at) : 0;
        Column& c = columns_[curve][i];
        // A value that is not finite only flags the column and leaves its min and max alone.
        if (!std::isfinite(v)) {
            c.nonFinite = true;
        } else if (!c.any) {
            // The first finite value seeds both extremes with itself, keeping any nonFinite flag
            // set by an earlier step.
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
        // Starts with one empty run, so the first points always have a run to go into.
        std::vector<std::vector<Point>> list(1);
        for (const Column& c : columns_[curve]) {
            // A flagged column ends the run and its finite values are dropped; a new run is opened
            // only when the current one has points, so adjacent flagged columns do not make empty
            // runs.
            if (c.nonFinite) {
                if (!list.back().empty()) list.emplace_back();
                continue;
            }
            if (!c.any) continue;
            // Emits the two extremes in the order they happened, so the line follows the record: a
            // max at 0.30 sec and a min at 0.31 sec give the max first.
            const bool minFirst = c.minTime <= c.maxTime;
            list.back().push_back(minFirst ? Point{c.minTime, c.min} : Point{c.maxTime, c.max});
            // A column holding one value, or both extremes at one time, gives a single point.
            if (c.minTime != c.maxTime)
                list.back().push_back(minFirst ? Point{c.maxTime, c.max} : Point{c.minTime, c.min});
        }
        // Drops a trailing empty run; a curve with no finite column gives an empty list.
        if (list.back().empty()) list.pop_back();
        return list;
    }
    // Accumulates across calls: the caller passes lo, hi and any in, so several curves share one
    // range. A column with no finite value adds nothing, and the first column that has one
    // replaces lo and hi while any is still false.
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
    // Converts the data point to page pixels through the frame and passes the panel box as the
    // bounds of the label; `placed` collects the labels already drawn so that later ones keep
    // clear of them.
    companion::peakMark(svg, f.px(t), f.py(v), colour, text, {f.box.left, f.box.top, f.box.right, f.box.bottom},
                        placed);
}

// Turns a ratio into a percentage: 0.05 becomes 5 followed by " %".
std::string percent(double ratio) { return glance(ratio * 100.0, 3) + " %"; }

}  // namespace

// Only a pointer to the options is kept, and the grid is used just for the check.
bool CasePicture::start(const Grid& grid, const SweepOptions& options, std::string& message)
{
    options_ = &options;
    if (!grid.varied().empty()) {
        message = "the picture of one case needs one value of each option";
        return false;
    }
    return true;
}

std::string CasePicture::draw() const
{
    const SweepOptions& o = *options_;
    const CaseResult& r = case_;
    // The response is computed again from the case's inputs, because the CaseResult holds only the
    // extremes and not the histories.
    const CaseModel model = caseModel(r.inputs);
    const CaseInputs& inputs = model.inputs;
    const System& system = model.system;
    const TimeGrid& timeGrid_ = model.grid;
    const Real dt = timeGrid_.dt;

    // The steps shown: all, or those up to --until.
    std::int32_t shown = r.status == Status::Refused ? 0 : std::max(timeGrid_.nt, 0);
    // --until only shortens the record: with dt = 0.1 and until = 0.35, last = floor(3.5) = 3, so
    // 4 steps are shown, at 0 to 0.3 sec. A refused case or a grid with nt <= 0 shows none.
    if (o.until > 0.0 && shown > 0) {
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
        // The stepper starts again at step 0, and the loop asks for the steps in order.
        Stepper stepper = startResponse(system, model.modes, timeGrid_);
        for (std::int32_t i = 0; i < shown; ++i) {
            const Step s = responseAt(stepper, i);
            const double t = s.t.value;
            columns.add(kCurveD1, t, displacement(s.displacement[0]));
            columns.add(kCurveD2, t, displacement(s.displacement[1]));
            // The deflection is mass 2's displacement less mass 1's.
            columns.add(kCurveDefl, t, displacement(s.displacement[1] - s.displacement[0]));
            columns.add(kCurveA1, t, acceleration(s.acceleration[0]));
            columns.add(kCurveA2, t, acceleration(s.acceleration[1]));
            // The base acceleration, in the unit of the accelerations.
            if (s.t <= system.dur)
                columns.add(kCurvePulse, t, acceleration(Real(inputs.amp) * sin(Real(kPi) * s.t / system.dur)));
        }
        // Adds a zero at the pulse's end, so that the pulse curve returns to zero at dur even when
        // no step falls on it. This happens only when dur is positive and inside the window.
        if (system.dur.value <= tEnd && system.dur.value > 0.0) columns.add(kCurvePulse, system.dur.value, 0.0);
    }

    Svg svg;
    const Shown dur = shownAs(kDur, o);
    // r.nt counts every step of the record, even when --until shows fewer.
    std::string facts = "fn1 = " + labelNumber(r.fn[0]) + " Hz, fn2 = " + labelNumber(r.fn[1]) + " Hz; damping " +
                        percent(inputs.zeta1) + " and " + percent(inputs.zeta2) + "; half-sine of " +
                        labelNumber(acceleration(inputs.amp)) + " G for " + valueText(dur, inputs.dur) + "; " +
                        std::to_string(r.nt) + (r.nt == 1 ? " step" : " steps") + " of " + glance(r.dt, 4) + " sec";
    // Notes the shorter window only when some steps were actually cut.
    if (shown > 0 && shown < r.nt) facts += ", the first " + glance(tEnd, 4) + " sec shown";
    pageHead(svg, o.title.empty() ? "Half-sine response of one case" : o.title, facts);

    const std::pair<Box, std::vector<Curve>> panels[] = {
        {kUpperPanel, {kCurveD1, kCurveD2, kCurveDefl}},
        {kLowerPanel, {kCurveA1, kCurveA2, kCurvePulse}},
    };
    // These arrays are indexed by Curve. The base pulse's peakOf is kQuantityCount, which marks
    // that the case records no peak for it.
    const Stroke strokes[kCurves] = {kMass1Stroke, kMass2Stroke, kDeflectionStroke,
                                     kMass1Stroke, kMass2Stroke, kPulseStroke};
    const std::string names[kCurves] = {massName(o, 0), massName(o, 1), deflectionName(o),
                                        massName(o, 0), massName(o, 1), "base pulse"};
    const Quantity peakOf[kCurves] = {kDisplacement1, kDisplacement2, kDeflection,
                                      kAcceleration1, kAcceleration2, kQuantityCount};
    // id is 1 for the upper panel and 2 for the lower one; it is passed to beginCurves and also
    // tells which panel is which.
    int id = 1;
    for (const auto& [box, curves] : panels) {
        const bool upper = id == 1;
        double lo = 0, hi = 0;
        bool any = false;
        // lo, hi and any run across all of this panel's curves, so the curves share one value
        // scale; any stays false when none has a finite value.
        for (Curve c : curves) columns.range(c, lo, hi, any);
        Frame f{box, {}, valueScale(lo, hi, any)};
        f.x.axis = chooseTicks(0.0, tEnd, 10, false);
        const std::string scale = scaleText(f.x.axis.scale);
        // The axis's scale text, when it is not empty, goes before "sec" in the time title.
        const std::string timeUnit = scale.empty() ? std::string("sec") : scale + " sec";
        const std::string unit = upper ? displacementUnit(units) : accelerationUnit(units);
        panelAxes(svg, f, yTitle(upper ? "relative displacement" : "acceleration", f.y, unit),
                  "time (" + timeUnit + ")", !upper);
        beginCurves(svg, f, id);
        // Each curve is drawn as its runs, so columns that are not finite show as gaps.
        for (Curve c : curves) polyline(svg, f, columns.runs(c), strokes[c]);
        endCurves(svg);
        // The peaks of the record, where they fall in the window shown.
        std::vector<Label> placed;
        std::string notFinite;
        for (Curve c : curves) {
            // The base pulse has no recorded peak and is left out of the not-finite note.
            if (peakOf[c] == kQuantityCount) continue;
            if (columns.anyNonFinite(c)) notFinite += (notFinite.empty() ? "" : ", ") + names[c];
            // Only an Ok case has extremes to mark; the not-finite note is still built for the
            // other cases.
            if (r.status != Status::Ok) continue;
            const QuantityExtremes& q = r.quantity[peakOf[c]];
            // Marks whichever extreme has the larger magnitude, and the max on a tie: max 3.2 and
            // min -4.1 mark the min at its own time.
            const bool largest = std::fabs(q.max) >= std::fabs(q.min);
            const double t = largest ? q.maxTime : q.minTime;
            const double v = shownPeak(peakOf[c], largest ? q.max : q.min, units);
            // The extremes cover the whole record, so a peak after the window shown is not marked.
            if (t > tEnd) continue;
            peakMark(svg, f, t, v, strokes[c].colour,
                     (c == kCurveDefl ? std::string("deflection") : names[c]) + " peak " +
                         peakLabel(peakOf[c], largest ? q.max : q.min, units) + " " + unit + " at " + glance(t, 6) +
                         " sec",
                     placed);
        }
        // legendEntry returns the x at which the next entry starts, so the entries line up left to
        // right above the box.
        double x = box.left;
        for (Curve c : curves) x = legendEntry(svg, x, box.top - 10, strokes[c], -1, names[c]);
        // Names the curves with values that are not finite, right-aligned above the panel.
        if (!notFinite.empty()) {
            svg.add(
                "<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" text-anchor=\"end\" fill=\"%s\" "
                "font-style=\"italic\">",
                box.right, box.top - 10, kInk);
            // xmlText escapes the names, which come from the options.
            svg.raw(companion::xmlText(notFinite + ": values not finite, not drawn") + "</text>\n");
        }
        // No steps is explained by the case's status; steps whose values were all not finite get
        // the other note.
        if (shown == 0)
            emptyNote(svg, box, std::string("no steps to draw: ") + statusText(r.status));
        else if (!any)
            emptyNote(svg, box, "no finite values to draw");
        ++id;
    }
    svg.raw("</svg>\n");
    return std::move(svg.text());
}

}  // namespace pexmoor::sweep
