// Eigenvalues, mode shapes and participation: degenerate systems and the
// properties every well-posed system must have.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/modes.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// The console from the eigenvalues to the total modal mass.
std::string modalReport(const std::string& console)
{
    // The slice starts at the line break before eig1 and runs through the " kg\r\n" that closes
    // the total modal mass line; the + 5 is the length of that ending, so it is included in the
    // result.
    std::size_t from = console.find("\r\n eig1 =");
    std::size_t to = console.find(" kg\r\n", from);
    return console.substr(from, to + 5 - from);
}

// The expected console text for the eigenvalue block, with its blank lines exactly as printed: one
// before the omegan lines and two before the fn lines.
std::string eigenLines(const char* eig1, const char* eig2, const char* omegan1, const char* omegan2, const char* fn1,
                       const char* fn2)
{
    return std::string("\r\n eig1 = ") + eig1 + "\r\n eig2 = " + eig2 + "\r\n\r\n omegan1 = " + omegan1 +
           " rad/sec\r\n omegan2 = " + omegan2 + " rad/sec\r\n\r\n\r\n fn1 = " + fn1 + " Hz\r\n fn2 = " + fn2 +
           " Hz\r\n";
}

// One shape block: the title, the column header for modes 1 and 2, then one row per degree of
// freedom.
std::string shapes(const char* title, const char* row1, const char* row2)
{
    return std::string("\r\n\r\n ") + title + " (column format)\r\n\r\n      1             2  \r\n\r\n" + row1 +
           "\r\n" + row2 + "\r\n";
}

// The participation factors and effective modal masses, each row followed by three blanks, then
// the total modal mass line that modalReport ends on.
std::string participation(const char* f1, const char* f2, const char* e1, const char* e2, const char* total)
{
    return std::string("\r\n\r\n Particpation Factors \r\n\r\n") + f1 + "   \r\n" + f2 + "   \r\n\r\n" +
           "\r\n\r\n Effective Modal Mass \r\n\r\n" + e1 + "   \r\n" + e2 + "   \r\n\r\n" +
           "\r\n\r\n Total Modal Mass = " + total + " kg\r\n";
}

