// pexmoor-plot end to end: pexmoor runs in a fresh folder, then the
// companion draws, tabulates and exports the record. The peaks are checked
// against extremes the test finds in the files itself, the picture is
// checked as XML and rendered by a real SVG renderer, and every kind of bad
// input ends with a message, a failure status and no picture.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/version.h"
#include "plot/svg_writer.h"
#include "plot_harness.h"
#include "plot_png.h"

namespace pexmoor::plot::testing {
namespace {

namespace fs = std::filesystem;

// Runs pexmoor in fresh temporary folders, or writes history files in its format by hand, then
// runs pexmoor-plot on them and checks its standard output, standard error, exit status and the
// files it leaves behind. The helpers work in pairs: scanHistory finds each column's extremes
// straight from the files, and peakWords and lineStarting pull the matching row out of the printed
// peak table so the two can be compared as text. Pictures are checked by rendering them to PNG
// with rsvg-convert, decoding them, and counting with columnsShowing the pixel columns where a
// curve's colour appears. Each test makes its own TempFolder, so no state passes between tests.
// The first word of the pexmoor answers picks the units: the metric and English cases differ only
// there.
const std::string kMetric = "2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0";
const std::string kEnglish = "1 1 0 1 2 -1 1 0.05 0.05 1.0 1.0";
const std::string kLongRecord = "2 1 0 0.001 1001 -1000 1000 0.05 0.05 0.5 1";

// Runs the shell's "command -v" and takes exit status 0 as found. The tool name goes into the
// command unquoted, so it must be a single plain word.
bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Splits on any whitespace. Tabs and the CR of a CRLF line end count as whitespace, so a history
// line written with mixed separators still gives exactly three words.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> list;
    for (std::string w; in >> w;) list.push_back(w);
    return list;
}

// The line of `text` that begins with `start`.
std::string lineStarting(const std::string& text, const std::string& start)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 looks only at the start of the line, so this is a prefix test and
        // cannot match a later occurrence.
        if (line.rfind(start, 0) == 0) return line;
    }
    // An empty result makes peakWords return no words, so the comparison fails with the whole
    // output printed instead of crashing.
    return "";
}

// Extremes of one column, found here with strtod and the files' own texts.
struct Found {
    // Starting at -HUGE_VAL and HUGE_VAL means the first value read replaces both. The updates use
    // strict comparisons, so on a tie the earliest line's text and time are kept.
    double largest = -HUGE_VAL, smallest = HUGE_VAL;
    // These are the fields exactly as the file spells them, so they can be compared with the table
    // word for word, with no reformatting.
    std::string largestText, largestTime, smallestText, smallestTime;
};

struct FileExtremes {
    // Counts every line read, including one that was malformed and stopped the scan.
    long lines = 0;
    std::string secondTime;
    // Index 0 holds the file's second column (mass 1), index 1 its third column (mass 2).
    Found mass[2];
    std::vector<double> values[2];  // kept for the deflection
};

// Reads a history file line by line, taking the first field as the time and the next two as the
// two masses. Each value is parsed with strtod and the file's own text for it is kept. If a line
// does not have exactly three fields, a non-fatal failure is reported and the scan stops. When
// keepValues is set, every parsed value is also stored in line order, so the deflection can be
// computed afterwards.
FileExtremes scanHistory(const fs::path& file, bool keepValues)
{
    FileExtremes e;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        ++e.lines;
        std::vector<std::string> fields = words(line);
        if (fields.size() != 3) {
            ADD_FAILURE() << file << " line " << e.lines << ": " << line;
            break;
        }
        if (e.lines == 2) e.secondTime = fields[0];
        for (int m = 0; m < 2; ++m) {
            // Passing a null end pointer means no parse errors are detected; a field that is not a
            // number reads as 0.
            const double v = std::strtod(fields[m + 1].c_str(), nullptr);
            Found& f = e.mass[m];
            // The comma operator lets one if update the value, its text and its time together.
            if (v > f.largest) f.largest = v, f.largestText = fields[m + 1], f.largestTime = fields[0];
            if (v < f.smallest) f.smallest = v, f.smallestText = fields[m + 1], f.smallestTime = fields[0];
            if (keepValues) e.values[m].push_back(v);
        }
    }
    return e;
}

// The last four words of a table row: largest, its time, smallest, its time.
std::vector<std::string> peakWords(const std::string& table, const std::string& rowStart)
{
    std::vector<std::string> w = words(lineStarting(table, rowStart));
    // Fewer than four words means the row is missing or truncated. The empty vector then fails the
    // caller's comparison.
    if (w.size() < 4) return {};
    // Only the last four words are taken, so the row label, which contains spaces, and the unit
    // column have no effect on which words are compared.
    return std::vector<std::string>(w.end() - 4, w.end());
}

