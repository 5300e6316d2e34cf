// The progress line of a long record: shown only for a record that will
// take more than about two seconds, rewritten a few times a second, cleared
// at the end.
#include "record/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "run_harness.h"

namespace pexmoor {
namespace {

using std::chrono::milliseconds;

// What the terminal received, read back from the file standing in for it.
std::string received(std::FILE* file)
{
    // Flushing first makes everything the progress code has written reach the file. Rewinding then
    // reads the whole text from the start, so each call returns all the text so far. Reading to
    // end of file leaves the position at the end, so later writes follow the earlier text.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

// One call to showProgress, atMs milliseconds after the start with done lines finished; writes
// says whether the text on the terminal changes at that call.
struct Update {
    int atMs;
    std::int32_t done;
    bool writes;  // a line is (re)written at this update
};

TEST(Progress, ShownForLongRecordsOnly)
{
    struct Case {
        const char* name;
        std::int32_t total;
        std::vector<Update> updates;
        bool cleared;  // a line was shown, so the end clears it
    };
    // At 600 ms, 100100 of 1001000 lines is shown; 700 ms is too soon after it to rewrite; 900 ms
    // rewrites. In the last case, 499 of 1000 lines after 1000 ms puts the whole record just over
    // 2000 ms at that rate, so it is shown.
    const Case cases[] = {
        {"a long record",
         1001000,
         {{100, 10000, false}, {600, 100100, true}, {700, 120000, false}, {900, 150000, true}, {950, 160000, false}},
         true},
        {"a record judged too early", 1001000, {{400, 10000, false}}, false},
        {"a record that ends within two seconds", 1001000, {{600, 500000, false}, {1100, 1001000, false}}, false},
        {"a record just over two seconds", 1000, {{1000, 499, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* terminal = std::tmpfile();
        ASSERT_NE(terminal, nullptr);
        // Time is passed in explicitly from the clock's zero, so the cases do not depend on how
        // fast the test runs.
        const ProgressClock::time_point start{};
        Progress p;
        startProgress(p, terminal, c.total, start);
        std::string before;
        for (const Update& u : c.updates) {
            SCOPED_TRACE(u.atMs);
            // The bytes written are 94 per line, so 100100 lines give 9409400 bytes.
            showProgress(p, u.done, static_cast<std::uint64_t>(u.done) * 94, start + milliseconds(u.atMs));
            const std::string now = received(terminal);
            // The text is cumulative, so a change from the previous call means this update wrote
            // something.
            EXPECT_EQ(now != before, u.writes) << now;
            before = now;
        }
        endProgress(p);
        const std::string all = received(terminal);
        if (c.cleared) {
            EXPECT_NE(all.find('\r'), std::string::npos);
            // Searching from size() - 2 skips the final '\r' and finds the one that opens the
            // clearing line, which must hold only blanks.
            const std::size_t lastLine = all.rfind('\r', all.size() - 2);
            ASSERT_NE(lastLine, std::string::npos);
            EXPECT_EQ(all.substr(lastLine + 1, all.size() - lastLine - 2).find_first_not_of(' '), std::string::npos)
                << "the end writes blanks over the line: " << all;
            EXPECT_EQ(all.back(), '\r');
        } else {
            // A line never shown is never cleared either: the terminal gets nothing at all.
            EXPECT_EQ(all, "");
        }
        std::fclose(terminal);
    }
}

TEST(Progress, LineTellsShareLinesAndSize)
{
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    const ProgressClock::time_point start{};
    Progress p;
    startProgress(p, terminal, 1001000, start);
    showProgress(p, 100100, 9409400, start + milliseconds(600));
    // 9409400 bytes shows as 9.4 MB, so a megabyte here is a million bytes; 100100 of 1001000 is
    // 10%.
    EXPECT_EQ(received(terminal), "\r Time histories:  10%, 100100 of 1001000 lines, 9.4 MB written ");
    // A shorter line later leaves no characters of the longer one behind.
    Progress q;
    startProgress(q, terminal, 1000, start);
    // A width of 80 stands for a longer line already on the terminal, which the shorter one must
    // cover.
    q.width = 80;
    showProgress(q, 100, 9400, start + milliseconds(600));
    const std::string text = received(terminal);
    const std::string line = "\r Time histories:  10%, 100 of 1000 lines, 0.0 MB written ";
    // The leading '\r' counts in line.size() but takes no column, so 81 - line.size() blanks bring
    // the visible text to 80 columns before the closing '\r'.
    EXPECT_EQ(text.substr(text.rfind("\r Time")), line + std::string(81 - line.size(), ' ') + "\r");
    std::fclose(terminal);
}

TEST(Progress, NothingWithoutATerminal)
{
    const ProgressClock::time_point start{};
    Progress p;
    // Without a terminal nothing is shown, even 5000 ms into a record far from done.
    startProgress(p, nullptr, 1001000, start);
    showProgress(p, 1000, 94000, start + milliseconds(5000));
    endProgress(p);
    EXPECT_FALSE(p.shown);
}

// FNV-1a over a byte stream, with its length: enough to tell two files apart.
struct Digest {
    // The well-known 64-bit FNV offset basis; each byte is mixed with the 64-bit FNV prime below.
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t length = 0;
    void add(const char* bytes, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        length += n;
    }
    // Equal digests need both the same hash and the same length.
    bool operator==(const Digest&) const = default;
};

Digest digestOf(const std::filesystem::path& file)
{
    const std::string bytes = testing::readFile(file);
    Digest d;
    d.add(bytes.data(), bytes.size());
    return d;
}

// The long record on a real program whose standard error is a terminal.
// Its time-history files are pipes read slowly here, so that the record
// takes some four seconds: its progress shows on the terminal, and nothing
// of it reaches standard output or the files.
TEST(Progress, LongRecordShowsItsProgressOnATerminal)
{
    const char* const answers = "2 1 0 0.001 1001 -1000 1000 0.05 0.05 0.5 1\n";
    testing::TempFolder plain;
    // The same answers in a plain folder give the ordinary files and console text to compare with.
    const testing::ProgramRun reference = testing::runProgram(plain, answers);

    testing::TempFolder folder;
    const char* const names[] = {"rel_disp.out", "accel.out"};
    // The output files are named pipes, so the program's writes wait until the readers below take
    // the bytes.
    for (const char* name : names) ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
    testing::writeFile(folder.path.string() + ".in", answers);
    Digest digest[2];
    std::vector<std::thread> readers;
    for (int f = 0; f < 2; ++f) {
        // Opening blocks until the program opens the pipe to write. The 5 ms pause after each read
        // of up to 64 KiB slows the record. A reader that cannot open leaves its digest empty, and
        // the comparison then fails.
        readers.emplace_back([&, f] {
            const int fd = open((folder / names[f]).c_str(), O_RDONLY);
            if (fd < 0) return;
            char buffer[65536];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                digest[f].add(buffer, static_cast<std::size_t>(n));
                std::this_thread::sleep_for(std::chrono::microseconds(5000));
            }
            close(fd);
        });
    }

    int master = -1, slave = -1;
    // The terminal's far end becomes the program's standard error.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t child = fork();
    if (child == 0) {
        setsid();  // the terminal is not made the controlling one: no key wait
        // The exit codes 120 and 121 tell a failed setup in the child apart from the program's own
        // status.
        if (chdir(folder.path.c_str()) != 0) _exit(120);
        const int in = open((folder.path.string() + ".in").c_str(), O_RDONLY);
        const int out = open((folder.path.string() + ".console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(slave, 2);
        execl(PEXMOOR_EXE, PEXMOOR_EXE, static_cast<char*>(nullptr));
        _exit(121);
    }
    // The parent keeps only the master, so once the child ends, reads on it stop returning bytes.
    close(slave);
    std::string screen;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reading the master while the child runs keeps the terminal's buffer from filling and
    // stalling the program; after 60 s the child is killed.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) screen.append(buffer, static_cast<std::size_t>(n));
    }
    // The readers end when the program's writing ends of the pipes close.
    for (std::thread& r : readers) r.join();
    // Bytes still waiting after the child has ended are drained without blocking; a read that
    // returns nothing ends the loop.
    for (char buffer[4096]; fcntl(master, F_SETFL, O_NONBLOCK) == 0;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        screen.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255);
    EXPECT_NE(screen.find("\r Time histories: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(" of 1001000 lines, "), std::string::npos) << screen;
    ASSERT_FALSE(screen.empty());
    const std::size_t lastLine = screen.rfind('\r', screen.size() - 2);
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_EQ(screen.substr(lastLine + 1, screen.size() - lastLine - 2).find_first_not_of(' '), std::string::npos)
        << "the line is cleared at the end";
    EXPECT_EQ(screen.back(), '\r');

    // The progress goes only to the terminal: the console text is the plain run's.
    EXPECT_EQ(testing::readFile(folder.path.string() + ".console"), reference.console);
    EXPECT_TRUE(digest[0] == digestOf(plain / "rel_disp.out")) << "rel_disp.out differs";
    EXPECT_TRUE(digest[1] == digestOf(plain / "accel.out")) << "accel.out differs";
    EXPECT_EQ(digest[0].length, testing::readFile(plain / "rel_disp.out").size());
    // These files lie beside the folder, not in it, so they are removed here.
    std::filesystem::remove(folder.path.string() + ".in");
    std::filesystem::remove(folder.path.string() + ".console");
}

}  // namespace
}  // namespace pexmoor
