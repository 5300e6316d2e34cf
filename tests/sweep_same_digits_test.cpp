// One answer, one set of digits: over many random design studies, the best
// case's stiffness and peaks read the same in the text answer, in the
// report's table of the best case and on the picture's label, each rounded
// by the one renderer of numbers for people (a peak pexmoor writes from its
// written digits, a stiffness it does not from the double).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "sweep_harness.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::sweep::testing;

// The first match of `pattern`'s groups in `text`, or none.
std::vector<std::string> groups(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    std::vector<std::string> found;
    if (!std::regex_search(text, m, std::regex(pattern))) return found;
    for (std::size_t i = 1; i < m.size(); ++i) found.push_back(m[i].str());
    return found;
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
        const std::vector<std::string> text =
            groups(run.out,
                   "Best, the smallest \\w+: k2 = ([0-9.e+]+) N/m.*\\n  disp1 ([0-9.e+-]+) mm, disp2 ([0-9.e+-]+) "
                   "mm, defl ([0-9.e+-]+) mm, acc1 ([0-9.e+-]+) G, acc2 ([0-9.e+-]+) G");
        ASSERT_EQ(text.size(), 6u) << run.out;
        const std::string report = readFile(folder.path / "r.html");
        const std::string table = report.substr(report.find("The best case's peaks"));
        const std::vector<std::string> page =
            groups(table,
                   "At k2 = ([0-9.]+) N/m[\\s\\S]*?mass 1 \\(mm\\)</td><td class=\"n\">([0-9.]+)<[\\s\\S]*?"
                   "mass 2 \\(mm\\)</td><td class=\"n\">([0-9.]+)<[\\s\\S]*?mass 1 \\(mm\\)</td><td "
                   "class=\"n\">([0-9.]+)<[\\s\\S]*?mass 1 \\(G\\)</td><td class=\"n\">([0-9.]+)<[\\s\\S]*?mass 2 "
                   "\\(G\\)</td><td class=\"n\">([0-9.]+)<");
        ASSERT_EQ(page.size(), 6u) << table.substr(0, 2000);
        const std::string svg = readFile(folder.path / "p.svg");
        const std::vector<std::string> label =
            groups(svg, "best: k2 = ([0-9.e+]+) N/m, " + best + " ([0-9.e+]+) (G|mm)");
        ASSERT_EQ(label.size(), 3u) << svg.substr(0, 200);
        // Same digits: the texts differ only in the trailing zeros the page keeps.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(std::stod(text[i]), std::stod(page[i])) << i;
        EXPECT_EQ(std::stod(label[0]), std::stod(text[0]));
        const std::size_t at = best == "acc2" ? 5 : best == "acc1" ? 4 : 3;
        EXPECT_EQ(std::stod(label[1]), std::stod(text[at]));
        ++compared;
    }
    // Enough of the random studies have a best to compare.
    EXPECT_GE(compared, 15);
}

}  // namespace
}  // namespace pexmoor::sweep
