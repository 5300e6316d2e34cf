// Benchmark of pexmoor-sweep, in one run:
//   - over a design study of 1750 cases, on one thread, in CPU seconds: the
//     chunked, vectorised numpy version (bench/sweep_numpy.py), every case's
//     peaks with the closed form at every step and with the recurrence (eight
//     cases at a time, their blocks sharing the lanes, as the sweep has it), and
//     how many steps the recurrence leaves to the closed form, over the study
//     and over the same study undamped;
//   - the whole program on one and on two threads, in wall-clock seconds;
//   - the arithmetic alone of the same steps on one thread: modes, time grid
//     and every step of every case, without peaks, rows or threads; and the
//     recurrence's operations alone, the floor of the peaks;
//   - a design grid of 60 stiffnesses and 15 durations, both ways;
//   - per case on the README's worked case: pexmoor and pexmoor-plot on one
//     case against the sweep on one thread;
//   - the README's question over bands (k2 at +/-20 %, zeta 0.03 to 0.08, any
//     pulse from 6 to 11 ms) beside the same grid with --worst dur: the cases
//     computed and the CPU seconds on one thread;
//   - a case's three shock response spectra (92 frequencies at Q = 10)
//     beside its peaks alone, in process, and the README's question of 900
//     cases with a limit on the box's spectrum beside the same without it.
// Each time is the fastest of its runs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/modes.h"
#include "core/recurrence.h"
#include "core/response.h"
#include "core/spectrum.h"
#include "core/time_grid.h"
#include "study/case.h"
#include "study/grid.h"
#include "sweep/options.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace pexmoor;
using namespace pexmoor::sweep;
using namespace pexmoor::study;