// Counts the pixel columns inside a panel that show a colour.
int columnsShowing(const Image& image, const PanelBox& box, const char* hex)
{
    // hex has the form "#rrggbb": the pairs at offsets 1, 3 and 5 are red, green and blue in base
    // 16.
    const int r = std::stoi(std::string(hex + 1, 2), nullptr, 16);
    const int g = std::stoi(std::string(hex + 3, 2), nullptr, 16);
    const int b = std::stoi(std::string(hex + 5, 2), nullptr, 16);
    // Page units are converted to pixels, so the panel boxes work at any render width.
    const double sx = image.width / kPageWidth, sy = image.height / kPageHeight;
    int count = 0;
    // The 4-pixel inset on each side keeps the panel frame and axis lines out of the count.
    for (int x = static_cast<int>(box.left * sx) + 4; x < static_cast<int>(box.right * sx) - 4; ++x) {
        for (int y = static_cast<int>(box.top * sy) + 4; y < static_cast<int>(box.bottom * sy) - 4; ++y) {
            const std::uint8_t* p = image.at(x, y);
            // A tolerance of 40 per channel accepts anti-aliased edge pixels as the curve's
            // colour.
            if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40) {
                ++count;
                // Stopping at the first match makes the count one per pixel column, not one per
                // pixel.
                break;
            }
        }
    }
    return count;
}

TEST(PlotEndToEnd, RunsOfPexmoorDrawnTabulatedAndExported)
{
    // Both tools run as child processes, so the test stops here with an install hint if either is
    // not on the PATH.
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    ASSERT_TRUE(onPath("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    struct Case {
        const char* name;
        std::string answers;
        const char* units;  // as the table names them
        long lines;
    };
    // Each case's line count is what the run must produce. The long record, at over a million
    // lines, exercises memory use.
    const Case cases[] = {
        {"metric worked example", kMetric, "metric", 10166},
        {"English worked example", kEnglish, "English", 607},
        {"long record", kLongRecord, "metric", 1001000},
    };
    long longRecordPeak = 0, shortRecordPeak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Each case expects pexmoor to finish with status 255.
        ASSERT_EQ(runPexmoor(folder, c.answers).status, 255);
        const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"});
        ASSERT_EQ(plot.status, 0) << plot.err;
        EXPECT_EQ(plot.err, "");
        // Only the long record and the 607-line English run feed the memory comparison made after
        // the loop.
        if (c.lines > 1000000) longRecordPeak = plot.peakKilobytes;
        if (c.lines < 1000) shortRecordPeak = plot.peakKilobytes;

        // The table against the extremes found here in the files.
        const FileExtremes d = scanHistory(folder / "rel_disp.out", true);
        const FileExtremes a = scanHistory(folder / "accel.out", false);
        // The line count is asserted first, since the summary line and the CSV check both depend
        // on it.
        ASSERT_EQ(d.lines, c.lines);
        EXPECT_NE(plot.out.find(std::to_string(c.lines) + " lines, time step " + d.secondTime + " sec"),
                  std::string::npos)
            << plot.out;
        EXPECT_NE(plot.out.find(std::string("Units: ") + c.units), std::string::npos) << plot.out;
        // The labels include the table's exact spacing, because lineStarting matches them as
        // prefixes.
        const std::pair<const char*, const Found*> rows[] = {
            {"rel_disp.out  mass_1", &d.mass[0]},
            {"rel_disp.out  mass_2", &d.mass[1]},
            {"accel.out     mass_1", &a.mass[0]},
            {"accel.out     mass_2", &a.mass[1]},
        };
        for (const auto& [row, found] : rows) {
            EXPECT_EQ(peakWords(plot.out, row), (std::vector<std::string>{found->largestText, found->largestTime,
                                                                          found->smallestText, found->smallestTime}))
                << row << "\n"
                << plot.out;
        }
        // The deflection is mass 2 minus mass 1 on each line, worked out from the parsed doubles.
        // No file holds it as text, so it is compared within a tolerance rather than word for
        // word.
        double deflectionMax = -HUGE_VAL, deflectionMin = HUGE_VAL;
        for (std::size_t i = 0; i < d.values[0].size(); ++i) {
            deflectionMax = std::max(deflectionMax, d.values[1][i] - d.values[0][i]);
            deflectionMin = std::min(deflectionMin, d.values[1][i] - d.values[0][i]);
        }
        const std::vector<std::string> spring = peakWords(plot.out, "-             spring_2-1");
        ASSERT_EQ(spring.size(), 4u) << plot.out;
        // The allowed difference is 6e-5 times the expected value's magnitude. For a peak of 0.5,
        // for example, that is 3e-5.
        EXPECT_NEAR(std::strtod(spring[0].c_str(), nullptr), deflectionMax, 6e-5 * std::fabs(deflectionMax));
        EXPECT_NEAR(std::strtod(spring[2].c_str(), nullptr), deflectionMin, 6e-5 * std::fabs(deflectionMin));

        // The CSV: a header and one row per line.
        std::ifstream csv(folder / "record.csv", std::ios::binary);
        // The count includes the header line, which is why the expected value is one more than the
        // record's lines.
        long rows_ = 0;
        for (std::string line; std::getline(csv, line);) ++rows_;
        EXPECT_EQ(rows_, c.lines + 1);

        // Well-formed XML, and drawn by a real renderer with every curve in its panel.
        const std::string svg = (folder / "histories.svg").string();
        // xmllint exits with 0 only for a well-formed document.
        EXPECT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
        const std::string png = (folder / "histories.png").string();
        // A fixed pixel width makes the scale in columnsShowing the same for every case.
        ASSERT_EQ(std::system(("rsvg-convert -w 2376 -o " + png + " " + svg).c_str()), 0);
        Image image;
        std::string why;
        ASSERT_TRUE(decodePng(readFile(png), image, why)) << why;
        const std::pair<PanelBox, std::vector<Curve>> panels[] = {
            {kDisplacementPanel, {kDisplacement1, kDisplacement2, kDeflection}},
            {kAccelerationPanel, {kAcceleration1, kAcceleration2}},
        };
        for (const auto& [box, curves] : panels) {
            // The panel's width in pixels. Each curve must appear in at least three tenths of it;
            // for example, 1000 pixels requires 300 columns.
            const int width = static_cast<int>((box.right - box.left) * image.width / kPageWidth);
            for (Curve curve : curves) {
                EXPECT_GE(columnsShowing(image, box, kCurveColour[curve]), width * 3 / 10)
                    << "curve " << curve << " in the panel at " << box.top;
            }
        }
    }
    // Memory does not grow with the record: the million lines' five curves
    // alone would take 40 MB as doubles. Measured against the shortest
    // record's, so that a sanitizer's own memory is not counted.
    EXPECT_GT(longRecordPeak, 0);
    EXPECT_GT(shortRecordPeak, 0);
    // The limit is 24 MB (24*1024 kB) above the short record's peak, which is less than the 40 MB
    // the curves alone would need.
    EXPECT_LT(longRecordPeak - shortRecordPeak, 24 * 1024)
        << "peak memory of the long record " << longRecordPeak << " kB, of the short one " << shortRecordPeak << " kB";
}

