#include "design/band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "numeric/real.h"

namespace pexmoor::design {

namespace {

// Passes of refining one option at a time, at most.
constexpr int kMostPasses = 20;

// A point of the box: the values of the bands' options.
struct Point {
    double v[kMostBands] = {};
};

}  // namespace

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
        c.dur = value;
        break;
    case study::kAmp:
        c.amp = value;
        break;
    case study::kParameterCount:
        break;
    }
}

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

BandedCase worstOverBands(const study::CaseInputs& inputs, const std::vector<Band>& bands, unsigned samples,
                          const study::CaseCompute& compute, double budget, const StopFlag* stop)
{
    BandedCase out;
    out.inputs = inputs;
    std::fill(std::begin(out.magnitude), std::end(out.magnitude), -1.0);
    std::fill(std::begin(out.hz), std::end(out.hz), std::numeric_limits<double>::quiet_NaN());
    const std::size_t d = bands.size();
    double lo[kMostBands] = {}, hi[kMostBands] = {};
    for (std::size_t i = 0; i < d; ++i) {
        const double nominal = parameterOf(inputs, bands[i].option);
        // About a value below 0 a relative band's ends change places.
        lo[i] = std::min(bands[i].from(nominal), bands[i].to(nominal));
        hi[i] = std::max(bands[i].from(nominal), bands[i].to(nominal));
    }
    const unsigned n = std::max(2u, samples);
    // The k-th of the n samples of band i: its ends exact.
    auto sampleOf = [&](std::size_t i, unsigned k) {
        if (k == 0) return lo[i];
        if (k + 1 == n) return hi[i];
        return (Real(lo[i]) + (Real(hi[i]) - Real(lo[i])) * (static_cast<double>(k) / (n - 1))).value;
    };
    auto caseAt = [&](const Point& p) {
        study::CaseInputs c = inputs;
        for (std::size_t i = 0; i < d; ++i) setParameter(c, bands[i].option, p.v[i]);
        return c;
    };
    auto stopAsked = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    // Takes a computed point into the worst of each quantity.
    auto take = [&](const CaseResult& r, const Point& p) {
        ++out.computed;
        out.nt = std::max(out.nt, r.nt);
        if (r.status != Status::Ok) {
            if (out.status == Status::Ok) out.status = r.status;
            return;
        }
        for (int q = 0; q < kJudgedCount; ++q) {
            const double m = judgedValue(r, q);
            if (m > out.magnitude[q]) {
                out.magnitude[q] = m;
                std::copy(p.v, p.v + kMostBands, out.at[q]);
                if (q >= kQuantityCount) out.hz[q] = r.spectrumAt[q - kQuantityCount];
            }
        }
    };

    // The box sampled, the first band's samples varying slowest.
    std::size_t total = 1;
    for (std::size_t i = 0; i < d; ++i) total *= n;
    std::vector<Point> points(total);
    std::vector<std::array<double, kJudgedCount>> values(total);
    bool judged[kJudgedCount] = {};  // the spectra only when limited
    for (std::size_t j = 0; j < total; ++j) {
        std::size_t rest = j;
        for (std::size_t i = d; i-- > 0;) {
            points[j].v[i] = sampleOf(i, static_cast<unsigned>(rest % n));
            rest /= n;
        }
        if (stopAsked()) {
            out.stopped = true;
            return out;
        }
        const CaseResult r = compute(caseAt(points[j]), nullptr, stop);
        if (r.stopped) {
            out.stopped = true;
            return out;
        }
        take(r, points[j]);
        for (int q = 0; q < kJudgedCount; ++q) {
            values[j][q] = r.status == Status::Ok ? judgedValue(r, q) : 0.0;
            if (r.status == Status::Ok && !std::isnan(values[j][q])) judged[q] = true;
        }
    }
    if (out.status != Status::Ok) return out;

    std::size_t stride[kMostBands] = {};
    for (std::size_t i = d; i-- > 0;) stride[i] = i + 1 == d ? 1 : stride[i + 1] * n;
    // A point refined between samples: computed unless over the budget.
    auto probeAt = [&](Point p) {
        return [&, p](std::size_t i, double x) mutable {
            Probed probed;
            p.v[i] = x;
            const study::CaseInputs c = caseAt(p);
            if (stopAsked()) {
                probed.halt = Halt::Cancelled;
                return probed;
            }
            if (budget > 0.0) {
                const study::CaseModel model = study::caseModel(c);
                if (model.grid.tooLong || model.grid.nt > budget) {
                    probed.halt = Halt::Budget;
                    probed.steps = model.grid.tooLong ? std::numeric_limits<double>::infinity() : model.grid.nt;
                    return probed;
                }
            }
            const CaseResult r = compute(c, nullptr, stop);
            if (r.stopped) {
                probed.halt = Halt::Cancelled;
                return probed;
            }
            take(r, p);
            probed.row = emptyRow(0, x);
            takeCase(probed.row, r, 0.0);
            if (r.status != Status::Ok) probed.halt = Halt::NotOk;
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
                const std::size_t k = (j / stride[i]) % n;
                if (k > 0 && values[j - stride[i]][q] >= values[j][q]) largest = false;
                if (k + 1 < n && values[j + stride[i]][q] > values[j][q]) largest = false;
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
                    const double width = (Real(hi[i]) - Real(lo[i])).value * step;
                    const double a = std::max(lo[i], at.v[i] - width), b = std::min(hi[i], at.v[i] + width);
                    auto probe = probeAt(at);
                    Point found = at;
                    double foundValue = best;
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
                    if (halted.halt != Halt::None && out.halted.halt == Halt::None) out.halted = halted;
                    if (foundValue > best) {
                        best = foundValue;
                        at = found;
                        improved = true;
                    }
                }
                if (!improved || d == 1) break;
            }
        }
    }
    return out;
}

}  // namespace pexmoor::design
