/*
 * Names the quantities the design judges and reads the question's inputs. These are curves that a
 * shock response spectrum must stay under, and "Q=VALUE" limits on peaks. A curve comes either
 * from text, through parseCurveText, which checks each line as it reads it and reports FILE:LINE,
 * or from arrays, which checkCurve checks as a whole. SpectrumCurve::at interpolates a checked
 * curve on log-log axes. parseLimit reads a peak limit's number and unit and converts it once to
 * the table's unit for the unit system given.
 */
#include "design/question.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/people.h"
#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// Indexed by Quantity, so the order must match: the kQuantityCount peak names first, then srs0 to
// srs2 at spectrumQuantity(0) to spectrumQuantity(2).
constexpr const char* kQuantityNames[kJudgedCount] = {"disp1", "disp2", "defl", "acc1", "acc2", "srs0", "srs1", "srs2"};

// Millimetres and metres per inch, as exact decimals.
constexpr double kMetresPerInch = 0.0254;
// In English units, 25.4 mm becomes 1 in.
constexpr double kMillimetresPerInch = 25.4;

bool endsWith(std::string_view text, std::string_view end)
{
    // The text must be longer than the ending, so "mm" or "m" alone is not taken as a unit and
    // then fails as a plain number.
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool isAcceleration(Quantity q) { return q == kAcceleration1 || q == kAcceleration2; }

}  // namespace

// kNoQuantity and any index past the table give an empty name.
const char* quantityName(Quantity q) { return q < kJudgedCount ? kQuantityNames[q] : ""; }

Quantity quantityNamed(std::string_view name)
{
    // Only peak names are matched. A spectrum name gives kQuantityCount, which callers test for as
    // "not a peak".
    for (int q = 0; q < kQuantityCount; ++q) {
        if (name == kQuantityNames[q]) return static_cast<Quantity>(q);
    }
    return kQuantityCount;
}

Quantity spectrumNamed(std::string_view name)
{
    for (int at = 0; at < kSpectrumCount; ++at) {
        if (name == kQuantityNames[kQuantityCount + at]) return spectrumQuantity(at);
    }
    return kNoQuantity;
}

double SpectrumCurve::at(double f) const
{
    // The loop stops at the last segment, so freq[i + 1] is always valid. For breakpoints 10, 100
    // and 1000 Hz with f = 500, i moves from 0 to 1, and the segment is 100 to 1000 Hz. This needs
    // two or more breakpoints.
    std::size_t i = 0;
    while (i + 2 < freq.size() && f > freq[i + 1]) ++i;
    // A frequency exactly on a breakpoint returns that breakpoint's value without rounding through
    // logarithms.
    if (f == freq[i]) return g[i];
    if (f == freq[i + 1]) return g[i + 1];
    // A straight line on log-log axes.
    const double s = std::log(f / freq[i]) / std::log(freq[i + 1] / freq[i]);
    return g[i] * std::exp(s * std::log(g[i + 1] / g[i]));
}

bool checkCurve(const SpectrumCurve& curve, std::string& why)
{
    if (curve.freq.size() != curve.g.size()) {
        why = "as many accelerations as frequencies are needed";
        return false;
    }
    if (curve.freq.size() < 2) {
        why = curve.freq.empty() ? "no breakpoints; a curve needs two or more"
                                 : "one breakpoint; a curve needs two or more";
        return false;
    }
    for (std::size_t k = 0; k < curve.freq.size(); ++k) {
        // Written as negations, so a not-a-number frequency or acceleration is rejected as well.
        if (!(curve.freq[k] > 0.0) || !std::isfinite(curve.freq[k]) || !(curve.g[k] > 0.0) ||
            !std::isfinite(curve.g[k])) {
            why = "breakpoint " + std::to_string(k + 1) + ": a frequency and an acceleration, each finite and above 0";
            return false;
        }
        // Equal frequencies are refused; at() divides by log(freq[i+1]/freq[i]), which would then
        // be 0.
        if (k > 0 && !(curve.freq[k] > curve.freq[k - 1])) {
            why = "breakpoint " + std::to_string(k + 1) + ": the frequencies must increase";
            return false;
        }
    }
    return true;
}

