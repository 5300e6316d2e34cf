// The sweep's peaks are pexmoor's: for each case, pexmoor runs on the same
// answers in a fresh folder, and each mass's largest and smallest value in
// the sweep's table, rendered as the history files render it, is the extreme
// the files show, on the line of the time the table gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/number_format.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

// Formats a value with the library's exponent or fixed renderer into a buffer of kMaxNumberText,
// keeps the n characters it reports, and drops the leading spaces of the field width, so the text
// compares word for word with words read by >> from pexmoor's files.
std::string rendered(double value, int width, int precision, bool exponent = true)
{
    char text[kMaxNumberText];
    const std::size_t n =
        exponent ? renderExponent(text, value, width, precision) : renderFixed(text, value, width, precision);
    std::string s(text, n);
    return s.substr(s.find_first_not_of(' '));
}

// One line of a history file split at whitespace: the time and the two masses' values, kept as
// text so the checks compare the digits as the file wrote them.
struct HistoryLine {
    std::string time, value[2];
};

std::vector<HistoryLine> readHistory(const std::filesystem::path& file)
{
    std::vector<HistoryLine> lines;
    std::ifstream in(file, std::ios::binary);
    // Every line becomes one entry, even one with fewer than three words, whose missing words stay
    // empty; so the entry count is the file's line count, which the test compares with nt.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        HistoryLine h;
        words >> h.time >> h.value[0] >> h.value[1];
        lines.push_back(h);
    }
    return lines;
}

// The largest and the smallest value of a column, as the file writes them.
void fileExtremes(const std::vector<HistoryLine>& lines, int mass, std::string& largest, std::string& smallest)
{
    // Starting from the infinities lets the first line set both extremes. The strict comparisons
    // keep the earliest line on a tie, and only the text of that line is returned. With no lines,
    // largest and smallest are left unchanged.
    double hi = -HUGE_VAL, lo = HUGE_VAL;
    for (const HistoryLine& h : lines) {
        const double v = std::strtod(h.value[mass].c_str(), nullptr);
        if (v > hi) hi = v, largest = h.value[mass];
        if (v < lo) lo = v, smallest = h.value[mass];
    }
}

// at() throws if the table has no such column; strtod reads "nan" as NaN and any unreadable text
// as 0.
double number(const std::map<std::string, std::string>& row, const std::string& column)
{
    return std::strtod(row.at(column).c_str(), nullptr);
}

// The value of "name = <number>" in pexmoor's results file.
std::string reported(const std::string& results, const std::string& name)
{
    // The leading space keeps a name from matching the tail of a longer name. An absent name gives
    // an empty word, so the comparison fails and shows the sweep's rendering.
    const std::size_t at = results.find(" " + name + " = ");
    if (at == std::string::npos) return "";
    // at is the leading space, and " " plus " = " is 4 characters; for "fn1" the read starts 7
    // characters on, just past "= ". >> then skips blanks and takes the first word.
    std::istringstream in(results.substr(at + name.size() + 4));
    std::string word;
    in >> word;
    return word;
}

// One system given twice: as sweep options and as pexmoor's answer line. status is the table's
// expected status column.
struct Case {
    const char* name;
    std::vector<std::string> sweep;  // the sweep's options
    std::string answers;             // pexmoor's answers for the same case
    const char* status;
};

// The answers are m11 m12 m22 k11 k12 k22, two damping ratios, the duration and the amplitude,
// after a leading 2 for the metric cases and 1 for the English ones. A chain becomes its matrices:
// k1 5000 and k2 2000 give k11 7000, k12 -2000, k22 2000. 7.3ms becomes 0.0073 and 2g becomes
// 19.6133.
const Case kCases[] = {
    {"metric chain, pulse ending on a step",
     {"--m1", "1", "--k1", "1", "--m2", "1", "--k2", "1", "--zeta", "0.05", "--dur", "1", "--amp", "1"},
     "2 1 0 1 2 -1 1 0.05 0.05 1 1",
     "ok"},
    {"metric chain, pulse ending between steps",
     {"--m1", "1", "--k1", "1", "--m2", "1", "--k2", "1", "--zeta", "0.05", "--dur", "900ms", "--amp", "1"},
     "2 1 0 1 2 -1 1 0.05 0.05 0.9 1",
     "ok"},
    {"English matrix form, the README's worked case",
     {"--english", "--m11", "200", "--m12", "0", "--m22", "50", "--k11", "7000", "--k12", "-2000", "--k22", "2000",
      "--zeta", "0.05", "--dur", "0.011", "--amp", "30"},
     "1 200 0 50 7000 -2000 2000 0.05 0.05 0.011 30",
     "ok"},
    {"English chain form, amplitude in G, duration in ms",
     {"--english", "--m1", "200", "--k1", "5000", "--m2", "50", "--k2", "2000", "--zeta1", "0.05", "--zeta2", "0.02",
      "--dur", "11ms", "--amp", "30g"},
     "1 200 0 50 7000 -2000 2000 0.05 0.02 0.011 30",
     "ok"},
    {"metric matrix form with m12, amplitude in G",
     {"--m11", "3",    "--m12",   "0.4",  "--m22",   "1.5",  "--k11", "5000",  "--k12", "-1200",
      "--k22", "1500", "--zeta1", "0.03", "--zeta2", "0.08", "--dur", "7.3ms", "--amp", "2g"},
     "2 3 0.4 1.5 5000 -1200 1500 0.03 0.08 0.0073 19.6133",
     "ok"},
    {"English with m12, a pulse longer than the period of mode 1",
     {"--english", "--m11", "100", "--m12", "-7", "--m22", "30", "--k11", "9000", "--k12", "-3000", "--k22", "3000",
      "--zeta", "0.1", "--dur", "0.4", "--amp", "-5"},
     "1 100 -7 30 9000 -3000 3000 0.1 0.1 0.4 -5",
     "ok"},
    {"critical damping: not finite from the first step",
     {"--m1", "1", "--k1", "1", "--m2", "1", "--k2", "1", "--zeta", "1", "--dur", "1", "--amp", "1"},
     "2 1 0 1 2 -1 1 1 1 1 1",
     "not finite"},
};

