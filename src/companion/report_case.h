#pragma once
// The report of one case, a run of pexmoor or one case of the sweep, and the
// parts a study's report shares with it: the inputs as an engineer states
// them, the modes as quelby.out writes them, the peaks in G and mm (or in)
// with pexmoor's own digits beside them, the picture and the method. Both
// companions fill in the same facts, so the same case reports alike.
#include <cstdint>
#include <string>

#include "companion/report_numbers.h"
#include "companion/report_page.h"

namespace pexmoor::companion {

// Who wrote the report, when, and from what.
struct ReportHead {
    std::string title;
    std::string program;  // "pexmoor-plot"
    std::string date;     // reportDate()
    std::string source;   // HTML: the folder read or the command line
};

// The model as an engineer states it, in the units of pexmoor's dialogue:
// lbm, lbf/in and G (English) or kg, N/m and m/sec^2 (metric).
struct ModelInputs {
    bool english = false;
    double m11 = 0, m12 = 0, m22 = 0, k11 = 0, k12 = 0, k22 = 0;
    std::string massUnit;  // the masses' unit when it is not lbm or kg, as stored
    std::string massNote;  // HTML: where the values come from; none when empty
    bool dampingKnown = false;
    double zeta1 = 0, zeta2 = 0;
    bool pulseKnown = false;
    double dur = 0;         // sec
    double amp = 0;         // G (English) or m/sec^2 (metric)
    std::string pulseNote;  // HTML: after the pulse, where its amplitude comes from; none when empty
    std::string missing;    // HTML: why the damping or the pulse is not given
};

// The modal analysis in quelby.out's own texts (%12.4f, %14.4f), blanks
// trimmed; an entry left empty is shown as not in the record.
struct ModalTexts {
    std::string M[2][2], K[2][2];  // as stored
    std::string omegan[2], fn[2];
    std::string P[2][2];  // mass-normalised shapes, column j is mode j
    std::string factor[2], effective[2], total;
};

// The five quantities of both companions, in the order of their tables.
inline constexpr int kReportQuantities = 5;

// A quantity's extremes as pexmoor's files write them: values %10.4e,
// times %12.5e.
struct WrittenExtremes {
    bool finite = true;  // else not finite from `notFiniteFrom` (a %12.5e time, or empty: unknown)
    std::string largest, largestTime, smallest, smallestTime;
    std::string notFiniteFrom;
};

struct CaseFacts {
    std::string names[2] = {"mass 1", "mass 2"};
    ModelInputs inputs;
    ModalTexts modes;
    bool recordKnown = false;  // the time grid and the peaks
    std::string noRecord;      // HTML: why there are no peaks
    std::string timeStep;      // %12.5e
    std::int64_t steps = 0;
    std::string lastTime;  // %12.5e
    WrittenExtremes quantity[kReportQuantities];
    std::string picture;         // the SVG; none when empty
    std::string pictureCaption;  // HTML
    // The case judged against limits: a sentence (HTML) after the peaks;
    // none when empty.
    std::string verdict;
};

// The whole report of one case.
std::string caseReport(const ReportHead& head, const CaseFacts& facts);

// The parts, for the reports of studies too.
void reportHead(ReportPage& page, const ReportHead& head);
std::string inputsTable(const ReportPage& page, const ModelInputs& inputs, const std::string (&names)[2]);
void methodSection(ReportPage& page, const std::string& grid);

// The name of each quantity with its reading unit: "acceleration, box (G)".
std::string quantityName(int q, const std::string (&names)[2], const ReadingUnits& units);

}  // namespace pexmoor::companion
