// pexmoor-sweep end to end, in fresh folders without a terminal: the same
// table for any thread count and from shards put together, what it refuses
// and that it then writes nothing, outputs that cannot be written, and memory
// that does not grow with the cases.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "numeric/version.h"
#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

namespace fs = std::filesystem;

// 12 isolator stiffnesses against 5 pulses: cases of uneven lengths.
const std::vector<std::string> kStudy = {"--m1",   "40",   "--k1",  "400000",
                                         "--m2",   "12",   "--k2",  "20000:200000:12:log",
                                         "--zeta", "0.05", "--dur", "2ms,5ms,11ms,20ms,50ms",
                                         "--amp",  "20g"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> lines(const std::string& text) { return splitText(text, '\n'); }

TEST(SweepEndToEnd, TheSameBytesOnOneAndTwoThreadsOnStandardOutputOrInAFile)
{
    TempFolder folder;
    const ChildRun one = runSweep(folder.path, with(kStudy, {"--threads", "1"}));
    const ChildRun two = runSweep(folder.path, with(kStudy, {"--threads", "2"}));
    const ChildRun file = runSweep(folder.path, with(kStudy, {"--threads", "2", "--csv", "study.csv"}));
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(one.err, "Sweep: 60 cases on 1 thread\nSweep: done, 60 ok\n");
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(readFile(folder / "study.csv"), one.out);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"study.csv"});

    // One header and 60 rows in case order, LF line ends.
    EXPECT_EQ(one.out.find('\r'), std::string::npos);
    Table table;
    ASSERT_TRUE(readTable(one.out, table));
    ASSERT_EQ(table.rows.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(table.rows[i].at("case"), std::to_string(i + 1));
    EXPECT_EQ(table.rows[0].at("k2"), "20000");
    EXPECT_EQ(table.rows[0].at("dur"), "0.002");
    EXPECT_EQ(table.rows[1].at("dur"), "0.005");
    EXPECT_EQ(table.rows[59].at("k2"), "2e+05");
    EXPECT_EQ(table.rows[59].at("dur"), "0.05");
}

// Without --threads, one thread for each CPU the process may run on: under
// taskset (as under a batch scheduler's allocation) that is one, however
// many cores the machine has.
TEST(SweepEndToEnd, ThreadsByDefaultAreTheProcessorsTheProcessMayUse)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    const int usable = CPU_COUNT(&mine);
    int first = 0;
    while (!CPU_ISSET(first, &mine)) ++first;

    TempFolder folder;
    const ChildRun whole = runSweep(folder.path, kStudy);
    const ChildRun pinned =
        runChild(folder.path, with({"/usr/bin/taskset", "-c", std::to_string(first), PEXMOOR_SWEEP_EXE}, kStudy));
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(pinned.status, 0) << pinned.err;
    EXPECT_EQ(whole.err, "Sweep: 60 cases on " + std::to_string(usable) + (usable == 1 ? " thread" : " threads") +
                             "\nSweep: done, 60 ok\n");
    EXPECT_EQ(pinned.err, "Sweep: 60 cases on 1 thread\nSweep: done, 60 ok\n");
    EXPECT_EQ(pinned.out, whole.out);
    const ChildRun two = runSweep(folder.path, with(kStudy, {"--threads", "2"}));
    EXPECT_EQ(two.out, whole.out);
    // No more threads than cases, however many are asked for.
    const ChildRun three = runSweep(folder.path, {"--m1", "1", "--k1", "1e4", "--m2", "1", "--k2", "1e4", "--zeta",
                                                  "0.05", "--dur", "20ms", "--amp", "1:3:3", "--threads", "1024"});
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_NE(three.err.find("Sweep: 3 cases on 3 threads\n"), std::string::npos) << three.err;
}

TEST(SweepEndToEnd, ShardsPutTogetherAreTheWholeSweep)
{
    TempFolder folder;
    const ChildRun whole = runSweep(folder.path, kStudy);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> wholeLines = lines(whole.out);
    std::vector<std::pair<long, std::string>> rows;
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = std::to_string(k) + "/3";
        const ChildRun part = runSweep(folder.path, with(kStudy, {"--shard", shard, "--threads", "2"}));
        ASSERT_EQ(part.status, 0) << part.err;
        EXPECT_EQ(part.err, "Sweep: 60 cases, 20 of them in shard " + shard + ", on 2 threads\nSweep: done, 20 ok\n");
        const std::vector<std::string> partLines = lines(part.out);
        ASSERT_EQ(partLines.size(), 21u) << shard;
        EXPECT_EQ(partLines[0], wholeLines[0]) << "each shard writes the header";
        for (std::size_t i = 1; i < partLines.size(); ++i) {
            const long number = std::stol(partLines[i]);
            EXPECT_EQ(number % 3, k % 3) << shard << ": " << partLines[i];
            rows.emplace_back(number, partLines[i]);
        }
    }
    std::sort(rows.begin(), rows.end());
    std::string merged = wholeLines[0] + "\n";
    for (const auto& row : rows) merged += row.second + "\n";
    EXPECT_EQ(merged, whole.out);

    // A shard beyond the cases has the header alone.
    const ChildRun empty = runSweep(folder.path, with(kStudy, {"--shard", "61/70"}));
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, wholeLines[0] + "\n");
}

