/*
 * Judges a study's cases against the question's limits and its best quantity, and writes the
 * answer as text or JSON. Design::start lays out one row per combination of the varied options
 * other than the worst-case option. Design::add folds each finished case into its row, keeping the
 * largest magnitude of each quantity and the worst option's value where it occurred.
 * Design::finish then judges the rows. When exactly one option with strictly monotone values
 * remains, finish bisects to the edges of the stretches where the limits hold and searches between
 * grid values for the best. Those extra points come from evaluate, which computes fresh cases and
 * records them in refined_; the refined best is chosen from refined_. designJson drives the order:
 * build the grid, start, add every case in case order, finish, then answerJson.
 */
#include "design/answer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

#include "numeric/real.h"
#include "study/ordered_run.h"
#include "study/table.h"

namespace pexmoor::design {

using study::kParameterCount;

namespace {

// Marks an absent value: a row's worst-at value before an ok case fills it, or every magnitude of
// a row that is not ok once it is judged.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// The answer judges at most this many rows (envelope rows or cases), one
// small record each.
constexpr std::uint64_t kMostRows = 10'000'000;

// Crossings and the best are located to this width, relative to the value.
constexpr double kRelativeWidth = 1e-4;
// Caps both the bisection of crossings and the golden-section search, whichever of this or the
// width test stops first.
constexpr int kMostSteps = 200;

// Finished cases wait here for the ones before them.
constexpr std::size_t kWindow = 4096;

constexpr double kMillimetresPerMetre = 1000.0;

// Only the two accelerations count here; readable, readableUnit and tableUnit treat every other
// quantity as a displacement.
bool isAcceleration(Quantity q) { return q == kAcceleration1 || q == kAcceleration2; }

// A number as a person reads it: 4 significant digits, without an exponent
// for the sizes of everyday values (20000, 0.0123).
std::string readableNumber(double v)
{
    // Non-finite values get fixed words, so the formatting below only ever sees finite numbers.
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf";
    char text[64];
    const double size = std::fabs(v);
    // Very small or very large values use general format with 4 significant digits, which may
    // write an exponent; zero stays on the fixed path.
    if (size != 0.0 && (size < 1e-4 || size >= 1e7)) {
        const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 4);
        return std::string(text, r.ptr);
    }
    // Rounded to 4 significant digits first, then written in full.
    const int exponent = size == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(size)));
    // The decimals are chosen so the fixed text has 4 significant digits. For 0.0123 the exponent
    // is -2, so 5 decimals give 0.01230, which is trimmed below to 0.0123.
    const int decimals = std::max(0, 3 - exponent);
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    std::string s(text, r.ptr);
    // Trailing zeros are trimmed only after a decimal point, so 20000 keeps its zeros.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // With five or more digits before the point, 0 decimals still keep every digit. The value is
    // therefore rounded through 4-digit scientific text and written back in fixed form.
    if (exponent >= 4) {
        // 124123 is 124100 to 4 digits.
        const auto e = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 3);
        double rounded = 0.0;
        std::from_chars(text, e.ptr, rounded);
        const auto f = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 0);
        s.assign(text, f.ptr);
    }
    // A value of -0.0 takes the fixed path as -0.000, which is trimmed to -0 and shown as 0.
    return s == "-0" ? "0" : s;
}

// A number as the table writes it, or null where JSON has no number.
void jsonNumber(std::string& out, double v)
{
    if (std::isfinite(v))
        study::appendNumber(out, v);
    else
        out += "null";
}

void jsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// Sets parameter p of a case to `value` (the dialogue's unit).
void setParameter(study::CaseInputs& c, Parameter p, double value)
{
    switch (p) {
    case study::kM1:
        c.m1 = value;
        break;
    case study::kK1:
        c.k1 = value;
        break;
    case study::kM2:
        c.m2 = value;
        break;
    case study::kK2:
        c.k2 = value;
        break;
    case study::kM11:
        c.m11 = value;
        break;
    case study::kM12:
        c.m12 = value;
        break;
    case study::kM22:
        c.m22 = value;
        break;
    case study::kK11:
        c.k11 = value;
        break;
    case study::kK12:
        c.k12 = value;
        break;
    case study::kK22:
        c.k22 = value;
        break;
    case study::kZeta:
        // The single damping option sets both modes' ratios alike.
        c.zeta1 = c.zeta2 = value;
        break;
    case study::kZeta1:
        c.zeta1 = value;
        break;
    case study::kZeta2:
        c.zeta2 = value;
        break;
    case study::kDur:
        c.dur = value;
        break;
    case study::kAmp:
        c.amp = value;
        break;
    // kParameterCount stands for no parameter and changes nothing.
    case kParameterCount:
        break;
    }
}