// Runs a program in `folder`, its input from `input`, its output to `output`;
// the seconds it took.
double run(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input = "/dev/null",
           const std::string& output = "/dev/null", double* cpu = nullptr)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (chdir(folder.c_str()) != 0) _exit(120);
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(121);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (cpu) {
        *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 255)) {
        std::printf("  %s ended with status %d\n", argv[0].c_str(), status);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class F>
double fastest(int runs, F f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}

// The study of the README, with 350 isolator stiffnesses against its 5 pulses.
const std::vector<std::string> kStudy = {"--m1",   "40",   "--k1",  "400000",
                                         "--m2",   "12",   "--k2",  "20000:200000:350:log",
                                         "--zeta", "0.05", "--dur", "2ms,5ms,11ms,20ms,50ms",
                                         "--amp",  "20g"};

// The CPU seconds of this process so far.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The grid of a study given as the sweep's options.
bool studyGrid(const std::vector<std::string>& options, SweepOptions& parsed, Grid& grid)
{
    std::vector<const char*> argv = {"pexmoor-sweep"};
    for (const std::string& a : options) argv.push_back(a.c_str());
    std::string message;
    if (!parseOptions(static_cast<int>(argv.size()), argv.data(), parsed, message) || !grid.build(parsed, message)) {
        std::printf("study refused: %s\n", message.c_str());
        return false;
    }
    return true;
}

// Every case's peaks on this thread, by recurrence or by the closed form at
// every step: the CPU seconds, the steps, and the steps the closed form
// evaluated.
struct PeaksRun {
    double seconds = 0;
    std::int64_t steps = 0, evaluated = 0;
};
PeaksRun peaksOfEveryCase(const Grid& grid, bool closedForm)
{
    PeaksRun out;
    double sink = 0.0;
    const double start = cpuSeconds();
    // By recurrence eight cases at a time, as the sweep computes them.
    constexpr std::uint64_t kBatch = 8;
    for (std::uint64_t c = 1; c <= grid.cases(); c += kBatch) {
        const std::uint64_t n = std::min(kBatch, grid.cases() + 1 - c);
        CaseInputs in[kBatch];
        CaseResult r[kBatch];
        PeakWork work[kBatch];
        for (std::uint64_t j = 0; j < n; ++j) in[j] = grid.inputs(c + j);
        if (closedForm) {
            for (std::uint64_t j = 0; j < n; ++j) r[j] = computeCaseClosedForm(in[j]);
        } else {
            computeCases(in, n, r, work);
        }
        for (std::uint64_t j = 0; j < n; ++j) {
            sink += r[j].gain[1];
            out.steps += r[j].nt > 0 ? r[j].nt : 0;
            out.evaluated += closedForm ? (r[j].nt > 0 ? r[j].nt : 0) : work[j].closedForm;
        }
    }
    out.seconds = cpuSeconds() - start;
    if (sink == 0.125) std::printf(" ");  // keeps the loop
    return out;
}

template <class F>
PeaksRun fastestRun(int runs, F f)
{
    PeaksRun best;
    best.seconds = 1e300;
    for (int i = 0; i < runs; ++i) {
        const PeaksRun r = f();
        if (r.seconds < best.seconds) best = r;
    }
    return best;
}

// The load average over the last minute: how busy the machine was.
double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

// The grid's cases as the core takes them, eight at a time, as the sweep
// gives them to the peaks.
template <class F>
void inBatches(const Grid& grid, F f)
{
    std::vector<CaseModel> models;
    for (std::uint64_t c = 1; c <= grid.cases(); ++c) {
        models.push_back(caseModel(grid.inputs(c)));
        if (models.size() == 8 || c == grid.cases()) {
            f(models);
            models.clear();
        }
    }
}

// Every step of every case of a sweep, the arithmetic alone; the step count.
std::int64_t arithmeticAlone(const Grid& grid, double& seconds)
{
    const double start = cpuSeconds();
    std::int64_t steps = 0;
    double sink = 0.0;
    inBatches(grid, [&](const std::vector<CaseModel>& models) {
        for (const CaseModel& m : models) {
            Stepper r = startResponse(m.system, m.modes, m.grid);
            for (std::int32_t i = 0; i < m.grid.nt; ++i) {
                const Step s = responseAt(r, i);
                sink += s.acceleration[1].value;
            }
            steps += m.grid.nt > 0 ? m.grid.nt : 0;
        }
    });
    seconds = cpuSeconds() - start;
    if (sink == 0.125) std::printf(" ");  // keeps the loop
    return steps;
}

// The recurrence's operations alone over every block of every case it can
// take (its anchors, states, the five quantities and each block's largest
// and smallest, the blocks of eight cases at a time side by side in lanes
// of the widest width), without the blocks judged, kept or gone through
// again: the floor of the peaks' arithmetic.
double recurrenceAlone(const Grid& grid)
{
    const double start = cpuSeconds();
    double sink = 0.0;
    constexpr int L = PeakRecurrence::kLanes;
    double largest[kQuantityCount][L], smallest[kQuantityCount][L], laneBound[L][kQuantityCount];
    inBatches(grid, [&](const std::vector<CaseModel>& models) {
        std::vector<PeakRecurrence> recs;
        for (const CaseModel& m : models) {
            recs.emplace_back(m.system, m.modes, m.grid);
            if (!recs.back().usable()) recs.pop_back();
        }
        PeakRecurrence::LaneBlock lane[L];
        int filled = 0;
        for (PeakRecurrence& rec : recs) {
            for (std::int64_t b = 0; b < rec.blockCount(); ++b) {
                lane[filled++] = {&rec, b};
                if (filled == L) {
                    PeakRecurrence::extremes(lane, LaneWidth::Widest, largest, smallest, laneBound);
                    sink += largest[kAcceleration2][0];
                    filled = 0;
                }
            }
        }
        if (filled > 0) {
            for (int l = filled; l < L; ++l) lane[l] = {};
            PeakRecurrence::extremes(lane, LaneWidth::Widest, largest, smallest, laneBound);
            sink += largest[kAcceleration2][0];
        }
    });
    if (sink == 0.125) std::printf(" ");  // keeps the loop
    return cpuSeconds() - start;
}

// Every case's peaks by the recurrence, eight cases at a time with their
// blocks `width` side by side, in CPU seconds.
double peaksAtWidth(const Grid& grid, LaneWidth width)
{
    const double start = cpuSeconds();
    double sink = 0.0;
    inBatches(grid, [&](const std::vector<CaseModel>& models) {
        std::vector<PeakRecord> records;
        for (const CaseModel& m : models) records.push_back({&m.system, &m.modes, &m.grid});
        Peaks peaks[8];
        responsePeaks(records.data(), records.size(), peaks, nullptr, nullptr, width);
        sink += peaks[0].quantity[kAcceleration2].largest.value.value;
    });
    if (sink == 0.125) std::printf(" ");  // keeps the loop
    return cpuSeconds() - start;
}

}  // namespace