namespace {

// The fields of a line, split at commas, spaces and tabs.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
        if (k == line.size()) break;
        std::size_t end = k;
        while (end < line.size() && line[end] != ',' && line[end] != ' ' && line[end] != '\t') ++end;
        // A field ends at a comma, a space or a tab.
        fields.push_back(line.substr(k, end - k));
        k = end;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
        // Blanks before a comma are skipped, so "10 , 2" reads as two fields.
        if (k < line.size() && line[k] == ',') {
            ++k;
            // An empty field between two commas.
            std::size_t next = k;
            while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
            // A trailing comma, as in "10,2,", adds an empty third field. The line then has more
            // than two fields and is not read as a breakpoint.
            if (next == line.size() || line[next] == ',') fields.emplace_back();
        }
    }
    return fields;
}

// A plain decimal number, with an exponent or not, nothing else.
bool numberField(std::string_view text, double& value)
{
    // The character filter turns away text that strtod would accept, such as "inf", "nan", hex or
    // leading blanks. The end check refuses a partial read: "1e" stops after "1" and fails.
    if (text.empty() || text.size() > 64) return false;
    const std::string t(text);
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    }
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

bool isWord(std::string_view field)
{
    if (field.empty()) return false;
    const char c = field.front();
    // A field starting with a quote also counts as a word, as in a quoted column name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '"';
}

std::string shownField(std::string_view line)
{
    constexpr std::size_t kMostShown = 60;
    std::string t(line.substr(0, kMostShown));
    for (char& c : t) {
        // Control bytes are replaced so the message stays one printable line. Only the first 60
        // bytes are shown, with "..." added when the line is longer.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return "'" + t + (line.size() > kMostShown ? "...'" : "'");
}

}  // namespace

bool parseCurveText(std::string_view text, const std::string& file, SpectrumCurve& curve, std::string& message)
{
    // Cleared first, so the breakpoints come only from this text.
    curve = SpectrumCurve{};
    bool headerSkipped = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line with no newline is taken whole. Text ending in a newline ends the loop
        // without an extra empty line.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;
        // Takes lines ending in CR LF as well as LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A byte-order mark before the first line.
        if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        const std::string where = file + ":" + std::to_string(lineNumber) + ": ";
        std::size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
        // Blank lines and comment lines are skipped but still counted, so messages give the line
        // as it stands in the file.
        if (first == line.size() || line[first] == '#') continue;
        const std::vector<std::string_view> fields = fieldsOf(line);
        double f = 0.0, g = 0.0;
        // A breakpoint is exactly two number fields.
        const bool numbers = fields.size() == 2 && numberField(fields[0], f) && numberField(fields[1], g);
        if (!numbers) {
            // One line of column names before the first breakpoint.
            const bool words = !fields.empty() && std::all_of(fields.begin(), fields.end(), isWord);
            // A line of words is skipped only once, and only before any breakpoint. A second such
            // line, or one after the data, is an error.
            if (words && !headerSkipped && curve.freq.empty()) {
                headerSkipped = true;
                continue;
            }
            message = where + shownField(line) +
                      " is not a breakpoint: give two numbers, the frequency in Hz and the acceleration in G, "
                      "separated by a comma or spaces";
            return false;
        }
        if (!(f > 0.0) || !std::isfinite(f) || !(g > 0.0) || !std::isfinite(g)) {
            message = where + shownField(line) + ": the frequency and the acceleration must be finite and above 0";
            return false;
        }
        if (!curve.freq.empty() && !(f > curve.freq.back())) {
            message = where + "the frequency " + std::string(fields[0]) + " Hz is not above the one before it (" +
                      plainNumber(curve.freq.back(), 10) + " Hz): the frequencies must increase";
            return false;
        }
        curve.freq.push_back(f);
        curve.g.push_back(g);
    }
    // The count error has no line to point at, so the message is FILE: only.
    if (curve.freq.size() < 2) {
        message = file + ": " + (curve.freq.empty() ? "no breakpoints" : "one breakpoint") +
                  "; a curve needs two or more, a frequency in Hz and an acceleration in G on each line";
        return false;
    }
    return true;
}