// True when every value is larger than the one before it, or every one smaller. A single value
// passes both ways, which is why finish also requires two rows.
bool strictlyMonotone(const study::Values& values)
{
    bool up = true, down = true;
    for (std::uint64_t k = 1; k < values.size(); ++k) {
        up = up && values.at(k) > values.at(k - 1);
        down = down && values.at(k) < values.at(k - 1);
    }
    return up || down;
}

}  // namespace

// Returns the option's name with the unit and factor that turn a table value into the shown one. A
// duration is shown in ms, with factor 1000, when any of its values was given in ms. A metric
// amplitude given in G anywhere is shown in G with factor 1/9.80665, so 98.0665 m/sec^2 reads 10
// G.
Shown shownAs(Parameter p, const Study& study)
{
    const bool english = study.units == kEnglish;
    Shown s{study::parameterName(p), "", 1.0};
    switch (p) {
    case study::kM1:
    case study::kM2:
    case study::kM11:
    case study::kM12:
    case study::kM22:
        s.unit = english ? "lbm" : "kg";
        break;
    case study::kK1:
    case study::kK2:
    case study::kK11:
    case study::kK12:
    case study::kK22:
        s.unit = english ? "lbf/in" : "N/m";
        break;
    case study::kZeta:
    case study::kZeta1:
    case study::kZeta2:
        // Damping ratios have no unit and keep factor 1.
        break;
    case study::kDur:
        s.unit = study.values[p].anyInMilliseconds() ? "ms" : "sec";
        s.factor = study.values[p].anyInMilliseconds() ? 1000.0 : 1.0;
        break;
    case study::kAmp:
        s.unit = english || study.values[p].anyInG() ? "G" : "m/sec^2";
        s.factor = !english && study.values[p].anyInG() ? 1.0 / kStandardGravity : 1.0;
        break;
    case kParameterCount:
        break;
    }
    return s;
}

// English table values are already in G or in. Metric accelerations are divided by the standard G,
// and metric displacements in m become mm, so 0.0125 m reads 12.5.
double readable(Quantity q, double tableValue, UnitSystem units)
{
    if (units == kEnglish) return tableValue;
    return isAcceleration(q) ? tableValue / kStandardGravity : tableValue * kMillimetresPerMetre;
}

const char* readableUnit(Quantity q, UnitSystem units)
{
    if (isAcceleration(q)) return "G";
    return units == kEnglish ? "in" : "mm";
}

const char* tableUnit(Quantity q, UnitSystem units)
{
    // The table keeps English accelerations in G but metric ones in m/sec^2, unlike readableUnit,
    // which gives G for both.
    if (isAcceleration(q)) return units == kEnglish ? "G" : "m/sec^2";
    return units == kEnglish ? "in" : "m";
}

// Records the study, grid and question, and rejects a limit given twice or a worst option the
// study does not give. It then lays out the rows. Only the addresses of the study and grid are
// stored, so both must outlive the design.
bool Design::start(const Study& study, const Grid& grid, const Question& question, std::string& message)
{
    study_ = &study;
    grid_ = &grid;
    question_ = question;
    bool limited[kQuantityCount] = {};
    for (const Limit& l : question.limits) {
        if (limited[l.quantity]) {
            message = std::string("--limit ") + quantityName(l.quantity) + " given twice: give one limit a quantity";
            return false;
        }
        limited[l.quantity] = true;
    }
    const Parameter worst = question.worst;
    if (worst != kParameterCount && !study.given[worst]) {
        message = std::string("--worst ") + study::parameterName(worst) + ": that option is not given";
        return false;
    }
    // The worst option is folded into each row instead of spanning rows, so only the other options
    // lay out rows.
    stillVaried_.clear();
    for (Parameter p : grid.varied()) {
        if (p != worst) stillVaried_.push_back(p);
    }
    rowCount_ = 1;
    // Strides are filled from the last option backwards, so the last option varies fastest. With A
    // of 3 values followed by B of 4, B's stride is 1, A's is 4, and there are 12 rows.
    for (auto p = stillVaried_.rbegin(); p != stillVaried_.rend(); ++p) {
        rowStride_[*p] = rowCount_;
        rowCount_ *= study.values[*p].size();
    }
    // This is checked before rows_ is allocated, so an oversized study fails with a message
    // instead.
    if (rowCount_ > kMostRows) {
        message = "an answer judges at most " + std::to_string(kMostRows) + " rows, and this one has " +
                  std::to_string(rowCount_) + ": split the study, or leave the answer options out for the table";
        return false;
    }
    rows_.assign(rowCount_, Judged{});
    for (std::uint64_t i = 0; i < rowCount_; ++i) {
        Judged& row = rows_[i];
        row.number = i + 1;
        // -1 is below every magnitude, so the first ok case always replaces it in add.
        std::fill(std::begin(row.magnitude), std::end(row.magnitude), -1.0);
        std::fill(std::begin(row.at), std::end(row.at), kNotANumber);
        // x is the row's value only when one option is left; findStretches and refineBest read it.
        if (stillVaried_.size() == 1) row.x = rowValue(stillVaried_[0], i + 1);
    }
    return true;
}

