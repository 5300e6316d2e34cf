/*
 * Finds the worst of each judged quantity for one case over the box its bands make. Every point of
 * the product of the bands' samples is computed through the given compute function or taken from a
 * cache. Each local maximum of a quantity among them is then refined by golden section along one
 * band at a time, from the best point so far. Points strictly inside the lattices of banded
 * options go to a mutex-guarded SharedSamples that rows can share; the others go to a map of this
 * call alone. Band parsing and per-parameter access support this.
 */
#include "design/band.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "numeric/real.h"
#include "study/spacing.h"

namespace pexmoor::design {

namespace {

// Passes of refining one option at a time, at most.
constexpr int kMostPasses = 20;

// A point of the box: the values of the bands' options.
struct Point {
    double v[kMostBands] = {};
};

}  // namespace

// Reads the case field for p; kZeta and kZeta1 both read zeta1, and kParameterCount, which names
// no option, gives 0.0.
double parameterOf(const study::CaseInputs& c, Parameter p)
{
    switch (p) {
    case study::kM1:
        return c.m1;
    case study::kK1:
        return c.k1;
    case study::kM2:
        return c.m2;
    case study::kK2:
        return c.k2;
    case study::kM11:
        return c.m11;
    case study::kM12:
        return c.m12;
    case study::kM22:
        return c.m22;
    case study::kK11:
        return c.k11;
    case study::kK12:
        return c.k12;
    case study::kK22:
        return c.k22;
    case study::kZeta:
    case study::kZeta1:
        return c.zeta1;
    case study::kZeta2:
        return c.zeta2;
    case study::kDur:
        return c.dur;
    case study::kAmp:
        return c.amp;
    case study::kParameterCount:
        break;
    }
    return 0.0;
}

// kZeta writes both dampings, kDur goes through study::setDuration rather than a plain field, and
// kParameterCount changes nothing.
void setParameter(study::CaseInputs& c, Parameter p, double value)
{
    switch (p) {
    case study::kM1:
        c.m1 = value;
        break;
    case study::kK1:
        c.k1 = value;
        break;
    case study::kM2:
        c.m2 = value;
        break;
    case study::kK2:
        c.k2 = value;
        break;
    case study::kM11:
        c.m11 = value;
        break;
    case study::kM12:
        c.m12 = value;
        break;
    case study::kM22:
        c.m22 = value;
        break;
    case study::kK11:
        c.k11 = value;
        break;
    case study::kK12:
        c.k12 = value;
        break;
    case study::kK22:
        c.k22 = value;
        break;
    case study::kZeta:
        c.zeta1 = c.zeta2 = value;
        break;
    case study::kZeta1:
        c.zeta1 = value;
        break;
    case study::kZeta2:
        c.zeta2 = value;
        break;
    case study::kDur:
        study::setDuration(c, value);
        break;
    case study::kAmp:
        c.amp = value;
        break;
    case study::kParameterCount:
        break;
    }
}

// A relative band scales the nominal value, e.g. 10 with fraction 0.2 gives 8 here and 12 in to;
// an interval band ignores the value and gives the smaller of its two ends here, the larger in to.
double Band::from(double value) const
{
    if (relative) return (Real(value) * (1.0 - fraction)).value;
    return std::min(ends.at(0), ends.at(1));
}

double Band::to(double value) const
{
    if (relative) return (Real(value) * (1.0 + fraction)).value;
    return std::max(ends.at(0), ends.at(1));
}

// Resets band and keeps the text as written, then splits at the first '='; on any failure false is
// returned with why set, and band may already hold the written text and option.
bool parseBand(std::string_view text, Band& band, std::string& why)
{
    band = Band{};
    band.written = std::string(text);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        why = "give OPTION=P% (k2=20%) or OPTION=FROM:TO (dur=6ms:20ms)";
        return false;
    }
    const std::string name(text.substr(0, equals));
    band.option = study::parameterNamed(name);
    if (band.option == study::kParameterCount) {
        why = "not an option of the model, the damping or the pulse";
        return false;
    }
    const std::string_view value = text.substr(equals + 1);
    // A trailing '%' makes a relative band: "20%" reads 20, which must lie strictly between 0 and
    // 100, and is kept as fraction 0.2.
    if (!value.empty() && value.back() == '%') {
        study::Written w;
        std::string reason;
        if (!study::parseNumber(value.substr(0, value.size() - 1), study::Suffix::None, w, reason)) {
            why = "a per cent above 0 and below 100, as 20%";
            return false;
        }
        if (!(w.value > 0.0 && w.value < 100.0)) {
            why = "a per cent above 0 and below 100, as 20%";
            return false;
        }
        band.relative = true;
        band.fraction = (Real(w.value) / 100.0).value;
        return true;
    }
    const std::size_t colon = value.find(':');
    // Exactly one colon is accepted; "6ms:20ms" becomes the list "6ms,20ms", and both sides must
    // be non-empty before the list is parsed.
    if (colon == std::string_view::npos || value.find(':', colon + 1) != std::string_view::npos) {
        why = "give OPTION=P% (k2=20%) or OPTION=FROM:TO (dur=6ms:20ms)";
        return false;
    }
    // Read as the list FROM,TO, so that its units are those of the option's values.
    std::string list(value);
    list[colon] = ',';
    std::string reason;
    if (value.substr(0, colon).empty() || value.substr(colon + 1).empty() ||
        !band.ends.parse(list, study::suffixOf(band.option), reason)) {
        why = "give OPTION=FROM:TO, each end a number" + std::string(reason.empty() ? "" : ": ") + reason;
        return false;
    }
    return true;
}

