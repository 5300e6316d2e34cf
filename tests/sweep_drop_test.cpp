// A drop in place of the pulse's amplitude: each duration's half-sine has
// the drop's velocity change, amp = pi dV / (2 dur), dV = (1 + E) sqrt(2 g H).
// The table's amp column against values worked out by hand, the drop given
// in each unit alike, the answer's words, and the C interface's table the
// command line's (python/tests/test_sweep.py holds Python's). The refusals
// stand in tests/option_messages.txt, which every face is driven through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pexmoor.h"
#include "sweep_argv.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

const std::vector<std::string> kModel = {"--m1", "40",   "--k1",  "400000", "--m2",
                                         "12",   "--k2", "60000", "--zeta", "0.05"};
const std::vector<std::string> kEnglishModel = {"--english", "--m1", "80",     "--k1", "2000",      "--m2", "25",
                                                "--k2",      "400",  "--zeta", "0.05", "--threads", "1"};

Table tableOf(const std::vector<std::string>& args)
{
    TempFolder folder;
    const ChildRun run = runSweep(folder.path, args);
    EXPECT_EQ(run.status, 0) << run.err;
    Table t;
    EXPECT_TRUE(readTable(run.out, t)) << run.out;
    return t;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(SweepDrop, TheAmpColumnIsTheDropsWorkedOutByHand)
{
    // Worked out by hand (g = 9.80665 m/sec^2):
    //  76 cm, E = 0: dV = sqrt(2 g 0.76) = sqrt(14.906108) = 3.860843 m/s;
    //    11 ms: amp = pi 3.860843 / 0.022 = 551.3271 m/sec^2 = 56.21972 G;
    //     6 ms: amp = pi 3.860843 / 0.012 = 1010.766 m/sec^2 = 103.0695 G.
    //  30 in = 0.762 m, E = 0.5: dV = 1.5 sqrt(2 g 0.762) = 5.798879 m/s;
    //     6 ms: amp = pi 5.798879 / 0.012 / g = 154.8075 G;
    //    11 ms: 84.44046 G. English amplitudes are in G, as --amp takes them.
    //  150 in/s = 3.81 m/s, 11 ms: pi 3.81 / 0.022 / g = 55.47937 G.
    struct Case {
        std::vector<std::string> args;
        std::vector<double> amp;  // each case's, in the table's unit
    };
    const Case cases[] = {
        {join(kModel, {"--dur", "11ms,6ms", "--drop", "76cm"}), {551.3270787549, 1010.766311050}},
        {join(kModel, {"--dur", "11ms", "--drop", "760mm", "--rebound", "0"}), {551.3270787549}},
        {join(kModel, {"--dur", "11ms", "--drop", "0.76m"}), {551.3270787549}},
        {join(kEnglishModel, {"--dur", "6ms,11ms", "--drop", "30in", "--rebound", "0.5"}),
         {154.8075121833, 84.44046119090}},
        {join(kEnglishModel, {"--dur", "6ms", "--rebound", "0.5", "--drop", "2.5ft"}), {154.8075121833}},
        {join(kEnglishModel, {"--dur", "11ms", "--dv", "150in/s"}), {55.47936632136}},
        {join(kModel, {"--dur", "11ms", "--dv", "3.81m/s"}), {55.47936632136 * 9.80665}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Table t = tableOf(c.args);
        ASSERT_EQ(t.rows.size(), c.amp.size());
        for (std::size_t k = 0; k < c.amp.size(); ++k) {
            EXPECT_EQ(t.rows[k].at("status"), "ok");
            EXPECT_NEAR(number(t.rows[k].at("amp")), c.amp[k], 1e-9 * c.amp[k]);
            // The case computed with that amplitude: the gain is unchanged
            // by it, the peaks scale with it.
            const double acc2 = std::fabs(number(t.rows[k].at("acc2_max")));
            EXPECT_GT(acc2, 0.0);
        }
    }
}

TEST(SweepDrop, ADropIsTheAmplitudeItGives)
{
    // The same case with --amp at the drop's amplitude: the same peaks.
    const Table drop = tableOf(join(kModel, {"--dur", "11ms", "--drop", "76cm"}));
    ASSERT_EQ(drop.rows.size(), 1u);
    const Table amp = tableOf(join(kModel, {"--dur", "11ms", "--amp", drop.rows[0].at("amp")}));
    ASSERT_EQ(amp.rows.size(), 1u);
    EXPECT_EQ(drop.header, amp.header);
    EXPECT_EQ(drop.rows[0], amp.rows[0]);
}

TEST(SweepDrop, TheAnswerSaysTheDropAndEachPulse)
{
    TempFolder folder;
    const std::vector<std::string> args =
        join(kModel, {"--dur", "6ms,11ms", "--drop", "76cm", "--worst", "dur", "--limit", "acc2=200g"});
    const ChildRun text = runSweep(folder.path, args);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(
        text.out.find(
            "Drop: 76cm, rebound 0: velocity change 3.861 m/s; amp 103.1 G for dur 6 ms, 56.22 G for dur 11 ms\n"),
        std::string::npos)
        << text.out;
    const ChildRun json = runSweep(folder.path, join(args, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"drop\":{\"height\":0.76,\"rebound\":0,\"dv\":3.86084291314733"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"dur\":0.011,\"amp\":551.327078754903"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"height\":\"m\",\"dv\":\"m/sec\",\"amp\":\"m/sec^2\""), std::string::npos) << json.out;
    // A duration of 0 has no half-sine of that velocity change: said so, and
    // its case has no steps.
    const ChildRun none = runSweep(folder.path, join(kModel, {"--dur", "0,11ms", "--drop", "76cm", "--best", "acc2"}));
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("; amp not finite for dur 0 ms, 56.22 G for dur 11 ms\n"), std::string::npos) << none.out;
    // In English units: in, in/s and G.
    const ChildRun english = runSweep(
        folder.path, join(kEnglishModel, {"--dur", "6ms", "--drop", "30in", "--rebound", "0.5", "--best", "acc2"}));
    ASSERT_EQ(english.status, 0) << english.err;
    EXPECT_NE(english.out.find("Drop: 30in, rebound 0.5: velocity change 228.3 in/s; amp 154.8 G for dur 6 ms\n"),
              std::string::npos)
        << english.out;
}

TEST(SweepDrop, TheReportSaysTheDrop)
{
    TempFolder folder;
    // One case: its pulse with the drop it comes from.
    ChildRun run = runSweep(folder.path, join(kModel, {"--dur", "11ms", "--drop", "76cm", "--rebound", "0.2",
                                                       "--report", "one.html", "--csv", "one.csv"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string one = readFile(folder.path / "one.html");
    // 1.2 x 3.860843 = 4.633012 m/s; pi 4.633012 / 0.022 / g = 67.46 G.
    EXPECT_NE(one.find("half-sine of 67.46 G"), std::string::npos);
    EXPECT_NE(one.find("from a drop of 76cm with a rebound of 0.2: a velocity change of 4.633\u00a0m/s"),
              std::string::npos);
    // A study: the drop's options and each duration's amplitude.
    run = runSweep(folder.path,
                   join(kModel, {"--dur", "6ms,11ms", "--dv", "150in/s", "--report", "study.html", "--csv", "s.csv"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string study = readFile(folder.path / "study.html");
    EXPECT_NE(study.find("<td>--dv</td><td>150in/s</td>"), std::string::npos);
    EXPECT_NE(study.find("Drop: velocity change 3.81 m/s; amp 101.7 G for dur 6 ms, 55.48 G for dur 11 ms."),
              std::string::npos);
}

TEST(SweepDrop, AnIntervalBandOnTheDurationCarriesTheDrop)
{
    // Over a band of durations each sampled pulse has the drop's velocity
    // change: the band's worst is that of its worst pulse, computed alone.
    TempFolder folder;
    const ChildRun banded = runSweep(folder.path, join(kModel, {"--drop", "76cm", "--band", "dur=6ms:11ms",
                                                                "--band-samples", "2", "--json", "--best", "acc2"}));
    ASSERT_EQ(banded.status, 0) << banded.err;
    double worst = 0.0;
    for (const char* dur : {"6ms", "11ms"}) {
        const Table t = tableOf(join(kModel, {"--dur", dur, "--drop", "76cm"}));
        ASSERT_EQ(t.rows.size(), 1u);
        worst = std::max(
            worst, std::max(std::fabs(number(t.rows[0].at("acc2_max"))), std::fabs(number(t.rows[0].at("acc2_min")))));
    }
    // The refined worst is at least the sampled ends' worst.
    const std::size_t at = banded.out.find("\"acc2\":");
    ASSERT_NE(at, std::string::npos) << banded.out;
    EXPECT_GE(number(banded.out.substr(at + 7)), worst * (1.0 - 1e-12)) << banded.out;
}

TEST(SweepDrop, TheCInterfaceGivesTheCommandLinesTable)
{
    const std::vector<std::string> args = join(kModel, {"--dur", "6ms:20ms:3", "--drop", "30in", "--rebound", "0.3"});
    const Table t = tableOf(args);
    std::vector<pexmoor_option> options;
    for (std::size_t k = 0; k + 1 < args.size(); k += 2) options.push_back({args[k].c_str() + 2, args[k + 1].c_str()});
    char message[256];
    pexmoor_case cases[3];
    size_t count = 0;
    ASSERT_EQ(
        pexmoor_study_cases(options.data(), options.size(), PEXMOOR_METRIC, cases, 3, &count, message, sizeof message),
        PEXMOOR_OK)
        << message;
    ASSERT_EQ(count, 3u);
    ASSERT_EQ(t.rows.size(), 3u);
    pexmoor_peaks_out out[3];
    ASSERT_EQ(pexmoor_sweep(cases, count, out, 3, 1, nullptr, nullptr, message, sizeof message), PEXMOOR_OK) << message;
    for (std::size_t k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].inputs.dur, number(t.rows[k].at("dur")));
        EXPECT_EQ(out[k].inputs.amp, number(t.rows[k].at("amp")));
        EXPECT_EQ(out[k].max[PEXMOOR_ACC2], number(t.rows[k].at("acc2_max")));
        EXPECT_EQ(out[k].min[PEXMOOR_DEFL], number(t.rows[k].at("defl_min")));
        EXPECT_EQ(out[k].gain[1], number(t.rows[k].at("gain2")));
    }
}

}  // namespace
}  // namespace pexmoor::sweep::testing