// Row numbers are 1-based. In the A/B layout, row 7 has A at index (6/4)%3 = 1 and B at index 6%4
// = 2. An option with at most one value gives its first.
double Design::rowValue(Parameter p, std::uint64_t number) const
{
    const study::Values& values = study_->values[p];
    if (values.size() <= 1) return values.at(0);
    return values.at((number - 1) / rowStride_[p] % values.size());
}

// Only the still-varied options count, so cases that differ only in the worst option land in the
// same row; the result is 1-based.
std::uint64_t Design::rowOf(std::uint64_t caseNumber) const
{
    std::uint64_t row = 0;
    for (Parameter p : stillVaried_) row += grid_->indexOf(p, caseNumber) * rowStride_[p];
    return row + 1;
}

// A not-a-number magnitude fails the comparison, so a row that is not ok after finish never holds
// a limit.
bool Design::holdsLimit(const Judged& row, const Limit& limit) const
{
    return row.status == Status::Ok && row.magnitude[limit.quantity] <= limit.value;
}

void Design::judge(Judged& row) const
{
    // With no limits, a row meets exactly when it is ok.
    row.meets = row.status == Status::Ok;
    for (const Limit& l : question_.limits) row.meets = row.meets && holdsLimit(row, l);
}

const char* Design::meetsText(const CaseResult& r) const { return design::meetsText(question_, r); }

// Unlike judge, this looks at one case's own largest magnitudes; a not-a-number fails the test and
// gives "no".
const char* meetsText(const Question& question, const CaseResult& r)
{
    if (r.status != Status::Ok) return "-";
    for (const Limit& l : question.limits) {
        if (!(r.quantity[l.quantity].largestMagnitude() <= l.value)) return "no";
    }
    return "yes";
}

void Design::add(const CaseResult& r)
{
    // Cases may arrive in any order of rows, but each must map to a row that start laid out.
    Judged& row = rows_[rowOf(r.inputs.number) - 1];
    // The first case of the row that is not ok names the row's status.
    if (r.status != Status::Ok) {
        if (row.status == Status::Ok) row.status = r.status;
        // Magnitudes gathered before the failure stay until finish overwrites them with
        // not-a-numbers.
        return;
    }
    // The worst option's value for this case, stored beside each magnitude it raises; it is
    // not-a-number when there is no envelope.
    const double worstValue = enveloped()
                                  ? study_->values[question_.worst].at(grid_->indexOf(question_.worst, r.inputs.number))
                                  : kNotANumber;
    for (int q = 0; q < kQuantityCount; ++q) {
        const double m = r.quantity[q].largestMagnitude();
        // Strictly larger: on a tie the first value in case order stays.
        if (m > row.magnitude[q]) {
            row.magnitude[q] = m;
            row.at[q] = worstValue;
        }
    }
}

// Uses sqrt(a) * sqrt(b) rather than sqrt(a * b), so the product cannot overflow. On a log axis, 1
// and 100 give 10, where the plain midpoint would give 50.5.
double Design::midpoint(double a, double b) const
{
    // Halfway on the axis the values were spaced on.
    if (logAxis_) return (sqrt(Real(a)) * sqrt(Real(b))).value;
    return (Real(a) * 0.5 + Real(b) * 0.5).value;
}

// Computes a point between grid values for the single still-varied option. It runs the cases of
// row nearRow, one per worst value, with that option replaced by x, and merges them as add does.
// The row is then judged, appended to refined_ and counted in refinedCases_.
Judged Design::evaluate(double x, std::uint64_t nearRow, unsigned threads)
{
    const Parameter varied = stillVaried_[0];
    // The cases of the grid row beside it, with the varied option at x.
    std::vector<std::uint64_t> caseNumbers;
    const std::vector<Parameter>& gridVaried = grid_->varied();
    std::uint64_t stride[kParameterCount] = {}, s = 1;
    // Strides over every varied option of the grid, the worst included, laid out like rowStride_.
    // base is then the 0-based number of nearRow's case with the worst option at its first value.
    for (auto p = gridVaried.rbegin(); p != gridVaried.rend(); ++p) {
        stride[*p] = s;
        s *= study_->values[*p].size();
    }
    std::uint64_t base = 0;
    for (Parameter p : stillVaried_) {
        const std::uint64_t index = (nearRow - 1) / rowStride_[p] % study_->values[p].size();
        base += index * stride[p];
    }
    const Parameter worst = question_.worst;
    // Without an envelope, or with a single worst value, only one case is computed.
    const std::uint64_t worstCount = enveloped() && study_->values[worst].size() > 1 ? study_->values[worst].size() : 1;
    for (std::uint64_t k = 0; k < worstCount; ++k)
        caseNumbers.push_back(1 + base + (worstCount > 1 ? k * stride[worst] : 0));

    Judged row;
    row.x = x;
    std::fill(std::begin(row.magnitude), std::end(row.magnitude), -1.0);
    std::fill(std::begin(row.at), std::end(row.at), kNotANumber);
    auto compute = [&](std::uint64_t j) {
        study::CaseInputs inputs = grid_->inputs(caseNumbers[j]);
        setParameter(inputs, varied, x);
        return study::computeCase(inputs);
    };
    auto deliver = [&](CaseResult&& r) {
        if (r.status != Status::Ok) {
            if (row.status == Status::Ok) row.status = r.status;
            return true;
        }
        const double worstValue =
            enveloped() ? study_->values[worst].at(grid_->indexOf(worst, r.inputs.number)) : kNotANumber;
        for (int q = 0; q < kQuantityCount; ++q) {
            const double m = r.quantity[q].largestMagnitude();
            if (m > row.magnitude[q]) row.magnitude[q] = m, row.at[q] = worstValue;
        }
        return true;
    };
    // Uses no more threads than there are cases; the progress callback does nothing.
    study::runInOrder<CaseResult>(caseNumbers.size(), std::max(1u, std::min<unsigned>(threads, worstCount)), kWindow,
                                  compute, deliver, [](std::uint64_t) {});
    refinedCases_ += caseNumbers.size();
    // As in finish, a failed point reports not-a-number magnitudes, so it can never meet a limit.
    if (row.status != Status::Ok) std::fill(std::begin(row.magnitude), std::end(row.magnitude), kNotANumber);
    judge(row);
    refined_.push_back(row);
    return row;
}

