// The reports of pexmoor-plot and pexmoor-sweep: the same case reports the
// same digits from either, hostile texts stay text, a report is refused
// over an input and written whole, and a browser prints each kind on A4.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "companion/report_numbers.h"
#include "companion/report_page.h"
#include "companion/xml_text.h"
#include "report_browser.h"
#include "sweep_harness.h"

namespace {

using pexmoor::plot::testing::ChildRun;
using pexmoor::plot::testing::runPlot;
using pexmoor::sweep::testing::runPexmoor;
using pexmoor::sweep::testing::runSweep;
using pexmoor::testing::readFile;
using pexmoor::testing::TempFolder;
using pexmoor::testing::writeFile;

// The part of a page from `from` to the end of the first `to` after it.
std::string section(const std::string& html, const std::string& from, const std::string& to)
{
    const std::size_t a = html.find(from);
    if (a == std::string::npos) return "";
    const std::size_t b = html.find(to, a);
    return b == std::string::npos ? "" : html.substr(a, b + to.size() - a);
}

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// One case three ways: pexmoor's answers, the plot's options for what the
// files do not hold, and the sweep's command line.
struct SameCase {
    const char* name;
    std::string answers;
    std::vector<std::string> plot, sweep;
    std::vector<std::string> shown;  // texts both reports hold
};

const std::vector<SameCase> kSameCases = {
    {"English, a chain",
     "1 200 0 50 7000 -2000 2000 0.05 0.05 0.011 30",
     {"--zeta", "0.05", "--dur", "11ms", "--amp", "30"},
     {"--english", "--m11", "200", "--m12", "0", "--m22", "50", "--k11", "7000", "--k12", "-2000", "--k22", "2000",
      "--zeta", "0.05", "--dur", "11ms", "--amp", "30"},
     {"13.0225", "23.7430", "24.97", "\u221227.15", "0.6707", "30.91", "0.9049"}},
    {"metric, coupled masses",
     "2 40 2 12 420000 -20000 20000 0.02 0.02 0.005 196.133",
     {"--zeta=0.02", "--dur", "0.005", "--amp", "196.133"},
     {"--m11", "40", "--m12", "2", "--m22", "12", "--k11", "420000", "--k12", "-20000", "--k22", "20000", "--zeta",
      "0.02", "--dur", "5ms", "--amp", "196.133"},
     {"(mm)", "(G)", "m/sec\u00b2"}},
};

TEST(Report, ARunAndTheSweepsOneCaseShowTheSameDigits)
{
    for (const SameCase& c : kSameCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_EQ(runPexmoor(folder, c.answers).status, 255);
        std::vector<std::string> plot = {".", "--report", "run.html", "--names", "shelf,box"};
        plot.insert(plot.end(), c.plot.begin(), c.plot.end());
        const ChildRun plotted = runPlot(folder.path, plot);
        ASSERT_EQ(plotted.status, 0) << plotted.err;
        std::vector<std::string> sweep = {"--report", "case.html", "--names", "shelf,box", "--csv", "case.csv"};
        sweep.insert(sweep.end(), c.sweep.begin(), c.sweep.end());
        const ChildRun swept = runSweep(folder.path, sweep);
        ASSERT_EQ(swept.status, 0) << swept.err;

        const std::string run = readFile(folder / "run.html"), one = readFile(folder / "case.html");
        const std::string peaks = section(run, "<table class=\"peaks\">", "</table>");
        ASSERT_FALSE(peaks.empty());
        EXPECT_EQ(peaks, section(one, "<table class=\"peaks\">", "</table>"));
        const std::string modes = section(run, "<h2>Modes</h2>", "</table>");
        ASSERT_NE(modes.find("natural frequency"), std::string::npos);
        EXPECT_EQ(modes, section(one, "<h2>Modes</h2>", "</table>"));
        for (const std::string& text : c.shown) {
            EXPECT_NE(run.find(text), std::string::npos) << text;
            EXPECT_NE(one.find(text), std::string::npos) << text;
        }
        // The frequencies as quelby.out writes them.
        const std::string results = readFile(folder / "quelby.out");
        for (const char* fn : {" fn1 = ", " fn2 = "}) {
            const std::size_t at = results.find(fn);
            ASSERT_NE(at, std::string::npos);
            std::string value = results.substr(at + 7, 14);
            value.erase(0, value.find_first_not_of(' '));
            EXPECT_NE(modes.find(">" + value + "<"), std::string::npos) << value;
        }
    }
}

TEST(Report, WithoutDampingAndPulseTheRunsReportSaysSo)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kSameCases[0].answers).status, 255);
    const ChildRun plotted = runPlot(folder.path, {"--report", "run.html"});
    ASSERT_EQ(plotted.status, 0) << plotted.err;
    const std::string run = readFile(folder / "run.html");
    EXPECT_EQ(count(run, "not in the record"), 2u);
    EXPECT_NE(run.find("--zeta, --dur and --amp"), std::string::npos);
    EXPECT_EQ(run.find("Shock amplification"), std::string::npos);
    EXPECT_EQ(run.find("base pulse</text>"), std::string::npos);  // no pulse drawn
    // With the pulse, the picture draws it.
    ASSERT_EQ(runPlot(folder.path, {"--report", "run.html", "--dur", "11ms", "--amp", "30"}).status, 0);
    EXPECT_NE(readFile(folder / "run.html").find("base pulse</text>"), std::string::npos);
    EXPECT_NE(readFile(folder / "histories.svg").find("base pulse</text>"), std::string::npos);
}

