// A record cut short: by a signal, by a file-size limit, by a full disk.
// The results file and the console's report are written out before the time
// histories begin, so each of these leaves quelby.out byte for byte that of a
// complete run and a console that holds the modal report. A size limit and a
// full disk are failed writes: reported, and the run goes on to its end.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "record/formats.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// 1,001,000 lines in each time-history file, of 46 and 48 bytes.
const char* const kLongRecord = "2 1 0 0.001 1001 -1000 1000 0.05 0.05 0.5 1\n";
constexpr std::uint64_t kLongRecordLines = 1001000;

// The modal report ends with this line, on the console and in quelby.out.
const char* const kTotalModalMass = " Total Modal Mass =       1.0010 kg\r\n";

// A complete run of the long record, the reference for the runs cut short.
struct CompleteRun {
    std::string results;         // quelby.out
    std::string beforeRecord;    // the console up to the record: the modal report
    std::string afterRecord;     // the console after it: file list and key prompt
    std::uint64_t historyBytes;  // both time-history files together
};

const CompleteRun& completeRun()
{
    static const CompleteRun complete = [] {
        CompleteRun c{};
        TempFolder folder;
        ProgramRun run = runProgram(folder, kLongRecord);
        EXPECT_EQ(run.status, 255);
        c.results = readFile(folder / "quelby.out");
        // Nothing reaches the console between the record's start and the file list.
        const std::size_t list = run.console.find("\r\n Output Files: ");
        EXPECT_NE(list, std::string::npos) << run.console;
        c.beforeRecord = run.console.substr(0, list);
        c.afterRecord = run.console.substr(list);
        c.historyBytes =
            std::filesystem::file_size(folder / "rel_disp.out") + std::filesystem::file_size(folder / "accel.out");
        EXPECT_EQ(splitLines(readFile(folder / "rel_disp.out")).size(), kLongRecordLines);
        EXPECT_NE(c.results.find(kTotalModalMass), std::string::npos);
        EXPECT_NE(c.beforeRecord.find(kTotalModalMass), std::string::npos);
        return c;
    }();
    return complete;
}

std::uint64_t sizeOf(const std::filesystem::path& p)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// A run of the long record that met failed writes: the console is that of
// the complete run with the failure lines before the file list, and at least
// one time-history file is reported; quelby.out never is.
void expectFailedWritesReported(const ProgramRun& run, const CompleteRun& complete)
{
    EXPECT_EQ(run.status, 255) << "the run goes on to its end and the key wait without a terminal";
    ASSERT_EQ(run.console.compare(0, complete.beforeRecord.size(), complete.beforeRecord), 0)
        << "the modal report is not the console's start:\n"
        << run.console;
    const std::string rest = run.console.substr(complete.beforeRecord.size());
    const std::string displacement = " Failed to write file: rel_disp.out \r\n";
    const std::string acceleration = " Failed to write file: accel.out \r\n";
    const bool both = rest == displacement + acceleration + complete.afterRecord;
    const bool one = rest == displacement + complete.afterRecord || rest == acceleration + complete.afterRecord;
    EXPECT_TRUE(both || one) << "after the modal report:\n" << rest;
}

void expectCompleteResults(const TempFolder& folder, const CompleteRun& complete)
{
    const std::string results = readFile(folder / "quelby.out");
    EXPECT_EQ(results.size(), complete.results.size());
    EXPECT_TRUE(results == complete.results) << "quelby.out is not that of a complete run:\n" << results;
}

// Runs the long record in `folder` and sends it `sig` once the record has
// begun (rel_disp.out holds bytes), a small part of the way through;
// `atRecordStart` sees the child just before the signal.
ProgramRun interruptRecord(const TempFolder& folder, int sig, RunOptions options = {},
                           const std::function<void(pid_t)>& atRecordStart = nullptr)
{
    const std::filesystem::path displacement = folder / "rel_disp.out";
    return runProgram(folder, kLongRecord, options, [&](pid_t child) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sizeOf(displacement) == 0 && std::chrono::steady_clock::now() < until) usleep(200);
        if (atRecordStart) atRecordStart(child);
        // A child that has already ended is not yet waited for: the id is still its own.
        kill(child, sig);
    });
}