void Design::finish(unsigned threads)
{
    for (Judged& row : rows_) {
        // Rows whose cases failed lose any magnitudes gathered before the failure, so holdsLimit
        // rejects them.
        if (row.status != Status::Ok) std::fill(std::begin(row.magnitude), std::end(row.magnitude), kNotANumber);
        judge(row);
    }
    // The best of the grid: the smallest magnitude among the rows that meet
    // every limit, the first on a tie.
    if (question_.best != kQuantityCount) {
        for (std::uint64_t i = 0; i < rows_.size(); ++i) {
            const Judged& row = rows_[i];
            if (!row.meets) continue;
            // A strict comparison keeps the first row on a tie; gridIndex remembers where it lies
            // for refineBest.
            if (!best_.found || row.magnitude[question_.best] < best_.row.magnitude[question_.best]) {
                best_.found = true;
                best_.row = row;
                best_.gridIndex = i;
            }
        }
    }
    // Stretches and refinement need one option whose values are strictly monotone across at least
    // two rows. Otherwise holds_ stays undefined and the answer counts rows instead.
    if (stillVaried_.size() != 1 || rows_.size() < 2 || !strictlyMonotone(study_->values[stillVaried_[0]])) return;
    holds_.defined = true;
    logAxis_ = study_->values[stillVaried_[0]].logarithmic();
    findStretches(threads);
    refineBest(threads);
}

void Design::findStretches(unsigned threads)
{
    // The rows in the order of their values.
    std::vector<std::uint64_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // Because the values are strictly monotone, ordering by value is either the row order or its
    // reverse.
    if (rows_.front().x > rows_.back().x) std::reverse(order.begin(), order.end());

    // A limit's stretches: runs of rows where it holds, each end moved out
    // to the last value found to hold between the grid values that straddle
    // it.
    for (const Limit& l : question_.limits) {
        auto holdsAt = [&](const Judged& row) { return holdsLimit(row, l); };
        // Bisects between a holding value in and a failing value out, each midpoint a full
        // evaluate near the holding row, and returns the last value found to hold. From 10 to 11,
        // the width must fall to about 1e-3, which takes 10 halvings (2^-10 = 9.8e-4).
        auto crossing = [&](std::uint64_t inside, std::uint64_t outside) {
            double in = rows_[inside].x, out = rows_[outside].x;
            for (int step = 0; step < kMostSteps; ++step) {
                if (!(std::fabs(out - in) > kRelativeWidth * std::fabs(in))) break;
                const double mid = midpoint(in, out);
                // Once the midpoint rounds to an end, the interval cannot shrink any further.
                if (mid == in || mid == out) break;
                (holdsAt(evaluate(mid, rows_[inside].number, threads)) ? in : out) = mid;
            }
            return in;
        };
        std::vector<Stretch>& found = holds_.limit[l.quantity];
        const std::size_t n = order.size();
        double from = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t i = order[k];
            if (!holdsAt(rows_[i])) continue;
            // The first row in value order starts a stretch at its own value. A holding row after
            // a failing one starts at the crossing between them; the end is found the same way.
            if (k == 0 || !holdsAt(rows_[order[k - 1]])) from = k == 0 ? rows_[i].x : crossing(i, order[k - 1]);
            if (k + 1 == n || !holdsAt(rows_[order[k + 1]])) {
                // A run of a single row still gives a stretch, widened on each side by crossings.
                const double to = k + 1 == n ? rows_[i].x : crossing(i, order[k + 1]);
                found.push_back({from, to});
            }
        }
    }
    // Every limit holds where all their stretches overlap.
    bool first = true;
    // Stretches are intersected pairwise. Touching ends give a one-value stretch with from == to,
    // which stretchesText writes as "= value". With no limits, holds_.all stays empty.
    for (const Limit& l : question_.limits) {
        const std::vector<Stretch>& next = holds_.limit[l.quantity];
        if (first) {
            holds_.all = next;
            first = false;
            continue;
        }
        std::vector<Stretch> both;
        for (const Stretch& a : holds_.all) {
            for (const Stretch& b : next) {
                const double from = std::max(a.from, b.from), to = std::min(a.to, b.to);
                if (from <= to) both.push_back({from, to});
            }
        }
        holds_.all = both;
    }
}

