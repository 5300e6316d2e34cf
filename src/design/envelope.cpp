/*
 * Builds the CSV table of the judged rows: `envelopeHeader` gives the column names once, and
 * `appendEnvelopeRow` appends one line per row in the same column order. Both read the same design
 * settings (envelope, bands, limits on spectra) to decide which columns exist, so the two
 * functions must be changed together or the rows stop lining up with the header.
 */
#include <limits>

#include "design/answer.h"
#include "study/table.h"

namespace pexmoor::design {

std::string envelopeHeader(const Design& design)
{
    std::string h = "row";
    // The row number is followed by one column per option that still varies.
    for (Parameter p : design.stillVaried()) h += std::string(",") + study::parameterName(p);
    for (int q = 0; q < kQuantityCount; ++q) {
        const std::string name = quantityName(static_cast<Quantity>(q));
        h += "," + name + "_worst";
        // Which of the --worst option's values gave it (over bands alone, none).
        if (design.enveloped()) h += "," + name + "_worst_at";
        // Where in each band the worst lies.
        for (const Band& b : design.question().bands) h += "," + name + "_worst_at_" + study::parameterName(b.option);
    }
    // Each spectrum limited: its smallest margin in dB and its frequency.
    for (const Limit& l : design.question().limits) {
        if (!isSpectrum(l.quantity)) continue;
        const std::string name = quantityName(l.quantity);
        h += "," + name + "_margin_db," + name + "_hz";
        if (design.enveloped()) h += "," + name + "_worst_at";
        for (const Band& b : design.question().bands) h += "," + name + "_worst_at_" + study::parameterName(b.option);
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
        if (design.enveloped()) {
            out += ',';
            // Rows that are not ok print NaN in the position columns, so no stale value appears.
            study::appendNumber(out, row.status == Status::Ok ? row.at[q] : std::numeric_limits<double>::quiet_NaN());
        }
        for (std::size_t k = 0; k < design.question().bands.size(); ++k) {
            out += ',';
            study::appendNumber(out,
                                row.status == Status::Ok ? row.bandAt[q][k] : std::numeric_limits<double>::quiet_NaN());
        }
    }
    constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
    for (const Limit& l : design.question().limits) {
        if (!isSpectrum(l.quantity)) continue;
        const int q = l.quantity;
        // A magnitude below zero, like a row that is not ok, prints NaN for the margin, the
        // frequency and the positions.
        const bool known = row.status == Status::Ok && row.magnitude[q] >= 0.0;
        out += ',';
        study::appendNumber(out, known ? marginDb(row.magnitude[q]) : kNoValue);
        out += ',';
        study::appendNumber(out, known ? row.hz[q] : kNoValue);
        if (design.enveloped()) {
            out += ',';
            study::appendNumber(out, known ? row.at[q] : kNoValue);
        }
        for (std::size_t k = 0; k < design.question().bands.size(); ++k) {
            out += ',';
            study::appendNumber(out, known ? row.bandAt[q][k] : kNoValue);
        }
    }
    out += ',';
    out += study::statusText(row.status);
    // The meets column prints `-` for a row that is not ok, and otherwise `yes` or `no` from
    // `row.meets`.
    if (!design.question().limits.empty()) out += row.status != Status::Ok ? ",-" : row.meets ? ",yes" : ",no";
    out += '\n';
}

}  // namespace pexmoor::design
