// Benchmark of pexmoor-sweep, in one run:
//   - the whole program's steps per second on one and on two threads, over a
//     design study of 1750 cases;
//   - the arithmetic alone of the same steps on one thread: modes, time grid
//     and every step of every case, without peaks, rows or threads;
//   - per case on the README's worked case: pexmoor and pexmoor-plot on one
//     case against the sweep on one thread.
// Each time is the fastest of its runs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/modes.h"
#include "core/response.h"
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
           const std::string& output = "/dev/null")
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
    waitpid(pid, &status, 0);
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

// Every step of every case of a sweep, the arithmetic alone; the step count.
std::int64_t arithmeticAlone(const Grid& grid, double& seconds)
{
    const Clock::time_point start = Clock::now();
    std::int64_t steps = 0;
    double sink = 0.0;
    for (std::uint64_t c = 1; c <= grid.cases(); ++c) {
        CaseInputs in = grid.inputs(c);
        const System system = caseSystem(in);
        const Modes modes = analyseModes(system.M, system.K);
        const TimeGrid timeGrid_ = timeGrid(modes.frequencies, system.dur);
        Stepper r = startResponse(system, modes, timeGrid_);
        for (std::int32_t i = 0; i < timeGrid_.nt; ++i) {
            const Step s = responseAt(r, i);
            sink += s.acceleration[1].value;
        }
        steps += timeGrid_.nt > 0 ? timeGrid_.nt : 0;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sink == 0.125) std::printf(" ");  // keeps the loop
    return steps;
}

}  // namespace

int main()
{
    char name[] = "/tmp/pexmoor-sweep-bench-XXXXXX";
    if (!mkdtemp(name)) return 1;
    const fs::path scratch = name;

    // The study's steps, from the grid the sweep takes.
    std::vector<const char*> argv = {"pexmoor-sweep"};
    for (const std::string& a : kStudy) argv.push_back(a.c_str());
    SweepOptions options;
    std::string message;
    Grid grid;
    if (!parseOptions(static_cast<int>(argv.size()), argv.data(), options, message) || !grid.build(options, message)) {
        std::printf("study refused: %s\n", message.c_str());
        return 1;
    }
    double alone = 1e300;
    std::int64_t steps = 0;
    for (int i = 0; i < 3; ++i) {
        double seconds = 0;
        steps = arithmeticAlone(grid, seconds);
        alone = std::min(alone, seconds);
    }
    std::vector<std::string> one = kStudy, two = kStudy;
    one.insert(one.begin(), PEXMOOR_SWEEP_EXE);
    two.insert(two.begin(), PEXMOOR_SWEEP_EXE);
    one.insert(one.end(), {"--threads", "1"});
    two.insert(two.end(), {"--threads", "2"});
    const double sweepOne = fastest(3, [&] { return run(scratch, one); });
    const double sweepTwo = fastest(3, [&] { return run(scratch, two); });

    std::printf("Design study: %llu cases, %lld steps\n", static_cast<unsigned long long>(grid.cases()),
                static_cast<long long>(steps));
    std::printf("  arithmetic alone, one thread: %7.3f s  %6.2f million steps/s\n", alone, steps / alone / 1e6);
    std::printf("  pexmoor-sweep, one thread:    %7.3f s  %6.2f million steps/s\n", sweepOne, steps / sweepOne / 1e6);
    std::printf(
        "  pexmoor-sweep, two threads:   %7.3f s  %6.2f million steps/s  %.2f x the arithmetic alone "
        "(target 1.6)\n",
        sweepTwo, steps / sweepTwo / 1e6, alone / sweepTwo);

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
    fs::remove_all(scratch);
    return 0;
}
