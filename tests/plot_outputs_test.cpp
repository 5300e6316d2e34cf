// The outputs of pexmoor-plot never destroy a file: no output replaces an
// input or another output, a file the user may not write stays as it was,
// a FIFO or a standard stream is written in place, a FIFO given as input
// does not block, and an interrupted plot leaves no temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "companion/output_platform.h"
#include "companion/outputs.h"
#include "plot_harness.h"

namespace pexmoor::plot::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMetric = "2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0";
constexpr const char* kInputs[] = {"accel.out", "quelby.out", "rel_disp.out"};
constexpr int kNobody = 65534;

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isFifo(const fs::path& p)
{
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A run of pexmoor, made once and copied into each test's folder.
const TempFolder& run()
{
    static TempFolder folder;
    static const int status = runPexmoor(folder, kMetric).status;
    EXPECT_EQ(status, 255);
    return folder;
}

void copyRun(const TempFolder& into)
{
    for (const char* name : kInputs) fs::copy_file(run() / name, into / name);
}

TEST(PlotOutputs, RefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        std::vector<std::string> args;
        const char* message;  // a part of standard error
    };
    const Case cases[] = {
        {"the same file twice",
         nullptr,
         {"-o", "same.svg", "--csv", "same.svg"},
         "same.svg and same.svg are the same file"},
        {"the same file by two paths",
         [](const TempFolder& f) { fs::create_directory(f / "sub"); },
         {"-o", "sub/../same.svg", "--csv", "./same.svg"},
         "are the same file"},
        {"picture onto rel_disp.out", nullptr, {"-o", "rel_disp.out"}, "rel_disp.out: is the input ./rel_disp.out"},
        {"CSV onto accel.out", nullptr, {"--csv", "accel.out"}, "accel.out: is the input ./accel.out"},
        {"picture onto quelby.out", nullptr, {"-o", "quelby.out"}, "is the input ./quelby.out"},
        {"onto an input through a symbolic link",
         [](const TempFolder& f) { fs::create_symlink(f / "rel_disp.out", f / "link.svg"); },
         {"-o", "link.svg"},
         "link.svg: is the input ./rel_disp.out"},
        {"onto an input's second name",
         [](const TempFolder& f) { fs::create_hard_link(f / "accel.out", f / "twin.csv"); },
         {"--csv", "twin.csv"},
         "twin.csv: is the input ./accel.out"},
        {"onto a results file that is not there yet",
         [](const TempFolder& f) { fs::remove(f / "quelby.out"); },
         {"--csv", "sub/../quelby.out"},
         "is the input ./quelby.out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        copyRun(folder);
        fs::create_directory(folder / "sub");
        if (c.prepare) c.prepare(folder);
        const std::vector<std::string> before = folder.names();
        const ChildRun plot = runPlot(folder.path, c.args);
        EXPECT_EQ(plot.status, 2);
        EXPECT_NE(plot.err.find(c.message), std::string::npos) << plot.err;
        EXPECT_EQ(plot.out, "");
        EXPECT_EQ(folder.names(), before);
        for (const char* name : kInputs) {
            if (!fs::exists(folder / name)) continue;
            EXPECT_EQ(readFile(folder / name), readFile(run() / name)) << name;
        }
    }
}

TEST(PlotOutputs, ExistingOutputsKeepTheirModeOrStay)
{
    // A file the user may write is replaced and keeps its mode.
    TempFolder folder;
    copyRun(folder);
    writeFile(folder / "histories.svg", "old picture");
    writeFile(folder / "record.csv", "old table");
    fs::permissions(folder / "histories.svg", fs::perms(0640));
    fs::permissions(folder / "record.csv", fs::perms(0604));
    const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(modeOf(folder / "histories.svg"), 0640u);
    EXPECT_EQ(modeOf(folder / "record.csv"), 0604u);
    EXPECT_EQ(readFile(folder / "histories.svg").rfind("<?xml", 0), 0u);
    EXPECT_EQ(readFile(folder / "record.csv").rfind("time (sec)", 0), 0u);

    // A read-only output is left as it was, and neither output is written;
    // the superuser may write it, so a test run as root checks the refusal
    // as another user and the replacement as root. That user may not reach
    // the build folder: runPlot gives it a copy of pexmoor-plot beside the
    // test's folder, and removes it.
    TempFolder locked;
    copyRun(locked);
    writeFile(locked / "record.csv", "kept");
    fs::permissions(locked / "record.csv", fs::perms(0444));
    fs::permissions(locked.path, fs::perms(0777));
    const ChildRun refused = runPlot(locked.path, {"--csv", "record.csv"}, {.user = geteuid() == 0 ? kNobody : -1});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("record.csv: may not be written (Permission denied): it is left as it was"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(locked / "record.csv"), "kept");
    EXPECT_FALSE(fs::exists(locked / "histories.svg"));
    if (geteuid() == 0) {
        const ChildRun root = runPlot(locked.path, {"--csv", "record.csv"});
        ASSERT_EQ(root.status, 0) << root.err;
        EXPECT_EQ(readFile(locked / "record.csv").rfind("time (sec)", 0), 0u);
        EXPECT_EQ(modeOf(locked / "record.csv"), 0444u);
    }
}

TEST(PlotOutputs, FilesThatAreNotRegularAreWrittenInPlace)
{
    TempFolder folder;
    copyRun(folder);
    // A FIFO with a reader: the picture goes through it, and it stays a FIFO.
    ASSERT_EQ(mkfifo((folder / "picture.fifo").c_str(), 0600), 0);
    const int reader = open((folder / "picture.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Standard output's own file: the CSV, then the table, in order.
    const StartedChild child =
        startChild(folder.path, {PEXMOOR_PLOT_EXE, "-o", "picture.fifo", "--csv", "/dev/stdout"});
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    while (received.find("</svg>\n") == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        pollfd wait{reader, POLLIN, 0};
        poll(&wait, 1, 50);
        char bytes[65536];
        for (ssize_t got; (got = read(reader, bytes, sizeof bytes)) > 0;)
            received.append(bytes, static_cast<std::size_t>(got));
    }
    close(reader);
    const ChildRun plot = waitChild(child, 20);
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_TRUE(isFifo(folder / "picture.fifo"));
    EXPECT_EQ(received.rfind("<?xml", 0), 0u);
    EXPECT_NE(received.find("</svg>\n"), std::string::npos);
    EXPECT_EQ(plot.out.rfind("time (sec),", 0), 0u) << plot.out.substr(0, 200);
    EXPECT_NE(plot.out.find("\r\nRecord in "), std::string::npos);
    EXPECT_NE(plot.out.find("CSV: /dev/stdout\n"), std::string::npos);
    std::vector<std::string> expected(std::begin(kInputs), std::end(kInputs));
    expected.insert(expected.begin() + 1, "picture.fifo");
    EXPECT_EQ(folder.names(), expected);
}

TEST(PlotOutputs, FifoInputIsRefusedAtOnce)
{
    for (const char* name : kInputs) {
        SCOPED_TRACE(name);
        TempFolder folder;
        copyRun(folder);
        fs::remove(folder / name);
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
        const std::vector<std::string> before = folder.names();
        const auto start = std::chrono::steady_clock::now();
        const ChildRun plot = runPlot(folder.path, {"--csv", "record.csv"}, {}, 10);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(plot.status, 1);
        EXPECT_NE(plot.err.find(std::string(name) + ": not a file but a FIFO"), std::string::npos) << plot.err;
        EXPECT_EQ(folder.names(), before);
    }
}

TEST(PlotOutputs, ClosedStandardOutput)
{
    // The table cannot be written, and that is said: exit 1. The files,
    // written before it, are those of a normal run.
    TempFolder normal, closed;
    copyRun(normal);
    copyRun(closed);
    const std::vector<std::string> args = {"--csv", "record.csv", "--title", "closed streams"};
    ASSERT_EQ(runPlot(normal.path, args).status, 0);
    const ChildRun plot = runPlot(closed.path, args, {.closedStream = 1});
    EXPECT_EQ(plot.status, 1) << plot.err;
    EXPECT_EQ(plot.err, "pexmoor-plot: cannot write the peaks to standard output: Bad file descriptor\n");
    for (const char* name : {"histories.svg", "record.csv"}) {
        EXPECT_EQ(readFile(closed / name), readFile(normal / name)) << name;
    }
}

TEST(PlotOutputs, InterruptedPlotLeavesNoFile)
{
    // The CSV goes into a FIFO that is never read, so the plot is caught in
    // the middle of its work, its picture open, when the signal comes.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        copyRun(folder);
        ASSERT_EQ(mkfifo((folder / "record.fifo").c_str(), 0600), 0);
        const int held = open((folder / "record.fifo").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(held, 0);
        const std::vector<std::string> before = folder.names();
        const StartedChild child = startChild(folder.path, {PEXMOOR_PLOT_EXE, "--csv", "record.fifo"});
        int waiting = 0;
        for (int i = 0; i < 1000 && waiting < 4096; ++i) {
            usleep(5000);
            ioctl(held, FIONREAD, &waiting);
        }
        EXPECT_GE(waiting, 4096) << "the CSV did not start";
        kill(child.pid, signal);
        const ChildRun plot = waitChild(child, 10);
        close(held);
        EXPECT_EQ(plot.status, 128 + signal);
        EXPECT_EQ(folder.names(), before);
    }
}

// A child that opens an output with a temporary name, as on a file system
// without unnamed files, and then waits for a signal.
pid_t writeNamedAndWait(const fs::path& target, int ready)
{
    const pid_t child = fork();
    if (child != 0) return child;
    companion::platform::forceNamedTemporaries(true);
    companion::Outputs outputs;
    const int output = outputs.addOutput(target);
    std::string message;
    if (outputs.check(message) != companion::kSuccess || !outputs.open(message)) _exit(3);
    outputs.write(output, std::string(3 << 20, 'x'));
    (void)!::write(ready, "r", 1);
    for (;;) pause();
}

TEST(PlotOutputs, NamedTemporaryRemovedWhenSignalled)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = writeNamedAndWait(folder / "picture.svg", ready[1]);
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // The temporary file is there, under its name, with the data so far.
        const std::vector<std::string> during = folder.names();
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].rfind("pexmoor-", 0), 0u) << during[0];
        EXPECT_EQ(during[0].size(), 18u) << during[0];
        EXPECT_GT(fs::file_size(folder / during[0]), 0u);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

TEST(PlotOutputs, CommittedTogetherOrNotAtAll)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        companion::platform::forceNamedTemporaries(named);
        TempFolder folder;
        writeFile(folder / "kept.txt", "old");
        fs::permissions(folder / "kept.txt", fs::perms(0620));
        companion::Outputs outputs;
        const int kept = outputs.addOutput((folder / "kept.txt").string());
        const int fresh = outputs.addOutput((folder / "fresh.txt").string());
        std::string message;
        ASSERT_EQ(outputs.check(message), companion::kSuccess) << message;
        ASSERT_TRUE(outputs.open(message)) << message;
        outputs.write(kept, "new");
        outputs.write(fresh, std::string(3 << 20, 'y'));
        ASSERT_TRUE(outputs.commit(message)) << message;
        EXPECT_EQ(readFile(folder / "kept.txt"), "new");
        EXPECT_EQ(modeOf(folder / "kept.txt"), 0620u);
        EXPECT_EQ(fs::file_size(folder / "fresh.txt"), std::uintmax_t{3} << 20);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"fresh.txt", "kept.txt"}));
    }
    companion::platform::forceNamedTemporaries(false);

    // The second output's folder goes away before the end: the first output
    // is not written either.
    TempFolder folder;
    fs::create_directory(folder / "gone");
    writeFile(folder / "first.txt", "old");
    companion::Outputs outputs;
    const int first = outputs.addOutput((folder / "first.txt").string());
    const int second = outputs.addOutput((folder / "gone" / "second.txt").string());
    std::string message;
    ASSERT_EQ(outputs.check(message), companion::kSuccess) << message;
    ASSERT_TRUE(outputs.open(message)) << message;
    outputs.write(first, "new");
    outputs.write(second, "new");
    fs::remove(folder / "gone");
    EXPECT_FALSE(outputs.commit(message));
    EXPECT_NE(message.find("second.txt: cannot be written"), std::string::npos) << message;
    EXPECT_EQ(readFile(folder / "first.txt"), "old");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"first.txt"});
}