int main()
{
    char name[] = "/tmp/pexmoor-sweep-bench-XXXXXX";
    if (!mkdtemp(name)) return 1;
    const fs::path scratch = name;
    const double loadBefore = loadAverage();

    // The study's steps, from the grid the sweep takes; the same undamped.
    SweepOptions options;
    Grid grid;
    if (!studyGrid(kStudy, options, grid)) return 1;
    std::vector<std::string> undampedStudy = kStudy;
    *std::find(undampedStudy.begin(), undampedStudy.end(), "0.05") = "0";
    SweepOptions undampedOptions;
    Grid undamped;
    if (!studyGrid(undampedStudy, undampedOptions, undamped)) return 1;

    double alone = 1e300;
    std::int64_t steps = 0;
    for (int i = 0; i < 3; ++i) {
        double seconds = 0;
        steps = arithmeticAlone(grid, seconds);
        alone = std::min(alone, seconds);
    }
    double recurrenceFloor = 1e300;
    for (int i = 0; i < 3; ++i) recurrenceFloor = std::min(recurrenceFloor, recurrenceAlone(grid));
    // The dispatch forced to each width of lanes the processor runs.
    const struct {
        LaneWidth width;
        const char* name;
    } widths[] = {{LaneWidth::None, "one block at a time"},
                  {LaneWidth::Two, "two lanes (SSE2)"},
                  {LaneWidth::Four, "four lanes (AVX2)"},
                  {LaneWidth::Eight, "eight lanes (AVX-512)"}};
    double atWidth[4] = {};
    for (int w = 0; w < 4; ++w) {
        atWidth[w] = 1e300;
        for (int i = 0; i < 3 && laneWidthRuns(widths[w].width); ++i)
            atWidth[w] = std::min(atWidth[w], peaksAtWidth(grid, widths[w].width));
    }
    const PeaksRun closed = fastestRun(2, [&] { return peaksOfEveryCase(grid, true); });
    const PeaksRun recurrence = fastestRun(3, [&] { return peaksOfEveryCase(grid, false); });
    const PeaksRun undampedRun = fastestRun(1, [&] { return peaksOfEveryCase(undamped, false); });
    double numpy = 1e300;
    for (int i = 0; i < 2; ++i) {
        double cpu = 0;
        run(scratch, {"/usr/bin/python3", PEXMOOR_SOURCE_DIR "/bench/sweep_numpy.py"}, "/dev/null",
            (scratch / "numpy.txt").string(), &cpu);
        numpy = std::min(numpy, cpu);
    }

    std::vector<std::string> one = kStudy, two = kStudy;
    one.insert(one.begin(), PEXMOOR_SWEEP_EXE);
    two.insert(two.begin(), PEXMOOR_SWEEP_EXE);
    one.insert(one.end(), {"--threads", "1"});
    two.insert(two.end(), {"--threads", "2"});
    double sweepOneCpu = 1e300;
    const double sweepOne = fastest(3, [&] {
        double cpu = 0;
        const double wall = run(scratch, one, "/dev/null", "/dev/null", &cpu);
        sweepOneCpu = std::min(sweepOneCpu, cpu);
        return wall;
    });
    const double sweepTwo = fastest(3, [&] { return run(scratch, two); });

    // The design grid: 60 stiffnesses and 15 durations, both ways.
    std::vector<std::string> design = kStudy;
    *std::find(design.begin(), design.end(), "20000:200000:350:log") = "20000:200000:60:log";
    *std::find(design.begin(), design.end(), "2ms,5ms,11ms,20ms,50ms") = "1ms:100ms:15:log";
    SweepOptions designOptions;
    Grid designGrid;
    if (!studyGrid(design, designOptions, designGrid)) return 1;
    const PeaksRun designBefore = fastestRun(2, [&] { return peaksOfEveryCase(designGrid, true); });
    const PeaksRun designAfter = fastestRun(3, [&] { return peaksOfEveryCase(designGrid, false); });
    const double loadAfter = loadAverage();

    const auto perStep = [](double seconds, std::int64_t n) { return seconds / static_cast<double>(n) * 1e9; };
    const auto percent = [](std::int64_t part, std::int64_t whole) {
        return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    std::printf("Design study: %llu cases, %lld steps (load average %.1f before, %.1f after, %u cores)\n",
                static_cast<unsigned long long>(grid.cases()), static_cast<long long>(steps), loadBefore, loadAfter,
                std::thread::hardware_concurrency());
    std::printf("  one thread, CPU seconds:\n");
    std::printf("    numpy, vectorised in chunks:     %7.3f s  %6.1f ns a step\n", numpy, perStep(numpy, steps));
    std::printf("    closed form at every step:       %7.3f s  %6.1f ns a step  %.2f x faster than numpy\n",
                closed.seconds, perStep(closed.seconds, steps), numpy / closed.seconds);
    std::printf(
        "    recurrence, exact peaks:         %7.3f s  %6.1f ns a step  %.2f x faster than numpy (target 3), "
        "%.2f x the closed form\n",
        recurrence.seconds, perStep(recurrence.seconds, steps), numpy / recurrence.seconds,
        closed.seconds / recurrence.seconds);
    std::printf("    pexmoor-sweep --threads 1:       %7.3f s  %6.1f ns a step\n", sweepOneCpu,
                perStep(sweepOneCpu, steps));
    std::printf("    arithmetic alone, every step:    %7.3f s  %6.1f ns a step\n", alone, perStep(alone, steps));
    std::printf("    the recurrence's operations alone: %5.3f s  %6.1f ns a step  the sweep at %.2f x this floor\n",
                recurrenceFloor, perStep(recurrenceFloor, steps), sweepOneCpu / recurrenceFloor);
    std::printf("    pexmoor-sweep --threads 1 at %.3f x numpy's time (target 0.1)\n", sweepOneCpu / numpy);
    std::printf("  the recurrence's peaks with its blocks side by side, one thread, CPU seconds:\n");
    for (int w = 0; w < 4; ++w) {
        if (!laneWidthRuns(widths[w].width)) {
            std::printf("    %-28s not run by this processor\n", widths[w].name);
            continue;
        }
        std::printf("    %-28s %7.3f s  %6.1f ns a step\n", widths[w].name, atWidth[w], perStep(atWidth[w], steps));
    }
    std::printf("  steps evaluated by the closed form: %.3f %% of the study's, %.3f %% undamped (zeta 0)\n",
                percent(recurrence.evaluated, recurrence.steps), percent(undampedRun.evaluated, undampedRun.steps));
    std::printf("  wall-clock seconds:\n");
    std::printf("    pexmoor-sweep, one thread:       %7.3f s  %6.2f million steps/s\n", sweepOne,
                steps / sweepOne / 1e6);
    std::printf("    pexmoor-sweep, two threads:      %7.3f s  %6.2f million steps/s  %.2f x one thread (target 1.8)\n",
                sweepTwo, steps / sweepTwo / 1e6, sweepOne / sweepTwo);
    std::printf("Design grid of 60 stiffnesses and 15 durations: %llu cases, %lld steps, one thread, CPU seconds\n",
                static_cast<unsigned long long>(designGrid.cases()), static_cast<long long>(designBefore.steps));
    std::printf("    closed form at every step:       %7.3f s\n", designBefore.seconds);
    std::printf(
        "    recurrence, exact peaks:         %7.3f s  %.2f x faster, %.3f %% of the steps by the closed form\n",
        designAfter.seconds, designBefore.seconds / designAfter.seconds,
        percent(designAfter.evaluated, designAfter.steps));

    // The README's worked case: the two programs on one case, against the
    // sweep on one thread over 1000 cases of the same size.
    const fs::path answers = scratch / "answers.txt";
    {
        std::FILE* f = std::fopen(answers.c_str(), "w");
        std::fputs("1\n200 0 50\n7000 -2000 2000\n0.05 0.05\n0.011 30\n", f);
        std::fclose(f);
    }
    const double programs = fastest(5, [&] {
        return run(scratch, {PEXMOOR_EXE}, answers.string()) + run(scratch, {PEXMOOR_PLOT_EXE, "."});
    });
    const double worked = fastest(3,
                                  [&] {
                                      return run(scratch, {PEXMOOR_SWEEP_EXE, "--english", "--m1", "200", "--k1",
                                                           "5000", "--m2", "50", "--k2", "1999.5:2000.5:1000", "--zeta",
                                                           "0.05", "--dur", "11ms", "--amp", "30", "--threads", "1"});
                                  }) /
                          1000.0;
    std::printf("Worked case (6980 steps)\n");
    std::printf("  pexmoor + pexmoor-plot:       %9.3f ms a case\n", programs * 1e3);
    std::printf("  pexmoor-sweep, one thread:    %9.3f ms a case  %.0f x faster (target 100)\n", worked * 1e3,
                programs / worked);

    // The README's question over bands (an isolator at +/-20 %, damping from
    // 3 to 8 %, any pulse from 6 to 11 ms) against the same grid with the
    // worst over six listed pulses: the cases computed and the CPU seconds.
    const std::vector<std::string> question = {
        PEXMOOR_SWEEP_EXE,     "--m1",   "40",   "--k1",      "400000", "--m2",    "12",       "--k2",
        "20000:200000:60:log", "--zeta", "0.05", "--amp",     "20g",    "--limit", "acc2=14g", "--limit",
        "defl=30mm",           "--best", "acc2", "--threads", "1"};
    const auto lastLine = [](const fs::path& file) {
        std::ifstream in(file);
        std::string line, last;
        while (std::getline(in, line)) {
            if (!line.empty()) last = line;
        }
        return last;
    };
    std::vector<std::string> listed = question, banded = question;
    listed.insert(listed.end(), {"--dur", "6ms:11ms:6", "--worst", "dur"});
    banded.insert(banded.end(), {"--band", "k2=20%", "--band", "zeta=0.03:0.08", "--band", "dur=6ms:11ms"});
    double listedCpu = 0.0, bandedCpu = 0.0;
    run(scratch, listed, "/dev/null", (scratch / "listed.txt").string(), &listedCpu);
    run(scratch, banded, "/dev/null", (scratch / "banded.txt").string(), &bandedCpu);
    std::printf("The README's question, one thread, CPU seconds\n");
    std::printf("  --worst dur over 6 pulses:         %9.3f s  %s\n", listedCpu,
                lastLine(scratch / "listed.txt").c_str());
    std::printf("  bands k2 20 %%, zeta 0.03 to 0.08, dur 6 to 11 ms: %9.3f s  %s\n", bandedCpu,
                lastLine(scratch / "banded.txt").c_str());

    // A case's spectra beside its peaks, and the README's question with a
    // limit on the box's spectrum (docs/design/box-srs.csv).
    {
        const CaseInputs one = [&] {
            SweepOptions parsed;
            Grid g;
            studyGrid({"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "60000", "--zeta", "0.05", "--dur", "11ms",
                       "--amp", "20g"},
                      parsed, g);
            return g.inputs(1);
        }();
        const study::CaseModel model = study::caseModel(one);
        pexmoor::SpectrumSettings settings;
        settings.freq = pexmoor::spectrumFrequencies(10.0, 2000.0, 12);
        constexpr int kRepeats = 200;
        const double peaksOnly = fastest(3, [&] {
            const double start = cpuSeconds();
            for (int i = 0; i < kRepeats; ++i) study::computeCase(one);
            return (cpuSeconds() - start) / kRepeats;
        });
        const double spectra = fastest(3, [&] {
            const double start = cpuSeconds();
            for (int i = 0; i < 20; ++i) pexmoor::shockSpectra(model.system, model.modes, model.grid, settings);
            return (cpuSeconds() - start) / 20;
        });
        std::printf("A case's spectra (%zu frequencies, Q 10), one thread, CPU\n", settings.freq.size());
        std::printf("  peaks alone:                       %9.3f ms a case\n", peaksOnly * 1e3);
        std::printf("  the three spectra:                 %9.3f ms a case\n", spectra * 1e3);
        std::vector<std::string> grid900 = {PEXMOOR_SWEEP_EXE,
                                            "--m1",
                                            "40",
                                            "--k1",
                                            "400000",
                                            "--m2",
                                            "12",
                                            "--k2",
                                            "20000:200000:60:log",
                                            "--zeta",
                                            "0.05",
                                            "--dur",
                                            "6ms:20ms:15",
                                            "--amp",
                                            "20g",
                                            "--worst",
                                            "dur",
                                            "--limit",
                                            "acc2=10g",
                                            "--limit",
                                            "defl=30mm",
                                            "--threads",
                                            "1"};
        std::vector<std::string> withSpectrum = grid900;
        withSpectrum.insert(withSpectrum.end(), {"--limit", "srs2=" PEXMOOR_SOURCE_DIR "/docs/design/box-srs.csv"});
        double plainCpu = 0.0, spectrumCpu = 0.0;
        run(scratch, grid900, "/dev/null", (scratch / "plain.txt").string(), &plainCpu);
        run(scratch, withSpectrum, "/dev/null", (scratch / "spectrum.txt").string(), &spectrumCpu);
        std::printf("The README's question, 900 cases, one thread, CPU seconds\n");
        std::printf("  acc2 and defl limits:              %9.3f s  %s\n", plainCpu,
                    lastLine(scratch / "plain.txt").c_str());
        std::printf("  and srs2 under box-srs.csv:        %9.3f s  %s\n", spectrumCpu,
                    lastLine(scratch / "spectrum.txt").c_str());
    }
    fs::remove_all(scratch);
    return 0;
}