// A history line as pexmoor writes it, from the three texts of its fields.
std::string historyLine(const std::string& t, const std::string& m1, const std::string& m2)
{
    // Puts a leading blank, a mix of spaces and tabs between the fields, and a CRLF line end on
    // each line, so the reader's tolerance of separators is exercised.
    return " " + t + "  \t " + m1 + " \t  " + m2 + " \r\n";
}

// pexmoor's exponent form for a finite value: d.dddde+ddd.
std::string exponentForm(double v, int decimals)
{
    char text[64];
    // printf writes at least two exponent digits, for example 0.5 with 5 decimals gives
    // "5.00000e-01".
    std::snprintf(text, sizeof text, "%.*e", decimals, v);
    std::string s = text;
    const std::size_t e = s.find('e');
    // When the exponent has just two digits (four characters from the e onwards), a 0 is inserted
    // after its sign, so "5.00000e-01" becomes "5.00000e-001". A three-digit exponent such as
    // e+308 is left as it is.
    if (s.size() - e == 4) s.insert(e + 2, "0");
    return s;
}

TEST(PlotEndToEnd, ValuesThatAreNotFinite)
{
    // Mass 2 overflows half-way through the record; its deflection with it.
    TempFolder folder;
    std::string displacement, acceleration;
    for (int i = 0; i < 100; ++i) {
        const std::string t = exponentForm(i * 0.01, 5);
        const std::string m2 = i < 50 ? exponentForm(std::sin(i * 0.1), 4) : i % 2 ? "1.#INFe+000" : "-1.#INDe+000";
        displacement += historyLine(t, exponentForm(std::cos(i * 0.1), 4), m2);
        acceleration += historyLine(t, exponentForm(-std::cos(i * 0.1), 4), exponentForm(0.5, 4));
    }
    writeFile(folder / "rel_disp.out", displacement);
    writeFile(folder / "accel.out", acceleration);
    const ChildRun plot = runPlot(folder.path);
    ASSERT_EQ(plot.status, 0) << plot.err;
    // Both the largest and the smallest column give way to the time at which values first stop
    // being finite, here 0.5 written in exponent form.
    const std::vector<std::string> fromHalfway = {"not_finite_from", "5.00000e-001", "not_finite_from", "5.00000e-001"};
    EXPECT_EQ(peakWords(plot.out, "rel_disp.out  mass_2"), fromHalfway) << plot.out;
    EXPECT_EQ(peakWords(plot.out, "-             spring_2-1"), fromHalfway);
    // Mass 1 stays finite throughout, so its row must not be marked.
    EXPECT_EQ(lineStarting(plot.out, "rel_disp.out  mass_1").find("not_finite"), std::string::npos);
    EXPECT_NE(plot.out.find("Units: those of the run"), std::string::npos);  // no quelby.out
    const std::string svg = readFile(folder / "histories.svg");
    EXPECT_NE(svg.find("mass 2, deflection not finite from 0.5 sec on"), std::string::npos);
    EXPECT_NE(svg.find("relative displacement (unit of the run)"), std::string::npos);

    // Not finite throughout: a picture that says so and has no curve, status 0.
    TempFolder singular;
    // These answers make pexmoor write a record whose values are not finite from the start, still
    // with status 255.
    ASSERT_EQ(runPexmoor(singular, "2 0 0 0 0 0 0 0.05 0.05 1 1").status, 255);
    const ChildRun all = runPlot(singular.path);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(peakWords(all.out, "accel.out     mass_1"),
              (std::vector<std::string>{"not_finite_from", "0.00000e+000", "not_finite_from", "0.00000e+000"}));
    const std::string picture = readFile(singular / "histories.svg");
    EXPECT_NE(picture.find("mass 1, mass 2, deflection not finite from 0 sec on"), std::string::npos);
    EXPECT_NE(picture.find("no finite values to draw"), std::string::npos);
    // With no <path element in the picture, no curve was drawn.
    EXPECT_EQ(picture.find("<path"), std::string::npos);
}