TEST(SweepPeaks, AreTheExtremesOfPexmoorsFiles)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Separate folders keep the sweep's files apart from the files pexmoor writes.
        TempFolder sweepFolder, runFolder;
        std::vector<std::string> args = c.sweep;
        args.insert(args.end(), {"--threads", "1"});
        const ChildRun sweep = runSweep(sweepFolder.path, args);
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        Table table;
        ASSERT_TRUE(readTable(sweep.out, table)) << sweep.out;
        ASSERT_EQ(table.rows.size(), 1u) << sweep.out;
        const auto& row = table.rows[0];
        // Each case must reach the expected status before anything is compared with pexmoor's
        // files.
        ASSERT_EQ(row.at("status"), c.status) << sweep.out;

        // Every case here expects pexmoor to exit with status 255, including the case that is not
        // finite.
        ASSERT_EQ(runPexmoor(runFolder, c.answers).status, 255);
        const std::vector<HistoryLine> d = readHistory(runFolder / "rel_disp.out");
        const std::vector<HistoryLine> a = readHistory(runFolder / "accel.out");
        const std::string results = readFile(runFolder / "quelby.out");

        // The frequencies, the step and the count as pexmoor has them.
        EXPECT_EQ(rendered(number(row, "fn1"), 14, 4, false), reported(results, "fn1"));
        // The frequencies are written in fixed form, 14 wide with 4 decimals, as the results file
        // prints them.
        EXPECT_EQ(rendered(number(row, "fn2"), 14, 4, false), reported(results, "fn2"));
        ASSERT_EQ(static_cast<std::size_t>(std::stol(row.at("nt"))), d.size());
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(rendered(number(row, "dt"), 12, 5), d[1].time);

        // When the case is not finite, the peak and gain columns are "nan" and the file's first
        // displacement holds a '#'. The peak checks are skipped because the file has no finite
        // values to compare.
        if (std::string(c.status) != "ok") {
            for (const char* column : {"disp1_max", "defl_min_t", "acc2_max", "gain1", "gain2"}) {
                EXPECT_EQ(row.at(column), "nan") << column;
            }
            EXPECT_NE(d[0].value[0].find('#'), std::string::npos) << "the file shows " << d[0].value[0];
            continue;
        }
        // Each quantity names its table column prefix, the history file holding it, and which of
        // the two value columns is its mass.
        const struct {
            const char* column;
            const std::vector<HistoryLine>* file;
            int mass;
        } quantities[] = {{"disp1", &d, 0}, {"disp2", &d, 1}, {"acc1", &a, 0}, {"acc2", &a, 1}};
        for (const auto& q : quantities) {
            std::string largest, smallest;
            fileExtremes(*q.file, q.mass, largest, smallest);
            const std::string prefix = q.column;
            for (const auto& [which, extreme] : {std::pair{"_max", largest}, std::pair{"_min", smallest}}) {
                const double value = number(row, prefix + which);
                const double time = number(row, prefix + which + "_t");
                // The table's double, rendered 10 wide with 4 decimals as the history files write
                // values, must be the file's extreme text.
                EXPECT_EQ(rendered(value, 10, 4), extreme) << prefix + which;
                // The line of that time shows the same extreme.
                const long step = std::lround(time / number(row, "dt"));
                // Both bounds are checked before indexing, so a time outside the record fails
                // instead of reading past the vector.
                ASSERT_GE(step, 0);
                ASSERT_LT(static_cast<std::size_t>(step), q.file->size()) << prefix + which;
                EXPECT_EQ((*q.file)[step].time, rendered(time, 12, 5)) << prefix + which;
                EXPECT_EQ((*q.file)[step].value[q.mass], extreme) << prefix + which;
            }
        }
        // The deflection from the doubles against the difference of the
        // files' digits: within one unit in the last digit of the larger
        // displacement.
        double most = 0.0, hi = -HUGE_VAL, lo = HUGE_VAL;
        for (const HistoryLine& h : d) {
            // The deflection is mass 2 minus mass 1, taken from the digits the file wrote. most
            // tracks the largest displacement magnitude so that the tolerance can be scaled to it.
            const double d1 = std::strtod(h.value[0].c_str(), nullptr), d2 = std::strtod(h.value[1].c_str(), nullptr);
            most = std::max({most, std::fabs(d1), std::fabs(d2)});
            hi = std::max(hi, d2 - d1);
            lo = std::min(lo, d2 - d1);
        }
        // The files keep 4 digits after the point in exponent form, so one unit in the last digit
        // is 1e-4 of the leading power of ten. For a largest displacement of 0.0237, floor(log10)
        // is -2, which gives 1e-6.
        const double lastDigit = 1e-4 * std::pow(10.0, std::floor(std::log10(most)));
        EXPECT_NEAR(number(row, "defl_max"), hi, lastDigit);
        EXPECT_NEAR(number(row, "defl_min"), lo, lastDigit);
        // The shock amplification: the largest |acceleration| over |amp|.
        const double amp = std::fabs(number(row, "amp"));
        EXPECT_NEAR(number(row, "gain2") * amp,
                    std::max(std::fabs(number(row, "acc2_max")), std::fabs(number(row, "acc2_min"))), 1e-12 * amp);
    }
}

