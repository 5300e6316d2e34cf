// pexmoor-sweep --srs end to end: the spectra's table, its units, its
// independence from the record's step, and what it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cmath>
#include <string>
#include <vector>

#include "companion/spectrum_picture.h"
#include "core/system.h"
#include "plot_png.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCase = {"--m1",   "40",   "--k1",  "400000", "--m2",  "12",  "--k2", "60000",
                                        "--zeta", "0.05", "--dur", "11ms",   "--amp", "20g", "--srs"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The table of a run that succeeded, its columns as numbers.
std::vector<std::vector<double>> columns(const ChildRun& run, const std::vector<std::string>& header)
{
    Table table;
    EXPECT_TRUE(readTable(run.out, table)) << run.out;
    EXPECT_EQ(table.header, header);
    std::vector<std::vector<double>> values(header.size());
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < header.size(); ++c) values[c].push_back(std::stod(row.at(header[c])));
    return values;
}

TEST(SweepSpectrum, DefaultsTwelveToAnOctaveFromTenHzAtQTen)
{
    TempFolder folder;
    const ChildRun run = runSweep(folder.path, kCase);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto values = columns(run, {"freq_hz", "base_g", "mass1_g", "mass2_g"});
    ASSERT_EQ(values[0].size(), 92u);
    EXPECT_EQ(values[0].front(), 10.0);
    EXPECT_NEAR(values[0].back(), 1917.83, 0.01);
    // Far above every frequency of the motion each oscillator follows its
    // input: the spectra tend to the peaks, 20 G for the pulse.
    EXPECT_NEAR(values[1].back(), 20.0, 0.1);
    // The record it took is said.
    EXPECT_NE(run.err.find("taken as ended after it"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Q = 10, 92 frequencies"), std::string::npos) << run.err;
}

// One system in both unit systems: the same spectra in G; pseudo-velocity in
// in/s and m/s, displacement in in and mm, each of the program's own G.
TEST(SweepSpectrum, KindsAndUnits)
{
    TempFolder folder;
    const std::vector<std::string> metric = {"--m1",  "40",         "--k1",    "400000",       "--m2", "12",    "--k2",
                                             "60000", "--zeta",     "0.05",    "--dur",        "11ms", "--amp", "20g",
                                             "--srs", "--srs-freq", "10:1000", "--per-octave", "3"};
    // k in lbf/in for the same natural frequencies with masses in lbm.
    const std::vector<std::string> english = {"--english",
                                              "--m1",
                                              "40",
                                              "--k1",
                                              std::to_string(400000.0 / 386.0),
                                              "--m2",
                                              "12",
                                              "--k2",
                                              std::to_string(60000.0 / 386.0),
                                              "--zeta",
                                              "0.05",
                                              "--dur",
                                              "11ms",
                                              "--amp",
                                              "20",
                                              "--srs",
                                              "--srs-freq",
                                              "10:1000",
                                              "--per-octave",
                                              "3"};
    struct Kind {
        const char* name;
        const char* suffix;
        double englishToMetric;  // a metric value over the English one
    };
    const double g = 9.80665 / 386.0;
    for (const Kind& kind : {Kind{"acc", "_g", 1.0}, Kind{"pv", "_pv", g}, Kind{"disp", "_disp", g * 1000.0}}) {
        const std::vector<std::string> header = {"freq_hz", std::string("base") + kind.suffix,
                                                 std::string("mass1") + kind.suffix,
                                                 std::string("mass2") + kind.suffix};
        const ChildRun m = runSweep(folder.path, with(metric, {"--srs-kind", kind.name}));
        const ChildRun e = runSweep(folder.path, with(english, {"--srs-kind", kind.name}));
        ASSERT_EQ(m.status, 0) << m.err;
        ASSERT_EQ(e.status, 0) << e.err;
        const auto mv = columns(m, header), ev = columns(e, header);
        ASSERT_EQ(mv[0].size(), 20u);
        for (std::size_t k = 0; k < mv[0].size(); ++k)
            for (int c = 1; c < 4; ++c)
                EXPECT_NEAR(mv[c][k] / (ev[c][k] * kind.englishToMetric), 1.0, 1e-5) << kind.name << " " << mv[0][k];
    }
    // At 10 Hz, far below the pulse's content, the base's relative
    // displacement is the pulse's velocity change over omegan, nearly:
    // 2 amp dur / pi / (2 pi 10) = 0.0334 m, less for the damping.
    const ChildRun d = runSweep(folder.path, with(metric, {"--srs-kind", "disp"}));
    const auto dv = columns(d, {"freq_hz", "base_disp", "mass1_disp", "mass2_disp"});
    EXPECT_GT(dv[1][0], 0.9 * 1000.0 * 2.0 * 20.0 * 9.80665 * 0.011 / pexmoor::kPi / (2.0 * pexmoor::kPi * 10.0));
    EXPECT_LT(dv[1][0], 1000.0 * 2.0 * 20.0 * 9.80665 * 0.011 / pexmoor::kPi / (2.0 * pexmoor::kPi * 10.0));
}

// Mass 1 under a mass 2 so light that it hardly moves it: mass 2 set at
// 300 Hz or at 3000 Hz gives records of steps ten times apart, and mass 1 the
// same spectrum within 0.5 %.
TEST(SweepSpectrum, SameSpectrumAtVeryDifferentSteps)
{
    TempFolder folder;
    std::vector<std::vector<double>> spectra;
    for (const char* k2 : {"3553", "355300"}) {
        const ChildRun run = runSweep(folder.path, {"--m1", "40", "--k1", "400000", "--m2", "0.001", "--k2", k2,
                                                    "--zeta", "0.05", "--dur", "11ms", "--amp", "20g", "--srs"});
        ASSERT_EQ(run.status, 0) << run.err;
        spectra.push_back(columns(run, {"freq_hz", "base_g", "mass1_g", "mass2_g"})[2]);
    }
    ASSERT_EQ(spectra[0].size(), spectra[1].size());
    for (std::size_t k = 0; k < spectra[0].size(); ++k) EXPECT_NEAR(spectra[0][k] / spectra[1][k], 1.0, 5e-3) << k;
}

TEST(SweepSpectrum, ToAFileWholeAndNothingOnStandardOutput)
{
    TempFolder folder;
    const ChildRun run = runSweep(folder.path, with(kCase, {"--csv", "srs.csv"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const ChildRun again = runSweep(folder.path, kCase);
    EXPECT_EQ(readFile(folder.path / "srs.csv"), again.out);
}

TEST(SweepSpectrum, WrongOptionsRefusedWithTheirMessageAndNothingWritten)
{
    struct Wrong {
        std::vector<std::string> more;
        const char* message;
    };
    const std::vector<std::string> noSrs(kCase.begin(), kCase.end() - 1);
    const std::vector<Wrong> wrongs = {
        {{"--srs-q", "0.5"}, "--srs-q 0.5: Q must be above 0.5 (a damping ratio below 1)"},
        {{"--srs-q", "ten"}, "--srs-q ten: "},
        {{"--srs-kind", "vel"}, "--srs-kind vel: give acc, pv or disp"},
        {{"--per-octave", "0"}, "--per-octave 0: give a whole number of frequencies, 1 to 96"},
        {{"--per-octave", "2.5"}, "--per-octave 2.5: give a whole number"},
        {{"--srs-freq", "10"}, "--srs-freq 10: give FROM:TO in Hz"},
        {{"--srs-freq", "100:10"}, "--srs-freq 100:10: FROM must be above 0 and TO at least FROM"},
        {{"--srs-freq", "0:10"}, "--srs-freq 0:10: FROM must be above 0"},
        {{"--srs-freq", "10:200000"}, "--srs-freq 10:200000: give frequencies from 0.01 Hz to 100000 Hz"},
        {{"--srs"}, "--srs given twice"},
        {{"--srs-q", "10", "--srs-q", "20"}, "--srs-q given twice"},
        {{"-o", "srs.svg", "--until", "0.1"}, "--until with --srs: the spectra's picture has no time axis"},
        {{"--limit", "acc2=10g"}, "--srs with --limit on a peak, --worst, --band or --best"},
        {{"--worst", "dur"}, "--srs with --limit on a peak, --worst, --band or --best"},
        {{"--shard", "1/2"}, "--srs with --shard"},
        {{"--k1", "1"}, "--k1 given twice"},
    };
    TempFolder folder;
    for (const Wrong& wrong : wrongs) {
        const ChildRun run = runSweep(folder.path, with(with(kCase, wrong.more), {"--csv", "srs.csv"}));
        EXPECT_EQ(run.status, 2) << wrong.message;
        EXPECT_NE(run.err.find(wrong.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(folder.path / "srs.csv")) << wrong.message;
        EXPECT_FALSE(fs::exists(folder.path / "srs.svg")) << wrong.message;
    }
    // The spectrum's options without --srs, and --srs over several cases.
    const ChildRun alone = runSweep(folder.path, with(noSrs, {"--srs-kind", "pv"}));
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--srs-kind changes the shock response spectrum only: give --srs"), std::string::npos)
        << alone.err;
    std::vector<std::string> two = kCase;
    two[7] = "60000,70000";
    const ChildRun several = runSweep(folder.path, with(two, {"--csv", "srs.csv"}));
    EXPECT_EQ(several.status, 2);
    EXPECT_NE(several.err.find("--srs takes the spectra of one case, and the options give 2"), std::string::npos)
        << several.err;
    EXPECT_FALSE(fs::exists(folder.path / "srs.csv"));
}

bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Pixels of a colour (within anti-aliasing) in a band of the page, y from
// top to bottom in page units.
int pixelsOf(const pexmoor::plot::testing::Image& image, const char* hex, double top, double bottom)
{
    const int r = std::stoi(std::string(hex + 1, 2), nullptr, 16);
    const int g = std::stoi(std::string(hex + 3, 2), nullptr, 16);
    const int b = std::stoi(std::string(hex + 5, 2), nullptr, 16);
    const double scale = image.height / companion::kPageHeight;
    int count = 0;
    for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale) && y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            count += std::abs(p[0] - r) <= 30 && std::abs(p[1] - g) <= 30 && std::abs(p[2] - b) <= 30;
        }
    }
    return count;
}

// The picture with -o, drawn by a real renderer: the three curves in the
// panel, each in its colour, the legend above it, the axis titled with the
// kind's unit; the table as without it.
TEST(SweepSpectrum, PictureShowsTheThreeSpectraWithALegend)
{
    ASSERT_TRUE(onPath("rsvg-convert")) << "rsvg-convert is missing: apt-get install librsvg2-bin";
    struct Case {
        std::vector<std::string> more;
        const char* yTitle;
        bool named;
    };
    const Case cases[] = {
        {{}, "peak acceleration (G)", false},
        {{"--srs-kind", "pv", "--names", "shelf,box"}, "pseudo-velocity (m/s)", true},
        {{"--srs-kind", "disp", "--english"}, "relative displacement (in)", false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const ChildRun run = runSweep(folder.path, with(with(kCase, c.more), {"-o", "srs.svg"}));
        ASSERT_EQ(run.status, 0) << run.err;
        if (!c.named) {
            EXPECT_EQ(run.out, runSweep(folder.path, with(kCase, c.more)).out);
        }
        const std::string svg = readFile(folder.path / "srs.svg");
        EXPECT_NE(svg.find(c.yTitle), std::string::npos) << c.yTitle;
        EXPECT_NE(svg.find("natural frequency of the oscillator (Hz)"), std::string::npos);
        for (const char* name : {"base pulse", c.named ? "shelf" : "mass 1", c.named ? "box" : "mass 2"})
            EXPECT_NE(svg.find(std::string(">") + name + "</text>"), std::string::npos) << name;
        // The decades and their 2 and 5 labelled on the frequency axis.
        for (const char* label : {">10<", ">20<", ">50<", ">100<", ">200<", ">500<", ">1000<", ">2000<"})
            EXPECT_NE(svg.find(label), std::string::npos) << label;

        const std::string path = (folder.path / "srs.svg").string(), png = (folder.path / "srs.png").string();
        ASSERT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
        ASSERT_EQ(std::system(("rsvg-convert -w 1188 -o " + png + " " + path).c_str()), 0);
        pexmoor::plot::testing::Image image;
        std::string why;
        ASSERT_TRUE(pexmoor::plot::testing::decodePng(readFile(folder.path / "srs.png"), image, why)) << why;
        int inked = 0;
        for (std::size_t i = 0; i < image.rgb.size(); i += 3) inked += image.rgb[i] < 200 || image.rgb[i + 1] < 200;
        EXPECT_GT(inked, static_cast<int>(image.rgb.size() / 3 / 100)) << "a blank page";
        for (const companion::LineStyle& style : companion::kSpectrumStyles) {
            // Along much of the panel, and in the legend above it.
            EXPECT_GT(pixelsOf(image, style.colour, companion::kSpectrumTop, companion::kSpectrumBottom), 300)
                << style.colour << " " << c.yTitle;
            EXPECT_GT(pixelsOf(image, style.colour, companion::kSpectrumTop - 26, companion::kSpectrumTop - 6), 10)
                << style.colour << " in the legend";
        }
    }
}

// The report of the case, its picture the spectra; the table as without it.
TEST(SweepSpectrum, ReportShowsTheSpectraOfTheCase)
{
    TempFolder folder;
    const ChildRun run = runSweep(folder.path, with(kCase, {"--report", "srs.html", "--per-octave", "3"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, runSweep(folder.path, with(kCase, {"--per-octave", "3"})).out);
    const std::string html = readFile(folder.path / "srs.html");
    for (const char* shown :
         {"<h1>Shock response spectra of one case of the two-mass system</h1>", "<svg",
          "natural frequency of the oscillator (Hz)", "peak acceleration (G)",
          "The shock response spectra: the maximax of a one-mass oscillator at Q = 10", "acceleration, mass 2 (G)"})
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
}

// Stopped by Ctrl+C or as a batch scheduler stops a job, within the spectra
// of a record of minutes: soon, by the signal, and nothing left behind.
TEST(SweepSpectrum, StoppedSoonLeavingNothing)
{
    for (int signal : {SIGINT, SIGTERM}) {
        TempFolder folder;
        const Stopped stopped =
            stopSweep(folder.path,
                      {"--m1", "40", "--k1", "4", "--m2", "12", "--k2", "600000", "--zeta", "0.05", "--dur", "11ms",
                       "--amp", "20g", "--srs", "--per-octave", "24", "--csv", "srs.csv"},
                      signal);
        const int status = stopped.status;
        const auto took = stopped.took;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the sweep ended before it was stopped";
        EXPECT_EQ(WTERMSIG(status), signal);
        // Tens of seconds of work left; a generous bound.
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_TRUE(folder.names().empty());
    }
}

}  // namespace
}  // namespace pexmoor::sweep::testing