// The CSV's rows split into fields, without the header.
std::vector<std::vector<std::string>> csvRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    // The header line is read and discarded.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Starting with one empty field means a line with n commas gives n+1 fields, and empty
        // fields are kept.
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == ',')
                fields.emplace_back();
            else if (c != '\r')
                fields.back() += c;
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST(PlotEndToEnd, LargestValuesAreFinite)
{
    // pexmoor writes a value just below the largest double as 1.7977e+308,
    // beyond the doubles: it is the largest double, never an infinity. The
    // deflection between two such values of opposite sign does overflow.
    TempFolder folder;
    const std::string kLargest = "1.7977e+308";
    std::string displacement, acceleration;
    for (int i = 0; i < 100; ++i) {
        const std::string t = exponentForm(i * 0.01, 5);
        std::string d1 = exponentForm(std::sin(i * 0.1), 4), d2 = exponentForm(0.5, 4);
        std::string a2 = exponentForm(std::cos(i * 0.1), 4);
        // Row 30 puts the largest double in mass 1 and 1e300 in mass 2, so the deflection there is
        // finite and negative. Row 80 puts -largest in mass 1 and +largest in mass 2, and that
        // difference overflows.
        if (i == 30) d1 = kLargest;
        if (i == 60 || i == 80) d1 = "-" + kLargest;
        if (i == 30) d2 = "1.0000e+300";
        if (i == 80) d2 = kLargest;
        if (i == 50) a2 = kLargest;
        if (i == 70) a2 = "-" + kLargest;
        displacement += historyLine(t, d1, d2);
        acceleration += historyLine(t, exponentForm(0.25, 4), a2);
    }
    writeFile(folder / "rel_disp.out", displacement);
    writeFile(folder / "accel.out", acceleration);
    const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    // The smallest value is expected at 0.6 s (row 60) even though row 80 holds the same value,
    // because the first occurrence is the one reported.
    const std::vector<std::string> peaks = {kLargest, "3.00000e-001", "-" + kLargest, "6.00000e-001"};
    EXPECT_EQ(peakWords(plot.out, "rel_disp.out  mass_1"), peaks) << plot.out;
    EXPECT_EQ(peakWords(plot.out, "accel.out     mass_2"),
              (std::vector<std::string>{kLargest, "5.00000e-001", "-" + kLargest, "7.00000e-001"}));
    // Row 80, at time 0.8, is the first row where the deflection is not finite.
    EXPECT_EQ(peakWords(plot.out, "-             spring_2-1"),
              (std::vector<std::string>{"not_finite_from", "8.00000e-001", "not_finite_from", "8.00000e-001"}))
        << plot.out;

    // Only the overflowing deflection is inf in the CSV.
    const std::vector<std::vector<std::string>> rows = csvRows(readFile(folder / "record.csv"));
    ASSERT_EQ(rows.size(), 100u);
    // In the CSV, field 1 holds mass 1's displacement, field 3 the deflection and field 5 mass 2's
    // acceleration. The largest double is written in its shortest round-trip form.
    EXPECT_EQ(rows[30][1], "1.7976931348623157e+308");
    EXPECT_EQ(rows[70][5], "-1.7976931348623157e+308");
    char deflection[32];
    *std::to_chars(deflection, deflection + 31, 1e300 - std::numeric_limits<double>::max()).ptr = '\0';
    EXPECT_EQ(rows[30][3], deflection);
    EXPECT_EQ(rows[80][3], "inf");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t f = 0; f < rows[i].size(); ++f) {
            // The one overflowing deflection is skipped; every other field must be free of inf.
            if (i == 80 && f == 3) continue;
            EXPECT_EQ(rows[i][f].find("inf"), std::string::npos) << "row " << i << " field " << f;
        }
    }
    // Every coordinate of the picture is a number.
    const std::string svg = readFile(folder / "histories.svg");
    // The whole file is searched, so no coordinate, label or attribute may spell inf or nan.
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos);
}

TEST(PlotEndToEnd, TimesBeyondTheDoublesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> times;
        const char* message;  // a part of standard error
    };
    const Case cases[] = {
        {"last time beyond the doubles",
         {"0.00000e+000", "1.00000e+000", "2.00000e+000", "9.99999e+999"},
         "rel_disp.out, line 4, column 2: the time lies beyond the largest double"},
        {"just beyond the largest double",
         {"0.00000e+000", "1.79770e+308", "1.79770e+308"},
         "rel_disp.out, line 2, column 2: the time lies beyond the largest double"},
        {"span beyond the doubles",
         {"-1.79769e+308", "-1.00000e+308", "0.00000e+000", "1.79769e+308"},
         "rel_disp.out, line 1: the times from -1.79769e+308 to 1.79769e+308 on the last line span more than the "
         "largest double"},
        {"time that decreases",
         {"0.00000e+000", "2.00000e+000", "1.00000e+000", "3.00000e+000"},
         "rel_disp.out, line 3: the time 1.00000e+000 is earlier than on the line before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string history;
        // Both masses are the same finite values on every line, so only the time column can cause
        // the refusal.
        for (const std::string& t : c.times) history += historyLine(t, "1.0000e+000", "-1.0000e+000");
        writeFile(folder / "rel_disp.out", history);
        // Both files get the same text, so the files agree with each other and only the time
        // itself is at fault.
        writeFile(folder / "accel.out", history);
        const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"});
        // Status 1 is expected for bad input.
        EXPECT_EQ(plot.status, 1);
        EXPECT_NE(plot.err.find(c.message), std::string::npos) << plot.err;
        EXPECT_EQ(plot.out, "");
        // Only the two input files remain: neither the picture nor the CSV, nor any partial file,
        // was created.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"accel.out", "rel_disp.out"}));
    }
}