// The list 0.1,20000 for k2 gives two rows. Each row has k11 = k1 + k2, k12 = -k2, k22 = k2 and
// m12 = 0. 20g appears as the double's full digits, and 11ms appears as 0.011.
TEST(SweepPeaks, ChainFormGivesTheMatricesOfTheChain)
{
    TempFolder folder;
    const ChildRun sweep = runSweep(folder.path, {"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "0.1,20000",
                                                  "--zeta", "0.05", "--dur", "11ms", "--amp", "20g"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    Table table;
    ASSERT_TRUE(readTable(sweep.out, table));
    ASSERT_EQ(table.rows.size(), 2u);
    const std::vector<std::string> columns = {"m1",  "k1",  "m2",  "k2",  "m11", "m12",
                                              "m22", "k11", "k12", "k22", "amp", "dur"};
    const std::vector<std::vector<std::string>> expected = {
        // k11 = k1 + k2 rounded once: 400000.1
        {"40", "4e+05", "12", "0.1", "40", "0", "12", "400000.1", "-0.1", "0.1", "196.13299999999998", "0.011"},
        {"40", "4e+05", "12", "20000", "40", "0", "12", "420000", "-20000", "20000", "196.13299999999998", "0.011"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            EXPECT_EQ(table.rows[i].at(columns[k]), expected[i][k]) << "case " << i + 1 << ", " << columns[k];
        }
    }
}

// Durations that give no usable record still produce a table row, with the status and step count
// recorded and the peak columns "nan".
TEST(SweepPeaks, RecordsWithoutStepsAreTabulated)
{
    struct Case {
        std::vector<std::string> pulse;
        const char* status;
        const char* nt;
    };
    const Case cases[] = {
        {{"--dur", "0"}, "no steps", "0"},
        {{"--dur", "-1"}, "no steps", "-10"},  // a negative step: pexmoor's count is negative too
        // a million seconds of pulse in steps of a thousandth of a second
        {{"--dur", "1e6"}, "refused", "0"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // A fixed matrix-form system is used, with only the pulse duration appended last, so that
        // the duration alone decides the status.
        std::vector<std::string> args = {"--m11", "1",    "--m12", "0",   "--m22",  "1",    "--k11", "2e6",
                                         "--k12", "-1e6", "--k22", "1e6", "--zeta", "0.05", "--amp", "1"};
        args.insert(args.end(), c.pulse.begin(), c.pulse.end());
        const ChildRun sweep = runSweep(folder.path, args);
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        Table table;
        ASSERT_TRUE(readTable(sweep.out, table));
        ASSERT_EQ(table.rows.size(), 1u);
        // c.pulse[1] is the duration text, which tells the three cases apart in a failure message.
        EXPECT_EQ(table.rows[0].at("status"), c.status) << c.pulse[1];
        EXPECT_EQ(table.rows[0].at("nt"), c.nt) << c.pulse[1];
        EXPECT_EQ(table.rows[0].at("acc1_max"), "nan") << c.pulse[1];
    }
}

}  // namespace
}  // namespace pexmoor::sweep::testing
