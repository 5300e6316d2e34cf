/*
 * Reads an option's text into elements and hands out its k-th value. parse splits the text at
 * commas, reads each part as one number or a from:to:count[:log] range, and gives each element the
 * index of its first value. resolve must follow parse and come before at(): it turns values in G
 * into the unit system's, checks one-value ranges, and stores every value of a list of at most
 * kKeptRange. at() reads that store, or else finds the element by binary search and computes the
 * value with linearValue or geometricValue.
 */
#include "study/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "numeric/real.h"
#include "study/spacing.h"

namespace pexmoor::study {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The suffix `allowed` at the end of `text`, taken off.
Suffix takeSuffix(std::string_view& text, Suffix allowed)
{
    // The size checks leave a bare "ms" or "g" untouched, so it then fails as not a number.
    if (allowed == Suffix::Milliseconds && text.size() > 2 && text.substr(text.size() - 2) == "ms") {
        text.remove_suffix(2);
        return Suffix::Milliseconds;
    }
    if (allowed == Suffix::Gravity && text.size() > 1 && (text.back() == 'g' || text.back() == 'G')) {
        text.remove_suffix(1);
        return Suffix::Gravity;
    }
    return Suffix::None;
}

// Empty parts are kept: "1,,2" gives three parts, and the empty one is refused as not a number.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A count: decimal digits only; `tooLarge` when it is beyond kMostValues
// (the digits are all read, however many).
bool parseCount(std::string_view text, std::uint64_t& count, bool& tooLarge)
{
    if (text.empty()) return false;
    count = 0;
    tooLarge = false;
    for (char c : text) {
        if (!isDigit(c)) return false;
        count = count * 10 + static_cast<std::uint64_t>(c - '0');
        // The cap keeps count * 10 + 9 within 64 bits, however many digits follow.
        if (count > kMostValues) {
            tooLarge = true;
            count = kMostValues;
        }
    }
    return true;
}

// The power of ten of the first digit other than 0 of mantissa × 10^exponent
// (0 when all its digits are 0).
long leadingExponent(std::string_view mantissa, long exponent)
{
    // With no point, every digit sits left of it. For "0.05" with exponent 3 the first nonzero
    // digit is at index 3, place -2, so the result is 1.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.' || mantissa[i] == '0') continue;
        const long place = i < point ? static_cast<long>(point - i - 1) : -static_cast<long>(i - point);
        return place + exponent;
    }
    return 0;
}

}  // namespace

bool parseNumber(std::string_view text, Suffix allowed, Written& value, std::string& why)
{
    const Suffix suffix = takeSuffix(text, allowed);
    // [sign] mantissa [e [sign] digits], checked here: the reader below
    // would also take "inf", "nan" and hexadecimal forms.
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t mantissaStart = at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) ++at, ++digits;
    }
    const std::string_view mantissa = text.substr(mantissaStart, at - mantissaStart);
    long exponent = 0;
    // An exponent only after mantissa digits, so "e5" and "." alone are refused.
    if (digits > 0 && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negativeExponent = text[at++] == '-';
        const std::size_t exponentStart = at;
        while (at < text.size() && isDigit(text[at])) {
            // Past 100000 the exponent stops growing, which keeps it from overflowing; any such
            // value is far outside the doubles anyway.
            if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
            ++at;
        }
        // "1e" or "1e-" with no exponent digits is refused.
        if (at == exponentStart) digits = 0;
        if (negativeExponent) exponent = -exponent;
    }
    if (digits == 0 || at != text.size()) {
        why = "not a number";
        return false;
    }
    // "2.5ms" is read as 2.5e-3 by a single rounding, not as 2.5 divided by 1000.
    if (suffix == Suffix::Milliseconds) exponent -= 3;
    // The same decimal in the form the reader takes, the milliseconds folded
    // into the exponent so that the value is rounded once.
    std::string plain = negative ? "-" : "";
    // ".5" becomes "0.5" and "5." becomes "5.0", so the point always has a digit on each side.
    if (mantissa.front() == '.') plain += '0';
    plain += mantissa;
    if (plain.back() == '.') plain += '0';
    plain += 'e' + std::to_string(exponent);
    double read = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), read);
    // Out of range with a leading exponent below 0 means too small: "1e-400" gives 0. Too large,
    // as in "1e400", is refused below.
    if (result.ec == std::errc::result_out_of_range && leadingExponent(mantissa, exponent) < 0) {
        // Below the smallest double: a zero of its sign, as the dialogue reads it.
        read = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) {
        why = "beyond the range of doubles";
        return false;
    }
    value.value = read;
    value.suffix = suffix;
    return true;
}