// Each degenerate system runs through the whole program, and its not-a-number values appear in the
// printed report rather than stopping the run.
TEST(ModalAnalysis, DegenerateSystemsFlowOnAsNotANumber)
{
    struct Case {
        const char* name;
        const char* system;  // m11 m12 m22 k11 k12 k22
        std::string report;
    };
    // Each expected report is the helper outputs joined in the order the console prints them, so a
    // case fails on any stray blank or digit.
    const Case cases[] = {
        // Mode 2's eigenvalue equals k11/m11: its first component is 0/0.
        {"uncoupled", "1 0 1 4 0 1",
         eigenLines("        1.0000", "        4.0000", "        1.0000", "        2.0000", "        0.1592",
                    "        0.3183") +
             shapes("Eigenvectors", "      0.0000         1.#QNB   ", "      1.0000         1.0000   ") +
             shapes("Normalized Eigenvectors", "      0.0000         1.#QNB   ", "      1.0000         1.#QNB   ") +
             participation("      1.0000", "      1.#QNB", "      1.0000", "      1.#QNB", "      1.#QNB")},
        {"double root", "1 0 1 2 0 2",
         eigenLines("        2.0000", "        2.0000", "        1.4142", "        1.4142", "        0.2251",
                    "        0.2251") +
             shapes("Eigenvectors", "      1.#QNB         1.#QNB   ", "      1.0000         1.0000   ") +
             shapes("Normalized Eigenvectors", "      1.#QNB         1.#QNB   ", "      1.#QNB         1.#QNB   ") +
             participation("      1.#QNB", "      1.#QNB", "      1.#QNB", "      1.#QNB", "      1.#QNB")},
        // a2 = 0: eig1 = 0/0 is the indefinite, eig2 = 2/0 infinite.
        {"singular mass matrix", "1 0 0 2 -1 1",
         eigenLines("       -1.#IND", "        1.#INF", "       -1.#IND", "        1.#INF", "       -1.#IND",
                    "        1.#INF") +
             shapes("Eigenvectors", "      1.#QNB         1.#QNB   ", "      1.0000         1.0000   ") +
             shapes("Normalized Eigenvectors", "      1.#QNB         1.#QNB   ", "      1.#QNB         1.#QNB   ") +
             participation("      1.#QNB", "      1.#QNB", "      1.#QNB", "      1.#QNB", "      1.#QNB")},
        // a2 < 0: eig1 is the larger root and the negative eig2 has no frequency.
        {"negative mass determinant", "1 2 1 2 -1 1",
         eigenLines("        0.1350", "       -2.4684", "        0.3675", "       -1.#IND", "        0.0585",
                    "       -1.#IND") +
             shapes("Eigenvectors", "      0.6810        -0.8810   ", "      1.0000         1.0000   ") +
             shapes("Normalized Eigenvectors", "      0.3328        -1.#IND   ", "      0.4887        -1.#IND   ") +
             participation("      2.4643", "     -1.#IND", "      6.0729", "     -1.#IND", "     -1.#IND")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the same trailing input, so only the six matrix entries differ between
        // cases.
        auto run = runInProcess(std::string("2 ") + c.system + " 0.05 0.05 1 1\n");
        EXPECT_EQ(modalReport(run->console), c.report);
    }
}

TEST(ModalAnalysis, UncoupledChecksShowTheFiniteModeOnly)
{
    auto run = runInProcess("2 1 0 1 4 0 1 0.05 0.05 1 1\n");
    // Only the (1,1) entry of each check matrix is finite, because every product that involves
    // mode 2's vector carries its not-a-number.
    const std::string check = "      1.0000        1.#QNB  \r\n      1.#QNB        1.#QNB  \r\n";
    // The whole results file is streamed on failure, so the check block can be compared by eye.
    EXPECT_NE(run->results.find("\r\n\r\n QTMQ \r\n" + check), std::string::npos) << run->results;
    EXPECT_NE(run->results.find("\r\n\r\n scale1 =       1.0000 \r\n scale2 =       1.#QNB \r\n"), std::string::npos);
    EXPECT_NE(run->results.find("\r\n\r\n Verify PTMP \r\n" + check), std::string::npos);
    EXPECT_NE(run->results.find("\r\n\r\n Verify PTKP \r\n" + check), std::string::npos);
    // Mode 1's first component is -(0/3), a negative zero, written without sign.
    EXPECT_TRUE(std::signbit(run->state->shapes.P.v[0][0].value));
}

TEST(ModalAnalysis, ChecksGoToTheResultsFileOnly)
{
    // A coupled, nondegenerate system, so every check heading is printed.
    auto run = runInProcess("2 1 0 1 2 -1 1 0.05 0.05 1 1\n");
    for (const char* text : {"Let Q", "QTMQ", "scale1", "scale2", "Let P", "Verify PTMP", "Verify PTKP"}) {
        EXPECT_EQ(run->console.find(text), std::string::npos) << text;
        EXPECT_NE(run->results.find(text), std::string::npos) << text;
    }
    int blocks = 0;
    // "Normalized Eigenvectors (column format)" also contains this text, so the two counted blocks
    // are the plain and the normalised one. Advancing past the start of each match stops one match
    // from being counted twice.
    for (std::size_t at = 0; (at = run->console.find("Eigenvectors (column format)", at)) != std::string::npos; ++at) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 2) << "the console shows exactly the two eigenvector blocks";
}