// Searches for a smaller value of the best quantity between grid values. Every evaluated point
// lands in refined_, and the loop at the end picks from those points.
void Design::refineBest(unsigned threads)
{
    const Quantity q = question_.best;
    if (q == kQuantityCount) return;
    // Golden-section search for the smallest magnitude between lo and hi,
    // each point a computed case.
    auto search = [&](double lo, double hi, std::uint64_t nearRow) {
        if (!(lo < hi)) return;
        // Each step keeps this fraction of the interval and reuses one inner point, so every step
        // costs one evaluate. From 1 to 3, the width 2 must fall to 3e-4, which takes 19 steps (2
        // * 0.618^19 = 2.1e-4), plus the two starting points.
        const Real invPhi = 0.6180339887498949;
        auto valueAt = [&](double at) {
            const Judged row = evaluate(at, nearRow, threads);
            // Points that miss a limit count as infinite, so the search moves away from them.
            return row.meets ? row.magnitude[q] : std::numeric_limits<double>::infinity();
        };
        Real a = lo, b = hi;
        Real c = b - (b - a) * invPhi, d = a + (b - a) * invPhi;
        // The search returns nothing itself; its points are judged later from refined_.
        double fc = valueAt(c.value), fd = valueAt(d.value);
        for (int step = 0; step < kMostSteps; ++step) {
            if (!((b - a).value > kRelativeWidth * std::max(std::fabs(lo), std::fabs(hi)))) break;
            if (fc <= fd) {
                b = d, d = c, fd = fc;
                c = b - (b - a) * invPhi;
                fc = valueAt(c.value);
            } else {
                a = c, c = d, fc = fd;
                d = a + (b - a) * invPhi;
                fd = valueAt(d.value);
            }
        }
    };
    // Narrows [lo, hi] to the overlap stretch that contains v; it returns false when no stretch
    // contains v.
    auto within = [&](double v, double& lo, double& hi) {
        for (const Stretch& s : holds_.all) {
            if (s.from <= v && v <= s.to) {
                lo = std::max(lo, s.from), hi = std::min(hi, s.to);
                return true;
            }
        }
        return false;
    };
    if (best_.found) {
        // Between the best grid value's neighbours, within the stretch where
        // every limit holds.
        const std::uint64_t i = best_.gridIndex;
        double lo = rows_[i].x, hi = rows_[i].x;
        if (i > 0) lo = std::min(lo, rows_[i - 1].x), hi = std::max(hi, rows_[i - 1].x);
        if (i + 1 < rows_.size()) lo = std::min(lo, rows_[i + 1].x), hi = std::max(hi, rows_[i + 1].x);
        // With no limits, the search spans both neighbours as they are; otherwise it is clipped to
        // the stretch where every limit holds.
        if (question_.limits.empty() || within(rows_[i].x, lo, hi)) search(lo, hi, rows_[i].number);
    } else {
        // No grid value meets every limit, yet the limits' stretches overlap
        // between grid values: search each overlap.
        for (const Stretch& s : holds_.all) {
            // Walks to the row whose value is nearest the stretch's start, stopping once the next
            // row is no closer; evaluate takes the other options from that row.
            std::uint64_t near = 0;
            while (near + 1 < rows_.size() && std::fabs(rows_[near + 1].x - s.from) < std::fabs(rows_[near].x - s.from))
                ++near;
            search(s.from, s.to, rows_[near].number);
        }
    }
    // The best of every computed point that meets every limit: the crossings
    // (the best may lie at a limit) and the search's points.
    for (const Judged& row : refined_) {
        if (!row.meets) continue;
        // A refined point replaces the best only when strictly smaller; gridIndex keeps pointing
        // at the grid row.
        if (!best_.found || row.magnitude[q] < best_.row.magnitude[q]) {
            best_.found = true;
            best_.refined = true;
            best_.row = row;
        }
    }
}