TEST(Report, TitlesNamesAndFoldersAreTextNeverMarkup)
{
    const std::string title = "<script>alert(\"x\")</script> & 'Gr\u00f6\u00dfe' </p>";
    const std::string names = "<i>shelf</i>,\"box\"&co";
    const std::string escapedTitle =
        "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; 'Gr\u00f6\u00dfe' &lt;/p&gt;";
    TempFolder folder;
    const std::string run = "run <&> \"\u00fc\"";
    std::filesystem::create_directory(folder / run);
    ASSERT_EQ(pexmoor::plot::testing::runChild(folder / run, {PEXMOOR_EXE}, kSameCases[0].answers + "\n").status, 255);
    ASSERT_EQ(runPlot(folder.path, {run, "--report", "run.html", "--title", title, "--names", names}).status, 0);
    ASSERT_EQ(runSweep(folder.path, {"--report", "case.html", "--title", title, "--names", names,  "--m1",   "1",
                                     "--k1",     "2",         "--m2",    "1",   "--k2",    "1",    "--zeta", "0.05",
                                     "--dur",    "1",         "--amp",   "1",   "--csv",   "t.csv"})
                  .status,
              0);
    for (const char* file : {"run.html", "case.html"}) {
        SCOPED_TRACE(file);
        const std::string html = readFile(folder / file);
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_EQ(html.find("<i>"), std::string::npos);
        EXPECT_EQ(html.find("\"box\""), std::string::npos);
        EXPECT_NE(html.find("<title>" + escapedTitle + "</title>"), std::string::npos);
        EXPECT_NE(html.find("<h1>" + escapedTitle + "</h1>"), std::string::npos);
        EXPECT_NE(html.find("&lt;i&gt;shelf&lt;/i&gt;"), std::string::npos);
        EXPECT_NE(html.find("&quot;box&quot;&amp;co"), std::string::npos);
        EXPECT_EQ(pexmoor::testing::strictParseError(folder / file, folder.path), "");
    }
    EXPECT_NE(readFile(folder / "run.html").find("run &lt;&amp;&gt; &quot;\u00fc&quot;"), std::string::npos);
}

