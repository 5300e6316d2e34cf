/*
 * Writes the CSV header and one row per history line into one output, building each row in a stack
 * buffer before a single write.
 */
#include "plot/csv_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pexmoor::plot {

std::size_t formatCsvNumber(char* out, double value)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(out, "-inf", 4);
            return 4;
        }
        std::memcpy(out, "inf", 3);
        return 3;
    }
    // 0 and -0 alike: the history files never write a signed zero.
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    // to_chars gives the shortest form that reads back exactly, and 32 bytes hold any double;
    // -1.2345678901234567e-308 takes 24.
    return static_cast<std::size_t>(std::to_chars(out, out + 32, value).ptr - out);
}

void CsvWriter::header(const Units& units)
{
    const bool known = units.known;
    // Without known units the header still names every column, with placeholder text for the unit.
    const std::string d = known ? units.displacement : "unit of the run";
    const std::string a = known ? units.acceleration : "unit of the run";
    outputs_.write(output_, "time (sec),rel_disp mass 1 (" + d + "),rel_disp mass 2 (" + d +
                                "),spring deflection 2-1 (" + d + "),accel mass 1 (" + a + "),accel mass 2 (" + a +
                                ")\r\n");
}

void CsvWriter::row(const HistoryLine& displacement, double deflection, const HistoryLine& acceleration)
{
    // Six numbers of at most 32 bytes, five commas and CR LF take at most 199 bytes.
    char text[6 * 33 + 2];
    char* at = text;
    const double values[6] = {displacement.time.value,  displacement.mass1.value, displacement.mass2.value, deflection,
                              acceleration.mass1.value, acceleration.mass2.value};
    for (double v : values) {
        // The comma goes before every value but the first.
        if (at != text) *at++ = ',';
        at += formatCsvNumber(at, v);
    }
    *at++ = '\r';
    *at++ = '\n';
    outputs_.write(output_, std::string_view(text, static_cast<std::size_t>(at - text)));
}

}  // namespace pexmoor::plot
