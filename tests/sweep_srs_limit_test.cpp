// A limit on a shock response spectrum in the design answer: the file of
// breakpoints and what it refuses, the same curve given in memory (as the
// studio gives it), a case judged by hand against the spectra that --srs
// writes, a crossing along the stiffness, the margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/answer.h"
#include "design/design.h"
#include "design/question.h"
#include "sweep_argv.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

// Few frequencies, so that each case's spectra are quick.
const std::vector<std::string> kFrequencies = {"--srs-freq", "10:1000", "--per-octave", "3"};

std::vector<std::string> caseWith(const std::string& k2, std::vector<std::string> more)
{
    std::vector<std::string> args = {"--m1", "40",     "--k1", "400000", "--m2", "12",    "--k2",
                                     k2,     "--zeta", "0.05", "--dur",  "11ms", "--amp", "20g"};
    if (std::find(more.begin(), more.end(), "--srs-freq") == more.end())
        args.insert(args.end(), kFrequencies.begin(), kFrequencies.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The spectrum of mass 2 as --srs writes it: frequencies and G.
struct Spectrum {
    std::vector<double> freq, g;
};

// The arguments with the pulse's duration `dur` in place of 11 ms.
std::vector<std::string> withDuration(std::vector<std::string> args, const std::string& dur)
{
    *(std::find(args.begin(), args.end(), "--dur") + 1) = dur;
    return args;
}

// A spectrum that --srs writes for `args`: mass 2's, or the column named.
Spectrum spectrumFrom(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const std::string& column = "mass2_g")
{
    const ChildRun run = runSweep(folder, args);
    EXPECT_EQ(run.status, 0) << run.err;
    Table table;
    EXPECT_TRUE(readTable(run.out, table)) << run.out;
    Spectrum s;
    for (const auto& row : table.rows) {
        s.freq.push_back(std::stod(row.at("freq_hz")));
        s.g.push_back(std::stod(row.at(column)));
    }
    return s;
}

Spectrum spectrumOf(const std::filesystem::path& folder, const std::string& k2, const std::string& dur = "11ms")
{
    return spectrumFrom(folder, withDuration(caseWith(k2, {"--srs"}), dur));
}

// The margin in dB of a spectrum under a flat curve of `g` G between `from`
// and `to` Hz, and the frequency where it is smallest.
std::pair<double, double> flatMargin(const Spectrum& s, double g, double from = 0.0, double to = 1e9)
{
    double margin = INFINITY, at = NAN;
    for (std::size_t k = 0; k < s.freq.size(); ++k) {
        if (s.freq[k] < from || s.freq[k] > to) continue;
        const double m = 20.0 * std::log10(g / s.g[k]);
        if (m < margin) margin = m, at = s.freq[k];
    }
    return {margin, at};
}

// A number after `"name":` in a JSON text (the first), or NaN.
double jsonNumberAfter(const std::string& json, const std::string& name, std::size_t from = 0)
{
    const std::size_t at = json.find("\"" + name + "\":", from);
    if (at == std::string::npos) return NAN;
    const std::string rest = json.substr(at + name.size() + 3);
    if (rest.compare(0, 4, "null") == 0) return NAN;
    return std::stod(rest);
}

std::string curveText(double g, double from = 5.0, double to = 5000.0)
{
    char text[200];
    std::snprintf(text, sizeof text, "# flat\nfreq_hz,accel_g\n%.17g,%.17g\n%.17g %.17g\n", from, g, to, g);
    return text;
}

TEST(SpectrumLimit, CurveJoinsBreakpointsStraightOnLogLogAxes)
{
    design::SpectrumCurve c;
    c.freq = {10.0, 100.0, 1000.0};
    c.g = {1.0, 100.0, 100.0};
    EXPECT_EQ(c.at(10.0), 1.0);
    EXPECT_EQ(c.at(100.0), 100.0);
    EXPECT_NEAR(c.at(std::sqrt(1000.0)), 10.0, 1e-12);  // slope 2 on log-log axes
    EXPECT_NEAR(c.at(500.0), 100.0, 1e-12);
    EXPECT_EQ(c.at(1000.0), 100.0);
}

TEST(SpectrumLimit, FileRefusedWithItsLine)
{
    TempFolder folder;
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"10 5\n100 abc\n", "curve.csv:2: '100 abc' is not a breakpoint"},
        {"# c\n\nfreq g\n10 5\n100,50\n80,60\n", "curve.csv:6: the frequency 80 Hz is not above the one before it"},
        {"10 5\n10 6\n", "curve.csv:2: the frequency 10 Hz is not above"},
        {"10 5\n100 -3\n", "curve.csv:2: '100 -3': the frequency and the acceleration must be finite and above 0"},
        {"0 5\n100 3\n", "curve.csv:1: '0 5': the frequency and the acceleration must be finite and above 0"},
        {"10 5 7\n100 3\n", "curve.csv:1: '10 5 7' is not a breakpoint"},
        {"freq g\nhz acc\n10 5\n", "curve.csv:2: 'hz acc' is not a breakpoint"},
        {"10 5\nfreq g\n", "curve.csv:2: 'freq g' is not a breakpoint"},
        {"10,,5\n100 3\n", "curve.csv:1: '10,,5' is not a breakpoint"},
        {"# only a comment\n10 5\n", "curve.csv: one breakpoint; a curve needs two or more"},
        {"", "curve.csv: no breakpoints"},
    };
    for (const auto& c : cases) {
        writeFile(folder.path / "curve.csv", c.text);
        const ChildRun run = runSweep(folder.path, caseWith("60000", {"--limit", "srs2=curve.csv"}));
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_NE(run.err.find(std::string("pexmoor-sweep: ") + c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.text;
    }
    // A file that cannot be read, and the options that go with the limit.
    writeFile(folder.path / "curve.csv", curveText(30.0));
    const struct {
        std::vector<std::string> more;
        const char* message;
    } refusals[] = {
        {{"--limit", "srs1=missing.csv"}, "missing.csv: cannot read the curve's breakpoints"},
        {{"--limit", "srs1=."}, ".: cannot read the curve's breakpoints"},
        {{"--limit", "acc2=10g", "--srs-margin", "6dB"}, "--srs-margin needs a limit on a spectrum"},
        {{"--limit", "srs1=curve.csv", "--srs-margin", "-6dB"}, "--srs-margin -6dB: give the margin in dB"},
        {{"--limit", "srs1=curve.csv", "--srs-kind", "pv"}, "--srs-kind changes the shock response spectrum only"},
        {{"--limit", "srs1=curve.csv", "--shard", "1/2"}, "--shard with a limit on a spectrum"},
        {{"--limit", "srs1=curve.csv", "--limit", "srs1=curve.csv"}, "--limit srs1 given twice"},
        {{"--limit", "srs1=curve.csv", "--srs-freq", "6000:9000"}, "holds none of the spectrum's frequencies"},
        {{"--limit", "srs1=curve.csv", "--best", "srs2"},
         "--best srs2 is the largest margin below the spectrum's "
         "curve: give --limit srs2=FILE"},
        {{"--best", "srs0"}, "--best srs0 is the largest margin below the spectrum's curve: give --limit srs0=FILE"},
        {{"--best", "srs3"}, "--best srs3: give one of disp1, disp2, defl, acc1, acc2, srs0, srs1, srs2"},
    };
    for (const auto& r : refusals) {
        const ChildRun run = runSweep(folder.path, caseWith("60000", r.more));
        EXPECT_EQ(run.status, 2) << r.message;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    }
    // An output never replaces the curve it reads, with --srs or without.
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--limit", "srs2=curve.csv", "--csv", "./curve.csv"},
          std::vector<std::string>{"--limit", "srs2=curve.csv", "--srs", "-o", "curve.csv"}}) {
        const ChildRun run = runSweep(folder.path, caseWith("60000", more));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("an output never replaces a file that is read"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(folder.path / "curve.csv"), curveText(30.0));
    }
}

