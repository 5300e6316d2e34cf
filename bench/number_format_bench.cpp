// Exact number rendering against snprintf of the same C format, over the
// values a time history writes: the times, and the displacements and
// accelerations of a decaying oscillation, from about 1e1 down to 1e-21.
// Each iteration renders every value once, one after another into a block,
// as the history writer does; read the counters per_value and per_line.
// On a machine shared with other work, run with --benchmark_repetitions=5
// and read the "min" rows.
#include "numeric/number_format.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kSamples = 4096;

struct History {
    std::vector<double> time;
    std::vector<double> displacement;
    std::vector<double> acceleration;
};

// A mode of 5 Hz, damped so strongly that the record ends some twenty
// decades below where it starts.
const History& history()
{
    static const History h = [] {
        History made;
        const double dt = 0.000731;
        const double omega = 31.4;
        const double decay = 15.0;
        for (std::size_t i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) * dt;
            const double envelope = std::exp(-decay * t);
            made.time.push_back(t);
            made.displacement.push_back(0.0123 * envelope * std::sin(omega * t));
            made.acceleration.push_back(-omega * omega * 0.0123 * envelope * std::cos(omega * t));
        }
        return made;
    }();
    return h;
}

// Every value of the history once per pass: times, displacements, accelerations.
const std::vector<double>& allValues()
{
    static const std::vector<double> values = [] {
        const History& h = history();
        std::vector<double> made(h.time);
        made.insert(made.end(), h.displacement.begin(), h.displacement.end());
        made.insert(made.end(), h.acceleration.begin(), h.acceleration.end());
        return made;
    }();
    return values;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Time per value (or line): the inverse of the rate of `count` per iteration.
void reportPerValue(benchmark::State& state, std::size_t count, const char* name)
{
    state.counters[name] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <int Width, int Precision>
void BM_RenderExponent(benchmark::State& state)
{
    const std::vector<double>& values = allValues();
    std::vector<char> block(values.size() * pexmoor::kMaxNumberText);
    for (auto _ : state) {
        char* p = block.data();
        for (const double value : values) p += pexmoor::renderExponent(p, value, Width, Precision);
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    reportPerValue(state, values.size(), "per_value");
}

template <int Width, int Precision>
void BM_SnprintfExponent(benchmark::State& state)
{
    const std::vector<double>& values = allValues();
    char format[16];
    std::snprintf(format, sizeof format, "%%%d.%de", Width, Precision);
    std::vector<char> block(values.size() * pexmoor::kMaxNumberText);
    for (auto _ : state) {
        char* p = block.data();
        for (const double value : values) {
            p += std::snprintf(p, pexmoor::kMaxNumberText, format, value);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    reportPerValue(state, values.size(), "per_value");
}

// " %12.5e  \t %10.4e \t  %10.4e \n", its line end written as CR LF.
std::size_t historyLine(char* out, double t, double mass1, double mass2)
{
    char* p = out;
    auto literal = [&p](const char* text, std::size_t length) {
        std::memcpy(p, text, length);
        p += length;
    };
    literal(" ", 1);
    p += pexmoor::renderExponent(p, t, 12, 5);
    literal("  \t ", 4);
    p += pexmoor::renderExponent(p, mass1, 10, 4);
    literal(" \t  ", 4);
    p += pexmoor::renderExponent(p, mass2, 10, 4);
    literal(" \r\n", 3);
    return static_cast<std::size_t>(p - out);
}

void BM_RenderHistoryLine(benchmark::State& state)
{
    const History& h = history();
    std::vector<char> block(kSamples * 4 * pexmoor::kMaxNumberText);
    for (auto _ : state) {
        char* p = block.data();
        for (std::size_t k = 0; k < kSamples; ++k) {
            p += historyLine(p, h.time[k], h.displacement[k], h.acceleration[k]);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    reportPerValue(state, kSamples, "per_line");
}

void BM_SnprintfHistoryLine(benchmark::State& state)
{
    const History& h = history();
    std::vector<char> block(kSamples * 4 * pexmoor::kMaxNumberText);
    for (auto _ : state) {
        char* p = block.data();
        for (std::size_t k = 0; k < kSamples; ++k) {
            p += std::snprintf(p, 4 * pexmoor::kMaxNumberText, " %12.5e  \t %10.4e \t  %10.4e \r\n", h.time[k],
                               h.displacement[k], h.acceleration[k]);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    reportPerValue(state, kSamples, "per_line");
}

void withMinimum(benchmark::internal::Benchmark* b) { b->ComputeStatistics("min", minimum); }

BENCHMARK(BM_RenderExponent<10, 4>)->Name("RenderExponent/%10.4e")->Apply(withMinimum);
BENCHMARK(BM_SnprintfExponent<10, 4>)->Name("Snprintf/%10.4e")->Apply(withMinimum);
BENCHMARK(BM_RenderExponent<12, 5>)->Name("RenderExponent/%12.5e")->Apply(withMinimum);
BENCHMARK(BM_SnprintfExponent<12, 5>)->Name("Snprintf/%12.5e")->Apply(withMinimum);
BENCHMARK(BM_RenderHistoryLine)->Name("RenderHistoryLine")->Apply(withMinimum);
BENCHMARK(BM_SnprintfHistoryLine)->Name("SnprintfHistoryLine")->Apply(withMinimum);

}  // namespace