TEST(Report, RefusedOverAnInputAndWrittenWholeOrNotAtAll)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kSameCases[0].answers).status, 255);
    const std::string accel = readFile(folder / "accel.out");
    const std::vector<std::string> sweep = {"--m1", "1",      "--k1", "2",     "--m2", "1",     "--k2",
                                            "1",    "--zeta", "0.05", "--dur", "1",    "--amp", "1"};
    auto withSweep = [&](std::vector<std::string> args) {
        args.insert(args.end(), sweep.begin(), sweep.end());
        return args;
    };
    struct Refusal {
        const char* name;
        bool plot;
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Refusal> refusals = {
        {"the plot's report over an input", true, {"--report", "accel.out"}, 2},
        {"the plot's report over its picture", true, {"--report", "p.svg", "-o", "p.svg"}, 2},
        {"the plot's report in a missing folder", true, {"--report", "missing/r.html", "-o", "p.svg"}, 1},
        {"the sweep's report over its table", false, withSweep({"--report", "t.csv", "--csv", "t.csv"}), 2},
        {"the sweep's report in a missing folder", false, withSweep({"--report", "missing/r.html", "-o", "p.svg"}), 1},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const ChildRun run = r.plot ? runPlot(folder.path, r.args) : runSweep(folder.path, r.args);
        EXPECT_EQ(run.status, r.status) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "p.svg"));
        EXPECT_FALSE(std::filesystem::exists(folder / "t.csv"));
        EXPECT_EQ(readFile(folder / "accel.out"), accel);
    }
    // Without quelby.out the run's units and modes are unknown: no report,
    // and no picture either.
    const std::string results = readFile(folder / "quelby.out");
    std::filesystem::remove(folder / "quelby.out");
    const ChildRun unknown = runPlot(folder.path, {"--report", "r.html", "-o", "p.svg"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("the report needs the run's units and modes"), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "r.html"));
    EXPECT_FALSE(std::filesystem::exists(folder / "p.svg"));
    writeFile(folder / "quelby.out", results);
    // A report that exists stays as it was when the plot fails on its input.
    writeFile(folder / "r.html", "the report before");
    writeFile(folder / "accel.out", accel.substr(0, accel.size() / 2) + "not a line\r\n");
    const ChildRun failed = runPlot(folder.path, {"--report", "r.html"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(readFile(folder / "r.html"), "the report before");
}

// A value no run of pexmoor takes: the plot refuses it for a run's report
// in the words the sweep notes it with, and writes nothing.
TEST(Report, ValuesNoRunTakesAreRefusedInTheSweepsWords)
{
    struct Case {
        std::vector<std::string> plot;
        std::string zeta, dur;  // the same values for the sweep
        std::string said;
    };
    const Case cases[] = {
        {{"--zeta", "2"},
         "2",
         "11ms",
         "--zeta 2: a damping ratio of 2 is 1 or more, and pexmoor's formulas need a ratio below 1"},
        {{"--zeta", "1"}, "1", "11ms", "--zeta 1: a damping ratio of 1 is 1 or more"},
        {{"--zeta", "-1"}, "-1", "11ms", "--zeta -1: a damping ratio of -1 is below 0"},
        {{"--zeta", "-0.01"}, "-0.01", "11ms", "--zeta -0.01: a damping ratio of -0.01 is below 0"},
        {{"--dur", "-1", "--amp", "30"},
         "0.05",
         "-1",
         "--dur -1: a duration of -1 is not above 0, and pexmoor's record has no steps then"},
        {{"--dur", "0ms", "--amp", "30"}, "0.05", "0ms", "--dur 0ms: a duration of 0ms is not above 0"},
    };
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kSameCases[0].answers).status, 255);
    const std::vector<std::string> made = folder.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> plot = {"--report", "r.html"};
        plot.insert(plot.end(), c.plot.begin(), c.plot.end());
        const ChildRun refused = runPlot(folder.path, plot);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("pexmoor-plot: " + c.said), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(folder.names(), made);
        // The sweep computes such cases and notes them in the same words.
        const ChildRun swept = runSweep(folder.path, {"--m1", "1", "--k1", "2", "--m2", "1", "--k2", "1", "--zeta",
                                                      c.zeta, "--dur", c.dur, "--amp", "1", "--csv", "t.csv"});
        EXPECT_EQ(swept.status, 0) << swept.err;
        EXPECT_NE(swept.err.find("pexmoor-sweep: note: " + c.said), std::string::npos) << swept.err;
        std::filesystem::remove(folder / "t.csv");
    }
    // An amplitude in G beyond the doubles in m/sec^2 (a metric run), as
    // the sweep refuses it.
    TempFolder metric;
    ASSERT_EQ(runPexmoor(metric, kSameCases[1].answers).status, 255);
    const std::vector<std::string> metricMade = metric.names();
    const std::string beyond = "--amp 1e308g: a value in G is beyond the range of doubles";
    const ChildRun huge = runPlot(metric.path, {"--report", "r.html", "--dur", "5ms", "--amp", "1e308g"});
    EXPECT_EQ(huge.status, 2);
    EXPECT_NE(huge.err.find("pexmoor-plot: " + beyond), std::string::npos) << huge.err;
    EXPECT_EQ(metric.names(), metricMade);
    const ChildRun hugeSwept = runSweep(metric.path, {"--m1", "1", "--k1", "2", "--m2", "1", "--k2", "1", "--zeta",
                                                      "0.05", "--dur", "1", "--amp", "1e308g"});
    EXPECT_EQ(hugeSwept.status, 2);
    EXPECT_NE(hugeSwept.err.find("pexmoor-sweep: " + beyond), std::string::npos) << hugeSwept.err;
    // The same in G is an English run's own unit: nothing to convert.
    EXPECT_EQ(runPlot(folder.path, {"--report", "r.html", "--dur", "11ms", "--amp", "1e308g"}).status, 0);

    // The edges a run takes.
    for (const std::vector<std::string>& taken :
         {std::vector<std::string>{"--zeta", "0"}, std::vector<std::string>{"--zeta", "0.999999"},
          std::vector<std::string>{"--dur", "1e-300", "--amp", "-30"}}) {
        std::vector<std::string> plot = {"--report", "r.html"};
        plot.insert(plot.end(), taken.begin(), taken.end());
        EXPECT_EQ(runPlot(folder.path, plot).status, 0) << taken[1];
    }
}