// The answer to a question in process, as pexmoor-sweep gives it (text, or
// JSON with --json), the curves given in memory; or the message refusing it.
std::string answeredInMemory(const std::vector<std::string>& args, const CurveTexts& curves)
{
    std::vector<const char*> argv = {"pexmoor-sweep"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    SweepOptions options;
    std::string message;
    Grid grid;
    if (!parseOptions(static_cast<int>(argv.size()), argv.data(), options, message, &curves) ||
        !grid.build(options, message))
        return "refused: " + message;
    design::Design design;
    if (!design.start(options, grid, options.question, message)) return "refused: " + message;
    for (std::uint64_t n = 1; n <= grid.cases(); ++n)
        design.add(design.caseComputer()(grid.inputs(n), nullptr, nullptr));
    design.finish(2);
    return options.json ? answerJson(design, options.notes) : answerText(design, options.notes);
}

// A curve given in memory by the name of a file answers as that file does,
// byte for byte, and no file is read; a wrong one is refused with the file's
// message, naming it and the line.
TEST(SpectrumLimit, CurveInMemoryAnswersAsItsFile)
{
    TempFolder folder;
    const std::string file = (folder.path / "srs2.csv").string();
    const std::string curve = "# a qualification curve\nfreq_hz,accel_g\n5,20\n80 60\n5000,60\n";
    for (const std::vector<std::string>& more : std::vector<std::vector<std::string>>{
             {"--srs-margin", "3dB"}, {"--json", "--limit", "acc2=14g", "--best", "acc2"}}) {
        std::vector<std::string> args = caseWith("60000", {"--limit", "srs2=" + file});
        args[7] = "20000:200000:5:log";  // k2
        args.insert(args.end(), more.begin(), more.end());
        writeFile(file, curve);
        const ChildRun run = runSweep(folder.path, args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Another curve in the file now: the one in memory is the one read.
        writeFile(file, curveText(1.0));
        EXPECT_EQ(answeredInMemory(args, {{file, curve}}), run.out);
    }
    const struct {
        const char* text;
        const char* message;
    } wrong[] = {
        {"freq g\n10 5\n100 abc\n", "srs2.csv:3: '100 abc' is not a breakpoint"},
        {"10 5\n\n8,6\n", "srs2.csv:3: the frequency 8 Hz is not above the one before it"},
        {"# none\n", "srs2.csv: no breakpoints"},
    };
    for (const auto& w : wrong) {
        writeFile(folder.path / "srs2.csv", w.text);
        const std::vector<std::string> args = caseWith("60000", {"--limit", "srs2=srs2.csv"});
        const ChildRun run = runSweep(folder.path, args);
        const std::string refused = answeredInMemory(args, {{"srs2.csv", w.text}});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ("pexmoor-sweep: " + refused.substr(std::string("refused: ").size()) + "\n",
                  run.err.substr(0, run.err.find('\n') + 1));
        EXPECT_NE(refused.find(w.message), std::string::npos) << refused;
    }
    // A name given no text is a file that is not there, even where one is.
    writeFile(folder.path / "srs2.csv", curve);
    EXPECT_EQ(answeredInMemory(caseWith("60000", {"--limit", "srs1=" + file}), {{"srs2.csv", curve}}),
              "refused: " + file + ": cannot read the curve's breakpoints: No such file or directory");
}

// A flat curve against the spectrum --srs writes: met just above its
// largest value, broken just below, the margin in dB from the CSV's numbers.
TEST(SpectrumLimit, CaseJudgedByHand)
{
    TempFolder folder;
    const Spectrum s = spectrumOf(folder.path, "60000");
    ASSERT_FALSE(s.g.empty());
    const double peak = *std::max_element(s.g.begin(), s.g.end());
    for (double factor : {1.01, 0.99}) {
        writeFile(folder.path / "curve.csv", curveText(peak * factor));
        const ChildRun run = runSweep(folder.path, caseWith("60000", {"--limit", "srs2=curve.csv", "--json"}));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto [margin, at] = flatMargin(s, peak * factor);
        EXPECT_NEAR(jsonNumberAfter(run.out, "srs2_margin_db"), margin, 1e-9) << run.out;
        EXPECT_EQ(jsonNumberAfter(run.out, "srs2_hz"), at) << run.out;
        EXPECT_NE(run.out.find(factor > 1.0 ? "\"meets\":true" : "\"meets\":false"), std::string::npos) << run.out;
        const ChildRun text = runSweep(folder.path, caseWith("60000", {"--limit", "srs2=curve.csv"}));
        EXPECT_NE(
            text.out.find(factor > 1.0 ? "Every limit holds in 1 of 1 cases" : "Every limit holds in 0 of 1 cases"),
            std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("srs2 under curve.csv (from 5 to 5000 Hz only)"), std::string::npos) << text.out;
        // The table's meets column judges the spectrum too.
        const ChildRun tabled =
            runSweep(folder.path, caseWith("60000", {"--limit", "srs2=curve.csv", "--csv", "t.csv"}));
        ASSERT_EQ(tabled.status, 0) << tabled.err;
        Table table;
        ASSERT_TRUE(readTable(readFile(folder.path / "t.csv"), table));
        EXPECT_EQ(table.rows.at(0).at("meets"), factor > 1.0 ? "yes" : "no");
    }
    // Judged only between the curve's first and last frequency.
    writeFile(folder.path / "curve.csv", curveText(peak * 0.5, 100.0, 5000.0));
    const ChildRun run = runSweep(folder.path, caseWith("60000", {"--limit", "srs2=curve.csv", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto [margin, at] = flatMargin(s, peak * 0.5, 100.0, 5000.0);
    EXPECT_GE(at, 100.0);
    EXPECT_NEAR(jsonNumberAfter(run.out, "srs2_margin_db"), margin, 1e-9) << run.out;
}

// Each spectrum is judged by its own column: the base pulse's (srs0), mass
// 1's (srs1), mass 2's (srs2).
TEST(SpectrumLimit, EachSpectrumJudgedByItsColumn)
{
    TempFolder folder;
    for (const char* name : {"srs0", "srs1", "srs2"}) {
        const std::string column = name == std::string("srs0")   ? "base_g"
                                   : name == std::string("srs1") ? "mass1_g"
                                                                 : "mass2_g";
        const Spectrum s = spectrumFrom(folder.path, caseWith("60000", {"--srs"}), column);
        ASSERT_FALSE(s.g.empty());
        const double g = *std::max_element(s.g.begin(), s.g.end()) * 0.9;
        writeFile(folder.path / "curve.csv", curveText(g));
        const ChildRun run =
            runSweep(folder.path, caseWith("60000", {"--limit", std::string(name) + "=curve.csv", "--json"}));
        ASSERT_EQ(run.status, 0) << run.err;
        const auto [margin, at] = flatMargin(s, g);
        EXPECT_NEAR(jsonNumberAfter(run.out, std::string(name) + "_margin_db"), margin, 1e-9) << name;
        EXPECT_EQ(jsonNumberAfter(run.out, std::string(name) + "_hz"), at) << name;
    }
}

// --srs-margin 6dB answers as the curve 6 dB lower does.
TEST(SpectrumLimit, MarginLowersTheCurve)
{
    TempFolder folder;
    const std::vector<std::string> grid = {"--k2", "20000:200000:4:log"};
    auto answer = [&](double g, const std::vector<std::string>& more) {
        writeFile(folder.path / "curve.csv", curveText(g));
        std::vector<std::string> args = caseWith("1", {"--limit", "srs2=curve.csv", "--json"});
        args.erase(args.begin() + 6, args.begin() + 8);  // the one k2
        args.insert(args.end(), grid.begin(), grid.end());
        args.insert(args.end(), more.begin(), more.end());
        const ChildRun run = runSweep(folder.path, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    };
    const double lowered = 30.0 * std::pow(10.0, -6.0 / 20.0);
    const std::string withMargin = answer(30.0, {"--srs-margin", "6dB"});
    const std::string lower = answer(lowered, {});
    const std::string without = answer(30.0, {});
    std::size_t from[2] = {withMargin.find("\"rows\""), lower.find("\"rows\"")};
    ASSERT_NE(from[0], std::string::npos);
    for (int row = 0; row < 4; ++row) {
        std::size_t at[2];
        for (int k = 0; k < 2; ++k) {
            at[k] = (k == 0 ? withMargin : lower).find("\"srs2_margin_db\"", from[k]);
            ASSERT_NE(at[k], std::string::npos);
        }
        EXPECT_NEAR(jsonNumberAfter(withMargin, "srs2_margin_db", at[0]),
                    jsonNumberAfter(lower, "srs2_margin_db", at[1]), 1e-9);
        from[0] = at[0] + 1, from[1] = at[1] + 1;
    }
    // The same stretch where the limit holds, 6 dB short of the one without.
    const std::size_t h[2] = {withMargin.find("\"holds\""), lower.find("\"holds\"")};
    EXPECT_EQ(withMargin.substr(h[0], withMargin.find("\"ends\"") - h[0]),
              lower.substr(h[1], lower.find("\"ends\"") - h[1]));
    EXPECT_NEAR(jsonNumberAfter(without, "srs2_margin_db", without.find("\"rows\"")) - 6.0,
                jsonNumberAfter(withMargin, "srs2_margin_db", withMargin.find("\"rows\"")), 1e-9);
    EXPECT_NE(answer(30.0, {"--srs-margin", "6dB"}).find("\"margin_db\":6"), std::string::npos);
}

// Over --worst the row's margin is the smallest over the pulses, with the
// pulse that gave it.
TEST(SpectrumLimit, WorstIsTheSmallestMargin)
{
    TempFolder folder;
    writeFile(folder.path / "curve.csv", curveText(30.0));
    const ChildRun run =
        runSweep(folder.path, withDuration(caseWith("60000", {"--limit", "srs2=curve.csv", "--worst", "dur", "--json",
                                                              "--envelope", "env.csv"}),
                                           "4ms,11ms"));
    ASSERT_EQ(run.status, 0) << run.err;
    const double short_ = flatMargin(spectrumOf(folder.path, "60000", "4ms"), 30.0).first;
    const double long_ = flatMargin(spectrumOf(folder.path, "60000", "11ms"), 30.0).first;
    const std::size_t rows = run.out.find("\"rows\"");
    EXPECT_NEAR(jsonNumberAfter(run.out, "srs2_margin_db", rows), std::min(short_, long_), 1e-9) << run.out;
    EXPECT_EQ(jsonNumberAfter(run.out, "srs2_at", rows), short_ < long_ ? 0.004 : 0.011) << run.out;
    // The envelope's row says the same.
    Table envelope;
    ASSERT_TRUE(readTable(readFile(folder.path / "env.csv"), envelope));
    ASSERT_EQ(envelope.rows.size(), 1u);
    EXPECT_NEAR(std::stod(envelope.rows[0].at("srs2_margin_db")), std::min(short_, long_), 1e-9);
    EXPECT_EQ(std::stod(envelope.rows[0].at("srs2_worst_at")), short_ < long_ ? 0.004 : 0.011);
}

// Where the margin crosses 0 along k2: the crossing found meets the curve,
// and a stiffness a little above it breaks it, by the CSV of each.
TEST(SpectrumLimit, CrossingAlongStiffness)
{
    TempFolder folder;
    writeFile(folder.path / "curve.csv", curveText(30.0));
    std::vector<std::string> args = caseWith("20000:200000:6:log", {"--limit", "srs2=curve.csv", "--json"});
    const ChildRun run = runSweep(folder.path, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t holds = run.out.find("\"holds\":{\"srs2\":[[");
    ASSERT_NE(holds, std::string::npos) << run.out;
    const std::string stretch = run.out.substr(run.out.find("[[", holds) + 2);
    const double from = std::stod(stretch);
    const double to = std::stod(stretch.substr(stretch.find(',') + 1));
    EXPECT_EQ(from, 20000.0);
    ASSERT_GT(to, 20000.0);
    ASSERT_LT(to, 200000.0);
    char inside[40], outside[40];
    std::snprintf(inside, sizeof inside, "%.17g", to);
    std::snprintf(outside, sizeof outside, "%.17g", to * (1.0 + 3e-4));
    EXPECT_GE(flatMargin(spectrumOf(folder.path, inside), 30.0).first, 0.0);
    EXPECT_LT(flatMargin(spectrumOf(folder.path, outside), 30.0).first, 0.0);
    // The text names the margin at each end of the stretch.
    args.pop_back();
    const ChildRun text = runSweep(folder.path, args);
    EXPECT_NE(text.out.find("Every limit holds: k2 from 20000 N/m, the grid's end, to "), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(": srs2 margin "), std::string::npos) << text.out;
    // The picture names the curve and shades where it holds; it renders.
    args.insert(args.end(), {"-o", "answer.svg"});
    ASSERT_EQ(runSweep(folder.path, args).status, 0);
    const std::string svg = readFile(folder.path / "answer.svg");
    EXPECT_NE(svg.find("srs2 under curve.csv"), std::string::npos);
    EXPECT_NE(svg.find("fill-opacity=\"0.15\""), std::string::npos);
    const std::string png = (folder.path / "answer.png").string();
    EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + (folder.path / "answer.svg").string() + "'").c_str()),
              0);
}

// --srs with a limit on a spectrum: the table is the spectra alone, the
// margin is the design answer's for the case, and the picture draws the
// curve and the curve lowered by the margin, the margin marked.
TEST(SpectrumLimit, SpectraOfOneCaseJudgedAgainstTheCurve)
{
    TempFolder folder;
    writeFile(folder.path / "curve.csv", "freq_hz,accel_g\n10,60\n100,60\n2000,40\n");
    const std::vector<std::string> limit = {"--limit", "srs2=curve.csv", "--srs-margin", "6dB"};
    const ChildRun answer = runSweep(folder.path, caseWith("30000", limit));
    ASSERT_EQ(answer.status, 0) << answer.err;
    const std::size_t at = answer.out.find("srs2 margin ");
    ASSERT_NE(at, std::string::npos) << answer.out;
    const std::string margin = answer.out.substr(at + 5, answer.out.find(" Hz", at) + 3 - (at + 5));

    std::vector<std::string> args =
        caseWith("30000", {"--srs", "--csv", "srs.csv", "-o", "srs.svg", "--report", "srs.html"});
    args.insert(args.end(), limit.begin(), limit.end());
    const ChildRun judged = runSweep(folder.path, args);
    ASSERT_EQ(judged.status, 0) << judged.err;
    EXPECT_NE(
        judged.err.find("Sweep: srs2 under curve.csv less 6 dB (from 10 to 2000 Hz only): meets, " + margin + "\n"),
        std::string::npos)
        << judged.err << "\nwanted: " << margin;
    const ChildRun plain = runSweep(folder.path, caseWith("30000", {"--srs"}));
    EXPECT_EQ(readFile(folder.path / "srs.csv"), plain.out);
    const std::string svg = readFile(folder.path / "srs.svg");
    for (const std::string& shown : {std::string("srs2 limit: curve.csv"), std::string("less 6 dB"), "srs2 " + margin})
        EXPECT_NE(svg.find(shown), std::string::npos) << shown;
    const std::string png = (folder.path / "srs.png").string();
    EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + (folder.path / "srs.svg").string() + "'").c_str()), 0);
    const std::string html = readFile(folder.path / "srs.html");
    EXPECT_NE(html.find("The case meets its limit:"), std::string::npos);
    EXPECT_NE(
        html.find("breakpoints 10.00\u00a0Hz 60.00\u00a0G, 100.0\u00a0Hz 60.00\u00a0G, 2000\u00a0Hz 40.00\u00a0G"),
        std::string::npos);

    // The curves are of acceleration: another kind of spectrum is refused.
    args.insert(args.end(), {"--srs-kind", "pv"});
    const ChildRun kind = runSweep(folder.path, args);
    EXPECT_EQ(kind.status, 2);
    EXPECT_NE(kind.err.find("--srs-kind with a limit on a spectrum: the curves are of acceleration in G"),
              std::string::npos)
        << kind.err;
}

// The best by a spectrum: the largest margin below its curve. Along the
// damping the margin under a flat curve rises to a maximum between grid
// values (more damping, a lower resonance, then more of the pulse passed
// on); the refined best beats every grid row, and the spectrum --srs writes
// at its damping gives the same margin.
TEST(SpectrumLimit, BestIsTheLargestMarginRefined)
{
    TempFolder folder;
    writeFile(folder.path / "curve.csv", curveText(40.0));
    std::vector<std::string> args = caseWith("30000", {"--limit", "srs2=curve.csv", "--best", "srs2", "--json"});
    *(std::find(args.begin(), args.end(), "--zeta") + 1) = "0.01:0.6:12";
    const ChildRun run = runSweep(folder.path, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t best = run.out.find("\"best\":{");
    ASSERT_NE(best, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"refined\":true", best), std::string::npos) << run.out;
    const double bestMargin = jsonNumberAfter(run.out, "srs2_margin_db", best);
    const double zeta = jsonNumberAfter(run.out, "zeta", best);
    const std::size_t rows = run.out.find("\"rows\":[");
    ASSERT_NE(rows, std::string::npos);
    for (std::size_t at = run.out.find("\"srs2_margin_db\"", rows); at != std::string::npos;
         at = run.out.find("\"srs2_margin_db\"", at + 1)) {
        EXPECT_GE(bestMargin, jsonNumberAfter(run.out, "srs2_margin_db", at));
    }
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.17g", zeta);
    std::vector<std::string> one = caseWith("30000", {"--srs"});
    *(std::find(one.begin(), one.end(), "--zeta") + 1) = shown;
    EXPECT_NEAR(flatMargin(spectrumFrom(folder.path, one), 40.0).first, bestMargin, 1e-9);
    // The text names it so; the picture marks it with its margin, and renders.
    args.pop_back();
    args.insert(args.end(), {"-o", "best.svg"});
    const ChildRun text = runSweep(folder.path, args);
    EXPECT_NE(text.out.find("Best, the largest srs2 margin: zeta = "), std::string::npos) << text.out;
    const std::string svg = readFile(folder.path / "best.svg");
    EXPECT_NE(svg.find("srs2 margin "), std::string::npos);
    const std::string png = (folder.path / "best.png").string();
    EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + (folder.path / "best.svg").string() + "'").c_str()), 0);
}

}  // namespace
}  // namespace pexmoor::sweep::testing