TEST(SweepEndToEnd, WrongCommandLinesAreRefusedBeforeAnyWork)
{
    const std::vector<std::string> chain = {"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000"};
    const std::vector<std::string> rest = {"--zeta", "0.05", "--dur", "11ms", "--amp", "20g", "--csv", "t.csv"};
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {with(with(chain, rest), {"--stiffness", "3"}), "unknown option --stiffness"},
        {with(with(chain, rest), {"--zeta1"}), "--zeta1 needs a value"},
        {with({"--dur", "11 ms"}, with(chain, {"--zeta", "0.05", "--amp", "1"})),
         "--dur 11 ms: '11 ms' is not a number"},
        {with(with(chain, rest), {"--k11", "3"}), "both model forms given"},
        {rest, "no model given"},
        {with({"--m1", "40", "--k1", "400000", "--m2", "12"}, rest), "--k2 is missing"},
        {with({"--k2", "1:2:0", "--m1", "40", "--k1", "400000", "--m2", "12"}, rest), "--k2 1:2:0: the count must be"},
        {with({"--k2", "-1:2:3:log", "--m1", "40", "--k1", "4", "--m2", "12"}, rest), "--k2 -1:2:3:log: the ends"},
        {with(with(chain, rest), {"--shard", "4/3"}), "--shard 4/3"},
        {with({"--k2", "1:2:20000", "--m1", "1:2:20000", "--k1", "4", "--m2", "12"}, rest),
         "more than 100000000 cases"},
        {with({"--k2", "1,2", "--m1", "1,2", "--k1", "4,5", "--m2", "12"}, with(rest, {"-o", "p.svg"})),
         "a picture draws against one or two varied options, and 3 vary"},
        {with({"--k2", "1,2", "--m1", "1:2:9", "--k1", "4", "--m2", "12"}, with(rest, {"-o", "p.svg"})),
         "at most 8 curves, and --m1 has 9 values"},
        {with(with(chain, rest), {"-o", "t.csv"}), "t.csv"},  // one file for two outputs
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const ChildRun run = runSweep(folder.path, c.args);
        EXPECT_EQ(run.status, 2) << c.said << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Sweep:"), std::string::npos) << "work started: " << run.err;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_TRUE(folder.names().empty()) << c.said;
    }
}

