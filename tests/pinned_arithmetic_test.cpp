// The order of operations shows in the spelling of not-a-numbers: a sum or a
// product passes on its first not-a-number operand, so two orders that give
// the same number for every number give different texts when the indefinite
// (-1.#IND) meets its sign twin (1.#QNB). These cases pin the orders the
// formulas are written in.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "core/modes.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

const double kIndefinite = std::bit_cast<double>(kIndefiniteBits);
const double kTwin = std::bit_cast<double>(kIndefiniteBits & ~0x8000000000000000ull);

// K = 0, m11 = m22 = 1: omegan is zero in both modes and every shape the
// twin, so famp, g, uf and vf are the twin. In the pulse phase the transient
// ut = -((sd transSin + cd transCos) (h / omegad)) is the sign change of the
// twin, the indefinite, and q = ut + uf keeps its first operand, the
// indefinite, in both displacements (q P + q P). The acceleration starts with
// -(q omegansq), the twin again. After the pulse, b = (vc + decay qc) / omegad
// and q = (b sd + qc cd) e take the twin from vc, and the acceleration
// -(q omegansq) - ... is the indefinite. The record is 1.2 s of 0.01 s steps,
// the pulse steps 0 to 100.
TEST(PinnedArithmetic, ZeroStiffnessHistoriesFollowTheOperandOrder)
{
    auto run = runInProcess("2 1 0 1 0 0 0 0.05 0.05 1.0 1.0\n");
    const std::vector<std::string> disp = splitLines(run->displacement);
    const std::vector<std::string> accel = splitLines(run->acceleration);
    ASSERT_EQ(disp.size(), 120u);
    ASSERT_EQ(accel.size(), 120u);
    const std::string indefinite = "  \t -1.#INDe+000 \t  -1.#INDe+000 ";
    const std::string twin = "  \t 1.#QNBe+000 \t  1.#QNBe+000 ";
    for (std::size_t i = 0; i < disp.size(); ++i) {
        SCOPED_TRACE(disp[i]);
        const bool inPulse = i <= 100;
        EXPECT_EQ(disp[i].substr(13), inPulse ? indefinite : twin);
        EXPECT_EQ(accel[i].substr(13), inPulse ? twin : indefinite);
        EXPECT_EQ(disp[i].substr(0, 13), accel[i].substr(0, 13));
    }
    EXPECT_EQ(disp[100].substr(0, 13), " 1.00000e+000");
}

// The spelling of each entry of a matrix: n a number, I the indefinite, T its twin.
std::string spellings(const Matrix2& X)
{
    std::string text;
    for (const auto& row : X.v) {
        for (Real x : row) text += x == x ? 'n' : std::signbit(x.value) ? 'I' : 'T';
    }
    return text;
}

// The check products X = PT (A P), each entry (0 + a1 b1) + a2 b2. With a
// shape matrix that holds the indefinite and its twin off the diagonal, the
// operands of a term swapped, the terms of a sum taken from the other end,
// or (PT A) P for PT (A P) each change a spelling.
TEST(PinnedArithmetic, CheckProductsFollowTheirOrder)
{
    Matrix2 A, P, PT;
    A.v[0][0] = A.v[0][1] = A.v[1][0] = A.v[1][1] = 1.0;
    P.v[0][0] = P.v[1][1] = 1.0;
    P.v[0][1] = kIndefinite;
    P.v[1][0] = kTwin;
    PT.v[0][0] = PT.v[1][1] = 1.0;
    PT.v[0][1] = kTwin;
    PT.v[1][0] = kIndefinite;
    // Row 1, column 1: (0 + 1 (1 + T)) + T (1 + 1) = T, and so on.
    EXPECT_EQ(spellings(checkProduct(PT, A, P)), "TIII");
    EXPECT_EQ(spellings(product(A, P)), "TITI");

    // In the mode shapes: a stiffness matrix whose second row holds both
    // not-a-numbers leaves Q and P finite, and K P takes the indefinite of
    // k21 before the twin of k22 into every entry of PTKP.
    Matrix2 M, K;
    M.v[0][0] = M.v[1][1] = 1.0;
    K.v[0][0] = 2.0;
    K.v[0][1] = -1.0;
    K.v[1][0] = kIndefinite;
    K.v[1][1] = kTwin;
    const Shapes shapes = modeShapes(M, K, naturalFrequencies(M, M));
    EXPECT_EQ(spellings(shapes.P), "nnnn");
    EXPECT_EQ(spellings(shapes.PTMP), "nnnn");
    EXPECT_EQ(spellings(shapes.PTKP), "IIII");
}

}  // namespace
}  // namespace pexmoor::testing
