// The long record: m11 = 1, m12 = 0, m22 = 0.001, k11 = 1001, k12 = -1000,
// k22 = 1000, damping 0.05 and 0.05, dur 0.5, amp 1 (metric) gives 1,001,000
// steps, two files of 47 MB.
//
// LongRecord measures, in one run and on the same file system, ns per time
// step of
//   - the whole program (a process of its own, writing its files),
//   - the response arithmetic alone (no output),
//   - a raw write of the same bytes (the files of the whole run, written
//     anew in 64 KiB blocks),
//   - the same loop writing with fprintf,
// each the fastest of the iterations, and the ratio of the whole program to
// its floor, arithmetic + raw write. The disk is synced before each timed
// write, so that none is slowed by the write-back of the one before. PeakMemory gives the program's peak
// resident memory at one and at ten million steps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/run.h"
#include "core/peaks.h"
#include "core/response.h"

namespace {

using namespace pexmoor;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const kLongRecord = "2 1 0 0.001 1001 -1000 1000 0.05 0.05 0.5 1\n";
const char* const kTenTimesLonger = "2 1 0 0.00001 1001 -1000 1000 0.05 0.05 0.5 1\n";

// A run state with the modal analysis and the time grid done, every channel
// in memory.
struct PreparedRun {
    std::string console, files[kOutputFiles];
    std::unique_ptr<RunState> s = std::make_unique<RunState>();
    PreparedRun()
    {
        s->console.memory = &console;
        for (int f = 0; f < kOutputFiles; ++f) s->outFile[f].memory = &files[f];
        scanText(s->input, kLongRecord, std::char_traits<char>::length(kLongRecord));
        runAnalysis(*s);
    }
};

// A scratch folder beside the other temporary files, removed at the end.
struct Scratch {
    fs::path path = fs::temp_directory_path() / "pexmoor-bench-long-record";
    Scratch()
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
};

// The built program, run to its end in `folder`; its peak resident memory in KiB.
long runProgram(const fs::path& folder, const char* answers)
{
    {
        std::ofstream in(folder / "answers", std::ios::binary);
        in << answers;
    }
    pid_t child = fork();
    if (child == 0) {
        setsid();  // no terminal: the key wait ends at once
        if (chdir(folder.c_str()) != 0) _exit(120);
        int in = open("answers", O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        execl(PEXMOOR_EXE, PEXMOOR_EXE, static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The fastest of the iterations: the one least disturbed by whatever else
// the machine does.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string readWhole(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeInBlocks(const fs::path& p, const std::string& bytes)
{
    const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    constexpr std::size_t kBlock = 65536;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) std::abort();
    }
    close(fd);
}

void LongRecord(benchmark::State& state)
{
    PreparedRun prepared;
    RunState* s = prepared.s.get();
    const double steps = s->grid.nt;
    const System system = systemOf(*s);
    const Modes modes{s->frequencies, s->shapes, s->participation};
    Scratch scratch;
    std::vector<double> whole, arithmetic, raw, formatted;
    for (auto _ : state) {
        for (const char* name : {"rel_disp.out", "accel.out", "copy1", "copy2", "printf1", "printf2"}) {
            fs::remove(scratch.path / name);
        }

        // Each timed write starts with the earlier ones on disk, not still
        // being written back beside it.
        sync();
        Clock::time_point start = Clock::now();
        runProgram(scratch.path, kLongRecord);
        whole.push_back(seconds(Clock::now() - start));

        start = Clock::now();
        Stepper r = startResponse(system, modes, s->grid);
        for (std::int32_t i = 0; i < s->grid.nt; ++i) {
            Step step = responseAt(r, i);
            benchmark::DoNotOptimize(step);
        }
        arithmetic.push_back(seconds(Clock::now() - start));

        const std::string displacement = readWhole(scratch.path / "rel_disp.out");
        const std::string acceleration = readWhole(scratch.path / "accel.out");
        sync();
        start = Clock::now();
        writeInBlocks(scratch.path / "copy1", displacement);
        writeInBlocks(scratch.path / "copy2", acceleration);
        raw.push_back(seconds(Clock::now() - start));

        sync();
        start = Clock::now();
        std::FILE* disp = std::fopen((scratch.path / "printf1").c_str(), "wb");
        std::FILE* accel = std::fopen((scratch.path / "printf2").c_str(), "wb");
        r = startResponse(system, modes, s->grid);
        for (std::int32_t i = 0; i < s->grid.nt; ++i) {
            const Step step = responseAt(r, i);
            std::fprintf(disp, " %12.5e  \t %10.4e \t  %10.4e \r\n", step.t.value, step.displacement[0].value,
                         step.displacement[1].value);
            std::fprintf(accel, " %12.5e  \t %10.4e \t  %10.4e \r\n", step.t.value, step.acceleration[0].value,
                         step.acceleration[1].value);
        }
        std::fclose(disp);
        std::fclose(accel);
        formatted.push_back(seconds(Clock::now() - start));
    }
    const double perStep = 1e9 / steps;
    state.counters["nt"] = steps;
    state.counters["whole_ns"] = fastest(whole) * perStep;
    state.counters["arithmetic_ns"] = fastest(arithmetic) * perStep;
    state.counters["raw_write_ns"] = fastest(raw) * perStep;
    state.counters["fprintf_ns"] = fastest(formatted) * perStep;
    state.counters["ratio"] = fastest(whole) / (fastest(arithmetic) + fastest(raw));
}

// The built program in a scratch folder whose time-history files lead to
// /dev/null; its peak resident set from the kernel's accounting.
void PeakMemory(benchmark::State& state)
{
    const char* answers = state.range(0) == 1 ? kLongRecord : kTenTimesLonger;
    Scratch scratch;
    for (const char* name : {"rel_disp.out", "accel.out"}) fs::create_symlink("/dev/null", scratch.path / name);
    long peakKb = 0;
    for (auto _ : state) peakKb = runProgram(scratch.path, answers);
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
}

// The core alone on the README's worked case (a 50 lbm box on 2000 lbf/in
// isolators on a 200 lbm shelf on 5000 lbf/in, 11 ms, 30 G: 6980 steps),
// as a sweep or a binding calls it: the modal analysis, the time grid and
// the peaks of all five quantities, against the arithmetic of the same
// steps alone. Per case and per step, on one thread.
void CoreCase(benchmark::State& state)
{
    System system;
    system.M.v[0][0] = storedMass(200.0, kEnglish);
    system.M.v[1][1] = storedMass(50.0, kEnglish);
    system.K.v[0][0] = 7000.0;
    system.K.v[0][1] = system.K.v[1][0] = -2000.0;
    system.K.v[1][1] = 2000.0;
    system.damp[0] = system.damp[1] = 0.05;
    system.dur = 0.011;
    system.amp = storedAmplitude(30.0, kEnglish);
    system.gravityFactor = gravityFactorOf(kEnglish);
    const bool arithmeticAlone = state.range(0) == 1;
    std::int32_t steps = 0;
    for (auto _ : state) {
        const Modes modes = analyseModes(system.M, system.K);
        const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
        steps = grid.nt;
        if (arithmeticAlone) {
            Stepper r = startResponse(system, modes, grid);
            for (std::int32_t i = 0; i < grid.nt; ++i) {
                Step step = responseAt(r, i);
                benchmark::DoNotOptimize(step);
            }
        } else {
            Peaks peaks = responsePeaks(system, modes, grid);
            benchmark::DoNotOptimize(peaks);
        }
    }
    state.counters["nt"] = steps;
    state.counters["time_per_step"] =
        benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(CoreCase)->Arg(0)->Arg(1)->ArgNames({"arithmetic_alone"})->Unit(benchmark::kMicrosecond);
BENCHMARK(LongRecord)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(PeakMemory)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