TEST(CutShort, BySignalDuringTheRecord)
{
    const CompleteRun& complete = completeRun();
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        // A record that ends before the signal arrives (a test process held up
        // that long) proves nothing and is tried again.
        bool cut = false;
        for (int attempt = 0; attempt < 5 && !cut; ++attempt) {
            TempFolder folder;
            const std::filesystem::path displacement = folder / "rel_disp.out";
            ProgramRun run = interruptRecord(folder, sig);
            if (run.status == 255) continue;  // the record was complete first
            cut = true;
            EXPECT_EQ(run.status, 128 + sig) << "ended by the signal";
            EXPECT_GT(sizeOf(displacement), 0u);
            EXPECT_LT(sizeOf(displacement) + sizeOf(folder / "accel.out"), complete.historyBytes) << "cut short";
            expectCompleteResults(folder, complete);
            // The console holds the modal report, all it had before the record.
            EXPECT_TRUE(run.console == complete.beforeRecord) << "the console:\n" << run.console;
        }
        EXPECT_TRUE(cut) << "every record ended before the signal arrived";
    }
}

TEST(CutShort, ByFileSizeLimit)
{
    const CompleteRun& complete = completeRun();
    // quelby.out and the console fit under the limit; the record does not.
    constexpr rlim_t kLimit = 4 << 20;
    ASSERT_LT(complete.results.size() + complete.beforeRecord.size() + complete.afterRecord.size() + 200, kLimit);
    TempFolder folder;
    ProgramRun run = runProgram(folder, kLongRecord, {.fileSizeLimit = kLimit});
    expectFailedWritesReported(run, complete);
    EXPECT_NE(run.console.find(" Failed to write file: rel_disp.out \r\n"), std::string::npos);
    EXPECT_LE(sizeOf(folder / "rel_disp.out"), kLimit);
    EXPECT_LE(sizeOf(folder / "accel.out"), kLimit);
    expectCompleteResults(folder, complete);
}

// A tmpfs mounted on a fresh folder, unmounted again at the end.
struct SmallFileSystem {
    const TempFolder& folder;
    int error = 0;  // errno of a refused mount; 0 when mounted
    SmallFileSystem(const TempFolder& f, std::uint64_t bytes) : folder(f)
    {
        const std::string data = "size=" + std::to_string(bytes) + ",mode=0700";
        if (mount("pexmoor-test", folder.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, data.c_str()) != 0) {
            error = errno;
        }
    }
    ~SmallFileSystem()
    {
        if (error == 0) umount2(folder.path.c_str(), MNT_DETACH);
    }
};

TEST(CutShort, ByFullDisk)
{
    const CompleteRun& complete = completeRun();
    // The free-space check counts 46 bytes a line in each file; the lines are
    // 46 and 48 bytes long. Room for the check and a little more, in pages,
    // passes the check but cannot hold the record.
    const std::uint64_t checked = 2 * kShortestHistoryLine * kLongRecordLines;
    const std::uint64_t bytes = (checked + (256 << 10) + 4095) / 4096 * 4096;
    ASSERT_LT(bytes + (512 << 10), complete.historyBytes) << "the record would fit";
    TempFolder folder;
    SmallFileSystem disk(folder, bytes);
    if (disk.error == EPERM || disk.error == EACCES) {
        GTEST_SKIP() << "mounting a tmpfs is refused here: " << std::strerror(disk.error);
    }
    ASSERT_EQ(disk.error, 0) << "mount: " << std::strerror(disk.error);
    ProgramRun run = runProgram(folder, kLongRecord);
    EXPECT_EQ(run.console.find(" Time history too large for the free disk space"), std::string::npos)
        << "the free-space check let the record through";
    expectFailedWritesReported(run, complete);
    expectCompleteResults(folder, complete);
}

// A closed standard output or standard error is held by the null device
// while the record is written: no output file has taken its descriptor.
// (Standard error shows it only here: the program writes nothing to it
// without a terminal.)
TEST(ClosedStreams, HeldByTheNullDeviceDuringTheRecord)
{
    if (!std::filesystem::exists("/proc/self/fd/0")) GTEST_SKIP() << "no /proc to read descriptors from";
    struct Closed {
        const char* name;
        int fd;
        RunOptions options;
    };
    const Closed cases[] = {{"standard output closed", 1, {.console = Console::Closed}},
                            {"standard error closed", 2, {.closedError = true}}};
    for (const Closed& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        std::string target;
        for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
            TempFolder folder;
            target.clear();
            ProgramRun run = interruptRecord(folder, SIGINT, c.options, [&](pid_t child) {
                const std::string fd = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(c.fd);
                std::error_code ec;
                target = std::filesystem::read_symlink(fd, ec).string();
            });
            // Ended by the signal: still running when its descriptor was read.
            seen = run.status == 128 + SIGINT;
        }
        ASSERT_TRUE(seen) << "every record ended before its descriptors were read";
        EXPECT_EQ(target, "/dev/null");
    }
}

}  // namespace
}  // namespace pexmoor::testing