// Gives one column per still-varied option and two per quantity, the worst magnitude and the worst
// option's value at it, followed by status, and meets only when there are limits.
std::string envelopeHeader(const Design& design)
{
    std::string h = "row";
    for (Parameter p : design.stillVaried()) h += std::string(",") + study::parameterName(p);
    for (int q = 0; q < kQuantityCount; ++q) {
        const std::string name = quantityName(static_cast<Quantity>(q));
        h += "," + name + "_worst," + name + "_worst_at";
    }
    h += ",status";
    if (!design.question().limits.empty()) h += ",meets";
    return h + "\n";
}

void appendEnvelopeRow(std::string& out, const Design& design, const Judged& row)
{
    out += std::to_string(row.number);
    for (Parameter p : design.stillVaried()) {
        out += ',';
        study::appendNumber(out, design.rowValue(p, row.number));
    }
    for (int q = 0; q < kQuantityCount; ++q) {
        out += ',';
        study::appendNumber(out, row.magnitude[q]);
        out += ',';
        // A row that is not ok has no worst-at value.
        study::appendNumber(out, row.status == Status::Ok ? row.at[q] : kNotANumber);
    }
    out += ',';
    out += study::statusText(row.status);
    // A row that is not ok is written as "-", neither meeting nor failing.
    if (!design.question().limits.empty()) out += row.status != Status::Ok ? ",-" : row.meets ? ",yes" : ",no";
    out += '\n';
}

namespace {

// Scales by shownAs's factor, so a duration of 0.011 sec given in ms reads "11 ms".
std::string optionValue(const Study& study, Parameter p, double value)
{
    const Shown s = shownAs(p, study);
    return readableNumber(value * s.factor) + (s.unit.empty() ? "" : " " + s.unit);
}

std::string limitText(const Limit& l, UnitSystem units)
{
    // The limit is shown in readable units, for example 0.0125 m as 12.5 mm.
    return std::string(quantityName(l.quantity)) + " <= " + readableNumber(readable(l.quantity, l.value, units)) + " " +
           readableUnit(l.quantity, units);
}

std::string stretchesText(const Study& study, Parameter p, const std::vector<Stretch>& stretches)
{
    // An empty list means no stretch held at all.
    if (stretches.empty()) return "nowhere in the range";
    std::string text;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        // Joins the stretches as "a, b and c".
        if (k > 0) text += k + 1 == stretches.size() ? " and " : ", ";
        const Stretch& s = stretches[k];
        if (s.from == s.to)
            text += std::string(study::parameterName(p)) + " = " + optionValue(study, p, s.from);
        else
            text += std::string(study::parameterName(p)) + " from " + optionValue(study, p, s.from) + " to " +
                    optionValue(study, p, s.to);
    }
    return text;
}

std::string peaksText(const Design& design, const Judged& row)
{
    const UnitSystem units = design.study().units;
    std::string text;
    for (int q = 0; q < kQuantityCount; ++q) {
        const Quantity quantity = static_cast<Quantity>(q);
        if (q > 0) text += ", ";
        text += std::string(quantityName(quantity)) + " " +
                readableNumber(readable(quantity, row.magnitude[q], units)) + " " + readableUnit(quantity, units);
        if (design.enveloped()) {
            text += " (" + std::string(study::parameterName(design.question().worst)) + " " +
                    optionValue(design.study(), design.question().worst, row.at[q]) + ")";
        }
    }
    return text;
}

// With a limit, counts the ok rows within that limit alone; with null, counts the rows that meet
// every limit.
std::uint64_t countMeeting(const Design& design, const Limit* limit)
{
    std::uint64_t n = 0;
    for (const Judged& row : design.rows()) {
        if (limit ? row.status == Status::Ok && row.magnitude[limit->quantity] <= limit->value : row.meets) ++n;
    }
    return n;
}

}  // namespace