// Random positive-definite mass and stiffness matrices: P diagonalises them
// to the identity and to the eigenvalues, and the effective modal masses add
// up to the sum of the mass matrix.
TEST(ModalAnalysis, MassNormalisedModesOfRandomSystems)
{
    // A fixed seed makes any failing trial repeat with the same matrices.
    std::mt19937_64 rng(20261211);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        // Mass scales span 1e-3 to 1e3 and stiffness scales 1e-2 to 1e6, so the tolerances below
        // are tested across many orders of magnitude.
        const double scaleM = std::pow(10.0, 6.0 * unit(rng) - 3.0);
        const double scaleK = std::pow(10.0, 8.0 * unit(rng) - 2.0);
        const double m11 = (0.1 + unit(rng)) * scaleM, m22 = (0.1 + unit(rng)) * scaleM;
        // With |m12| at most 0.9 * sqrt(m11 * m22), the determinant m11 * m22 - m12^2 stays at
        // least 0.19 * m11 * m22, so M is positive definite. The same bound on k12 holds for K.
        const double m12 = (2.0 * unit(rng) - 1.0) * 0.9 * std::sqrt(m11 * m22);
        const double k11 = (0.1 + unit(rng)) * scaleK, k22 = (0.1 + unit(rng)) * scaleK;
        const double k12 = (2.0 * unit(rng) - 1.0) * 0.9 * std::sqrt(k11 * k22);
        Matrix2 M, K;
        M.v[0][0] = m11;
        M.v[0][1] = M.v[1][0] = m12;
        M.v[1][1] = m22;
        K.v[0][0] = k11;
        K.v[0][1] = K.v[1][0] = k12;
        K.v[1][1] = k22;
        const Modes modes = analyseModes(M, K);
        const Matrix2& P = modes.shapes.P;
        const Real(&eig)[2] = modes.frequencies.eig;

        SCOPED_TRACE(::testing::Message() << "trial " << trial << ": M " << m11 << " " << m12 << " " << m22 << ", K "
                                          << k11 << " " << k12 << " " << k22);
        ASSERT_LE(eig[0], eig[1]) << "mode 1 is the lower mode";
        // P^T M P and P^T K P are summed by hand in double. P.v[a][i] is component a of mode i, so
        // entry (i, j) pairs mode i with mode j.
        double ptmp[2][2], ptkp[2][2];
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                ptmp[i][j] = ptkp[i][j] = 0.0;
                for (int a = 0; a < 2; ++a) {
                    for (int b = 0; b < 2; ++b) {
                        ptmp[i][j] += P.v[a][i].value * M.v[a][b].value * P.v[b][j].value;
                        ptkp[i][j] += P.v[a][i].value * K.v[a][b].value * P.v[b][j].value;
                    }
                }
            }
        }
        // Closed-form roots lose digits when the modes are close; 1e-6 still
        // tells a wrong formula from rounding.
        const double tol = 1e-6;
        EXPECT_NEAR(ptmp[0][0], 1.0, tol);
        EXPECT_NEAR(ptmp[1][1], 1.0, tol);
        EXPECT_NEAR(ptmp[0][1], 0.0, tol);
        const double eig1 = eig[0].value, eig2 = eig[1].value;
        // The stiffness tolerance is scaled by eig2, the larger eigenvalue, because both diagonal
        // entries and the rounding in them grow with it.
        EXPECT_NEAR(ptkp[0][0], eig1, tol * eig2);
        EXPECT_NEAR(ptkp[1][1], eig2, tol * eig2);
        EXPECT_NEAR(ptkp[0][1], 0.0, tol * eig2);
        // The sum counts m12 twice because it is every entry of the symmetric mass matrix. For M =
        // [[2, 0.5], [0.5, 1]] the expected total is 4.
        EXPECT_NEAR(modes.participation.total.value, m11 + m12 + m12 + m22, tol * (m11 + m22));
        // Both modes are expected to have a positive second component.
        EXPECT_GT(P.v[1][0], 0.0) << "mass 2 moves in the positive direction";
        EXPECT_GT(P.v[1][1], 0.0);
    }
}

}  // namespace
}  // namespace pexmoor::testing