bool parseLimit(std::string_view text, UnitSystem units, Limit& limit, std::string& why)
{
    // The quantity's name is everything before the first '='.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        why = "a limit is Q=VALUE, Q one of disp1, disp2, defl, acc1, acc2";
        return false;
    }
    // Only peak names are read here. A spectrum's limit takes a curve and is built in
    // finishReading, so spectrum names are refused.
    const Quantity q = quantityNamed(text.substr(0, equals));
    if (q == kQuantityCount) {
        why =
            std::string(1, '\'')
                .append(text.substr(0, equals))
                .append("' is none of disp1, disp2, defl, acc1, acc2 (or srs0, srs1, srs2 with a file of breakpoints)");
        return false;
    }
    std::string_view value = text.substr(equals + 1);
    const bool english = units == kEnglish;
    study::Written w;
    std::string reason;
    bool read = false;
    Real converted;
    if (isAcceleration(q)) {
        // G, or the amplitude's unit: G in English units, m/sec^2 in metric.
        read = study::parseNumber(value, study::Suffix::Gravity, w, reason);
        converted = w.value;
        // In metric units a value written with g is multiplied by standard gravity, so "acc1=10g"
        // gives 10 × kStandardGravity m/sec^2. In English units G is already the table's unit.
        if (read && w.suffix == study::Suffix::Gravity && !english) converted = Real(w.value) * kStandardGravity;
    } else if (endsWith(value, "mm")) {
        if (english) {
            read = study::parseNumber(value.substr(0, value.size() - 2), study::Suffix::None, w, reason);
            // English units: "30mm" gives 30 / 25.4 ≈ 1.181 in.
            converted = Real(w.value) / kMillimetresPerInch;
        } else {
            // Thousandths of a metre: the decimal scaled by 10^-3 and rounded
            // once, as a duration in ms is read.
            const std::string asThousandths = std::string(value.substr(0, value.size() - 2)) + "ms";
            read = study::parseNumber(asThousandths, study::Suffix::Milliseconds, w, reason);
            converted = w.value;
        }
    } else if (endsWith(value, "in")) {
        read = study::parseNumber(value.substr(0, value.size() - 2), study::Suffix::None, w, reason);
        // Metric units: "2in" gives 0.0508 m.
        converted = english ? Real(w.value) : Real(w.value) * kMetresPerInch;
    } else if (endsWith(value, "m")) {
        read = study::parseNumber(value.substr(0, value.size() - 1), study::Suffix::None, w, reason);
        // English units: "1m" gives 1 / 0.0254 ≈ 39.37 in.
        converted = english ? Real(w.value) / kMetresPerInch : Real(w.value);
    } else {
        read = study::parseNumber(value, study::Suffix::None, w, reason);
        converted = w.value;
    }
    if (!read) {
        why = std::string(1, '\'').append(value).append("' is ") + reason +
              (isAcceleration(q) ? " (an acceleration: a number, or a number of G as 10g)"
                                 : " (a displacement: a number, or one with mm, m or in as 30mm)");
        return false;
    }
    // Zero, negative values and not-a-number are all refused.
    if (!(converted > 0.0) || !isFinite(converted)) {
        why = "a limit bounds a magnitude: give a finite value above 0";
        return false;
    }
    limit.quantity = q;
    limit.value = converted.value;
    // The text is kept as written; noteSlips later reads it to see whether a unit was given.
    limit.written = std::string(text);
    return true;
}

}  // namespace pexmoor::design