SharedSamples::Key SharedSamples::keyOf(const study::CaseInputs& c)
{
    // Slots 0 to 13 hold the bit patterns of the fourteen doubles, so 0.0 and -0.0 give different
    // keys; slot 14 holds the unit system and slot 15 the chain flag.
    Key k{};
    const double values[] = {c.m1,  c.k1,  c.m2,  c.k2,    c.m11,   c.m12, c.m22,
                             c.k11, c.k12, c.k22, c.zeta1, c.zeta2, c.dur, c.amp};
    for (std::size_t i = 0; i < std::size(values); ++i) k[i] = std::bit_cast<std::uint64_t>(values[i]);
    k[14] = static_cast<std::uint64_t>(c.units);
    k[15] = c.chain ? 1 : 0;
    return k;
}

std::size_t SharedSamples::KeyHash::operator()(const Key& k) const
{
    // Folds each of the 16 words into h with an add-and-shift mix, a multiply and an xor-shift, so
    // that all words contribute to the hash.
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const std::uint64_t w : k) {
        h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    return static_cast<std::size_t>(h);
}

bool SharedSamples::find(const study::CaseInputs& c, Sample& sample) const
{
    const Key k = keyOf(c);
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = kept_.find(k);
    if (it == kept_.end()) return false;
    sample = it->second;
    return true;
}

bool SharedSamples::keep(const study::CaseInputs& c, const Sample& sample)
{
    const Key k = keyOf(c);
    const std::lock_guard<std::mutex> lock(mutex_);
    // When the map is full and the key is new, the whole map is dropped before inserting; an
    // existing key keeps its first sample and false is returned.
    if (kept_.size() >= kMostSharedSamples && kept_.find(k) == kept_.end()) kept_.clear();
    return kept_.emplace(k, sample).second;
}