// The rows of the peak table: from its header to the blank line after it.
std::vector<std::string> tableRows(const std::string& out)
{
    std::vector<std::string> rows;
    std::istringstream in(out);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The table's header line begins with "file ". It starts the collection and is itself
        // included.
        if (line.rfind("file ", 0) == 0) inside = true;
        // The first blank line after the header ends the table. Without one, collection runs to
        // the end of the output.
        if (inside && line.empty()) break;
        if (inside) rows.push_back(line);
    }
    return rows;
}

TEST(PlotEndToEnd, PeakTableRowsHaveTheSameFields)
{
    // A script that splits the table on blanks finds the same seven columns
    // in every row, whatever the values.
    TempFolder finite, singular, halfway;
    ASSERT_EQ(runPexmoor(finite, kMetric).status, 255);
    ASSERT_EQ(runPexmoor(singular, "2 0 0 0 0 0 0 0.05 0.05 1 1").status, 255);
    std::string history;
    for (int i = 0; i < 10; ++i) {
        // Mass 1 grows by 0.5 per line. Mass 2 stays at 0.25 for the first five lines and then
        // turns not finite, so the table gets rows both with and without not_finite_from.
        history +=
            historyLine(exponentForm(i * 0.1, 5), exponentForm(i * 0.5, 4), i < 5 ? "2.5000e-001" : "1.#INFe+000");
    }
    writeFile(halfway / "rel_disp.out", history);
    writeFile(halfway / "accel.out", history);
    for (const TempFolder* folder : {&finite, &singular, &halfway}) {
        SCOPED_TRACE(folder->path);
        const ChildRun plot = runPlot(folder->path);
        ASSERT_EQ(plot.status, 0) << plot.err;
        const std::vector<std::string> rows = tableRows(plot.out);
        // Six rows: the header, four rows for the two files and two masses, and the spring row.
        ASSERT_EQ(rows.size(), 6u) << plot.out;
        EXPECT_EQ(words(rows[0]), (std::vector<std::string>{"file", "quantity", "unit", "largest", "largest_time",
                                                            "smallest", "smallest_time"}));
        // Every row, including the not_finite_from rows, must split into exactly seven words.
        for (const std::string& row : rows) EXPECT_EQ(words(row).size(), 7u) << row;
    }
}

// A record of 20 seconds: a sine of amplitude 1 for the first 10 seconds,
// then of amplitude 100.
void writeGrowingRecord(const TempFolder& folder)
{
    std::string history;
    // Writes 2001 lines, times 0 to 20 s in steps of 0.01 s, with a one-second sine period. Up to
    // and including t = 10 the amplitude is 1.
    for (int i = 0; i <= 2000; ++i) {
        const double t = i * 0.01;
        const double v = (i <= 1000 ? 1.0 : 100.0) * std::sin(2 * M_PI * t);
        // Mass 2 is half of mass 1. Both files get the same text.
        history += historyLine(exponentForm(t, 5), exponentForm(v, 4), exponentForm(0.5 * v, 4));
    }
    writeFile(folder / "rel_disp.out", history);
    writeFile(folder / "accel.out", history);
}

// Pixel columns in a horizontal part (from `from` to `to`, fractions of the
// width) of the displacement panel where mass 1 shows in the top fifth.
int columnsNearTheTop(const Image& image, double from, double to)
{
    const PanelBox& b = kDisplacementPanel;
    // The box runs from the given fraction of the panel's width and from a little above the
    // panel's top down through its top fifth. Page y grows downward, so the top fifth is where the
    // largest values are drawn.
    const PanelBox part{b.left + from * (b.right - b.left), b.top - 4, b.left + to * (b.right - b.left),
                        b.top + 0.2 * (b.bottom - b.top)};
    return columnsShowing(image, part, kCurveColour[kDisplacement1]);
}