// Writes the varied ranges, the envelope, what must hold and where, and the best with its peaks
// and margins, followed by case counts.
std::string answerText(const Design& design)
{
    const Study& study = design.study();
    const Question& question = design.question();
    const UnitSystem units = study.units;
    const std::uint64_t rows = design.rows().size();
    // Rows fold several cases only with an envelope; otherwise each row is one case.
    const char* rowName = design.enveloped() ? "rows" : "cases";
    std::string text;

    // What was varied and what must hold.
    std::string varied;
    for (Parameter p : design.stillVaried()) {
        const study::Values& v = study.values[p];
        // Minimum and maximum are found by scanning, since the values need not be sorted.
        double lo = v.at(0), hi = v.at(0);
        for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
        varied += std::string(varied.empty() ? "" : "; ") + study::parameterName(p) + " from " +
                  optionValue(study, p, lo) + " to " + optionValue(study, p, hi) + ", " + std::to_string(v.size()) +
                  " values";
    }
    text += "Varied: " + (varied.empty() ? std::string("nothing") : varied) + "\n";
    if (design.enveloped()) {
        const Parameter w = question.worst;
        const study::Values& v = study.values[w];
        double lo = v.at(0), hi = v.at(0);
        for (std::uint64_t k = 1; k < v.size(); ++k) lo = std::min(lo, v.at(k)), hi = std::max(hi, v.at(k));
        text += "For any " + std::string(study::parameterName(w)) +
                (v.size() > 1 ? " from " + optionValue(study, w, lo) + " to " + optionValue(study, w, hi) + ", " +
                                    std::to_string(v.size()) + " values"
                              : " = " + optionValue(study, w, lo)) +
                ": each peak is the worst over them\n";
    }
    if (!question.limits.empty()) {
        std::string must;
        for (const Limit& l : question.limits) must += (must.empty() ? "" : ", ") + limitText(l, units);
        text += "Must hold: " + must + "\n";
        const Holds& holds = design.holds();
        // Stretches are reported only when finish defined them; otherwise the answer falls back to
        // counting rows.
        if (holds.defined) {
            const Parameter p = design.stillVaried()[0];
            text += "Every limit holds: " + stretchesText(study, p, holds.all) + "\n";
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits) {
                    text += "  " + limitText(l, units) + " alone: " + stretchesText(study, p, holds.limit[l.quantity]) +
                            "\n";
                }
            }
        } else {
            text += "Every limit holds in " + std::to_string(countMeeting(design, nullptr)) + " of " +
                    std::to_string(rows) + " " + rowName + "\n";
            if (question.limits.size() > 1) {
                for (const Limit& l : question.limits) {
                    text += "  " + limitText(l, units) + " alone: in " + std::to_string(countMeeting(design, &l)) +
                            " of " + std::to_string(rows) + " " + rowName + "\n";
                }
            }
        }
    }
    if (question.best != kQuantityCount) {
        const Best& best = design.best();
        const std::string what = std::string("Best, the smallest ") + quantityName(question.best);
        if (!best.found) {
            text += what + ": none" + (question.limits.empty() ? " (no case is ok)" : " meets every limit") + "\n";
        } else {
            std::string at;
            // A refined best has only its x and no grid row number.
            if (best.refined) {
                at = std::string(study::parameterName(design.stillVaried()[0])) + " = " +
                     optionValue(study, design.stillVaried()[0], best.row.x) + " (refined between grid values)";
            } else {
                for (Parameter p : design.stillVaried())
                    at += (at.empty() ? "" : ", ") + std::string(study::parameterName(p)) + " = " +
                          optionValue(study, p, design.rowValue(p, best.row.number));
                // With nothing varied, the single row or case is named instead.
                if (at.empty()) at = "the one " + std::string(design.enveloped() ? "row" : "case");
                at +=
                    std::string(" (") + (design.enveloped() ? "row " : "case ") + std::to_string(best.row.number) + ")";
            }
            text += what + ": " + at + "\n  " + peaksText(design, best.row) + "\n";
            if (!question.limits.empty()) {
                std::string margins;
                for (const Limit& l : question.limits) {
                    // Both values are in table units, so no conversion is needed. A limit of 10
                    // with a peak of 8 gives 20 %.
                    const double margin = (l.value - best.row.magnitude[l.quantity]) / l.value * 100.0;
                    margins += (margins.empty() ? "" : ", ") + std::string(quantityName(l.quantity)) + " " +
                               readableNumber(margin) + " %";
                }
                text += "  Margin to each limit: " + margins + "\n";
            }
        }
    }
    // Refined cases are counted apart from the grid's own cases.
    text += std::to_string(design.grid().cases()) + (design.grid().cases() == 1 ? " case" : " cases") + " in the grid";
    if (design.refinedCases() > 0) text += ", " + std::to_string(design.refinedCases()) + " more computed to refine";
    text += "\n";
    return text;
}

