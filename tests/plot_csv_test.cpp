// The CSV: each spelling of the history files in its CSV form, and a data
// tool's reading of the CSV (a plain strtod of each field) gives the values
// the history reader took from the files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/csv_writer.h"
#include "plot/history_line.h"
#include "plot/record.h"
#include "plot_harness.h"

namespace pexmoor::plot {
namespace {

using testing::TempFolder;

// Compares two doubles and counts any NaN as equal to any NaN, because the CSV spells every
// not-a-number as "nan", so the indefinite, its twin and inf - inf all read back as a NaN whose
// sign and bits need not match; all other values must be exactly equal.
bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
}

// Splits on every comma with no quoting, starting from one empty field, so an empty row gives one
// field and a trailing comma gives an empty last field; the rows here never put a comma inside a
// field.
std::vector<std::string> splitCsv(const std::string& row)
{
    std::vector<std::string> fields(1);
    for (char c : row) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST(PlotCsv, EachSpellingAndItsCsvForm)
{
    struct Case {
        const char* name;
        const char* displacement;  // a line of rel_disp.out, without CR LF
        const char* acceleration;  // the line of accel.out at the same time
        const char* row;           // the CSV row, without CR LF
    };
    // The fourth CSV field is mass 2 less mass 1, as the header's "2-1" says: 0.3 - 0.1 gives 0.2,
    // -6.789e-07 - 1234.5 gives -1234.5000006789, -inf - inf gives -inf and inf - inf gives nan.
    // The subnormal read from -4.9407e-324 is written as -5e-324, which strtod reads back to the
    // same double.
    const Case cases[] = {
        {"first line of the metric example", " 0.00000e+000  \t -3.6891e-019 \t  2.2800e-019 ",
         " 0.00000e+000  \t 9.6582e-019 \t  -5.9691e-019 ", "0,-3.6891e-19,2.28e-19,5.9691e-19,9.6582e-19,-5.9691e-19"},
        {"deflection exact from the digits", " 1.00000e+000  \t 1.0000e-001 \t  3.0000e-001 ",
         " 1.00000e+000  \t -2.9119e-001 \t  3.1210e-001 ", "1,0.1,0.3,0.2,-0.29119,0.3121"},
        {"deflection across exponents", " 1.01650e+002  \t 1.2345e+003 \t  -6.7890e-007 ",
         " 1.01650e+002  \t 0.0000e+000 \t  1.0000e-005 ", "101.65,1234.5,-6.789e-07,-1234.5000006789,0,1e-05"},
        {"extremes of a double", " 2.00000e-002  \t 2.0000e+300 \t  -4.9407e-324 ",
         " 2.00000e-002  \t 1.7976e+308 \t  4.9407e-324 ", "0.02,2e+300,-5e-324,-2e+300,1.7976e+308,5e-324"},
        {"infinities", " 3.00000e-002  \t 1.#INFe+000 \t  -1.#INFe+000 ",
         " 3.00000e-002  \t -1.#INFe+000 \t  1.#INFe+000 ", "0.03,inf,-inf,-inf,-inf,inf"},
        {"indefinite and not-a-numbers", " 4.00000e-002  \t -1.#INDe+000 \t  1.#QNBe+000 ",
         " 4.00000e-002  \t -1.#QNBe+000 \t  1.0000e+000 ", "0.04,nan,nan,nan,nan,1"},
        {"infinity less infinity", " 5.00000e-002  \t 1.#INFe+000 \t  1.#INFe+000 ",
         " 5.00000e-002  \t 1.5000e+000 \t  -1.5000e+000 ", "0.05,inf,inf,nan,1.5,-1.5"},
    };

    TempFolder folder;
    companion::Outputs outputs;
    CsvWriter csv(outputs, outputs.addOutput(folder / "record.csv"));
    std::string message;
    // The writer is used only between open and commit, and the file is read only after commit
    // succeeds.
    ASSERT_TRUE(outputs.open(message)) << message;
    csv.header(unitsOf(kMetric));
    std::vector<HistoryLine> lines[2];
    std::vector<double> deflections;
    for (const Case& c : cases) {
        HistoryLine d, a;
        // A CR is added because the lines of the history files end in CR LF, and a null what means
        // the line parsed.
        ASSERT_EQ(parseHistoryLine(std::string(c.displacement) + "\r", d).what, nullptr) << c.name;
        ASSERT_EQ(parseHistoryLine(std::string(c.acceleration) + "\r", a).what, nullptr) << c.name;
        // The deflection is kept so that the fourth field is checked against the same value the
        // writer was given.
        deflections.push_back(study::writtenDeflection(d.mass1, d.mass2));
        csv.row(d, deflections.back(), a);
        lines[0].push_back(d);
        lines[1].push_back(a);
    }
    ASSERT_TRUE(outputs.commit(message)) << message;

    const std::string text = testing::readFile(folder / "record.csv");
    std::vector<std::string> rows;
    // Cuts the text at each CR LF, and any text after the last one is dropped, so the row count
    // below also requires every row, the last included, to end in CR LF.
    for (std::size_t from = 0, at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        rows.push_back(text.substr(from, at - from));
    }
    // The header plus one row for each case.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    EXPECT_EQ(rows[0],
              "time (sec),rel_disp mass 1 (m),rel_disp mass 2 (m),spring deflection 2-1 (m),"
              "accel mass 1 (m/sec^2),accel mass 2 (m/sec^2)");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const HistoryLine& d = lines[0][i];
        const HistoryLine& a = lines[1][i];
        EXPECT_EQ(rows[i + 1], cases[i].row);
        const std::vector<std::string> fields = splitCsv(rows[i + 1]);
        ASSERT_EQ(fields.size(), 6u);
        const double expected[6] = {d.time.value,   d.mass1.value, d.mass2.value,
                                    deflections[i], a.mass1.value, a.mass2.value};
        for (int f = 0; f < 6; ++f) {
            char* end = nullptr;
            const double read = std::strtod(fields[f].c_str(), &end);
            // strtod must use up the whole field, so each spelling, inf and nan included, reads as
            // a whole number to a plain reader.
            EXPECT_EQ(*end, '\0') << fields[f];
            EXPECT_TRUE(same(read, expected[f])) << "field " << f << ": " << fields[f];
            if (std::isinf(expected[f])) {
                EXPECT_EQ(std::signbit(read), std::signbit(expected[f]));
            }
        }
    }
}

// English units give inches and G, and a default Units gives "unit of the run" in each column
// except time. Each case uses a new folder and Outputs, so the file holds only the header and its
// CR LF.
TEST(PlotCsv, HeaderUnits)
{
    struct Case {
        Units units;
        const char* header;
    };
    const Case cases[] = {
        {unitsOf(kEnglish),
         "time (sec),rel_disp mass 1 (in),rel_disp mass 2 (in),spring deflection 2-1 (in),"
         "accel mass 1 (G),accel mass 2 (G)\r\n"},
        {Units{},
         "time (sec),rel_disp mass 1 (unit of the run),rel_disp mass 2 (unit of the run),"
         "spring deflection 2-1 (unit of the run),accel mass 1 (unit of the run),"
         "accel mass 2 (unit of the run)\r\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        companion::Outputs outputs;
        CsvWriter csv(outputs, outputs.addOutput(folder / "h.csv"));
        std::string message;
        ASSERT_TRUE(outputs.open(message)) << message;
        csv.header(c.units);
        ASSERT_TRUE(outputs.commit(message)) << message;
        EXPECT_EQ(testing::readFile(folder / "h.csv"), c.header);
    }
}

}  // namespace
}  // namespace pexmoor::plot
