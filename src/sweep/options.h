#pragma once
// The command line of pexmoor-sweep: the model in chain or matrix form, the
// damping, the pulse and the unit system, each numeric option with one value
// or several, and the outputs.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/spectrum.h"
#include "design/question.h"
#include "study/study.h"

namespace pexmoor::sweep {

// The sweep is a study given on the command line: its parameters, values and
// grid are the study's.
using namespace pexmoor::study;

// The study, and what the command line asks to be made of it.
struct SweepOptions : Study {
    bool help = false;
    bool version = false;

    std::string csv;       // the table's file; standard output when empty
    std::string picture;   // the SVG file; none when empty
    std::string report;    // the HTML report; none when empty
    std::string title;     // the picture's title; a default when empty
    double until = 0.0;    // the one-case picture's time window, sec; 0: the whole record
    std::string names[2];  // the masses' names in the picture
    unsigned threads = 1;
    std::uint64_t shard = 1, shards = 1;  // --shard K/N

    // The design question: --limit, --worst, --best; with any of them the
    // answer goes to standard output, as text or (--json) as JSON.
    design::Question question;
    bool json = false;
    std::string envelope;  // the envelope's CSV file; none when empty

    // Notes on likely slips in the values, for standard error and, with a
    // question, in the answer; they never change what is computed. With
    // --strict each is a refusal instead.
    std::vector<std::string> notes;
    // Notes on texts shown shortened (a long title or name), for standard
    // error only.
    std::vector<std::string> textNotes;
    bool strict = false;
    // --srs: the shock response spectra of the one case, as a table, in
    // place of its peaks.
    bool srs = false;
    double srsFrom = 10.0, srsTo = 2000.0;  // Hz
    int perOctave = 12;
    double srsQ = 10.0;  // zeta = 1 / (2 Q)
    SpectrumKind srsKind = SpectrumKind::Acceleration;
    bool merge = false;              // --merge: the tables of the shards
    std::vector<std::string> parts;  // put together into the whole
};

// The breakpoints of curves held in memory, by the name a --limit srsN=NAME
// gives in place of a file's: a face without files (the studio) gives them.
using CurveTexts = std::map<std::string, std::string, std::less<>>;

// False with a message naming the option and its text on a wrong command
// line. The values of every option are resolved for the unit system. A
// curve's breakpoints come from its file; or, when `curves` is given, from
// the text of that name there, read and refused as the file would be, and
// no file is read.
bool parseOptions(int argc, const char* const* argv, SweepOptions& options, std::string& message,
                  const CurveTexts* curves = nullptr);

const char* usageText();

}  // namespace pexmoor::sweep
