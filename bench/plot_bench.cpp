// Benchmark of pexmoor-plot on long records: lines per second of reading and
// reducing, the whole program's time, and its peak memory, at about one and
// about ten million lines. The records are made by pexmoor in a scratch folder
// (about 100 MB and 1 GB) and removed afterwards.
//
//   pexmoor_plot_bench            both records
//   pexmoor_plot_bench 1          the one-million-line record only
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plot/record.h"
#include "plot/svg_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Child {
    int status = -1;
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// Runs a program in `folder`, input from `input` (or /dev/null), output discarded.
Child run(const fs::path& folder, const std::vector<std::string>& argv, const std::string& input = "/dev/null")
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (chdir(folder.c_str()) != 0) _exit(120);
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(121);
    }
    Child c;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    c.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    c.peakKilobytes = usage.ru_maxrss;
    return c;
}

void measure(const fs::path& scratch, const char* name, const std::string& answers)
{
    const fs::path folder = scratch / name;
    fs::create_directories(folder);
    const fs::path answersFile = scratch / (std::string(name) + ".answers");
    {
        std::FILE* f = std::fopen(answersFile.c_str(), "w");
        std::fprintf(f, "%s\n", answers.c_str());
        std::fclose(f);
    }
    std::printf("%s record (answers %s): running pexmoor...\n", name, answers.c_str());
    std::fflush(stdout);
    const Child made = run(folder, {PEXMOOR_EXE}, answersFile.string());
    const double megabytes =
        static_cast<double>(fs::file_size(folder / "rel_disp.out") + fs::file_size(folder / "accel.out")) / 1e6;

    // The whole program: read, reduce, draw, print; and again with the CSV.
    // First, while this process is small: a child's peak memory counts the
    // memory of the process that forked it.
    Child plot{0, 1e300, 0}, withCsv{0, 1e300, 0};
    for (int i = 0; i < 3; ++i) {
        const Child c = run(folder, {PEXMOOR_PLOT_EXE});
        if (c.seconds < plot.seconds) plot = c;
    }
    withCsv = run(folder, {PEXMOOR_PLOT_EXE, "--csv", "record.csv"});

    // Reading and reducing alone, in this process: best of three.
    double best = 1e300;
    std::int64_t lines = 0;
    for (int i = 0; i < 3; ++i) {
        pexmoor::plot::Record record;
        std::string message;
        const pexmoor::plot::RecordFiles files{(folder / "rel_disp.out").string(), (folder / "accel.out").string(),
                                               "rel_disp.out", "accel.out"};
        const Clock::time_point start = Clock::now();
        if (!pexmoor::plot::readRecord(files, pexmoor::plot::kPlotColumns, nullptr, record, message)) {
            std::printf("  read failed: %s\n", message.c_str());
            return;
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        lines = record.lines;
    }

    std::printf("  %lld lines, %.0f MB in the two files (pexmoor wrote them in %.2f s, status %d)\n",
                static_cast<long long>(lines), megabytes, made.seconds, made.status);
    std::printf("  reading and reducing:        %7.3f s  %6.2f million lines/s  %6.0f MB/s\n", best, lines / best / 1e6,
                megabytes / best);
    std::printf("  pexmoor-plot, whole program: %7.3f s  %6.2f million lines/s  peak memory %.1f MiB (status %d)\n",
                plot.seconds, lines / plot.seconds / 1e6, plot.peakKilobytes / 1024.0, plot.status);
    std::printf("  pexmoor-plot --csv:          %7.3f s  %6.2f million lines/s  peak memory %.1f MiB (status %d)\n",
                withCsv.seconds, lines / withCsv.seconds / 1e6, withCsv.peakKilobytes / 1024.0, withCsv.status);
    std::fflush(stdout);
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool oneOnly = argc > 1 && std::string(argv[1]) == "1";
    char name[] = "/tmp/pexmoor-plot-bench-XXXXXX";
    if (!mkdtemp(name)) return 1;
    const fs::path scratch = name;
    measure(scratch, "1001000-line", "2 1 0 0.001 1001 -1000 1000 0.05 0.05 0.5 1");
    if (!oneOnly) measure(scratch, "ten-million-line", "2 1 0 0.00001 1001 -1000 1000 0.05 0.05 0.5 1");
    fs::remove_all(scratch);
    return 0;
}
