// pexmoor-sweep's design answer end to end: the answer on standard output
// and the table in --csv only, the meets column, the envelope file, the
// units a person reads on the pictures, what the answer options refuse,
// and the notes on likely slips, which never change the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "companion/svg.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

using companion::glance;

// Asks the shell whether the tool is found, discarding its output; std::system returns 0 only when
// command -v succeeds, so this needs a POSIX shell.
bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Mass 1, its spring and mass 2 stay the same in every run here; each test adds k2, the damping
// and the pulse, or varies them.
const std::vector<std::string> kChain = {"--m1", "40", "--k1", "400000", "--m2", "12"};

// Takes args by value and returns the extended copy, so shared vectors such as kChain and study
// are never changed and calls can nest.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SweepAnswer, TheAnswerTakesStandardOutputAndTheTableGainsMeets)
{
    TempFolder folder;
    const std::vector<std::string> study =
        with(kChain, {"--k2", "20000:200000:12:log", "--zeta", "0.05", "--dur", "11ms", "--amp", "20g"});
    // Both runs solve the same study, and the second adds only the limits and --best, so any
    // difference between the two tables comes from the answer options.
    const ChildRun plain = runSweep(folder.path, with(study, {"--csv", "plain.csv"}));
    const ChildRun asked = runSweep(
        folder.path, with(study, {"--limit", "acc2=14g", "--limit", "defl=30mm", "--best", "acc2", "--csv", "t.csv"}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(asked.status, 0) << asked.err;
    // rfind with a start of 0 can only match at position 0, so this checks that the answer begins
    // with the Varied line.
    EXPECT_EQ(asked.out.rfind("Varied: k2 from 20000 N/m to 200000 N/m, 12 values\n", 0), 0u) << asked.out;
    EXPECT_NE(asked.out.find("Must hold: acc2 <= 14 G, defl <= 30 mm\n"), std::string::npos) << asked.out;
    EXPECT_NE(asked.out.find("Best, the smallest acc2: k2 = "), std::string::npos) << asked.out;
    EXPECT_NE(asked.out.find("  Margin to each limit: acc2 "), std::string::npos) << asked.out;
    // The table is the one without limits, with meets last.
    const std::vector<std::string> plainLines = splitText(readFile(folder / "plain.csv"), '\n');
    const std::vector<std::string> limitedLines = splitText(readFile(folder / "t.csv"), '\n');
    // The limits add a column, not rows, so both tables have the same number of lines.
    ASSERT_EQ(plainLines.size(), limitedLines.size());
    EXPECT_EQ(limitedLines[0], plainLines[0] + ",meets");
    Table table;
    ASSERT_TRUE(readTable(readFile(folder / "t.csv"), table));
    for (std::size_t i = 1; i < plainLines.size(); ++i) {
        const std::string& line = limitedLines[i];
        // Cutting each limited line at its last comma removes only the meets field; the rest must
        // equal the plain line byte for byte.
        EXPECT_EQ(line.substr(0, line.rfind(',')), plainLines[i]);
        const auto& row = table.rows[i - 1];
        // A peak here is the larger magnitude of the max and min columns, in m/sec^2 and metres;
        // 14 G is 14 × 9.80665 = 137.2931 m/sec^2 and 30 mm is 0.03 m, and meets is yes only when
        // both hold.
        const double acc2 =
            std::max(std::fabs(std::stod(row.at("acc2_max"))), std::fabs(std::stod(row.at("acc2_min"))));
        const double defl =
            std::max(std::fabs(std::stod(row.at("defl_max"))), std::fabs(std::stod(row.at("defl_min"))));
        EXPECT_EQ(row.at("meets"), acc2 <= 14 * 9.80665 && defl <= 0.03 ? "yes" : "no") << line;
    }
    // Without --csv the answer is all there is.
    const ChildRun bare = runSweep(folder.path, with(study, {"--best", "acc2"}));
    ASSERT_EQ(bare.status, 0) << bare.err;
    // The table's header begins with "case,", so its absence shows that no table went to standard
    // output.
    EXPECT_EQ(bare.out.find("case,"), std::string::npos) << bare.out;
}

TEST(SweepAnswer, EachEndOfAStretchGivesTheWorstPeaksComputedAtThePrintedValue)
{
    TempFolder folder;
    // dur 6ms:11ms:6 gives six pulses, 6 to 11 ms, for each of 60 values of k2 on a log grid;
    // --worst dur makes every peak the worst over the six.
    const std::vector<std::string> model = with(kChain, {"--zeta", "0.05", "--amp", "20g", "--dur", "6ms:11ms:6"});
    const ChildRun run = runSweep(folder.path, with(model, {"--k2", "20000:200000:60:log", "--worst", "dur", "--limit",
                                                            "acc2=14g", "--limit", "defl=30mm", "--best", "acc2"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // What was computed, the ends rounded inward with the worst there and
    // the pulse that gave it, and the best on the crossing printed as it is.
    for (const char* line : {
             "For pulses of 6, 7, 8, 9, 10 and 11 ms: each peak is the worst over them\n",
             "Every limit holds: k2 from 52000 N/m to 54800 N/m\n"
             "    at 52000 N/m: acc2 13.42 G (dur 11 ms), defl 30 mm (dur 11 ms)\n"
             "    at 54800 N/m: acc2 14 G (dur 11 ms), defl 29.74 mm (dur 11 ms)\n",
             "  acc2 <= 14 G alone: k2 from 20000 N/m, the grid's end, to 54800 N/m\n",
             "  defl <= 30 mm alone: k2 from 52000 N/m to 200000 N/m, the grid's end\n",
             "Best, the smallest acc2: k2 = 52000 N/m (refined between grid values)\n",
         }) {
        // Each block must appear verbatim, so the rounding of the ends, the pulse named for each
        // worst and the wording are all fixed.
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // The printed values, computed again over every pulse, meet both limits.
    const ChildRun ends = runSweep(folder.path, with(model, {"--k2", "52000,54800", "--csv", "ends.csv"}));
    ASSERT_EQ(ends.status, 0) << ends.err;
    Table table;
    ASSERT_TRUE(readTable(readFile(folder / "ends.csv"), table));
    ASSERT_EQ(table.rows.size(), 12u);
    for (const auto& row : table.rows) {
        SCOPED_TRACE(row.at("k2") + " " + row.at("dur"));
        EXPECT_LE(std::max(std::fabs(std::stod(row.at("acc2_max"))), std::fabs(std::stod(row.at("acc2_min")))),
                  14 * 9.80665);
        EXPECT_LE(std::max(std::fabs(std::stod(row.at("defl_max"))), std::fabs(std::stod(row.at("defl_min")))), 0.03);
    }
}

TEST(SweepAnswer, PicturesSpeakGAndMillimetresOrInches)
{
    // A missing tool fails the test outright rather than skipping it.
    ASSERT_TRUE(onPath("xmllint")) << "xmllint is missing: apt-get install libxml2-utils";
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    TempFolder folder;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Each text must occur somewhere in the SVG; the closing </text> pins an axis unit as the
        // end of its label.
        std::vector<std::string> texts;  // in the picture
    };
    const Case cases[] = {
        {"metric design curves with limits",
         with(kChain, {"--k2", "20000:200000:20:log", "--zeta", "0.05", "--dur", "6ms:11ms:3", "--amp", "20g",
                       "--worst", "dur", "--limit", "acc2=14g", "--limit", "defl=30mm", "--best", "acc2"}),
         {"(mm)</text>", "(G)</text>", "limit: acc2 \u2264 14 G", "limit: defl \u2264 30 mm",
          ">best: k2 = ", "fill-opacity=\"0.15\"", "20 rows, each the worst over 3 values of dur"}},
        {"metric one case",
         with(kChain, {"--k2", "60000", "--zeta", "0.05", "--dur", "11ms", "--amp", "196.133"}),
         {"(mm)</text>", "(G)</text>", "half-sine of 20 G for 11 ms"}},
        {"English one case",
         {"--english", "--m1", "200", "--k1", "5000", "--m2", "50", "--k2", "2000", "--zeta", "0.05", "--dur", "11ms",
          "--amp", "30"},
         {"(in)</text>", "(G)</text>", "half-sine of 30 G for 11 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes p.svg in the same folder over the one before, so each check reads only
        // that case's picture.
        const ChildRun run = runSweep(folder.path, with(c.args, {"-o", "p.svg"}));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string svg = readFile(folder / "p.svg");
        for (const std::string& text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << text;
        // No label gives an acceleration in m/sec; the metric one-case run passes --amp 196.133, a
        // bare number read as m/sec^2, and its title must still read 20 G.
        EXPECT_EQ(svg.find("m/sec"), std::string::npos);
        const std::string path = (folder / "p.svg").string();
        // xmllint --noout exits 0 only for well-formed XML, and rsvg-convert must render the
        // picture to a PNG beside it without error.
        EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
        EXPECT_EQ(std::system(("rsvg-convert -o " + path + ".png " + path).c_str()), 0);
    }
    // The one-case picture's peak labels: 1000 mm to the metre, 9.80665
    // m/sec^2 to the G, and the English units as they are; from the digits
    // pexmoor would write (%10.4e), to four digits, as the reports read them.
    const auto label = [](double tableValue, double factor) {
        // Rounds twice, as the reports do: 0.0123456 m is written 1.2346e-02, read back as
        // 0.012346, times 1000 gives 12.346, written 12.35; a leading minus becomes U+2212 to
        // match the picture's text.
        char text[64];
        std::snprintf(text, sizeof text, "%.4e", tableValue);
        std::snprintf(text, sizeof text, "%.4g", std::strtod(text, nullptr) * factor);
        std::string s = text;
        return s[0] == '-' ? "\u2212" + s.substr(1) : s;
    };
    const ChildRun metric = runSweep(folder.path, with(kChain, {"--k2", "60000", "--zeta", "0.05", "--dur", "11ms",
                                                                "--amp", "20g", "-o", "m.svg", "--csv", "m.csv"}));
    ASSERT_EQ(metric.status, 0) << metric.err;
    Table table;
    ASSERT_TRUE(readTable(readFile(folder / "m.csv"), table));
    const std::string svg = readFile(folder / "m.svg");
    const double acc2 = std::stod(table.rows[0].at("acc2_max")), acc2Min = std::stod(table.rows[0].at("acc2_min"));
    // The signed peak is whichever of max and min has the larger magnitude, max on a tie, since
    // the label carries the sign.
    const double peak = std::fabs(acc2) >= std::fabs(acc2Min) ? acc2 : acc2Min;
    // Acceleration labels divide the m/sec^2 value by 9.80665 to give G.
    EXPECT_NE(svg.find("mass 2 peak " + label(peak, 1 / 9.80665) + " G at "), std::string::npos) << label(peak, 1);
    const double d2 = std::stod(table.rows[0].at("disp2_max")), d2Min = std::stod(table.rows[0].at("disp2_min"));
    const double dpeak = std::fabs(d2) >= std::fabs(d2Min) ? d2 : d2Min;
    // Displacement labels multiply metres by 1000 to give millimetres.
    EXPECT_NE(svg.find("mass 2 peak " + label(dpeak, 1000.0) + " mm at "), std::string::npos);
}

TEST(SweepAnswer, AnswerOptionsThatDoNotFitAreRefusedBeforeAnyWork)
{
    const std::vector<std::string> study =
        with(kChain, {"--k2", "20000,40000", "--zeta", "0.05", "--dur", "11ms", "--amp", "20g"});
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // Each case pairs arguments with a part of the message that must name the misfit, down to a
    // range written with a hyphen instead of from:to:count.
    const Case cases[] = {
        {with(study, {"--json"}), "--json needs a design question"},
        {with(study, {"--best", "acc2", "--shard", "1/2"}), "--shard with --worst, --best, --json or --envelope"},
        {with(study, {"--worst", "k2", "--merge", "a.csv"}), "--merge with --worst, --best, --json or --envelope"},
        {with(study, {"--envelope", "e.csv", "--best", "acc2"}), "--envelope writes the worst over an option"},
        {with(study, {"--limit", "acc2=10g", "--limit", "acc2=12g"}), "--limit acc2 given twice"},
        {with(study, {"--limit", "acc2=10mm"}), "--limit acc2=10mm: '10mm' is not a number"},
        {with(study, {"--limit", "speed=3"}),
         "'speed' is none of disp1, disp2, defl, acc1, acc2 (or srs0, srs1, srs2 with a file of breakpoints)"},
        {with(study, {"--worst", "m11"}), "--worst m11: that option is not given"},
        {with(study, {"--worst", "colour"}), "--worst colour: not an option"},
        {with(study, {"--best", "acc3"}), "--best acc3: give one of"},
        {with(study, {"--worst", "k2", "-o", "p.svg"}), "draws against an option that varies besides it"},
        {with(kChain, {"--k2", "1e5-2e5", "--zeta", "0.05", "--dur", "11ms", "--amp", "20g"}),
         "'1e5-2e5' is not a number; a range is from:to:count"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case lets names() show that the refused run wrote nothing.
        TempFolder folder;
        const ChildRun run = runSweep(folder.path, c.args);
        // Status 2, the message on standard error and nothing on standard output or in the folder
        // together show the refusal came before any work.
        EXPECT_EQ(run.status, 2) << c.said << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_TRUE(folder.names().empty()) << c.said;
    }
}

TEST(SweepAnswer, BandsThatDoNotFitAreRefusedBeforeAnyWork)
{
    const std::vector<std::string> study =
        with(kChain, {"--k2", "20000,40000", "--zeta", "0.05", "--dur", "11ms", "--amp", "20g", "--limit", "acc2=14g"});
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {with(study, {"--band", "k2=20%", "--band", "k2=10%"}), "--band k2=10%: a second band on k2"},
        {with(study, {"--band", "k2=0.1:0.2"}), "--band k2=0.1:0.2: the grid also varies k2"},
        {with(study, {"--band", "zeta=0.05:0.05"}), "--band zeta=0.05:0.05: a band of no width"},
        {with(study, {"--band", "k2=0%"}), "--band k2=0%: a per cent above 0 and below 100"},
        {with(study, {"--band", "k2=-10%"}), "--band k2=-10%: a per cent above 0 and below 100"},
        {with(study, {"--band", "k2=100%"}), "--band k2=100%: a per cent above 0 and below 100"},
        {with(study, {"--band", "k2=20%", "--shard", "1/2"}), "--shard with --band"},
        {with(study, {"--band", "dur=6ms-20ms"}), "--band dur=6ms-20ms: give OPTION=P%"},
        {with(study, {"--band", "speed=1:2"}), "--band speed=1:2: not an option"},
        {with(kChain, {"--k2", "50000", "--zeta", "0.05", "--amp", "20g", "--band", "dur=6ms:11ms", "-o", "a.svg"}),
         "a picture of the worst over bands draws against an option that varies"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // --csv t.csv is added to every case, so the empty folder also shows the table file was
        // never created.
        const ChildRun run = runSweep(folder.path, with(c.args, {"--csv", "t.csv"}));
        EXPECT_EQ(run.status, 2) << c.said << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_TRUE(folder.names().empty()) << c.said;
    }
}

TEST(SweepAnswer, ThePictureAndTheEnvelopeOverBandsAlone)
{
    TempFolder folder;
    // Four values of k2 from 20000 to 200000, each with a band of 20 % sampled at 3 points, give a
    // picture of four rows and an envelope row for each.
    const ChildRun run = runSweep(
        folder.path,
        with(kChain, {"--k2", "20000:200000:4:log", "--zeta", "0.05", "--amp", "20g", "--dur", "11ms", "--limit",
                      "acc2=14g", "--band", "k2=20%", "--band-samples", "3", "-o", "a.svg", "--envelope", "e.csv"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(folder / "a.svg").find("4 rows, each the worst over the bands k2=20%; metric units"),
              std::string::npos);
    const std::vector<std::string> lines = splitText(readFile(folder / "e.csv"), '\n');
    ASSERT_GE(lines.size(), 5u);
    // Checked as a prefix: for each peak the envelope gives its worst value and the k2 inside the
    // band where it fell.
    EXPECT_EQ(lines[0].rfind("row,k2,disp1_worst,disp1_worst_at_k2,disp2_worst,", 0), 0u) << lines[0];
    // The first envelope row belongs to the grid's first k2, 20000.
    EXPECT_EQ(lines[1].rfind("1,20000,", 0), 0u) << lines[1];
}

// The README's question with isolators bought at +/-20 %: none does it, and
// the answer says what tolerance would.
TEST(SweepAnswer, TheReadmeQuestionOverABandOfTwentyPerCent)
{
    TempFolder folder;
    // The model of the dur test above, with 20 values of k2 and a 20 % band on each, run on two
    // threads.
    const std::vector<std::string> args = with(
        kChain, {"--zeta",  "0.05",   "--amp",     "20g",      "--dur",   "6ms:11ms:6", "--k2",   "20000:200000:20:log",
                 "--worst", "dur",    "--limit",   "acc2=14g", "--limit", "defl=30mm",  "--best", "acc2",
                 "--band",  "k2=20%", "--threads", "2"});
    const ChildRun run = runSweep(folder.path, args);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {
             "For pulses of 6, 7, 8, 9, 10 and 11 ms: each peak is the worst over them\n",
             "Over a band: k2 within 20 % of each value: each peak is the worst anywhere in it\n",
             "Every limit holds: nowhere in the range\n",
             "Largest tolerance on k2: k2 = 53400 N/m meets every limit only within +/-2.62 %; at +/-20 % no k2 "
             "does\n",
             "Best, the smallest acc2: none meets every limit\n",
         }) {
        // Each line verbatim: no k2 meets every limit across the whole band, the answer names the
        // largest tolerance some k2 could take, and --best finds nothing.
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // The stretches' ends name where in the band each worst lies: at
    // 20000 N/m the largest acc2 comes at the band's top, 24000 N/m.
    EXPECT_NE(run.out.find("    at 20000 N/m: acc2 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" G (dur 11 ms, k2 24000 N/m)"), std::string::npos) << run.out;
    // The band the answer names, computed at its two sides: within it every
    // limit holds, a little wider it does not.
    for (const auto& [band, holds] : {std::pair{"k2=2.62%", true}, std::pair{"k2=2.7%", false}}) {
        const ChildRun at = runSweep(folder.path, with(kChain, {"--zeta", "0.05", "--amp", "20g", "--dur", "6ms:11ms:6",
                                                                "--k2", "53400", "--worst", "dur", "--limit",
                                                                "acc2=14g", "--limit", "defl=30mm", "--band", band}));
        ASSERT_EQ(at.status, 0) << at.err;
        // With one value of k2 the summary reads 1 of 1 rows or 0 of 1 rows, which is all each
        // side of the tolerance needs to show.
        EXPECT_NE(at.out.find(holds ? "Every limit holds in 1 of 1 rows\n" : "Every limit holds in 0 of 1 rows\n"),
                  std::string::npos)
            << band << "\n"
            << at.out;
    }
}

TEST(SweepAnswer, LikelySlipsAreNotedAndTheTableIsTheSame)
{
    struct Case {
        std::vector<std::string> slip, meant;  // the values written, and the same values written plainly
        const char* note;
    };
    const std::vector<std::string> model = with(kChain, {"--k2", "60000"});
    // A bare --dur 11 reads as 11 s, as 11000ms does; 0,05 is the list 0 and 05, the same values
    // as 0,5; 1.2 and 1.20 are the same ratio; a bare --amp 20 is 20 m/sec^2, as 20.0 is.
    const Case cases[] = {
        {{"--zeta", "0.05", "--dur", "11", "--amp", "20g"},
         {"--zeta", "0.05", "--dur", "11000ms", "--amp", "20g"},
         "pexmoor-sweep: note: --dur 11 is 11 s; 11ms is 11 milliseconds\n"},
        {{"--zeta", "0,05", "--dur", "11ms", "--amp", "20g"},
         {"--zeta", "0,5", "--dur", "11ms", "--amp", "20g"},
         "a damping ratio of 05 is 1 or more, and pexmoor's formulas need a ratio below 1: those cases are not "
         "finite; a comma separates the values of a list (0.05, not 0,05)\n"},
        {{"--zeta", "1.2", "--dur", "11ms", "--amp", "20g"},
         {"--zeta", "1.20", "--dur", "11ms", "--amp", "20g"},
         "--zeta 1.2: a damping ratio of 1.2 is 1 or more"},
        {{"--zeta", "0.05", "--dur", "11ms", "--amp", "20"},
         {"--zeta", "0.05", "--dur", "11ms", "--amp", "20.0"},
         "pexmoor-sweep: note: --amp 20 is 20 m/sec^2 = 2.04 G; 20g is 20 G\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TempFolder folder;
        const ChildRun slip = runSweep(folder.path, with(with(model, c.slip), {"--csv", "slip.csv"}));
        // A note does not stop the run: the status is 0 and the table is still written.
        EXPECT_EQ(slip.status, 0) << slip.err;
        EXPECT_NE(slip.err.find(c.note), std::string::npos) << slip.err;
        // Once per option.
        EXPECT_EQ(slip.err.find("note:"), slip.err.rfind("note:")) << slip.err;
        // The same values written otherwise give the same table.
        const ChildRun meant = runSweep(folder.path, with(with(model, c.meant), {"--csv", "meant.csv"}));
        EXPECT_EQ(meant.status, 0) << meant.err;
        // Byte equality of the two tables shows the note is the only difference a slip makes.
        EXPECT_EQ(readFile(folder / "slip.csv"), readFile(folder / "meant.csv"));
    }
}

TEST(SweepAnswer, ShardsWithLimitsMergeIntoTheWholeTable)
{
    TempFolder folder;
    // Seven values of k2 times two pulses give 14 rows to split among three shards, and the limit
    // makes each part carry meets.
    const std::vector<std::string> study = with(kChain, {"--k2", "20000:200000:7:log", "--zeta", "0.05", "--dur",
                                                         "2ms,11ms", "--amp", "20g", "--limit", "acc2=10g"});
    const ChildRun whole = runSweep(folder.path, with(study, {"--csv", "whole.csv"}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const char* k : {"1", "2", "3"}) {
        const ChildRun part = runSweep(
            folder.path, with(study, {"--shard", std::string(k) + "/3", "--csv", std::string("part-") + k + ".csv"}));
        ASSERT_EQ(part.status, 0) << part.err;
    }
    const ChildRun merged = runSweep(
        folder.path, with(study, {"--csv", "merged.csv", "--merge", "part-3.csv", "part-1.csv", "part-2.csv"}));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(readFile(folder / "merged.csv"), readFile(folder / "whole.csv"));
    // The whole table, and so the merged one, ends its header with meets.
    EXPECT_NE(readFile(folder / "whole.csv").find(",meets\n"), std::string::npos);
}

TEST(SweepAnswer, TheEnvelopeFileAndTheJsonAnswer)
{
    TempFolder folder;
    // Six values of k2 on a log grid, and dur 6ms:20ms:3 gives pulses of 6, 13 and 20 ms, with
    // each peak the worst over them.
    const ChildRun run = runSweep(
        folder.path, with(kChain, {"--k2", "20000:200000:6:log", "--zeta", "0.05", "--dur", "6ms:20ms:3", "--amp",
                                   "20g", "--worst", "dur", "--limit", "acc2=15g", "--envelope", "e.csv", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The JSON states limits in m/sec^2: 15 × 9.80665 = 147.09975.
    EXPECT_EQ(run.out.rfind("{\"varied\":[\"k2\"],\"worst\":[\"dur\"],\"limits\":{\"acc2\":147.09975},", 0), 0u)
        << run.out;
    Table envelope;
    ASSERT_TRUE(readTable(readFile(folder / "e.csv"), envelope));
    ASSERT_EQ(envelope.rows.size(), 6u);
    for (const auto& row : envelope.rows) {
        const std::string at = row.at("acc2_worst_at");
        // acc2_worst_at names, in seconds, the pulse that gave the worst, so it must be one of the
        // three durations.
        EXPECT_TRUE(at == "0.006" || at == "0.013" || at == "0.02") << at;
        // meets in the envelope follows the worst acc2 against 15 G in m/sec^2.
        EXPECT_EQ(row.at("meets"), std::stod(row.at("acc2_worst")) <= 15 * 9.80665 ? "yes" : "no");
    }
}

}  // namespace
}  // namespace pexmoor::sweep::testing
