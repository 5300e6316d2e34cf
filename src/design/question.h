#pragma once
// The design question asked of a study: limits on the peaks, an option whose
// values are conditions to be survived all at once (the worst over them), and
// the quantity whose smallest peak picks the best design.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/peaks.h"
#include "study/study.h"
#include "study/values.h"

namespace pexmoor::design {

using study::Parameter;
using study::Study;

// Besides the peaks, a limit may bound a shock response spectrum: of the
// base pulse (srs0), of mass 1's absolute acceleration (srs1), of mass 2's
// (srs2). The design judges them after the peaks, as quantities
// kQuantityCount + 0, 1, 2, each by its exceedance: the largest ratio of the
// spectrum to the curve it must stay under (at most 1 meets it).
inline constexpr int kSpectrumCount = 3;
inline constexpr int kJudgedCount = kQuantityCount + kSpectrumCount;
inline constexpr Quantity spectrumQuantity(int at) { return static_cast<Quantity>(kQuantityCount + at); }
inline constexpr bool isSpectrum(Quantity q) { return q >= kQuantityCount && q < kJudgedCount; }
inline constexpr int spectrumOf(Quantity q) { return q - kQuantityCount; }
// No quantity asked (kQuantityCount is the first spectrum's).
inline constexpr Quantity kNoQuantity = static_cast<Quantity>(kJudgedCount);

// "disp1", "disp2", "defl", "acc1", "acc2": the table's names; "srs0",
// "srs1", "srs2" for the spectra.
const char* quantityName(Quantity q);
// The quantity of that name (a peak's), or kQuantityCount.
Quantity quantityNamed(std::string_view name);
// The spectrum's quantity of that name ("srs1"), or kNoQuantity.
Quantity spectrumNamed(std::string_view name);

// A curve a shock response spectrum must stay under: breakpoints of
// frequency (Hz, strictly increasing) and acceleration (G), joined by
// straight lines on log-log axes, judged from the first frequency to the
// last only.
struct SpectrumCurve {
    std::vector<double> freq, g;
    // The curve at f, first <= f <= last.
    double at(double f) const;
};

// The breakpoints as given: two or more, each a finite value above 0, the
// frequencies strictly increasing. False with the reason.
bool checkCurve(const SpectrumCurve& curve, std::string& why);

// A file of breakpoints, one a line: frequency in Hz and acceleration in G
// separated by a comma or spaces (or both); blank lines, lines starting
// with '#' and one header line of words before the first breakpoint
// skipped. False with a message "FILE:LINE: why" (or "FILE: why").
bool parseCurveText(std::string_view text, const std::string& file, SpectrumCurve& curve, std::string& message);

// How the spectra of a case are judged: the spectrum's frequencies and Q,
// as --srs takes them, and the margin asked below every curve.
struct SpectrumJudging {
    double from = 10.0, to = 2000.0;  // Hz
    int perOctave = 12;
    double q = 10.0;           // zeta = 1 / (2 Q)
    double marginDb = 0.0;     // each curve lowered by this many dB
    std::vector<double> freq;  // the spectrum's frequencies, once read
};

// A limit on the largest magnitude of a quantity, max(|Q_max|, |Q_min|), in
// the table's unit (in or m, G or m/sec^2).
struct Limit {
    Quantity quantity = kQuantityCount;
    double value = 0.0;
    std::string written;  // as given, "acc2=10g"
    // A spectrum's limit: its curve and where it came from ("curve.csv", or
    // "an array"); its value is 1, the largest exceedance that meets it.
    SpectrumCurve curve;
    std::string source;
    double marginDb = 0.0;  // the curve lowered by this many dB
};

// "Q=VALUE" with the value's unit: g or none (the amplitude's unit) for an
// acceleration; mm, m, in or none (in, or m) for a displacement. Converted
// once to the table's unit of `units`. False with a reason.
bool parseLimit(std::string_view text, UnitSystem units, Limit& limit, std::string& why);

// A band of an option: every value in it a condition the design must
// survive, each peak the worst anywhere in it. Relative: within `fraction`
// of each grid value of the option (k2=20%); an interval: from one value to
// another in place of the option's values (dur=6ms:20ms).
struct Band {
    Parameter option = study::kParameterCount;
    bool relative = false;
    double fraction = 0.0;  // relative: 0.2 for 20%
    study::Values ends;     // an interval: its two ends, read as a list of two
    std::string written;    // as given, "k2=20%"
    // A relative band on an option the grid spaces geometrically takes its
    // inner samples from one lattice of the whole grid (count values spaced
    // geometrically from latticeFrom to latticeTo), so that neighbouring
    // rows, whose bands overlap, share them. latticeCount 0: samples of its own.
    double latticeFrom = 0.0, latticeTo = 0.0;
    std::uint64_t latticeCount = 0;
    // The band's ends about a value of the option (the dialogue's unit).
    double from(double value) const;
    double to(double value) const;
};

// At most this many bands: the box of 3 is sampled at samples^3 points.
inline constexpr int kMostBands = 3;
inline constexpr unsigned kBandSamples = 9;
inline constexpr unsigned kMostBandSamples = 1000;
// The samples of one row's box, at most: samples^bands.
inline constexpr std::uint64_t kMostBoxSamples = 1'000'000;

struct Question {
    std::vector<Limit> limits;                 // at most one per quantity
    Parameter worst = study::kParameterCount;  // the option worst over, or none
    Quantity best = kNoQuantity;               // the quantity to make smallest, or none
    // The most steps a case computed between grid values may take; 0: four
    // times the steps of the grid's longest case.
    double stepBudget = 0.0;
    std::vector<Band> bands;              // at most one an option
    unsigned bandSamples = kBandSamples;  // values sampled in each band, its ends among them
    SpectrumJudging spectrum;             // with a limit on a spectrum
    bool spectral() const
    {
        for (const Limit& l : limits)
            if (isSpectrum(l.quantity)) return true;
        return false;
    }
    bool asked() const
    {
        return !limits.empty() || worst != study::kParameterCount || best != kNoQuantity || !bands.empty();
    }
};

}  // namespace pexmoor::design