bool Values::parse(std::string_view text, Suffix allowed, std::string& why)
{
    // Every field is reset, so a Values can be parsed again.
    text_ = std::string(text);
    elements_.clear();
    kept_.clear();
    size_ = 0;
    anyInG_ = anyInMilliseconds_ = false;
    auto number = [&](std::string_view part, Written& into) {
        if (!parseNumber(part, allowed, into, why)) {
            std::string said(1, '\'');
            said.append(part).append("' is ").append(why);
            // 1e5-2e5 was meant as a range, most likely.
            for (std::size_t at = 1; at + 1 < part.size(); ++at) {
                // A minus between two digits suggests a range: "1e5-2e5" gets the hint, but "1e-5"
                // does not, because 'e' comes before the minus.
                if (part[at] == '-' && isDigit(part[at - 1]) && isDigit(part[at + 1])) {
                    said += "; a range is from:to:count";
                    break;
                }
            }
            why = said;
            return false;
        }
        anyInG_ = anyInG_ || into.suffix == Suffix::Gravity;
        anyInMilliseconds_ = anyInMilliseconds_ || into.suffix == Suffix::Milliseconds;
        return true;
    };
    for (std::string_view part : splitAt(text, ',')) {
        Element e;
        // first is the running count before this element. For "1,2:4:3,9" the firsts are 0, 1 and
        // 4, and size_ ends at 5.
        e.first = size_;
        if (part.find(':') == std::string_view::npos) {
            if (!number(part, e.from)) return false;
            e.to = e.from;
        } else {
            const std::vector<std::string_view> parts = splitAt(part, ':');
            // Exactly three or four fields, and the fourth can only be "log": "1:2" and "1:2:3:x"
            // are refused.
            if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts[3] != "log")) {
                why = "a range is from:to:count or from:to:count:log";
                return false;
            }
            e.kind = parts.size() == 4 ? Kind::Geometric : Kind::Linear;
            if (!number(parts[0], e.from) || !number(parts[1], e.to)) return false;
            bool tooLarge = false;
            if (!parseCount(parts[2], e.count, tooLarge)) {
                why = "the count '" + std::string(parts[2]) + "' is not a whole number";
                return false;
            }
            if (tooLarge) {
                // Appended piece by piece: g++ 12 warns falsely (-Wrestrict)
                // of a literal added to a temporary string here.
                why = "the count ";
                why.append(parts[2]).append(" is too large: a range has at most ");
                why.append(std::to_string(kMostValues)).append(" values");
                return false;
            }
            // A count of 1 with unequal ends is checked only in resolve, once values in G are
            // converted.
            if (e.count < 1) {
                why = "the count must be 1 or more";
                return false;
            }
            // The !(a > 0) form also refuses a NaN end.
            if (e.kind == Kind::Geometric && !(e.from.value > 0.0 && e.to.value > 0.0)) {
                why = "the ends of a :log range must be above 0";
                return false;
            }
        }
        size_ += e.count;
        elements_.push_back(e);
    }
    return true;
}

bool Values::resolve(double gravity, std::string& why)
{
    bool finite = true;
    auto convert = [&](Written& w) {
        // Resetting the suffix means a second resolve does not multiply again.
        if (w.suffix == Suffix::Gravity) w.value = (Real(w.value) * gravity).value;
        w.suffix = Suffix::None;
        finite = finite && std::isfinite(w.value);
    };
    for (Element& e : elements_) {
        convert(e.from);
        convert(e.to);
    }
    if (!finite) {
        why = "a value in G is beyond the range of doubles";
        return false;
    }
    // Ends compared as converted: 1g:9.80665:1 is one value in metric units.
    for (const Element& e : elements_) {
        // A One element is skipped, since its ends were made equal by parse.
        if (e.kind != Kind::One && e.count == 1 && e.from.value != e.to.value) {
            why = "a range of one value needs equal ends";
            return false;
        }
    }
    // At most 65536 values are stored, one double each; longer lists are worked out on each at()
    // call.
    if (size_ <= kKeptRange) {
        kept_.clear();
        for (const Element& e : elements_) {
            for (std::uint64_t k = 0; k < e.count; ++k) kept_.push_back(valueOf(e, k));
        }
    }
    return true;
}

double Values::valueOf(const Element& e, std::uint64_t k) const
{
    switch (e.kind) {
    case Kind::One:
        return e.from.value;
    case Kind::Linear:
        return linearValue(e.from.value, e.to.value, e.count, k);
    case Kind::Geometric:
        return geometricValue(e.from.value, e.to.value, e.count, k);
    }
    // Reached only by a kind outside the enumerators; it keeps a return on every path.
    return e.from.value;
}

Values Values::one(double value)
{
    Values v;
    Element e;
    e.from.value = e.to.value = value;
    v.elements_.push_back(e);
    // kept_ is filled here, so at() works on this value without resolve.
    v.kept_.push_back(value);
    v.size_ = 1;
    return v;
}

double Values::at(std::uint64_t k) const
{
    // k must be below size(); neither path checks it.
    if (!kept_.empty()) return kept_[k];
    // The element that holds value k: the last whose first value is at most k.
    const auto after = std::upper_bound(elements_.begin(), elements_.end(), k,
                                        [](std::uint64_t index, const Element& e) { return index < e.first; });
    const Element& e = *(after - 1);
    return valueOf(e, k - e.first);
}

bool Values::logarithmic() const
{
    bool anyLog = false;
    for (const Element& e : elements_) {
        // Any Linear element, or any value not above 0, rules out a log axis; single values above
        // 0 are allowed, but at least one :log range is needed.
        if (e.kind == Kind::Linear || !(e.from.value > 0.0)) return false;
        anyLog = anyLog || e.kind == Kind::Geometric;
    }
    return anyLog;
}

}  // namespace pexmoor::study
