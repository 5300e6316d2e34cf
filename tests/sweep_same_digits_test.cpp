// One answer, one set of digits: over many random design studies, the best
// case's stiffness and peaks read the same in the text answer, in the
// report's table of the best case and on the picture's label, each rounded
// by the one renderer of numbers for people (a peak pexmoor writes from its
// written digits, a stiffness it does not from the double).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sweep_harness.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::sweep::testing;

// The text after `from` up to the next `to`, from `at` on; `at` moves past
// it. Empty when either is not there.
std::string after(const std::string& text, std::size_t& at, const std::string& from, const std::string& to)
{
    const std::size_t a = text.find(from, at);
    if (a == std::string::npos) return "";
    const std::size_t b = text.find(to, a + from.size());
    if (b == std::string::npos) return "";
    at = b;
    return text.substr(a + from.size(), b - a - from.size());
}

// A number with four significant digits, as a person would type it.
std::string typed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

TEST(SweepSameDigits, TheBestReadsTheSameInTheAnswerTheReportAndThePicture)
{
    std::mt19937_64 random(20261213);
    auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const char* bests[] = {"acc2", "acc1", "defl"};
    int compared = 0;
    for (int study = 0; study < 60; ++study) {
        const std::string best = bests[study % 3];
        const std::vector<std::string> args = {"--m1",     typed(between(5, 100)),
                                               "--k1",     typed(between(1e5, 1e6)),
                                               "--m2",     typed(between(1, 30)),
                                               "--k2",     "10000:300000:12:log",
                                               "--zeta",   typed(between(0.02, 0.2)),
                                               "--dur",    typed(between(3, 20)) + "ms",
                                               "--amp",    typed(between(5, 50)) + "g",
                                               "--limit",  "acc2=" + typed(between(5, 60)) + "g",
                                               "--limit",  "defl=" + typed(between(5, 80)) + "mm",
                                               "--best",   best,
                                               "-o",       "p.svg",
                                               "--report", "r.html"};
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        TempFolder folder;
        const ChildRun run = runSweep(folder.path, args);
        ASSERT_EQ(run.status, 0) << run.err;
        if (run.out.find("Best, the smallest " + best + ": none") != std::string::npos) continue;
        // The answer's best: its stiffness and the five peaks.
        std::size_t at = 0;
        std::vector<std::string> text = {after(run.out, at, "Best, the smallest " + best + ": k2 = ", " N/m")};
        for (const char* q : {"disp1 ", "disp2 ", "defl ", "acc1 ", "acc2 "})
            text.push_back(after(run.out, at, q, " "));
        for (const std::string& t : text) ASSERT_FALSE(t.empty()) << run.out;
        // The report's table of the best, in the same order.
        const std::string report = readFile(folder.path / "r.html");
        at = report.find("The best case's peaks");
        ASSERT_NE(at, std::string::npos);
        std::vector<std::string> page = {after(report, at, "At k2 = ", " N/m")};
        for (const char* row : {"mass 1 (mm)", "mass 2 (mm)", "mass 1 (mm)", "mass 1 (G)", "mass 2 (G)"})
            page.push_back(after(report, at, std::string(row) + "</td><td class=\"n\">", "<"));
        for (const std::string& t : page) ASSERT_FALSE(t.empty()) << report;
        // The picture's label of the best.
        const std::string svg = readFile(folder.path / "p.svg");
        at = 0;
        const std::vector<std::string> label = {after(svg, at, "best: k2 = ", " N/m"),
                                                after(svg, at, ", " + best + " ", " ")};
        ASSERT_FALSE(label[0].empty() || label[1].empty()) << svg.substr(0, 200);
        // Same digits: the texts differ only in the trailing zeros the page keeps.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(std::stod(text[i]), std::stod(page[i])) << i;
        EXPECT_EQ(std::stod(label[0]), std::stod(text[0]));
        const std::size_t which = best == "acc2" ? 5 : best == "acc1" ? 4 : 3;
        EXPECT_EQ(std::stod(label[1]), std::stod(text[which]));
        ++compared;
    }
    // Enough of the random studies have a best to compare.
    EXPECT_GE(compared, 15);
}

}  // namespace
}  // namespace pexmoor::sweep