BandedCase worstOverBands(const study::CaseInputs& inputs, const std::vector<Band>& bands, unsigned samples,
                          const study::CaseCompute& compute, double budget, const StopFlag* stop, SharedSamples* shared)
{
    BandedCase out;
    out.inputs = inputs;
    // Each worst starts at -1.0 with hz NaN, so a quantity that no ok point raises above -1.0
    // keeps these values.
    std::fill(std::begin(out.magnitude), std::end(out.magnitude), -1.0);
    std::fill(std::begin(out.hz), std::end(out.hz), std::numeric_limits<double>::quiet_NaN());
    const std::size_t d = bands.size();
    double lo[kMostBands] = {}, hi[kMostBands] = {};
    for (std::size_t i = 0; i < d; ++i) {
        // For nominal -10 and fraction 0.2, from gives -8 and to gives -12, so lo is -12 and hi is
        // -8.
        const double nominal = parameterOf(inputs, bands[i].option);
        // About a value below 0 a relative band's ends change places.
        lo[i] = std::min(bands[i].from(nominal), bands[i].to(nominal));
        hi[i] = std::max(bands[i].from(nominal), bands[i].to(nominal));
    }
    const unsigned n = std::max(2u, samples);
    // Each band's samples, in order, its ends among them: n evenly spaced,
    // or on a lattice its ends and the lattice's values between them.
    std::vector<double> sampled[kMostBands];
    bool onLattice[kMostBands] = {};
    for (std::size_t i = 0; i < d; ++i) {
        const Band& b = bands[i];
        std::vector<double>& s = sampled[i];
        s.push_back(lo[i]);
        // A band uses its lattice only when the lattice has more than one value and covers the
        // whole of [lo, hi]; otherwise it is sampled evenly.
        onLattice[i] = b.latticeCount > 1 && lo[i] >= b.latticeFrom && hi[i] <= b.latticeTo;
        if (onLattice[i]) {
            const std::uint64_t count = b.latticeCount;
            auto value = [&](std::uint64_t m) { return study::geometricValue(b.latticeFrom, b.latticeTo, count, m); };
            // The first lattice value above lo: guessed, then found exactly.
            const double guess =
                std::floor(std::log(lo[i] / b.latticeFrom) / std::log(b.latticeTo / b.latticeFrom) * (count - 1));
            // The guess is clamped to [0, count-1], then stepped down until value(m) is at most
            // lo; the loop keeps only lattice values strictly between lo and hi, since lo and hi
            // are pushed separately.
            std::uint64_t m = guess > 0.0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(guess), count - 1) : 0;
            while (m > 0 && value(m) > lo[i]) --m;
            for (; m < count; ++m) {
                const double x = value(m);
                if (!(x < hi[i])) break;
                if (x > lo[i]) s.push_back(x);
            }
        } else {
            // Even spacing over n samples: lo 8, hi 12 and n 5 push 9, 10 and 11 between the ends.
            for (unsigned k = 1; k + 1 < n; ++k)
                s.push_back((Real(lo[i]) + (Real(hi[i]) - Real(lo[i])) * (static_cast<double>(k) / (n - 1))).value);
        }
        s.push_back(hi[i]);
    }
    auto caseAt = [&](const Point& p) {
        study::CaseInputs c = inputs;
        for (std::size_t i = 0; i < d; ++i) setParameter(c, bands[i].option, p.v[i]);
        return c;
    };
    auto stopAsked = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    // Takes a point's status, steps and peaks into the worst of each quantity.
    auto take = [&](const SharedSamples::Sample& r, const Point& p) {
        // nt is the most steps of any point taken, ok or not; a status not ok records only the
        // first such status and contributes no magnitude.
        out.nt = std::max(out.nt, r.nt);
        if (r.status != Status::Ok) {
            if (out.status == Status::Ok) out.status = r.status;
            return;
        }
        for (int q = 0; q < kJudgedCount; ++q) {
            if (r.magnitude[q] > out.magnitude[q]) {
                out.magnitude[q] = r.magnitude[q];
                std::copy(p.v, p.v + kMostBands, out.at[q]);
                if (q >= kQuantityCount) out.hz[q] = r.hz[q - kQuantityCount];
            }
        }
    };
    // Each point is computed once: the quantities' maxima often lie together
    // (at a band's end, say), and their refinings then probe the same points;
    // on a lattice the rows about one also probe the same points, and share
    // them with the samples. A row's own ends stay its own.
    const bool latticed = shared != nullptr && std::any_of(onLattice, onLattice + d, [](bool on) { return on; });
    // Points not shared are kept here, keyed by the bit patterns of the band values alone, since
    // the rest of the case is fixed within this call.
    std::map<std::array<std::uint64_t, kMostBands>, SharedSamples::Sample> own;
    enum class Found { Computed, Stopped, OverBudget };
    // The point's sample, from before or computed (over `budget` steps not).
    auto sampleAt = [&](const Point& p, bool shareable, double budgetSteps, SharedSamples::Sample& sample,
                        double& steps) {
        const study::CaseInputs c = caseAt(p);
        std::array<std::uint64_t, kMostBands> key{};
        for (std::size_t i = 0; i < d; ++i) key[i] = std::bit_cast<std::uint64_t>(p.v[i]);
        shareable = shareable && latticed;
        if (shareable ? shared->find(c, sample) : own.count(key) != 0) {
            if (!shareable) sample = own.at(key);
            return Found::Computed;
        }
        // The stop flag is checked only when a point must be computed, so cached points are still
        // returned after a stop.
        if (stopAsked()) return Found::Stopped;
        // With a budget, the case model's step count is checked before computing; a grid that is
        // too long reports infinite steps.
        if (budgetSteps > 0.0) {
            const study::CaseModel model = study::caseModel(c);
            if (model.grid.tooLong || model.grid.nt > budgetSteps) {
                steps = model.grid.tooLong ? std::numeric_limits<double>::infinity() : model.grid.nt;
                return Found::OverBudget;
            }
        }
        const CaseResult r = compute(c, nullptr, stop);
        if (r.stopped) return Found::Stopped;
        sample.status = r.status;
        sample.nt = r.nt;
        for (int q = 0; q < kJudgedCount; ++q) sample.magnitude[q] = r.status == Status::Ok ? judgedValue(r, q) : 0.0;
        std::copy(std::begin(r.spectrumAt), std::end(r.spectrumAt), sample.hz);
        // Counted once, by the row that kept it.
        if (shareable ? shared->keep(c, sample) : own.emplace(key, sample).second) ++out.computed;
        return Found::Computed;
    };

    // The box sampled, the first band's samples varying slowest.
    std::size_t count[kMostBands] = {}, stride[kMostBands] = {};
    std::size_t total = 1;
    // Strides make the last band vary fastest: with counts 3 and 5 the strides are 5 and 1, the
    // total 15, and point 7 takes sample 1 of the first band and sample 2 of the second.
    for (std::size_t i = d; i-- > 0;) {
        count[i] = sampled[i].size();
        stride[i] = total;
        total *= count[i];
    }
    std::vector<Point> points(total);
    std::vector<std::array<double, kJudgedCount>> values(total);
    bool judged[kJudgedCount] = {};  // the spectra only when limited
    for (std::size_t j = 0; j < total; ++j) {
        // Shared when it lies within the lattice of each band on one.
        bool inner = true;
        for (std::size_t i = 0; i < d; ++i) {
            const std::size_t k = (j / stride[i]) % count[i];
            points[j].v[i] = sampled[i][k];
            // An end sample of a lattice band depends on this row's lo or hi, so a point using one
            // is kept in own rather than shared.
            if (onLattice[i] && (k == 0 || k + 1 == count[i])) inner = false;
        }
        SharedSamples::Sample sample;
        double steps = 0.0;
        // Samples run with no budget, so only a stop can end this early, returning what was taken
        // so far with stopped set.
        if (sampleAt(points[j], inner, 0.0, sample, steps) != Found::Computed) {
            out.stopped = true;
            return out;
        }
        take(sample, points[j]);
        std::copy(std::begin(sample.magnitude), std::end(sample.magnitude), values[j].begin());
        // A quantity is refined only if some ok sample gave it a value that is not NaN.
        for (int q = 0; q < kJudgedCount; ++q)
            judged[q] = judged[q] || (sample.status == Status::Ok && !std::isnan(values[j][q]));
    }
    if (out.status != Status::Ok) return out;

    // A point refined between samples: computed unless over the budget.
    auto probeAt = [&](Point p) {
        // Each probe copies p and moves only band i to x, so the probes of one golden section vary
        // that band alone; probes are shareable and held to the budget.
        return [&, p](std::size_t i, double x) mutable {
            Probed probed;
            p.v[i] = x;
            SharedSamples::Sample sample;
            switch (sampleAt(p, true, budget, sample, probed.steps)) {
            case Found::Stopped:
                probed.halt = Halt::Cancelled;
                return probed;
            case Found::OverBudget:
                probed.halt = Halt::Budget;
                return probed;
            case Found::Computed:
                break;
            }
            take(sample, p);
            probed.row = emptyRow(0, x);
            if (sample.status != Status::Ok) {
                probed.row.status = sample.status;
                probed.halt = Halt::NotOk;
                return probed;
            }
            // As takeCase takes a case into an empty row.
            for (int q = 0; q < kJudgedCount; ++q) {
                if (!(sample.magnitude[q] > probed.row.magnitude[q])) continue;
                probed.row.magnitude[q] = sample.magnitude[q];
                probed.row.at[q] = 0.0;
                if (q >= kQuantityCount) probed.row.hz[q] = sample.hz[q - kQuantityCount];
            }
            return probed;
        };
    };

    for (int q = 0; q < kJudgedCount; ++q) {
        if (!judged[q]) continue;
        for (std::size_t j = 0; j < total; ++j) {
            // A local maximum of the samples: no neighbour along any band
            // larger (of equal neighbours, the first in order stands for them,
            // so that a flat band is refined once, not at every sample).
            bool largest = true;
            for (std::size_t i = 0; i < d && largest; ++i) {
                const std::size_t k = (j / stride[i]) % count[i];
                // An earlier neighbour that ties rules the point out but a later tie does not:
                // along the values 3, 5, 5, 4 only the first 5 is refined.
                if (k > 0 && values[j - stride[i]][q] >= values[j][q]) largest = false;
                if (k + 1 < count[i] && values[j + stride[i]][q] > values[j][q]) largest = false;
            }
            if (!largest) continue;
            // Refined one band at a time, between the neighbouring samples
            // about the best point so far, until no band improves it.
            Point at = points[j];
            double best = values[j][q];
            const double step = 1.0 / (n - 1);
            for (int pass = 0; pass < kMostPasses; ++pass) {
                bool improved = false;
                for (std::size_t i = 0; i < d; ++i) {
                    double a = lo[i], b = hi[i];
                    if (onLattice[i]) {
                        // Between the samples about the point: its neighbours,
                        // or the two it lies between.
                        const std::vector<double>& s = sampled[i];
                        // upper_bound gives the first sample above the point and the element
                        // before lower_bound the last sample below it, so a point on a sample is
                        // searched between its two neighbours.
                        const auto above = std::upper_bound(s.begin(), s.end(), at.v[i]);
                        if (above != s.end()) b = *above;
                        auto below = std::lower_bound(s.begin(), s.end(), at.v[i]);
                        if (below != s.begin()) a = *--below;
                    } else {
                        // Off the lattice the search spans one sample spacing each side, clipped
                        // to the box: lo 8, hi 12, n 5 and the point at 10 give [9, 11].
                        const double width = (Real(hi[i]) - Real(lo[i])).value * step;
                        a = std::max(lo[i], at.v[i] - width);
                        b = std::min(hi[i], at.v[i] + width);
                    }
                    auto probe = probeAt(at);
                    Point found = at;
                    double foundValue = best;
                    // Golden section minimises the negated magnitude; the observer keeps the
                    // largest ok value it sees as found, whatever point the search ends on.
                    const Halted halted = goldenSection(
                        a, b, [&](double x) { return probe(i, x); }, [&](const Judged& r) { return -r.magnitude[q]; },
                        [&](const Judged& r) {
                            if (r.status == Status::Ok && r.magnitude[q] > foundValue) {
                                foundValue = r.magnitude[q];
                                found.v[i] = r.x;
                            }
                        });
                    if (halted.halt == Halt::Cancelled) {
                        out.stopped = true;
                        return out;
                    }
                    // Only the first budget or not-ok halt is recorded in out; later halts from
                    // other searches are dropped.
                    if (halted.halt != Halt::None && out.halted.halt == Halt::None) out.halted = halted;
                    if (foundValue > best) {
                        best = foundValue;
                        at = found;
                        improved = true;
                    }
                }
                // With one band a single search is the whole refining; otherwise passes repeat
                // while some band improved, up to kMostPasses.
                if (!improved || d == 1) break;
            }
        }
    }
    return out;
}

}  // namespace pexmoor::design
