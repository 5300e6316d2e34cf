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

// "disp1", "disp2", "defl", "acc1", "acc2": the table's names.
const char* quantityName(Quantity q);
// The quantity of that name, or kQuantityCount.
Quantity quantityNamed(std::string_view name);

// A limit on the largest magnitude of a quantity, max(|Q_max|, |Q_min|), in
// the table's unit (in or m, G or m/sec^2).
struct Limit {
    Quantity quantity = kQuantityCount;
    double value = 0.0;
    std::string written;  // as given, "acc2=10g"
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
    Quantity best = kQuantityCount;            // the quantity to make smallest, or none
    // The most steps a case computed between grid values may take; 0: four
    // times the steps of the grid's longest case.
    double stepBudget = 0.0;
    std::vector<Band> bands;              // at most one an option
    unsigned bandSamples = kBandSamples;  // values sampled in each band, its ends among them
    bool asked() const
    {
        return !limits.empty() || worst != study::kParameterCount || best != kQuantityCount || !bands.empty();
    }
};

}  // namespace pexmoor::design