TEST(SweepEndToEnd, HelpShowsTheOptionsAndExamplesThatRun)
{
    TempFolder folder;
    const ChildRun help = runSweep(folder.path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pexmoor-sweep", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("LF line ends"), std::string::npos);
    // Each example, its continued lines joined, runs as shown.
    std::vector<std::vector<std::string>> examples;
    for (std::size_t at = help.out.find("\n  pexmoor-sweep --"); at != std::string::npos;
         at = help.out.find("\n  pexmoor-sweep --", at + 1)) {
        std::vector<std::string> words;
        std::size_t end = at + 1;
        for (;;) {
            const std::size_t lineEnd = help.out.find('\n', end);
            std::string line = help.out.substr(end, lineEnd - end);
            const bool continued = !line.empty() && line.back() == '\\';
            if (continued) line.pop_back();
            for (const std::string& w : splitText(line, ' '))
                if (!w.empty()) words.push_back(w);
            end = lineEnd + 1;
            if (!continued) break;
        }
        words.erase(words.begin());  // the program's name
        examples.push_back(words);
    }
    EXPECT_EQ(examples.size(), 5u) << help.out;
    for (const std::vector<std::string>& example : examples) {
        const ChildRun run = runSweep(folder.path, example);
        EXPECT_EQ(run.status, 0) << run.err;
    }

    TempFolder empty;
    const ChildRun version = runSweep(empty.path, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("pexmoor-sweep ") + pexmoor::kVersion + "\n");
    EXPECT_TRUE(empty.names().empty());
}

TEST(SweepEndToEnd, AnOutputThatCannotBeWrittenIsFoundBeforeAnyWork)
{
    TempFolder folder;
    const ChildRun missing = runSweep(folder.path, with(kStudy, {"--csv", "no/such/folder/t.csv"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no/such/folder/t.csv"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find("Sweep:"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(folder.names().empty());

    // A table on standard output that fails to be written: status 1, and the
    // picture is not left behind.
    const std::string command = std::string("exec ") + PEXMOOR_SWEEP_EXE +
                                " --m1 1 --k1 1 --m2 1 --k2 1 --zeta 0.05 --dur 1 --amp 1 -o p.svg >/dev/full";
    const ChildRun full = runChild(folder.path, {"/bin/sh", "-c", command});
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find("cannot write the table to standard output"), std::string::npos) << full.err;
    EXPECT_TRUE(folder.names().empty());
}

TEST(SweepEndToEnd, AnInterruptedSweepEndsWithinASecondAndLeavesNoTableBehind)
{
    // Stopped as a batch scheduler stops a job, or by Ctrl+C: well into
    // 300,000 short cases, inside one of two cases of 1.8e9 steps each, and
    // while the design answer waits on them.
    const std::vector<std::string> manyCases = {"--m1", "1:2:3000", "--k1", "1e4",   "--m2",          "1",     "--k2",
                                                "1e4",  "--zeta",   "0.05", "--dur", "20ms:90ms:100", "--amp", "1"};
    const std::vector<std::string> longCases = {"--m1",  "40",     "--k1", "400000", "--m2", "12",    "--k2",
                                                "50000", "--zeta", "0.05", "--dur",  "6e-8", "--amp", "196.133,100"};
    struct Case {
        const char* what;
        int signal;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"many cases, SIGTERM", SIGTERM, with(manyCases, {"--csv", "t.csv"})},
        {"many cases, SIGINT", SIGINT, with(manyCases, {"--csv", "t.csv"})},
        {"two long cases, SIGINT", SIGINT, with(longCases, {"--csv", "t.csv"})},
        {"two long cases with a question, SIGTERM", SIGTERM,
         with(longCases, {"--csv", "t.csv", "--limit", "acc2=10g", "-o", "t.svg"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Stopped stopped = stopSweep(folder.path, c.args, c.signal);
        const int status = stopped.status;
        const auto took = stopped.took;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the sweep ended before it was stopped";
        EXPECT_EQ(WTERMSIG(status), c.signal);
        // Minutes before the cases looked for the stop; a generous bound.
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_TRUE(folder.names().empty());
    }
}

// Runs a sweep of a few seconds (a light top mass and long pulses make many
// steps a case) with standard error on a terminal and standard output on the
// terminal too or in a file; what the terminal shows.
std::string onTerminal(const TempFolder& folder, bool tableOnTerminal)
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no terminal";
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (chdir(folder.path.c_str()) != 0) _exit(120);
        const int table = tableOnTerminal ? slave : open("table.csv", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(table, 1);
        dup2(slave, 2);
        close(master);
        execl(PEXMOOR_SWEEP_EXE, PEXMOOR_SWEEP_EXE, "--m1", "1:2:200", "--k1", "1e4", "--m2", "0.002", "--k2", "1e4",
              "--zeta", "0.05", "--dur", "1000ms:4000ms:100", "--amp", "1g", "--threads", "1",
              static_cast<char*>(nullptr));
        _exit(121);
    }
    close(slave);
    std::string shown;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the child has ended: the terminal is gone
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return shown;
}

TEST(SweepEndToEnd, ProgressOnATerminalForALongSweepClearedAtTheEnd)
{
    if (kUnderSanitizer) GTEST_SKIP() << "the sweep's time under a sanitizer is no measure";
    TempFolder folder;
    const std::string shown = onTerminal(folder, false);
    // The terminal turns each line end into CR LF.
    ASSERT_EQ(shown.rfind("Sweep: 20000 cases on 1 thread\r\n\rSweep: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("%, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 20000 cases\r"), std::string::npos) << shown;
    // Cleared with blanks before the last line.
    EXPECT_NE(shown.find("      \rSweep: done, 20000 ok\r\n"), std::string::npos) << shown;
    EXPECT_EQ(lines(readFile(folder / "table.csv")).size(), 20001u);

    // The table on the terminal as it goes is its own progress.
    TempFolder other;
    const std::string table = onTerminal(other, true);
    EXPECT_EQ(table.find("%, "), std::string::npos);
    EXPECT_NE(table.find("Sweep: done, 20000 ok"), std::string::npos);
}

TEST(SweepEndToEnd, MemoryDoesNotGrowWithTheCasesOrTheSteps)
{
    if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the sweep's";
    TempFolder folder;
    // 10,000 cases of about 2,500 steps each.
    const ChildRun many =
        runSweep(folder.path, {"--m1", "1:2:100", "--k1", "1e4", "--m2", "1", "--k2", "1e4", "--zeta", "0.05", "--dur",
                               "20ms:90ms:100", "--amp", "1", "--csv", "many.csv", "--threads", "2"});
    ASSERT_EQ(many.status, 0) << many.err;
    // One case of 20 million steps: a stiff pair under a long pulse.
    const ChildRun longCase =
        runSweep(folder.path, {"--m11", "1", "--m12", "0", "--m22", "1", "--k11", "2e6", "--k12", "-1e6", "--k22",
                               "1e6", "--zeta", "0.05", "--dur", "660", "--amp", "1"});
    ASSERT_EQ(longCase.status, 0) << longCase.err;
    Table table;
    ASSERT_TRUE(readTable(longCase.out, table));
    EXPECT_GT(std::stol(table.rows[0].at("nt")), 20'000'000);
    EXPECT_EQ(table.rows[0].at("status"), "ok");
    // The few thousand rows of the window and the threads' stacks, whatever the sweep.
    EXPECT_LT(many.peakKilobytes, 24 * 1024) << "10,000 cases";
    EXPECT_LT(longCase.peakKilobytes, 24 * 1024) << "20 million steps";
    EXPECT_GT(many.peakKilobytes, 0);
}

}  // namespace
}  // namespace pexmoor::sweep::testing
