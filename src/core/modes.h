#pragma once
// Modal analysis of the two-mass system, K x = lambda M x, in closed form:
// every value the reports print, each in a field of its own.
#include "core/system.h"

namespace pexmoor {

// The roots of det(K - lambda M) = 0, never sorted: mode 1 takes the minus
// sign, the lower mode for a positive-definite mass matrix.
struct Frequencies {
    Real eig[2];     // (rad/sec)^2
    Real omegan[2];  // rad/sec
    Real fn[2];      // Hz, omegan / 2 pi
};
Frequencies naturalFrequencies(const Matrix2& M, const Matrix2& K);

// A B, row by row and within a row column by column, each entry accumulated
// from zero over k ascending: (0 + a[i][1] b[1][j]) + a[i][2] b[2][j].
Matrix2 product(const Matrix2& A, const Matrix2& B);

// The check products QTMQ, PTMP and PTKP: PT (A P), the inner product first.
Matrix2 checkProduct(const Matrix2& PT, const Matrix2& A, const Matrix2& P);

// Eigenvectors with their second component 1, their mass normalisation and
// the check products. Column j of Q and P is mode j.
struct Shapes {
    Matrix2 Q;     // eigenvectors
    Matrix2 QTMQ;  // Q^T M Q
    Real scale[2];
    Matrix2 P;   // mass-normalised shapes: P^T M P = I
    Matrix2 PT;  // P transposed
    Matrix2 PTMP;
    Matrix2 PTKP;
};
Shapes modeShapes(const Matrix2& M, const Matrix2& K, const Frequencies& f);

// For a base motion that moves both masses alike.
struct Participation {
    Real factor[2];     // participation factors, P^T M r with r = (1, 1)
    Real effective[2];  // effective modal masses, the factors squared
    Real total;         // their sum, the total modal mass
};
Participation participation(const Matrix2& M, const Shapes& shapes);

struct Modes {
    Frequencies frequencies;
    Shapes shapes;
    Participation participation;
};
Modes analyseModes(const Matrix2& M, const Matrix2& K);

}  // namespace pexmoor