// Texts cut to a most of characters, never inside one.
TEST(Report, LongTextsShortenedOnACharacter)
{
    using pexmoor::companion::shortenedText;
    const struct {
        std::string text;
        std::size_t most;
        std::string shown;
    } cases[] = {
        {"shelf", 5, "shelf"},
        {"shelves", 5, "shel\u2026"},
        {"Gr\u00f6\u00dfe der Kiste", 5, "Gr\u00f6\u00df\u2026"},
        {"\u00f6\u00f6\u00f6", 2, "\u00f6\u2026"},
        {"\U0001F4E6\U0001F4E6\U0001F4E6", 3, "\U0001F4E6\U0001F4E6\U0001F4E6"},
        {"\U0001F4E6\U0001F4E6\U0001F4E6", 2, "\U0001F4E6\u2026"},
        {"", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenedText(c.text, c.most), c.shown) << c.text;
}

// A long title and long names: the picture and the report show them
// shortened, standard error says so, and the documents keep the whole title.
TEST(Report, LongTitlesAndNamesAreShortenedAndSaidSo)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kSameCases[0].answers).status, 255);
    const std::string title(3000, 'W'), shown = std::string(79, 'W') + "\u2026";
    const ChildRun made =
        runPlot(folder.path, {"--report", "r.html", "--title", title, "--names", "the upper shelf of the rack,box"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err,
              "pexmoor-plot: note: the title is shown shortened to 80 characters\n"
              "pexmoor-plot: note: the name the upper shelf\u2026 is shown shortened to 16 characters\n");
    const std::string html = readFile(folder / "r.html"), svg = readFile(folder / "histories.svg");
    EXPECT_NE(html.find("<h1 class=\"long\">" + shown + "</h1>"), std::string::npos);
    EXPECT_NE(html.find("<title>" + title + "</title>"), std::string::npos);
    EXPECT_NE(html.find("displacement, the upper shelf\u2026 (in)"), std::string::npos);
    EXPECT_NE(svg.find("font-weight=\"bold\" fill=\"#1a1a1a\">" + shown + "</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>" + title + "</title>"), std::string::npos);
    EXPECT_NE(svg.find(">spring deflection, box \u2212 the upper shelf\u2026</text>"), std::string::npos);
    EXPECT_EQ(svg.find("the upper shelf of"), std::string::npos);
    EXPECT_EQ(html.find("the upper shelf of"), std::string::npos);
    // Without a report, the picture's shortening is said the same.
    const ChildRun picture = runPlot(folder.path, {"--title", title});
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(picture.err, "pexmoor-plot: note: the title is shown shortened to 80 characters\n");
    // The sweep's one case, the same.
    const ChildRun swept =
        runSweep(folder.path, {"--report", "case.html", "--title", title,  "--names", "the upper shelf of the rack,box",
                               "--m1",     "1",         "--k1",    "2",    "--m2",    "1",
                               "--k2",     "1",         "--zeta",  "0.05", "--dur",   "1",
                               "--amp",    "1",         "--csv",   "t.csv"});
    ASSERT_EQ(swept.status, 0) << swept.err;
    EXPECT_NE(
        swept.err.find("pexmoor-sweep: note: the title is shown shortened to 80 characters\n"
                       "pexmoor-sweep: note: the name the upper shelf\u2026 is shown shortened to 16 characters\n"),
        std::string::npos)
        << swept.err;
    const std::string one = readFile(folder / "case.html");
    EXPECT_NE(one.find("<h1 class=\"long\">" + shown + "</h1>"), std::string::npos);
    EXPECT_NE(one.find("displacement, the upper shelf\u2026 (mm)"), std::string::npos);
    // The command line holds each argument whole up to the title's length.
    EXPECT_NE(one.find(" --names 'the upper shelf of the rack,box' "), std::string::npos);
    EXPECT_NE(one.find(" --title '" + shown + "' "), std::string::npos);
}

