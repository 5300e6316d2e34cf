#pragma once
// The worst of a case over its bands: the box the bands make about the
// case, sampled (each band's two ends among its samples), and each local
// maximum of each quantity refined one option at a time, by golden section,
// until no option improves it. The worst is the largest value computed: a
// maximum narrower than the samples' spacing that no refining reaches is
// missed.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/question.h"
#include "design/refine.h"
#include "study/case.h"

namespace pexmoor::design {

// Parameter p of a case (the dialogue's unit), and setting it.
double parameterOf(const study::CaseInputs& c, Parameter p);
void setParameter(study::CaseInputs& c, Parameter p, double value);

// "OPTION=P%" or "OPTION=FROM:TO", read: false with the reason, to follow
// "--band TEXT: ". The interval's ends wait for the unit system (resolve).
bool parseBand(std::string_view text, Band& band, std::string& why);

// A case judged over its bands: each quantity's worst and the band values
// it lies at; the first status not ok among the points computed.
struct BandedCase {
    study::CaseInputs inputs;  // the case about which the bands lie
    Status status = Status::Ok;
    double magnitude[kJudgedCount] = {};
    double at[kJudgedCount][kMostBands] = {};  // the worst's values of the bands' options
    double hz[kJudgedCount] = {};              // for a spectrum: the frequency of its exceedance
    std::uint64_t computed = 0;                // the cases computed
    Halted halted;                             // a point over the budget of steps, or cancelled
    std::int32_t nt = 0;                       // the most steps of a case computed
    bool stopped = false;
};

// The samples of bands on a lattice, kept as they are computed so that rows
// whose bands overlap compute each once; safe on many threads. It keeps at
// most kMostSharedSamples, and starts afresh when full, so that its memory
// does not grow with the grid.
class SharedSamples {
public:
    struct Sample {
        Status status = Status::Ok;
        std::int32_t nt = 0;
        double magnitude[kJudgedCount] = {};  // not a number: a spectrum not judged
        double hz[kSpectrumCount] = {};       // a spectrum's frequency of its exceedance
    };
    bool find(const study::CaseInputs& c, Sample& sample) const;
    // False when the case was kept already (computed on another thread too).
    bool keep(const study::CaseInputs& c, const Sample& sample);

private:
    // The case's inputs bit for bit, its number left out.
    using Key = std::array<std::uint64_t, 16>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key keyOf(const study::CaseInputs& c);
    mutable std::mutex mutex_;
    std::unordered_map<Key, Sample, KeyHash> kept_;
};
inline constexpr std::size_t kMostSharedSamples = std::size_t{1} << 18;

// The samples are computed whatever their steps; a point refined between
// them over `budget` steps (0: no budget) is not, and halts that refining.
BandedCase worstOverBands(const study::CaseInputs& inputs, const std::vector<Band>& bands, unsigned samples,
                          const study::CaseCompute& compute, double budget, const StopFlag* stop,
                          SharedSamples* shared = nullptr);

}  // namespace pexmoor::design
