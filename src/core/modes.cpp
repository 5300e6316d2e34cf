#include "core/modes.h"

namespace pexmoor {

namespace {

Matrix2 transpose(const Matrix2& A)
{
    Matrix2 At;
    At.v[0][0] = A.v[0][0];
    At.v[0][1] = A.v[1][0];
    At.v[1][0] = A.v[0][1];
    At.v[1][1] = A.v[1][1];
    return At;
}

}  // namespace

Matrix2 product(const Matrix2& A, const Matrix2& B)
{
    Matrix2 X;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) X.v[i][j] = X.v[i][j] + A.v[i][k] * B.v[k][j];
        }
    }
    return X;
}

Matrix2 checkProduct(const Matrix2& PT, const Matrix2& A, const Matrix2& P) { return product(PT, product(A, P)); }

Frequencies naturalFrequencies(const Matrix2& M, const Matrix2& K)
{
    const Real m11 = M.v[0][0], m12 = M.v[0][1], m21 = M.v[1][0], m22 = M.v[1][1];
    const Real k11 = K.v[0][0], k12 = K.v[0][1], k21 = K.v[1][0], k22 = K.v[1][1];

    // a2 lambda^2 + a1 lambda + a0 = det(K - lambda M)
    const Real a2 = m22 * m11 - m21 * m12;
    const Real a1 = (k12 * m21 - (k11 * m22 + k22 * m11)) + k21 * m12;
    const Real a0 = k11 * k22 - k12 * k21;

    const Real disc = a1 * a1 - (a0 * a2) * 4.0;
    const Real root = sqrt(disc);
    const Real twoA2 = a2 + a2;

    Frequencies f;
    // Mode 1 takes the minus sign: the lower mode for a positive-definite M.
    f.eig[0] = (-a1 - root) / twoA2;
    f.eig[1] = (root - a1) / twoA2;
    for (int j = 0; j < 2; ++j) {
        f.omegan[j] = sqrt(f.eig[j]);
        f.fn[j] = f.omegan[j] / kTwoPi;
    }
    return f;
}

Shapes modeShapes(const Matrix2& M, const Matrix2& K, const Frequencies& f)
{
    Shapes s;
    // First row of (K - eig M) x = 0 with the second component fixed at 1.
    for (int j = 0; j < 2; ++j) {
        const Real quotient = (K.v[0][1] - f.eig[j] * M.v[0][1]) / (K.v[0][0] - f.eig[j] * M.v[0][0]);
        s.Q.v[0][j] = -quotient;
        s.Q.v[1][j] = 1.0;
    }
    s.QTMQ = checkProduct(transpose(s.Q), M, s.Q);

    // Mass normalisation: each mode scaled to a unit modal mass.
    s.scale[0] = 1.0 / sqrt(s.QTMQ.v[0][0]);
    s.scale[1] = 1.0 / sqrt(s.QTMQ.v[1][1]);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) s.P.v[i][j] = s.scale[j] * s.Q.v[i][j];
    }
    s.PT = transpose(s.P);
    s.PTMP = checkProduct(s.PT, M, s.P);
    s.PTKP = checkProduct(s.PT, K, s.P);
    return s;
}

Participation participation(const Matrix2& M, const Shapes& shapes)
{
    const Matrix2& P = shapes.P;
    // M r for the influence vector r = (1, 1): both masses move with the base.
    const Real r1 = M.v[0][0] + M.v[0][1];
    const Real r2 = M.v[1][0] + M.v[1][1];
    Participation p;
    p.factor[0] = P.v[0][0] * r1 + P.v[1][0] * r2;
    p.factor[1] = P.v[0][1] * r1 + P.v[1][1] * r2;
    // The factor squared: the modes have unit modal mass.
    p.effective[0] = p.factor[0] * p.factor[0];
    p.effective[1] = p.factor[1] * p.factor[1];
    p.total = p.effective[0] + p.effective[1];
    return p;
}

Modes analyseModes(const Matrix2& M, const Matrix2& K)
{
    Modes modes;
    modes.frequencies = naturalFrequencies(M, K);
    modes.shapes = modeShapes(M, K, modes.frequencies);
    modes.participation = participation(M, modes.shapes);
    return modes;
}

}  // namespace pexmoor
