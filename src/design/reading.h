#pragma once
// One reading of a study and its design question from the options' texts,
// whoever gives them: pexmoor-sweep's command line, the C interface, Python
// (through the C interface), the studio. Each mistake has one message, each
// likely slip one note, whichever face it was made on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/spectrum.h"
#include "design/question.h"
#include "study/study.h"

namespace pexmoor::design {

// A whole number of up to 15 digits, nothing else.
bool readWhole(std::string_view text, std::uint64_t& value);

// The shock response spectrum's own options, as every face that takes a
// spectrum reads them: --srs-freq FROM:TO, --per-octave N, --srs-q Q and
// --srs-kind acc|pv|disp, each at most once.
struct SpectrumReading {
    double from = 10.0, to = 2000.0;  // Hz
    int perOctave = 12;
    double q = 10.0;  // zeta = 1 / (2 Q)
    SpectrumKind kind = SpectrumKind::Acceleration;
    bool freqGiven = false, octaveGiven = false, qGiven = false, kindGiven = false;
    std::string_view first;  // the first of them given, as "--srs-q"; empty when none
};

struct Reading {
    Study study;
    Question question;
    // Notes on likely slips in the values (what a value means, and how the
    // other reading is written), once every option is read. They never
    // change what is computed.
    std::vector<std::string> notes;
    std::vector<std::string> limitTexts;  // read once the units are known
    // Beside each limit text: a spectrum's curve (empty for a peak's limit)
    // and where its breakpoints came from.
    std::vector<SpectrumCurve> limitCurves;
    std::vector<std::string> limitSources;
    // The spectrum's options given (--srs-freq, --per-octave, --srs-q,
    // --srs-margin): the first of them, or empty.
    std::string spectrumOption;
    SpectrumReading spectrumRead;
    bool marginGiven = false;
    // The options left out and given their interval band's first end.
    bool fromBand[study::kParameterCount] = {};
};

// An option of the model, the damping or the pulse by its name without the
// dashes ("k2", "zeta", "dur") and its text ("20000:200000:60:log"). False
// with a message: "unknown option --k3", "--k2 given twice", "--k2 TEXT: why".
bool readStudyOption(Reading& reading, std::string_view name, std::string_view text, std::string& message);

// Whether a name is an option of the model, the damping or the pulse.
bool isStudyOption(std::string_view name);

// The question's parts: --limit Q=VALUE (repeatable; read once the units
// are known), --worst OPTION, --best Q, --refine-steps N.
void readLimit(Reading& reading, std::string_view text);
bool readWorst(Reading& reading, std::string_view text, std::string& message);
bool readBest(Reading& reading, std::string_view text, std::string& message);
bool readStepBudget(Reading& reading, std::string_view text, std::string& message);
// --band OPTION=P% or OPTION=FROM:TO (repeatable, one an option), and
// --band-samples N, the values sampled in each band (2 or more).
bool readBand(Reading& reading, std::string_view text, std::string& message);
bool readBandSamples(Reading& reading, std::string_view text, std::string& message);

// --limit srs0=FILE, srs1=FILE, srs2=FILE: the file's name, or empty when
// the text is no limit on a spectrum.
std::string spectrumFileOf(std::string_view limitText);
// The same limit with the file's text, as the face read it: its breakpoints
// read, each mistake a message with the file and line ("curve.csv:4: ...").
bool readSpectrumFile(Reading& reading, std::string_view limitText, std::string_view fileText, std::string& message);
// A limit on spectrum `at` (0 the base pulse, 1 mass 1, 2 mass 2) whose
// breakpoints come as arrays; `written` names it in the answer.
bool readSpectrumCurve(Reading& reading, int at, const SpectrumCurve& curve, std::string& message);
// The spectrum's own options, shared with --srs: --srs-freq FROM:TO,
// --per-octave N, --srs-q Q (read as SpectrumReading reads them); and
// --srs-margin 6dB (limits only). `name` with its dashes. Each once.
bool readSpectrumOption(Reading& reading, std::string_view name, std::string_view text, std::string& message);
bool isSpectrumLimitOption(std::string_view name);

// Once every option is read: the unit system, the study completed (one form
// of the model, the damping and the pulse, values resolved for the units),
// the limits read and the notes made. False with a message.
bool finishReading(Reading& reading, UnitSystem units, std::string& message);

// Whether a name without the dashes ("srs-q") is one of them.
bool isSpectrumOption(std::string_view name);

// One of them by its name without the dashes and its text. False with a
// message naming the option and its text.
bool readSpectrumOption(SpectrumReading& reading, std::string_view name, std::string_view text, std::string& message);

// A whole number of threads, 1 to study::kMostThreads.
bool readThreads(std::string_view text, unsigned& threads, std::string& message);

}  // namespace pexmoor::design
