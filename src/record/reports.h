#pragma once
// The report sections of the modal analysis, written from the values the
// core returns: each piece for both channels goes to the console first,
// then to the results file; the checks go to the results file alone.
#include <cstdint>

#include "core/modes.h"
#include "record/report.h"

namespace pexmoor {

struct ReportChannels {
    Channel& console;
    Channel& results;
};

// A piece of report for both channels: the console first, then the results file.
template <class... A>
void both(ReportChannels c, Format<argKindOf<std::decay_t<A>>()...> format, const A&... args)
{
    put(c.console, format, args...);
    put(c.results, format, args...);
}

// The stored mass and stiffness matrices; ndof bounds the rows and columns.
void reportMatrices(ReportChannels c, std::int32_t ndof, const Matrix2& M, const Matrix2& K);

// eig, omegan and fn of both modes.
void reportFrequencies(ReportChannels c, const Frequencies& f);

// The eigenvectors before and after mass normalisation, and the checks
// QTMQ, the scales, PTMP and PTKP in the results file.
void reportShapes(ReportChannels c, std::int32_t ndof, const Shapes& s);

// Participation factors, effective modal masses and their total, with the
// unit text of the unit system.
void reportParticipation(ReportChannels c, UnitSystem units, const Participation& p);

}  // namespace pexmoor
