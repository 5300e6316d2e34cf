#include "plot/history_line.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "numeric/number_format.h"
#include "numeric/real.h"

namespace pexmoor::plot {
namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A field that is one of pexmoor's spellings of an infinity or a
// not-a-number: each value the writer can meet, rendered as the writer
// renders it, so that the reader knows exactly the writer's spellings (the
// indefinite, for one, always carries its sign bit).
bool parseSpecial(std::string_view text, int decimals, Field& out)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double indefinite = pexmoor::indefinite();
    // Every other not-a-number, of either sign, is written as the
    // indefinite's sign twin is.
    const double other = std::bit_cast<double>(kIndefiniteBits & ~kSignBit);
    const double otherNegative = std::bit_cast<double>(kIndefiniteBits | 1);
    for (double special : {infinity, -infinity, indefinite, other, otherNegative}) {
        char rendered[kMaxNumberText];
        if (text != std::string_view(rendered, renderExponent(rendered, special, 0, decimals))) continue;
        const double magnitude = std::isinf(special) ? infinity : std::numeric_limits<double>::quiet_NaN();
        out.value = std::signbit(special) ? -magnitude : magnitude;
        out.finite = false;
        out.beyond = false;
        out.digits = 0;
        out.exponent = 0;
        return true;
    }
    return false;
}

// Finds the field that starts at `from` and runs to the next blank or tab.
std::string_view fieldAt(std::string_view line, std::size_t from)
{
    std::size_t end = from;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    return from < line.size() ? line.substr(from, end - from) : std::string_view();
}

bool startsWith(std::string_view line, std::size_t at, std::string_view text)
{
    return at <= line.size() && line.substr(at, text.size()) == text;
}

LineFault fault(const char* what, std::size_t index) { return {what, static_cast<int>(index) + 1}; }

}  // namespace

bool parseField(std::string_view text, int decimals, Field& out)
{
    out.text = text;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view body = text.substr(negative ? 1 : 0);
    // One digit, the point, the fraction, e, the exponent's sign and three digits.
    if (body.size() != static_cast<std::size_t>(decimals) + 7) return false;
    if (!isDigit(body[0]) || body[1] != '.') return false;
    const std::string_view fraction = body.substr(2, decimals);
    const std::string_view tail = body.substr(2 + decimals);
    if (fraction[0] == '#') return parseSpecial(text, decimals, out);
    std::int64_t digits = body[0] - '0';
    for (char c : fraction) {
        if (!isDigit(c)) return false;
        digits = digits * 10 + (c - '0');
    }
    if (tail[0] != 'e' || (tail[1] != '+' && tail[1] != '-') || !isDigit(tail[2]) || !isDigit(tail[3]) ||
        !isDigit(tail[4])) {
        return false;
    }
    int exponent = (tail[2] - '0') * 100 + (tail[3] - '0') * 10 + (tail[4] - '0');
    if (tail[1] == '-') exponent = -exponent;
    out.finite = true;
    out.digits = negative ? -digits : digits;
    out.exponent = exponent - decimals;
    out.value = decimalToDouble(out.digits, out.exponent);
    out.beyond = std::isinf(out.value);
    if (out.beyond) out.value = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (negative && digits == 0) out.value = -0.0;
    return true;
}

LineFault parseHistoryLine(std::string_view line, HistoryLine& out)
{
    if (line.empty() || line.back() != '\r') {
        return fault("the line ends without CR: pexmoor ends every line with CR LF", line.size());
    }
    line.remove_suffix(1);
    if (!startsWith(line, 0, " ")) return fault("expected one blank at the start of the line", 0);

    std::size_t at = 1;
    const std::string_view time = fieldAt(line, at);
    if (!parseField(time, 5, out.time)) {
        return fault("the time is not a number as pexmoor writes it (like 1.25000e-002)", at);
    }
    at += time.size();
    if (!startsWith(line, at, "  \t ")) return fault("expected two blanks, a tab and a blank after the time", at);
    at += 4;

    const std::string_view mass1 = fieldAt(line, at);
    if (!parseField(mass1, 4, out.mass1)) {
        return fault("the value of mass 1 is not a number as pexmoor writes it (like -2.9119e-001)", at);
    }
    at += mass1.size();
    if (!startsWith(line, at, " \t  ")) {
        return fault("expected a blank, a tab and two blanks after the value of mass 1", at);
    }
    at += 4;

    const std::string_view mass2 = fieldAt(line, at);
    if (!parseField(mass2, 4, out.mass2)) {
        return fault("the value of mass 2 is not a number as pexmoor writes it (like -2.9119e-001)", at);
    }
    at += mass2.size();
    if (line.substr(at) != " ") return fault("expected one blank and the line end after the value of mass 2", at);

    if (!out.time.finite) return fault("the time is not finite", 1);
    if (out.time.beyond) return fault("the time lies beyond the largest double, 1.79769e+308", 1);
    return {};
}

}  // namespace pexmoor::plot
