#include "plot/peak_table.h"

#include <cstdarg>
#include <cstdio>

#include "numeric/number_format.h"
#include "record/formats.h"

namespace pexmoor::plot {
namespace {

struct Row {
    Curve curve;
    const char* file;
    const char* quantity;
    bool displacement;
};
// Names without blanks and a "-" where a row has no file, so that every row
// splits on blanks into the same seven fields.
constexpr Row kRows[] = {
    {kDisplacement1, kDisplacementFileName, "mass_1", true},
    {kDisplacement2, kDisplacementFileName, "mass_2", true},
    {kDeflection, "-", "spring_2-1", true},
    {kAcceleration1, kAccelerationFileName, "mass_1", false},
    {kAcceleration2, kAccelerationFileName, "mass_2", false},
};
constexpr const char* kRowFormat = "%-14s%-12s%-9s%-17s%-15s%-17s%s";

// The deflection is no file's own: it gets the files' form, %10.4e.
std::string valueText(const Extreme& e)
{
    if (e.text[0] != '\0') return e.text;
    char text[kMaxNumberText + 1];
    const std::size_t n = renderExponent(text, e.value, kValueWidth, kValuePrecision);
    return std::string(text, n);
}

// One line of the table, without trailing blanks, with its line end.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string result = text;
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result + "\n";
}

}  // namespace

std::string peakTable(const Record& record, const Units& units, const std::string& folder)
{
    const bool known = units.known;
    std::string table = "Record in " + folder + "\n";
    if (record.lines == 1) {
        table += line("1 line, at %s sec", record.firstTime);
    } else {
        table += line("%lld lines, time step %s sec, from %s to %s sec", static_cast<long long>(record.lines),
                      record.timeStep, record.firstTime, record.lastTime);
    }
    table += known ? line("Units: %s, as quelby.out gives them", units.system == kEnglish ? "English" : "metric")
                   : std::string("Units: those of the run (in or m, G or m/sec^2): quelby.out not readable\n");
    table += "\n";
    table += line(kRowFormat, "file", "quantity", "unit", "largest", "largest_time", "smallest", "smallest_time");
    for (const Row& row : kRows) {
        const CurveSummary& c = record.curves[row.curve];
        const char* unit = !known ? "run's" : row.displacement ? units.displacement : units.acceleration;
        if (c.anyNonFinite) {
            // Both extremes are undefined from that time on.
            table += line(kRowFormat, row.file, row.quantity, unit, "not_finite_from", c.nonFiniteFrom,
                          "not_finite_from", c.nonFiniteFrom);
        } else {
            table += line(kRowFormat, row.file, row.quantity, unit, valueText(c.largest).c_str(), c.largest.time,
                          valueText(c.smallest).c_str(), c.smallest.time);
        }
    }
    return table;
}

}  // namespace pexmoor::plot
