// Systems that break the physics: every run completes, every channel writes
// the special texts for infinite and not-a-number values, and the record
// length follows the time-grid rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// The C library's spellings must never reach an output.
void expectOnlySpecialTexts(const std::string& text, const char* channel)
{
    for (const char* word : {"nan", "NaN", "NAN", "inf", "Inf"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << channel << " holds " << word;
    }
}

TEST(HostileNumbers, RunsCompleteWithSpecialTexts)
{
    struct Case {
        const char* name;
        const char* answers;
        std::int32_t nt;
        const char* consoleHolds;  // a text the console report must show
        bool historiesNotANumber;  // every value column not-a-number
    };
    const Case cases[] = {
        {"singular mass matrix", "2 1 0 0 2 -1 1 0.05 0.05 1 1", 0, " eig2 =         1.#INF", false},
        {"indefinite mass matrix", "2 1 2 1 2 -1 1 0.05 0.05 1 1", 17098, " omegan2 =        -1.#IND rad/sec", true},
        {"negative stiffness", "2 1 0 1 -2 -1 1 0.05 0.05 1 1", 120, " omegan1 =        -1.#IND rad/sec", true},
        {"critical damping", "2 1 0 1 2 -1 1 1 1 1 1", 10166, " eig1 =         0.3820", true},
        {"damping above critical", "2 1 0 1 2 -1 1 2.5 0.05 1 1", 10166, " eig1 =         0.3820", true},
        {"zero duration", "2 1 0 1 2 -1 1 0.05 0.05 0 1", 0, " fn2 =         0.2575 Hz", false},
        {"negative duration", "2 1 0 1 2 -1 1 0.05 0.05 -1 1", -10166, " fn2 =         0.2575 Hz", false},
        {"masses near the largest double", "2 1e300 0 1e300 2e300 -1e300 1e300 0.05 0.05 1 1", 120,
         " eig1 =        -1.#IND", true},
        {"masses near the smallest double", "2 1e-300 0 1e-300 2 -1 1 0.05 0.05 1 1", 0, " eig1 =         1.#INF",
         false},
        {"amplitude beyond the double range in G", "1 386 0 386 2 -1 1 0.05 0.05 1 1e307", 10166,
         " eig1 =         0.3820", true},
        {"duration too long for any record", "2 1 0 1 2 -1 1 0.05 0.05 1e308 1", 0, " fn1 =         0.0984 Hz", false},
        {"duration read as infinite", "2 1 0 1 2 -1 1 0.05 0.05 1e400 1", 0, " fn1 =         0.0984 Hz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runInProcess(std::string(c.answers) + "\n");
        EXPECT_EQ(run->state->grid.nt, c.nt);
        EXPECT_NE(run->console.find(c.consoleHolds), std::string::npos) << run->console;
        EXPECT_NE(run->console.find("Press any key to exit."), std::string::npos);
        expectOnlySpecialTexts(run->console, "console");
        expectOnlySpecialTexts(run->results, "results file");
        expectOnlySpecialTexts(run->displacement, "displacement file");
        expectOnlySpecialTexts(run->acceleration, "acceleration file");
        const std::size_t lines = c.nt > 0 ? static_cast<std::size_t>(c.nt) : 0;
        for (const std::string* file : {&run->displacement, &run->acceleration}) {
            const std::vector<std::string> text = splitLines(*file);
            ASSERT_EQ(text.size(), lines);
            if (c.historiesNotANumber) {
                for (const std::string& line : text) {
                    ASSERT_NE(line.find("1.#", 17), std::string::npos) << line;
                    ASSERT_NE(line.find("1.#", line.find("1.#", 17) + 3), std::string::npos) << line;
                }
            }
        }
    }
}

// Systems whose results are not-a-numbers from the start, with the spelling
// each result has by the formulas: an invalid operation makes the indefinite
// (-1.#IND), a sign change of it gives its twin (1.#QNB) and back, and an
// operation with one not-a-number operand passes that one on. None of these
// lines comes from two different not-a-numbers meeting in one operation.
TEST(HostileNumbers, NotANumberSpellingsFollowTheFormulas)
{
    // Damping 1: omegad = sqrt(1.0 - 1) omegan = 0 and transCos = 0, so at
    // every pulse step (sd transSin + cd transCos) is a zero and h / omegad
    // an infinity. Their product is the indefinite and ut, its sign change,
    // the twin, which q and both displacements keep. The modal acceleration
    // starts with -(q omegansq): the indefinite again, in both accelerations.
    // Damping 2.5: omegad = sqrt(-5.25) omegan is the indefinite, and so are
    // cd, sd, their sum of products and h / omegad; ut is again the twin and
    // the acceleration again the indefinite.
    const char* const twinLine = " 0.00000e+000  \t 1.#QNBe+000 \t  1.#QNBe+000 ";
    const char* const indefiniteLine = " 0.00000e+000  \t -1.#INDe+000 \t  -1.#INDe+000 ";

    // m11 = 0 (and m11 = m12 = m22 = 1) make a2 = 0 and the numerator of
    // eig1 zero: eig1 = 0/0, the indefinite; eig2 = 4/0 (10/0), infinite.
    // Q[1][1] = -((k12 - eig1 m12) / (k11 - eig1 m11)) passes the indefinite
    // through the quotient and flips it: the twin. Q[1][2] holds
    // -((-1 - inf 0) / (2 - inf 0)) = -(0 inf / 0 inf) (with m12 = 1:
    // -(-inf / -inf)), the twin too, and every later value takes it on.
    const std::string singularReport =
        "\r\n eig1 =        -1.#IND\r\n eig2 =         1.#INF\r\n"
        "\r\n omegan1 =        -1.#IND rad/sec\r\n omegan2 =         1.#INF rad/sec\r\n"
        "\r\n\r\n fn1 =        -1.#IND Hz\r\n fn2 =         1.#INF Hz\r\n"
        "\r\n\r\n Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
        "      1.#QNB         1.#QNB   \r\n      1.0000         1.0000   \r\n";
    // K = 0: a1 = a0 = disc = 0, eig1 = (-0 - 0) / 2 = -0 and eig2 = 0,
    // written without sign. Both eigenvector quotients are 0/0: the twin.
    const std::string zeroStiffnessReport =
        "\r\n eig1 =         0.0000\r\n eig2 =         0.0000\r\n"
        "\r\n omegan1 =         0.0000 rad/sec\r\n omegan2 =         0.0000 rad/sec\r\n"
        "\r\n\r\n fn1 =         0.0000 Hz\r\n fn2 =         0.0000 Hz\r\n"
        "\r\n\r\n Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
        "      1.#QNB         1.#QNB   \r\n      1.0000         1.0000   \r\n";
    // What follows from the twin in Q: QTMQ, the scales, P, its checks and
    // the participation are all the twin.
    const std::string twinChecks =
        "\r\n\r\n QTMQ \r\n      1.#QNB        1.#QNB  \r\n      1.#QNB        1.#QNB  \r\n"
        "\r\n\r\n scale1 =       1.#QNB \r\n scale2 =       1.#QNB \r\n"
        "\r\n\r\n Normalized Eigenvectors (column format)\r\n\r\n      1             2  \r\n\r\n"
        "      1.#QNB         1.#QNB   \r\n      1.#QNB         1.#QNB   \r\n";
    const std::string twinTotal = "\r\n\r\n Total Modal Mass =       1.#QNB kg\r\n";

    struct Case {
        const char* name;
        const char* answers;
        std::int32_t nt;
        const char* displacementLine;  // the first line of each file; null: not asked
        const char* accelerationLine;
        std::vector<std::string> resultsHold;  // empty: the results file holds no special text
    };
    const Case cases[] = {
        {"damping 1 in mode 1", "2 1 0 1 2 -1 1 1 0.05 1.0 1.0", 10166, twinLine, indefiniteLine, {}},
        {"damping 1 in mode 2", "2 1 0 1 2 -1 1 0.05 1 1.0 1.0", 10166, twinLine, indefiniteLine, {}},
        {"damping 2.5 in mode 1", "2 1 0 1 2 -1 1 2.5 0.05 1.0 1.0", 10166, twinLine, indefiniteLine, {}},
        {"zero mass", "2 0 0 1 2 -1 1 0.05 0.05 1.0 1.0", 0, nullptr, nullptr, {singularReport, twinChecks, twinTotal}},
        {"singular mass matrix",
         "2 1 1 1 2 -1 1 0.05 0.05 1.0 1.0",
         0,
         nullptr,
         nullptr,
         {singularReport, twinChecks, twinTotal}},
        // Its response lines are pinned in pinned_arithmetic_test.cpp.
        {"zero stiffness matrix",
         "2 1 0 1 0 0 0 0.05 0.05 1.0 1.0",
         120,
         nullptr,
         nullptr,
         {zeroStiffnessReport, twinChecks, twinTotal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runInProcess(std::string(c.answers) + "\n");
        const std::vector<std::string> disp = splitLines(run->displacement);
        const std::vector<std::string> accel = splitLines(run->acceleration);
        ASSERT_EQ(disp.size(), static_cast<std::size_t>(c.nt));
        ASSERT_EQ(accel.size(), static_cast<std::size_t>(c.nt));
        if (c.displacementLine != nullptr) {
            EXPECT_EQ(disp[0], c.displacementLine);
            EXPECT_EQ(accel[0], c.accelerationLine);
        }
        if (c.resultsHold.empty()) {
            EXPECT_EQ(run->results.find("1.#"), std::string::npos) << run->results;
        }
        for (const std::string& text : c.resultsHold) {
            EXPECT_NE(run->results.find(text), std::string::npos) << text << "\nnot in\n" << run->results;
        }
    }
}

}  // namespace
}  // namespace pexmoor::testing
