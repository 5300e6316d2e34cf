// pexmoor-plot --srs on a run's record: the same spectra as pexmoor-sweep
// --srs for the same case below the record's highest frequency, that
// frequency stated and a higher one refused, and what the option refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

namespace fs = std::filesystem;
using pexmoor::plot::testing::runPlot;

// The guide's English run: 200 lbm under 50 lbm, an 11 ms pulse of 30 G. Its
// second mode is slow enough that the step is a hundredth of the pulse, so
// the record's motion after the pulse is the exact one.
const char* const kRun = "1 200 0 50 7000 -2000 2000 0.05 0.05 0.011 30";
const std::vector<std::string> kSweep = {"--english", "--m11", "200",   "--m12", "0",     "--m22", "50",
                                         "--k11",     "7000",  "--k12", "-2000", "--k22", "2000",  "--zeta",
                                         "0.05",      "--dur", "11ms",  "--amp", "30",    "--srs"};
const std::vector<std::string> kPlot = {".", "--srs", "--dur", "11ms", "--amp", "30"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::vector<double>> columns(const std::string& csv, std::vector<std::string>& header)
{
    Table table;
    EXPECT_TRUE(readTable(csv, table)) << csv;
    header = table.header;
    std::vector<std::vector<double>> values(header.size());
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < header.size(); ++c) values[c].push_back(std::stod(row.at(header[c])));
    return values;
}

// The record's step is 0.11 ms: 26 samples a period give 349.6 Hz, so the
// default range ends at the 62nd frequency, 339.03 Hz, and says so.
TEST(PlotSpectrum, TheRecordsSpectraAreTheSweepsBelowTheStatedDefaultEnd)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kRun).status, 255);
    struct Kind {
        const char* name;
        const char* suffix;
    };
    for (const Kind& kind : {Kind{"acc", "_g"}, Kind{"pv", "_pv"}, Kind{"disp", "_disp"}}) {
        const ChildRun plot = runPlot(folder.path, with(kPlot, {"--srs-kind", kind.name}));
        const ChildRun sweep = runSweep(folder.path, with(kSweep, {"--srs-kind", kind.name}));
        ASSERT_EQ(plot.status, 0) << plot.err;
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        EXPECT_NE(plot.err.find("the record's step of 0.00011 sec gives them within 0.5 % up to 349.6 Hz (26 "
                                "samples a period of the oscillator), the default's end"),
                  std::string::npos)
            << plot.err;
        EXPECT_NE(plot.err.find("62 frequencies from 10 to 339.028 Hz"), std::string::npos) << plot.err;
        EXPECT_EQ(plot.err.find("note:"), std::string::npos) << plot.err;
        std::vector<std::string> ph, sh;
        const auto p = columns(plot.out, ph), s = columns(sweep.out, sh);
        ASSERT_EQ(ph, sh);
        EXPECT_EQ(ph[1], std::string("base") + kind.suffix);
        ASSERT_EQ(p[0].size(), 62u);
        for (std::size_t k = 0; k < p[0].size(); ++k) {
            EXPECT_DOUBLE_EQ(p[0][k], s[0][k]);
            for (int c = 1; c < 4; ++c)
                EXPECT_NEAR(p[c][k] / s[c][k], 1.0, 5e-3) << kind.name << " " << ph[c] << " " << p[0][k];
        }
    }
    // A range asked below the end is taken as asked, to a file.
    const ChildRun asked = runPlot(
        folder.path, with(kPlot, {"--srs-freq", "20:300", "--per-octave", "3", "--srs-q", "50", "--csv", "srs.csv"}));
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.out, "");
    EXPECT_EQ(asked.err.find("the default's end"), std::string::npos) << asked.err;
    std::vector<std::string> header;
    const auto values = columns(readFile(folder.path / "srs.csv"), header);
    ASSERT_EQ(values[0].size(), 12u);
    EXPECT_EQ(values[0].front(), 20.0);
    // The end said is one taken.
    const ChildRun atTheEnd = runPlot(folder.path, with(kPlot, {"--srs-freq", "300:349.6"}));
    EXPECT_EQ(atTheEnd.status, 0) << atTheEnd.err;
}