// Writes varied, worst, limits, holds, best, the case counts, every refined point and the units as
// a single JSON object.
std::string answerJson(const Design& design)
{
    const Study& study = design.study();
    const Question& question = design.question();
    std::string j = "{\"varied\":[";
    for (std::size_t k = 0; k < design.stillVaried().size(); ++k) {
        if (k > 0) j += ',';
        jsonString(j, study::parameterName(design.stillVaried()[k]));
    }
    j += "],\"worst\":[";
    if (design.enveloped()) jsonString(j, study::parameterName(question.worst));
    j += "],\"limits\":{";
    for (std::size_t k = 0; k < question.limits.size(); ++k) {
        if (k > 0) j += ',';
        jsonString(j, quantityName(question.limits[k].quantity));
        j += ':';
        jsonNumber(j, question.limits[k].value);
    }
    j += "},\"holds\":";
    const Holds& holds = design.holds();
    // holds is null unless a single monotone option is left and there are limits.
    if (!holds.defined || question.limits.empty()) {
        j += "null";
    } else {
        auto stretches = [&](const std::vector<Stretch>& list) {
            j += '[';
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (k > 0) j += ',';
                j += '[';
                jsonNumber(j, list[k].from);
                j += ',';
                jsonNumber(j, list[k].to);
                j += ']';
            }
            j += ']';
        };
        j += '{';
        for (const Limit& l : question.limits) {
            jsonString(j, quantityName(l.quantity));
            j += ':';
            stretches(holds.limit[l.quantity]);
            // Each limit is followed by a comma because "all" always comes last.
            j += ',';
        }
        j += "\"all\":";
        stretches(holds.all);
        j += '}';
    }
    // A row's option values and peaks.
    auto rowObject = [&](const Judged& row, bool refinedPoint) {
        // The object is left open. The best appends its refined flag and number before closing it,
        // and each refined point is closed by the loop that writes it.
        j += '{';
        bool first = true;
        for (Parameter p : design.stillVaried()) {
            if (!first) j += ',';
            first = false;
            jsonString(j, study::parameterName(p));
            j += ':';
            jsonNumber(j, refinedPoint ? row.x : design.rowValue(p, row.number));
        }
        if (!first) j += ',';
        j += "\"status\":";
        jsonString(j, study::statusText(row.status));
        for (int q = 0; q < kQuantityCount; ++q) {
            j += ',';
            jsonString(j, quantityName(static_cast<Quantity>(q)));
            j += ':';
            jsonNumber(j, row.magnitude[q]);
            if (design.enveloped()) {
                j += ',';
                jsonString(j, std::string(quantityName(static_cast<Quantity>(q))) + "_at");
                j += ':';
                jsonNumber(j, row.at[q]);
            }
        }
        j += ",\"meets\":";
        j += row.meets ? "true" : "false";
    };
    j += ",\"best\":";
    const Best& best = design.best();
    if (!best.found) {
        j += "null";
    } else {
        // The refined flag and, for a grid best, its row or case number go inside the same object.
        rowObject(best.row, best.refined);
        j += ",\"refined\":";
        j += best.refined ? "true" : "false";
        if (!best.refined)
            j += ",\"" + std::string(design.enveloped() ? "row" : "case") + "\":" + std::to_string(best.row.number);
        j += '}';
    }
    j += ",\"cases\":" + std::to_string(design.grid().cases());
    j += ",\"refined_cases\":" + std::to_string(design.refinedCases());
    j += ",\"refined\":[";
    for (std::size_t k = 0; k < design.refined().size(); ++k) {
        if (k > 0) j += ',';
        rowObject(design.refined()[k], true);
        j += '}';
    }
    j += "],\"units\":{";
    const UnitSystem units = study.units;
    j += "\"system\":";
    jsonString(j, units == kEnglish ? "english" : "metric");
    for (int q = 0; q < kQuantityCount; ++q) {
        j += ',';
        jsonString(j, quantityName(static_cast<Quantity>(q)));
        j += ':';
        jsonString(j, tableUnit(static_cast<Quantity>(q), units));
    }
    std::vector<Parameter> options = design.stillVaried();
    if (design.enveloped()) options.push_back(question.worst);
    for (Parameter p : options) {
        j += ',';
        jsonString(j, study::parameterName(p));
        j += ':';
        // The table's unit of the option: sec for a duration, the dialogue's for the rest.
        std::string unit = shownAs(p, study).unit;
        // The table keeps durations in sec and amplitudes in G or m/sec^2, whatever units the
        // dialogue shows.
        if (p == study::kDur) unit = "sec";
        if (p == study::kAmp) unit = units == kEnglish ? "G" : "m/sec^2";
        jsonString(j, unit);
    }
    j += "}}\n";
    return j;
}

// Runs the whole grid and writes the answer JSON. It returns false with a message when the grid or
// start refuses the study, or when the work is cancelled.
bool designJson(const Study& study, const Question& question, unsigned threads, const Progress& progress,
                std::string& json, std::string& message)
{
    Grid grid;
    if (!grid.build(study, message)) return false;
    Design design;
    if (!design.start(study, grid, question, message)) return false;
    bool cancelled = false;
    // Case numbers are 1-based, while runInOrder's indices start at 0.
    auto compute = [&](std::uint64_t j) { return study::computeCase(grid.inputs(j + 1)); };
    auto deliver = [&](CaseResult&& r) {
        design.add(r);
        return true;
    };
    auto waiting = [&](std::uint64_t done) {
        // The first false from progress marks the cancel; progress is not called again after that.
        if (progress && !cancelled && !progress(done, grid.cases())) cancelled = true;
    };
    // A cancel stops the work at the next case handed on.
    auto deliverUnlessCancelled = [&](CaseResult&& r) { return !cancelled && deliver(std::move(r)); };
    if (!study::runInOrder<CaseResult>(grid.cases(), std::max(1u, threads), kWindow, compute, deliverUnlessCancelled,
                                       waiting) ||
        cancelled) {
        message = "cancelled";
        return false;
    }
    // finish computes further cases for stretches and refinement with the same thread count, and
    // these are not covered by the progress callback.
    design.finish(std::max(1u, threads));
    json = answerJson(design);
    return true;
}

}  // namespace pexmoor::design