// The last output cannot take its place (a folder now stands there): those
// already in place are undone, a replaced file comes back as it was, a new
// one goes, and no temporary is left, whatever kind of temporaries.
TEST(PlotOutputs, OutputsInPlaceAreUndoneWhenALaterOneFails)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        companion::platform::forceNamedTemporaries(named);
        TempFolder folder;
        writeFile(folder / "replaced.txt", "old");
        fs::permissions(folder / "replaced.txt", fs::perms(0640));
        companion::Outputs outputs;
        const int replaced = outputs.addOutput((folder / "replaced.txt").string());
        const int fresh = outputs.addOutput((folder / "fresh.txt").string());
        const int last = outputs.addOutput((folder / "last.txt").string());
        std::string message;
        ASSERT_EQ(outputs.check(message), companion::kSuccess) << message;
        ASSERT_TRUE(outputs.open(message)) << message;
        for (int o : {replaced, fresh, last}) outputs.write(o, "new");
        fs::create_directory(folder / "last.txt");
        writeFile(folder / "last.txt" / "inside", "");
        EXPECT_FALSE(outputs.commit(message));
        EXPECT_NE(message.find("last.txt: cannot be written"), std::string::npos) << message;
        EXPECT_EQ(readFile(folder / "replaced.txt"), "old");
        EXPECT_EQ(modeOf(folder / "replaced.txt"), 0640u);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"last.txt", "replaced.txt"}));
    }
    companion::platform::forceNamedTemporaries(false);
}

// A name as long as the file system allows is written: the temporaries
// beside it have short names of their own. One longer is refused before
// any work.
TEST(PlotOutputs, LongestNamesFit)
{
    TempFolder folder;
    const long most = pathconf(folder.path.c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 20);
    const std::string longest(static_cast<std::size_t>(most), 'n');
    companion::Outputs outputs;
    const int output = outputs.addOutput((folder / longest).string());
    std::string message;
    ASSERT_EQ(outputs.check(message), companion::kSuccess) << message;
    ASSERT_TRUE(outputs.open(message)) << message;
    outputs.write(output, "table");
    ASSERT_TRUE(outputs.commit(message)) << message;
    EXPECT_EQ(folder.names(), std::vector<std::string>{longest});

    companion::Outputs tooLong;
    tooLong.addOutput((folder / (longest + "x")).string());
    EXPECT_EQ(tooLong.check(message), companion::kFailed);
    EXPECT_NE(message.find("File name too long"), std::string::npos) << message;
}

}  // namespace
}  // namespace pexmoor::plot::testing