TEST(Report, AStudyTabulatesUpToSixtyCasesAndLeavesMoreToTheCsv)
{
    TempFolder folder;
    const std::vector<std::string> model = {"--m1", "40",    "--m2", "12",    "--k1", "400000", "--zeta",
                                            "0.05", "--amp", "20g",  "--dur", "11ms", "--k2"};
    for (const int cases : {1, 60, 61}) {
        SCOPED_TRACE(cases);
        std::vector<std::string> args = model;
        args.push_back(cases == 1 ? "60000" : "20000:200000:" + std::to_string(cases));
        args.insert(args.end(), {"--report", "study.html", "--csv", "study.csv"});
        ASSERT_EQ(runSweep(folder.path, args).status, 0);
        const std::string html = readFile(folder / "study.html");
        if (cases == 1) {
            EXPECT_NE(html.find("<table class=\"peaks\">"), std::string::npos);
            continue;
        }
        const std::string table = section(html, "<table class=\"cases\">", "</table>");
        if (cases <= 60) {
            EXPECT_EQ(count(table, "<tr>"), static_cast<std::size_t>(cases) + 1);  // and the head
        } else {
            EXPECT_TRUE(table.empty());
            EXPECT_NE(html.find("The study has 61 cases, more than the 60 rows"), std::string::npos);
        }
        EXPECT_NE(html.find("<svg"), std::string::npos);
        EXPECT_EQ(html.find("<?xml"), std::string::npos);
    }
}