// pexmoor's record starts the free vibration from its last step inside the
// pulse; where the pulse ends between steps the record's spectra are its own,
// near the exact ones, and the plot says so.
TEST(PlotSpectrum, APulseEndingBetweenStepsIsNoted)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, "2 40 0 12 1000000 -600000 600000 0.05 0.05 0.0173 196.133").status, 255);
    const ChildRun plot = runPlot(folder.path, {".", "--srs", "--dur", "17.3ms", "--amp", "20g", "--per-octave", "3"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_NE(plot.err.find("note: the pulse ends between the record's steps"), std::string::npos) << plot.err;
    const ChildRun sweep =
        runSweep(folder.path, {"--m11",   "40",     "--m12",   "0",     "--m22",  "12",           "--k11",
                               "1000000", "--k12",  "-600000", "--k22", "600000", "--zeta",       "0.05",
                               "--dur",   "17.3ms", "--amp",   "20g",   "--srs",  "--per-octave", "3"});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    std::vector<std::string> ph, sh;
    const auto p = columns(plot.out, ph), s = columns(sweep.out, sh);
    for (std::size_t k = 0; k < p[0].size(); ++k)
        for (int c = 1; c < 4; ++c) EXPECT_NEAR(p[c][k] / s[c][k], 1.0, 0.02) << ph[c] << " " << p[0][k];
}

TEST(PlotSpectrum, RefusalsNameTheirCauseAndWriteNothing)
{
    TempFolder folder;
    ASSERT_EQ(runPexmoor(folder, kRun).status, 255);
    struct Wrong {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::vector<Wrong> wrongs = {
        {with(kPlot, {"--srs-freq", "10:2000"}), 2,
         "--srs-freq 10:2000: the record's step of 0.00011 sec gives the spectra within 0.5 % up to 349.6 Hz (26 "
         "samples a period of the oscillator): give TO at most that, or use pexmoor-sweep --srs"},
        {with(kPlot, {"--srs-freq", "400:500"}), 2, "up to 349.6 Hz"},
        {{".", "--srs-q", "20"}, 2, "--srs-q changes the shock response spectrum only: give --srs"},
        {{".", "--srs"}, 2, "--srs needs the run's pulse, which the run's files do not hold: give --dur and --amp"},
        {with(kPlot, {"--report", "r.html"}), 2, "--srs with --report"},
        {with(kPlot, {"--until", "0.1"}), 2, "--srs with --until"},
        {with(kPlot, {"--srs-kind", "vel"}), 2, "--srs-kind vel: give acc, pv or disp"},
        {with(kPlot, {"--per-octave", "0"}), 2, "--per-octave 0: give a whole number of frequencies, 1 to 96"},
        {with(kPlot, {"--srs", "--srs"}), 2, "--srs given twice"},
    };
    for (const Wrong& wrong : wrongs) {
        const ChildRun run = runPlot(folder.path, with(wrong.args, {"--csv", "srs.csv", "-o", "srs.svg"}));
        EXPECT_EQ(run.status, wrong.status) << wrong.message;
        EXPECT_NE(run.err.find(wrong.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(folder.path / "srs.csv")) << wrong.message;
        EXPECT_FALSE(fs::exists(folder.path / "srs.svg")) << wrong.message;
    }
    // Without the results file the record's units are unknown.
    fs::remove(folder.path / "quelby.out");
    const ChildRun unknown = runPlot(folder.path, with(kPlot, {"--csv", "srs.csv"}));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("the spectra need the run's units from it"), std::string::npos) << unknown.err;
    EXPECT_FALSE(fs::exists(folder.path / "srs.csv"));
}

}  // namespace
}  // namespace pexmoor::sweep::testing