TEST(PlotEndToEnd, UntilDrawsOnlyThatWindow)
{
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    TempFolder folder;
    writeGrowingRecord(folder);
    // Both runs get the same title, so their pictures differ only by the window.
    const ChildRun whole = runPlot(folder.path, {"-o", "whole.svg", "--csv", "whole.csv", "--title", "t"});
    const ChildRun window =
        runPlot(folder.path, {"-o", "window.svg", "--csv", "window.csv", "--title", "t", "--until", "10"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(window.status, 0) << window.err;
    // The table and the CSV hold the whole record either way.
    EXPECT_EQ(tableRows(window.out), tableRows(whole.out));
    // The window run's table still reports the peak of 100 that lies after 10 s, which shows the
    // table covers the whole record.
    EXPECT_EQ(peakWords(window.out, "rel_disp.out  mass_1")[0], "1.0000e+002");
    EXPECT_EQ(readFile(folder / "window.csv"), readFile(folder / "whole.csv"));

    std::map<std::string, Image> images;
    for (const char* name : {"whole", "window"}) {
        const std::string svg = (folder / (std::string(name) + ".svg")).string();
        const std::string png = (folder / (std::string(name) + ".png")).string();
        ASSERT_EQ(std::system(("rsvg-convert -w 2376 -o " + png + " " + svg).c_str()), 0);
        std::string why;
        ASSERT_TRUE(decodePng(readFile(png), images[name], why)) << why;
    }
    // The first ten seconds fill the axis at their own scale, from the left
    // edge to the right; in the whole record they stay near the zero line.
    EXPECT_GT(columnsNearTheTop(images["window"], 0.0, 0.25), 20);
    EXPECT_GT(columnsNearTheTop(images["window"], 0.75, 1.0), 20);
    // Scaled to the whole record's peak of 100, the amplitude-1 sine of the first quarter stays
    // near the middle and never reaches the top fifth.
    EXPECT_EQ(columnsNearTheTop(images["whole"], 0.0, 0.25), 0);
    const std::string svg = readFile(folder / "window.svg");
    EXPECT_NE(svg.find("; shown up to 10 sec"), std::string::npos);
    // No axis label reads 20, since the time axis ends at the window's 10 s.
    EXPECT_EQ(svg.find(">20</text>"), std::string::npos);
    EXPECT_EQ(readFile(folder / "whole.svg").find("shown up to"), std::string::npos);
    // The peaks marked are those of the window.
    EXPECT_EQ(svg.find(" peak 100 "), std::string::npos);
    EXPECT_NE(readFile(folder / "whole.svg").find(">mass 1 peak 100 at "), std::string::npos);
    // The same window in milliseconds is the same picture.
    const ChildRun inMilliseconds = runPlot(folder.path, {"-o", "ms.svg", "--title", "t", "--until", "10000ms"});
    ASSERT_EQ(inMilliseconds.status, 0) << inMilliseconds.err;
    EXPECT_EQ(readFile(folder / "ms.svg"), svg);
}

TEST(PlotEndToEnd, NamesOfTheMasses)
{
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    ASSERT_TRUE(onPath("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kMetric).status, 255);
    // A run without names, kept as the reference for the table.
    const ChildRun plain = runPlot(folder.path, {"-o", "plain.svg"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    struct Case {
        const char* names;
        std::vector<std::string> texts;  // in the picture
    };
    const Case cases[] = {
        {"chassis,box",
         {">chassis</text>", ">box</text>", ">spring deflection, box \u2212 chassis</text>", ">chassis peak ",
          ">box peak ", ">deflection peak "}},
        {"<shelf>,box & lid", {">&lt;shelf&gt;</text>", ">box &amp; lid</text>", ">&lt;shelf&gt; peak "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        const ChildRun plot = runPlot(folder.path, {"-o", "named.svg", "--names", c.names});
        ASSERT_EQ(plot.status, 0) << plot.err;
        // The table keeps its own names.
        EXPECT_EQ(tableRows(plot.out), tableRows(plain.out));
        const std::string svg = readFile(folder / "named.svg");
        for (const std::string& text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << text;
        // Once names are given, the default mass labels appear nowhere in the picture.
        EXPECT_EQ(svg.find("mass 1"), std::string::npos);
        EXPECT_EQ(svg.find("mass 2"), std::string::npos);
        const std::string path = (folder / "named.svg").string();
        EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
        const std::string png = (folder / "named.png").string();
        // Rendered at half the width used elsewhere. The curve still needs more than 300 pixel
        // columns.
        ASSERT_EQ(std::system(("rsvg-convert -w 1188 -o " + png + " " + path).c_str()), 0);
        Image image;
        std::string why;
        ASSERT_TRUE(decodePng(readFile(png), image, why)) << why;
        EXPECT_GT(columnsShowing(image, kDisplacementPanel, kCurveColour[kDisplacement1]), 300);
    }
}

TEST(PlotEndToEnd, BadInputEndsWithAMessageAndNoPicture)
{
    TempFolder base;
    ASSERT_EQ(runPexmoor(base, kMetric).status, 255);
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> spoil;
        const char* message;  // a part of standard error
    };
    // Replaces one line of a file with an edited copy. Line numbers start at 1.
    auto editLine = [](const fs::path& file, int line, const std::function<void(std::string&)>& edit) {
        std::string text = readFile(file);
        std::size_t at = 0;
        // Skips line-1 newlines to reach the start of the requested line.
        for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
        // The copy includes the line's own '\n', so an edit can remove characters just before it.
        std::string one = text.substr(at, text.find('\n', at) + 1 - at);
        const std::size_t length = one.size();
        edit(one);
        // The original length is replaced, so the edited line may be shorter or longer than the
        // original.
        text.replace(at, length, one);
        writeFile(file, text);
    };
    const Case cases[] = {
        {"missing file", [](const TempFolder& f) { fs::remove(f / "accel.out"); },
         "accel.out: no such file (pexmoor writes it in the folder where it runs)"},
        {"folder in place of a file",
         [](const TempFolder& f) {
             fs::remove(f / "rel_disp.out");
             fs::create_directory(f / "rel_disp.out");
         },
         "rel_disp.out: not a file but a folder"},
        {"truncated last line",
         [](const TempFolder& f) { fs::resize_file(f / "accel.out", fs::file_size(f / "accel.out") - 7); },
         "accel.out, line 10166: the last line has no line end"},
        {"line edited by hand",
         [&](const TempFolder& f) {
             // The first 'e' in the line is the time's exponent, since the time is the first
             // field. The leading blank puts the time in column 2.
             editLine(f / "rel_disp.out", 5000, [](std::string& l) { l.replace(l.find('e'), 1, "E"); });
         },
         "rel_disp.out, line 5000, column 2: the time is not a number as pexmoor writes it"},
        {"line saved without its CR",
         [&](const TempFolder& f) { editLine(f / "accel.out", 3, [](std::string& l) { l.erase(l.size() - 2, 1); }); },
         "accel.out, line 3, column 45: the line ends without CR"},
        {"lines out of order",
         [&](const TempFolder& f) {
             for (const char* name : {"rel_disp.out", "accel.out"}) {
                 editLine(f / name, 20, [](std::string& l) { l.replace(1, 12, "9.00000e+000"); });
             }
         },
         "rel_disp.out, line 21: the time 2.00000e-001 is earlier than on the line before"},
        {"files of different lengths",
         [](const TempFolder& f) {
             const std::string text = readFile(f / "rel_disp.out");
             // rfind from size-2 skips the final newline and finds the end of the second-to-last
             // line, so the copy keeps 10165 lines.
             writeFile(f / "rel_disp.out", text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         },
         "rel_disp.out ends after line 10165 but ./accel.out goes on"},
        {"files of different runs",
         [&](const TempFolder& f) {
             editLine(f / "accel.out", 7, [](std::string& l) { l.replace(1, 12, "6.00001e-002"); });
         },
         "accel.out, line 7: the time 6.00001e-002 differs from 6.00000e-002 in"},
        {"binary data",
         [](const TempFolder& f) {
             std::string junk(4096, '\0');
             // The byte at index 0 is 0, which is the byte the expected message cites in column 1.
             for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 256);
             writeFile(f / "accel.out", junk);
         },
         "accel.out, line 1: binary data (byte 0 in column 1): not a time-history file"},
        {"a file of several gigabytes without a line end",
         [](const TempFolder& f) {
             writeFile(f / "rel_disp.out", std::string(5000, 'x'));
             // resize_file pads the file with zero bytes up to 5 GiB (5 << 30). The file holds no
             // line end anywhere.
             fs::resize_file(f / "rel_disp.out", std::uintmax_t{5} << 30);  // sparse: takes no disk
         },
         "rel_disp.out, line 1: longer than any history line: not a time-history file"},
        {"empty record",
         [](const TempFolder& f) {
             writeFile(f / "rel_disp.out", "");
             writeFile(f / "accel.out", "");
         },
         "hold no lines: the run wrote an empty record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Each case starts from a fresh copy of one pexmoor run, so one spoiled file does not
        // affect the other cases and pexmoor runs only once.
        for (const char* name : {"quelby.out", "rel_disp.out", "accel.out"}) fs::copy_file(base / name, folder / name);
        c.spoil(folder);
        // Taken after the spoiling, so the only difference the later check can find is a file left
        // by the plot.
        const std::vector<std::string> before = folder.names();
        const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"});
        EXPECT_EQ(plot.status, 1);
        EXPECT_NE(plot.err.find(c.message), std::string::npos) << plot.err;
        EXPECT_EQ(plot.out, "");
        // Neither the picture nor the CSV, nor a part of either, is left.
        EXPECT_EQ(folder.names(), before);
    }

    // An empty record from pexmoor itself: a pulse of duration 0.
    TempFolder zero;
    // These answers differ from the metric worked example only in the pulse duration, which is 0.
    ASSERT_EQ(runPexmoor(zero, "2 1 0 1 2 -1 1 0.05 0.05 0 1").status, 255);
    const ChildRun plot = runPlot(zero.path);
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.err.find("hold no lines"), std::string::npos) << plot.err;
    EXPECT_FALSE(fs::exists(zero / "histories.svg"));
}

TEST(PlotEndToEnd, CommandLine)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kMetric).status, 255);
    // The "pictures" folder is used by the case that names a folder as the picture's output.
    fs::create_directory(folder / "pictures");

    // A folder argument and -o: the picture goes where it is asked, nothing else is written.
    TempFolder elsewhere;
    // Runs from another folder, naming the record's folder as an argument. -o is resolved against
    // the working directory, not the record's folder.
    const ChildRun run = runPlot(elsewhere.path, {folder.path.string(), "-o", "mine.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(elsewhere / "mine.svg"));
    EXPECT_FALSE(fs::exists(folder / "histories.svg"));
    // The output must begin with the record line, naming the folder as it was given.
    EXPECT_EQ(run.out.rfind("Record in " + folder.path.string() + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Picture: mine.svg\n"), std::string::npos);

    // The picture's mode is that of any new file; it is replaced whole.
    struct stat st {};
    ASSERT_EQ(stat((elsewhere / "mine.svg").c_str(), &st), 0);
    EXPECT_EQ(
        st.st_mode & 0777, 0666u & ~[] {
            // umask can only be read by setting it. It is set to 0 and then restored to the value
            // that came back.
            const mode_t m = umask(0);
            umask(m);
            return m;
        }());

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* out;  // a part of standard output
        const char* err;  // a part of standard error
    };
    const std::string version = std::string("pexmoor-plot ") + pexmoor::kVersion + "\n";
    // Status 0 is expected for help and version, 2 for command-line mistakes, and 1 for files that
    // cannot be written.
    const Case cases[] = {
        {"help", {"--help"}, 0, "Usage: pexmoor-plot [FOLDER] [-o FILE] [--csv FILE]", ""},
        {"version", {"--version"}, 0, version.c_str(), ""},
        {"unknown option", {"--colour"}, 2, "", "pexmoor-plot: unknown option --colour\nTry 'pexmoor-plot --help'.\n"},
        {"option without its file", {"--csv"}, 2, "", "--csv needs a value"},
        {"two folders", {"a", "b"}, 2, "", "more than one folder given"},
        {"folder that does not exist", {"no-such-folder"}, 1, "", "no-such-folder/histories.svg: cannot be written"},
        {"picture named after a folder", {".", "-o", "pictures"}, 1, "", "pictures: is a folder, not a file name"},
        {"csv in a folder that does not exist", {".", "--csv=none/x.csv"}, 1, "", "none/x.csv: cannot be written"},
        {"until without a number",
         {"--until", "soon"},
         2,
         "",
         "--until needs a time above 0 in seconds, or in ms as 50ms, not 'soon'"},
        {"until zero", {"--until=0"}, 2, "", "--until needs a time above 0 in seconds, or in ms as 50ms, not '0'"},
        {"until without end",
         {"--until", "inf"},
         2,
         "",
         "--until needs a time above 0 in seconds, or in ms as 50ms, not 'inf'"},
        {"until in a unit it does not take", {"--until", "5s"}, 2, "", "not '5s'"},
        {"one name", {"--names", "chassis"}, 2, "", "--names needs two names separated by a comma"},
        {"three names", {"--names", "a,b,c"}, 2, "", "--names needs two names separated by a comma"},
        {"second name empty", {"--names=chassis,"}, 2, "", "--names needs two names separated by a comma"},
        // An option given twice is refused, as pexmoor-sweep refuses it.
        {"picture twice", {"-o", "a.svg", "-ob.svg"}, 2, "", "-o given twice"},
        {"picture twice, long and short", {"--output=a.svg", "-o", "b.svg"}, 2, "", "-o given twice"},
        {"csv twice", {"--csv", "a.csv", "--csv=b.csv"}, 2, "", "--csv given twice"},
        {"until twice", {"--until", "1", "--until", "2"}, 2, "", "--until given twice"},
        {"title twice", {"--title", "a", "--title", "b"}, 2, "", "--title given twice"},
        {"names twice", {"--names", "a,b", "--names", "c,d"}, 2, "", "--names given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildRun r = runPlot(folder.path, c.args);
        EXPECT_EQ(r.status, c.status);
        // An empty expected part always matches, because find("") returns 0.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status != 0) {
            // A failed run must not print anything to standard output.
            EXPECT_EQ(r.out, "");
        }
    }
    // Only help and version succeed, and they write nothing, so afterwards the folder holds just
    // the inputs and the pictures folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"accel.out", "pictures", "quelby.out", "rel_disp.out"}));
}

TEST(PlotEndToEnd, TheSameCommandGivesTheSameBytesWhereverTheFolderLies)
{
    // One run, copied into two folders: the same command line in each gives
    // the same table and picture, with the folder named as given.
    TempFolder first, second;
    ASSERT_EQ(runPexmoor(first, kMetric).status, 255);
    // The first folder has the run at its top level and a copy in "run 1". The second gets copies
    // in both places, but its absolute path differs.
    fs::create_directory(first / "run 1");
    fs::create_directory(second / "run 1");
    for (const char* name : {"rel_disp.out", "accel.out", "quelby.out"}) {
        fs::copy_file(first / name, first / "run 1" / name);
        fs::copy_file(first / name, second / "run 1" / name);
        fs::copy_file(first / name, second / name);
    }
    struct Case {
        std::vector<std::string> args;
        const char* record;   // the table's first line
        const char* picture;  // the picture's line in the table
        const char* svg;      // the picture's file
        const char* title;
    };
    const Case cases[] = {
        {{},
         "Record in .\n",
         "Picture: ./histories.svg\n",
         "histories.svg",
         ">Time histories in the working folder</text>"},
        {{"run 1", "--csv", "run 1/record.csv"},
         "Record in run 1\n",
         "Picture: run 1/histories.svg\n",
         "run 1/histories.svg",
         ">Time histories in run 1</text>"},
        {{"./run 1/"},
         "Record in ./run 1/\n",
         "Picture: ./run 1/histories.svg\n",
         "run 1/histories.svg",
         ">Time histories in ./run 1/</text>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        // The same arguments run in each folder, so any absolute path in the output or picture
        // would make them differ.
        const ChildRun a = runPlot(first.path, c.args), b = runPlot(second.path, c.args);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // Equal outputs show that the folder is named only as it was given on the command line.
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.out.rfind(c.record, 0), 0u) << a.out;
        EXPECT_NE(a.out.find(c.picture), std::string::npos) << a.out;
        const std::string svg = readFile(first / c.svg);
        EXPECT_EQ(svg, readFile(second / c.svg));
        EXPECT_NE(svg.find(c.title), std::string::npos);
        // Compares the CSV that only the "run 1" case writes; the same comparison is repeated
        // after every case.
        EXPECT_EQ(readFile(first / "run 1" / "record.csv"), readFile(second / "run 1" / "record.csv"));
    }
}

}  // namespace
}  // namespace pexmoor::plot::testing