TEST(Report, ADesignAnswerHoldsTheQuestionTheAnswerTheMarginsAndTheLimitLines)
{
    TempFolder folder;
    const ChildRun run =
        runSweep(folder.path,
                 {"--m1",     "40",       "--k1",    "400000",        "--m2",   "12",   "--k2",    "20000:200000:7:log",
                  "--zeta",   "0.05",     "--dur",   "5ms,11ms,20ms", "--amp",  "20g",  "--worst", "dur",
                  "--limit",  "acc2=30g", "--limit", "defl=60mm",     "--best", "acc2", "--names", "chassis,box",
                  "--report", "d.html",   "--csv",   "d.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = readFile(folder / "d.html");
    // The verdict first, in the answer's words.
    const std::size_t verdict = html.find("<p class=\"verdict\"><strong>Every limit holds: k2 from ");
    EXPECT_NE(verdict, std::string::npos);
    EXPECT_LT(verdict, html.find("<h2>Inputs</h2>"));
    // The question, the answer as the sweep prints it, line by line.
    EXPECT_NE(html.find("<code>--limit acc2=30g</code>"), std::string::npos);
    EXPECT_NE(html.find("<code>--limit defl=60mm</code>"), std::string::npos);
    EXPECT_NE(html.find("every value of <code>--dur 5ms,11ms,20ms</code>"), std::string::npos);
    for (const std::string& line : pexmoor::sweep::testing::splitText(run.out, '\n')) {
        std::string escaped = line;
        for (std::size_t at = escaped.find('<'); at != std::string::npos; at = escaped.find('<', at))
            escaped.replace(at, 1, "&lt;");
        EXPECT_NE(html.find(escaped + "\n"), std::string::npos) << line;
    }
    // The best case's peaks against the limits, with the margins the answer gives.
    const std::string best = section(html, "<h2>The best case's peaks</h2>", "</table>");
    ASSERT_FALSE(best.empty());
    EXPECT_NE(best.find("30.00</td>"), std::string::npos);
    EXPECT_NE(best.find("60.00</td>"), std::string::npos);
    const std::size_t margins = run.out.find("Margin to each limit: acc2 ");
    ASSERT_NE(margins, std::string::npos) << run.out;
    const std::string acc2Margin = run.out.substr(margins + 27, run.out.find(' ', margins + 27) - margins - 27);
    EXPECT_NE(best.find(">" + acc2Margin + "\u00a0%</span>"), std::string::npos) << acc2Margin;
    // The limit lines in the picture, and the envelope's seven rows.
    EXPECT_NE(html.find("limit: acc2 \u2264"), std::string::npos);
    EXPECT_NE(html.find("limit: defl \u2264"), std::string::npos);
    EXPECT_EQ(count(section(html, "<h2>The envelope</h2>", "</table>"), "<tr>"), 8u);
    EXPECT_EQ(pexmoor::testing::strictParseError(folder / "d.html", folder.path), "");
}

TEST(Report, OneCaseWithLimitsIsTheCasesPageWithItsVerdict)
{
    struct Case {
        std::vector<std::string> limits;
        const char* verdict;
    };
    const Case cases[] = {
        {{"--limit", "acc2=14g", "--limit", "defl=30mm"},
         "The case meets both limits:</strong> acc2 &lt;= 14 G meets, 13.63 G, margin 2.639\u00a0%; defl &lt;= 30 mm "
         "meets, 29.92 mm, margin 0.2826\u00a0%."},
        {{"--limit", "acc2=10g", "--limit", "defl=30mm"},
         "The case fails 1 of 2 limits:</strong> acc2 &lt;= 10 G <span class=\"bad\">fails</span>, 13.63 G, margin "
         "\u221236.31\u00a0%; defl &lt;= 30 mm meets"},
        {{"--limit", "acc2=10g"}, "The case fails its limit:</strong> acc2 &lt;= 10 G <span class=\"bad\">fails"},
        {{"--limit", "disp1=1mm", "--limit", "acc1=1g", "--limit", "acc2=20g"},
         "The case fails 2 of 3 limits:</strong> disp1 &lt;= 1 mm <span"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verdict);
        TempFolder folder;
        std::vector<std::string> args = {"--m1",   "40",   "--k1",  "400000", "--m2",  "12",  "--k2",     "53000",
                                         "--zeta", "0.05", "--dur", "11ms",   "--amp", "20g", "--report", "c.html"};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        const ChildRun run = runSweep(folder.path, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string html = readFile(folder / "c.html");
        // The one case's page: its modes and peaks, no study's parts.
        EXPECT_NE(html.find("<h2>Modes"), std::string::npos);
        EXPECT_EQ(html.find("<h2>The answer</h2>"), std::string::npos);
        const std::string verdict = section(html, "<h2>The verdict</h2>", "</p>");
        ASSERT_FALSE(verdict.empty()) << html;
        EXPECT_NE(verdict.find(c.verdict), std::string::npos) << verdict;
        EXPECT_EQ(pexmoor::testing::strictParseError(folder / "c.html", folder.path), "");
    }
}

TEST(Report, DatedBySourceDateEpochTheSameBytesAgain)
{
    struct Date {
        long long seconds;
        const char* text;
    };
    for (const Date& d : std::vector<Date>{{0, "1970-01-01 00:00 UTC"},
                                           {-60, "1969-12-31 23:59 UTC"},
                                           {951827640, "2000-02-29 12:34 UTC"},
                                           {4107542400, "2100-03-01 00:00 UTC"}}) {
        EXPECT_EQ(pexmoor::companion::utcText(d.seconds), d.text);
    }
    TempFolder folder;
    ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "1797140880", 1), 0);
    const std::vector<std::string> args = {"--m1",   "1",    "--k1",  "2", "--m2",     "1",      "--k2",  "1",
                                           "--zeta", "0.05", "--dur", "1", "--report", "a.html", "--amp", "1"};
    ASSERT_EQ(runSweep(folder.path, args).status, 0);
    const std::string first = readFile(folder / "a.html");
    ASSERT_EQ(runSweep(folder.path, args).status, 0);
    EXPECT_EQ(readFile(folder / "a.html"), first);
    EXPECT_NE(first.find("Written 2026-12-13 05:48 UTC by pexmoor-sweep"), std::string::npos);
    ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "yesterday", 1), 0);
    const ChildRun now = runSweep(folder.path, args);
    EXPECT_EQ(now.status, 0);
    EXPECT_NE(now.err.find("SOURCE_DATE_EPOCH 'yesterday' is not a whole number of seconds"), std::string::npos);
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST(Report, NumbersRoundedToFourDigitsFromTheWrittenDigits)
{
    using pexmoor::companion::fourDigits;
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{24.966, "24.97"},
                                           {-27.146, "\u221227.15"},
                                           {0.0012345, "0.001235"},  // half away from zero on the decimal
                                           {1234.5, "1235"},
                                           {9999.5, "10000"},  // the carry moves the point
                                           {0.99996, "1.000"},
                                           {400000, "400000"},
                                           {5e6, "5.000\u00d710\u2076"},
                                           {-1.5e-5, "\u22121.500\u00d710\u207b\u2075"},
                                           {0.0, "0"}}) {
        EXPECT_EQ(fourDigits(c.value), c.text) << c.value;
    }
    const pexmoor::companion::ReadingUnits metric{false}, english{true};
    EXPECT_EQ(pexmoor::companion::readAcceleration("2.4486e+002", metric), "24.97");
    EXPECT_EQ(pexmoor::companion::readAcceleration("2.4486e+002", english), "244.9");
    EXPECT_EQ(pexmoor::companion::readDisplacement("-1.2345e-003", metric), "\u22121.235");
    EXPECT_EQ(pexmoor::companion::readTime("3.09100e-002"), "30.91");
}

