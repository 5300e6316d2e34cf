/*
 * Writes the modal-analysis sections of the report from the values the core returns, through put
 * and both calls whose format texts are checked against their arguments at compile time. Pieces
 * for both channels go to the console first, then to the results file; the checks QTMQ, PTMP and
 * PTKP and the scales go to the results file alone. Three helpers print a matrix row by row, with
 * ndof bounding rows and columns, and differ in their format and in the channels they reach.
 */
#include "record/reports.h"

namespace pexmoor {

namespace {

// The format "%12.4lf  " passes the Real check because checkFormat skips the l; Matrix2 is 2x2, so
// ndof may be at most 2.
void reportMatrix(ReportChannels c, std::int32_t ndof, const Matrix2& A)
{
    for (std::int32_t i = 0; i < ndof; ++i) {
        for (std::int32_t j = 0; j < ndof; ++j) both(c, "%12.4lf  ", A.v[i][j]);
        both(c, "\n");
    }
}

// Three spaces follow each number here, against two in reportMatrix, giving the shape layout
// "%12.4f   ".
void reportModeMatrix(ReportChannels c, std::int32_t ndof, const Matrix2& X)
{
    for (std::int32_t i = 0; i < ndof; ++i) {
        for (std::int32_t j = 0; j < ndof; ++j) both(c, "%12.4f   ", X.v[i][j]);
        both(c, "\n");
    }
}

// This writes to the results file only, with two spaces after each number, and is used for the
// normalisation checks.
void reportCheck(Channel& results, std::int32_t ndof, const Matrix2& X)
{
    for (std::int32_t i = 0; i < ndof; ++i) {
        for (std::int32_t j = 0; j < ndof; ++j) put(results, "%12.4f  ", X.v[i][j]);
        put(results, "\n");
    }
}

}  // namespace

void reportMatrices(ReportChannels c, std::int32_t ndof, const Matrix2& M, const Matrix2& K)
{
    both(c, "\n\n Mass matrix \n");
    reportMatrix(c, ndof, M);
    both(c, "\n\n Stiffness matrix \n");
    reportMatrix(c, ndof, K);
}

void reportFrequencies(ReportChannels c, const Frequencies& f)
{
    both(c, "\n eig1 = %14.4f", f.eig[0]);
    both(c, "\n eig2 = %14.4f", f.eig[1]);
    both(c, "\n\n omegan1 = %14.4f rad/sec", f.omegan[0]);
    both(c, "\n omegan2 = %14.4f rad/sec\n", f.omegan[1]);
    both(c, "\n\n fn1 = %14.4f Hz", f.fn[0]);
    both(c, "\n fn2 = %14.4f Hz\n", f.fn[1]);
}

void reportShapes(ReportChannels c, std::int32_t ndof, const Shapes& s)
{
    both(c, "\n\n Eigenvectors (column format)\n\n      1             2  \n\n");
    reportModeMatrix(c, ndof, s.Q);

    put(c.results, "\n\n Let Q = eigenvector matrix. \n");
    put(c.results, "\n\n QTMQ \n");
    reportCheck(c.results, ndof, s.QTMQ);
    put(c.results, "\n\n scale1 = %12.4f ", s.scale[0]);
    put(c.results, "\n scale2 = %12.4f \n", s.scale[1]);

    both(c, "\n\n Normalized Eigenvectors (column format)\n\n      1             2  \n\n");
    reportModeMatrix(c, ndof, s.P);

    put(c.results, "\n Let P = normalized eigenvector matrix. \n");
    put(c.results, "\n\n Verify PTMP \n");
    reportCheck(c.results, ndof, s.PTMP);
    put(c.results, "\n\n Verify PTKP \n");
    reportCheck(c.results, ndof, s.PTKP);
}

void reportParticipation(ReportChannels c, UnitSystem units, const Participation& p)
{
    // This loop writes the results file first and the console second, the reverse of both(); the
    // text is the same on each channel.
    for (Channel* to : {&c.results, &c.console}) {
        put(*to, "\n\n Particpation Factors \n\n");
        put(*to, "%12.4f   \n", p.factor[0]);
        put(*to, "%12.4f   \n\n", p.factor[1]);
    }
    for (Channel* to : {&c.results, &c.console}) {
        put(*to, "\n\n Effective Modal Mass \n\n");
        put(*to, "%12.4f   \n", p.effective[0]);
        put(*to, "%12.4f   \n\n", p.effective[1]);
    }
    // Only unit answer 1 prints lbf sec^2/in, and every other value prints kg. The console line
    // ends with two line breaks, and the results line ends with one.
    if (units == kEnglish) {
        put(c.console, "\n\n Total Modal Mass = %12.4f  lbf sec^2/in \n\n", p.total);
        put(c.results, "\n\n Total Modal Mass = %12.4f  lbf sec^2/in \n", p.total);
    } else {
        put(c.console, "\n\n Total Modal Mass = %12.4f kg\n\n", p.total);
        put(c.results, "\n\n Total Modal Mass = %12.4f kg\n", p.total);
    }
}

}  // namespace pexmoor
