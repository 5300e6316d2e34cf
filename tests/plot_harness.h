#pragma once
// Runs pexmoor and pexmoor-plot for the plot tests: each program as a child
// in a new session without a controlling terminal, in a folder of the test's
// own, with its standard output, standard error, exit status and peak memory.
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace pexmoor::plot::testing {

using pexmoor::testing::readFile;
using pexmoor::testing::TempFolder;
using pexmoor::testing::writeFile;

struct ChildRun {
    std::string out, err;
    int status = -1;         // exit status, or 128 + signal
    long peakKilobytes = 0;  // the child's largest resident set, as last seen while it ran
};

// The largest resident set of a running child so far (VmHWM), once it runs
// `program`; 0 before. The rusage of a child is no measure here: it counts
// the memory of the test process that forked it.
inline long peakResidentKilobytes(pid_t pid, const std::string& program)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    if (std::filesystem::read_symlink(proc + "/exe", ec) != std::filesystem::canonical(program, ec)) return 0;
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// How a child starts, beyond its folder and input.
struct ChildSetup {
    int closedStream = -1;  // a standard stream the child starts without
    int user = -1;          // the user and group it runs as (from root), when not -1
};

// A child started in the background, to be waited for with waitChild.
struct StartedChild {
    pid_t pid = -1;
    std::string base, program;
};

// Starts `argv` in `folder` with `input` as standard input, in a new session.
// A child run as another user may not reach the build folder (a clone in a
// folder of mode 0700, say): it runs a copy of the program beside its
// folder, which waitChild removes.
inline StartedChild startChild(const std::filesystem::path& folder, std::vector<std::string> argv,
                               const std::string& input = "", const ChildSetup& setup = {})
{
    const std::string base = folder.string() + ".child";
    writeFile(base + ".in", input);
    if (setup.user >= 0) {
        namespace fs = std::filesystem;
        fs::copy_file(argv[0], base + ".exe", fs::copy_options::overwrite_existing);
        fs::permissions(base + ".exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
        argv[0] = base + ".exe";
    }
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int in = open((base + ".in").c_str(), O_RDONLY);
        const int out = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd : {in, out, err}) close(fd);
        if (setup.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(setup.user) != 0 || setuid(setup.user) != 0)) {
            _exit(122);
        }
        if (chdir(folder.c_str()) != 0) _exit(120);
        if (setup.closedStream >= 0) close(setup.closedStream);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(121);
    }
    return {child, base, argv[0]};
}

// Waits for the child (killing it after `timeoutSeconds`) and collects what it wrote.
inline ChildRun waitChild(const StartedChild& started, int timeoutSeconds = 300)
{
    ChildRun run;
    int status = 0;
    for (int waited = 0;; waited += 5) {
        run.peakKilobytes = std::max(run.peakKilobytes, peakResidentKilobytes(started.pid, started.program));
        if (waitpid(started.pid, &status, WNOHANG) == started.pid) break;
        if (waited > timeoutSeconds * 1000) {
            kill(started.pid, SIGKILL);
            waitpid(started.pid, &status, 0);
            break;
        }
        usleep(5000);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(started.base + ".out");
    run.err = readFile(started.base + ".err");
    for (const char* end : {".in", ".out", ".err", ".exe"}) std::filesystem::remove(started.base + end);
    return run;
}

// Runs `argv` in `folder` with `input` as standard input, in a new session.
inline ChildRun runChild(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                         const std::string& input = "", int timeoutSeconds = 300, const ChildSetup& setup = {})
{
    return waitChild(startChild(folder, argv, input, setup), timeoutSeconds);
}

// pexmoor on one line of answers; the key wait ends at once without a terminal.
inline ChildRun runPexmoor(const TempFolder& folder, const std::string& answers)
{
    return runChild(folder.path, {PEXMOOR_EXE}, answers + "\n");
}

inline ChildRun runPlot(const std::filesystem::path& folder, std::vector<std::string> args = {},
                        const ChildSetup& setup = {}, int timeoutSeconds = 300)
{
    args.insert(args.begin(), PEXMOOR_PLOT_EXE);
    return runChild(folder, args, "", timeoutSeconds, setup);
}

}  // namespace pexmoor::plot::testing