// `count` words: "word0 word1 ...".
std::string words(const std::string& stem, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + stem + std::to_string(i);
    return text;
}

struct Kind {
    const char* name;
    bool run;  // a pexmoor run reported by the plot, else the sweep
    std::vector<std::string> args;
    int pages;  // at most
    std::vector<std::string> text;
    std::vector<std::string> onOnePage = {};  // the first and last of a table: not split across pages
};

TEST(ReportInBrowser, EachKindPrintsOnItsA4PagesWithoutARequestOrAMessage)
{
    TempFolder folder;
    // The watch itself: a page that loads an image and runs a script shows
    // both on the console, so a page that shows nothing did neither.
    writeFile(folder / "canary.html",
              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
              "content=\"default-src 'none'\"><title>c</title></head><body><img src=\"https://example.invalid/x.png\" "
              "alt=\"\"><script>console.log('canary')</script></body></html>");
    const pexmoor::testing::Printed canary = pexmoor::testing::printToPdf(folder / "canary.html", folder.path);
    if (!canary.started) GTEST_SKIP() << "Chromium cannot start here: " << canary.why;
    EXPECT_GE(canary.console.size(), 2u);

    ASSERT_EQ(runPexmoor(folder, kSameCases[0].answers).status, 255);
    const std::vector<Kind> kinds = {
        {"a run",
         true,
         {"--report", "run.html", "--zeta", "0.05", "--dur", "11ms", "--amp", "30", "--names", "shelf,box"},
         1,
         {"24.97", "13.0225", "23.7430", "30.00 G", "11.00 ms", "5.000 %", "0.9049", "shelf"}},
        {"one case",
         false,
         {"--report", "case.html", "--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "60000", "--zeta", "0.05",
          "--dur", "11ms", "--amp", "20g", "--names", "chassis,box"},
         1,
         {"20.00 G (196.1 m/sec", "11.00 ms", "chassis", "(mm)"}},
        // Long texts: shortened and wrapped, the report stays on its page.
        {"a run with a 400-word title and names",
         true,
         {"--report", "words.html", "--title", words("word", 400), "--names",
          words("shelf", 200) + "," + words("box", 200)},
         1,
         {"word0 word1", "\u2026", "Peaks", "Method"}},
        {"a run with a title of 3000 characters and no space",
         true,
         {"--report", "letters.html", "--title", std::string(3000, 'W'), "--names",
          std::string(40, 'W') + "," + std::string(40, 'M')},
         1,
         {"WWWWWWWWWW", "W\u2026", "M\u2026", "Peaks", "Method"}},
        {"one case with a 400-word title and names",
         false,
         {"--report", "case-words.html",
          "--title",  words("word", 400),
          "--names",  words("chassis", 200) + "," + words("box", 200),
          "--m1",     "40",
          "--k1",     "400000",
          "--m2",     "12",
          "--k2",     "60000",
          "--zeta",   "0.05",
          "--dur",    "11ms",
          "--amp",    "20g"},
         1,
         {"word0 word1", "chassis0 chassi\u2026", "Peaks", "Method"}},
        {"one case with limits",
         false,
         {"--report", "case-limits.html", "--m1", "40",    "--k1", "400000", "--m2", "12",      "--k2",
          "53000",    "--zeta",           "0.05", "--dur", "11ms", "--amp",  "20g",  "--limit", "acc2=10g",
          "--limit",  "defl=30mm"},
         1,
         {"The verdict", "The case fails 1 of 2 limits: acc2 <= 10 G fails, 13.63 G", "Modes"}},
        {"a study",
         false,
         {"--report", "study.html", "--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000:200000:7:log",
          "--zeta", "0.05", "--dur", "2ms,5ms,11ms,20ms,50ms", "--amp", "20g"},
         3,
         {"20000:200000:7:log", "2ms,5ms,11ms,20ms,50ms", "35 cases"}},
        {"a design answer",
         false,
         {"--report", "design.html",
          "--m1",     "40",
          "--k1",     "400000",
          "--m2",     "12",
          "--k2",     "20000:200000:7:log",
          "--zeta",   "0.05",
          "--dur",    "5ms,11ms,20ms",
          "--amp",    "20g",
          "--worst",  "dur",
          "--limit",  "acc2=30g",
          "--limit",  "defl=60mm",
          "--best",   "acc2",
          "--csv",    "design.csv"},
         3,
         {"Every limit holds: k2 from", "Margin to each limit", "--limit acc2=30g", "limit: acc2", "The envelope"}},
        {"a study of 60 cases",
         false,
         {"--report", "sixty.html", "--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000:200000:60", "--zeta",
          "0.05", "--dur", "11ms", "--amp", "20g"},
         3,
         {"200000", "60 ok"},
         {"fn1 (Hz)", "\n 60 200000 "}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const ChildRun made = k.run ? runPlot(folder.path, k.args) : runSweep(folder.path, k.args);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::filesystem::path html = folder / k.args[1];
        EXPECT_EQ(pexmoor::testing::strictParseError(html, folder.path), "");
        const pexmoor::testing::Printed p = pexmoor::testing::printToPdf(html, folder.path);
        ASSERT_TRUE(p.started) << p.why;
        EXPECT_TRUE(p.console.empty()) << p.console.front();
        EXPECT_TRUE(p.a4);
        EXPECT_GE(p.pages, 1);
        EXPECT_LE(p.pages, k.pages);
        for (const std::string& text : k.text) EXPECT_NE(p.text.find(text), std::string::npos) << text;
        if (!k.onOnePage.empty()) {
            // pdftotext ends each page with a form feed.
            bool together = false;
            for (std::string page : pexmoor::sweep::testing::splitText(p.text, '\f')) {
                // Runs of blanks as one, as the layout spaces the columns.
                page.erase(std::unique(page.begin(), page.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
                           page.end());
                together = together || std::all_of(k.onOnePage.begin(), k.onOnePage.end(), [&](const std::string& t) {
                               return page.find(t) != std::string::npos;
                           });
            }
            EXPECT_TRUE(together) << p.text;
        }
    }
}

}  // namespace
