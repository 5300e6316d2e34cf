// Both companions under a hostile user: records at the edges of the doubles,
// ranges at their edges, bytes that are no UTF-8, outputs that may not be
// replaced or whose names are long, a file size limit, a full or closed
// standard output, too little memory for threads. Each case ends with its
// exit status and message, leaves what it should on disk, and every picture
// it writes is well-formed XML that rsvg-convert draws, with every
// coordinate a finite number.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

namespace fs = std::filesystem;
using pexmoor::plot::testing::ChildSetup;

constexpr int kNobody = 65534;

const std::vector<std::string> kModel = {"--m1", "40",    "--k1",   "400000", "--m2",  "12",
                                         "--k2", "20000", "--zeta", "0.05",   "--dur", "11ms"};

// A valid two-line record whose accelerations are the smallest subnormals.
const std::string kSubnormalAccelerations =
    " 0.00000e+000  \t -4.9407e-324 \t  0.0000e+000 \r\n 1.10000e-004  \t 4.9407e-324 \t  0.0000e+000 \r\n";
const std::string kDisplacements =
    " 0.00000e+000  \t -8.5040e-019 \t  1.0589e-019 \r\n 1.10000e-004  \t -7.3342e-007 \t  -7.3351e-007 \r\n";

void writeRecord(const fs::path& folder)
{
    fs::create_directories(folder);
    writeFile(folder / "accel.out", kSubnormalAccelerations);
    writeFile(folder / "rel_disp.out", kDisplacements);
}

std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A program run through bash, for a limit or a redirection of its own.
std::vector<std::string> underShell(const std::string& shell, std::vector<std::string> argv)
{
    argv.insert(argv.begin(), {"/bin/bash", "-c", shell + "; exec \"$0\" \"$@\""});
    return argv;
}

bool onPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// The picture is XML, rsvg-convert draws it, and no attribute holds a
// number that is not finite.
void checkPicture(const fs::path& svg)
{
    SCOPED_TRACE(svg.string());
    ASSERT_TRUE(fs::exists(svg));
    EXPECT_EQ(std::system(("xmllint --noout '" + svg.string() + "'").c_str()), 0);
    const std::string png = svg.string() + ".png";
    EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + svg.string() + "'").c_str()), 0);
    fs::remove(png);
    const std::string text = readFile(svg);
    for (std::size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 2)) {
        const std::size_t end = text.find('"', at + 2);
        ASSERT_NE(end, std::string::npos);
        const std::string value = text.substr(at + 2, end - at - 2);
        EXPECT_EQ(value.find("nan"), std::string::npos) << value;
        EXPECT_EQ(value.find("inf"), std::string::npos) << value;
        at = end;
    }
    EXPECT_EQ(text.find("2147483"), std::string::npos);  // an exponent from an integer's limit
}

struct Case {
    const char* name;
    std::function<void(const TempFolder&)> prepare;  // may be empty
    std::vector<std::string> argv;                   // the program first
    int status;
    std::string message;                // a part of standard error ("" for none expected)
    std::vector<std::string> left;      // the names in the folder afterwards
    std::vector<std::string> pictures;  // pictures written, checked
    std::string outputPart = "";        // a part of standard output
    bool asOtherUser = false;           // run as "nobody" (only when the tests run as root)
    bool limitsMemory = false;          // under a memory limit a sanitizer cannot run
};

TEST(SweepHostile, EachCaseEndsWithItsStatusMessageAndFiles)
{
    ASSERT_TRUE(onPath("xmllint") && onPath("rsvg-convert")) << "apt-get install libxml2-utils librsvg2-bin";
    const std::string sweep = PEXMOOR_SWEEP_EXE, plot = PEXMOOR_PLOT_EXE;
    const std::string badTitle1 = "\xf9\x8e\xb0", badTitle2 = "\xff\x80\x80";
    const std::string fffeFolder = "r\xef\xbf\xbe";
    const std::string name241(241, 'c'), name256(256, 'c');
    // A sticky folder anyone may enter, holding a file of root's that only root may replace.
    auto stickyWithRootFile = [](const std::string& name) {
        return [name](const TempFolder& f) {
            writeRecord(f.path);
            writeFile(f / name, "root's");
            fs::permissions(f / name, fs::perms(0666));  // anyone may write it, yet not rename over it
            fs::permissions(f.path, fs::perms(01777));
        };
    };
    const Case cases[] = {
        // The plot: a record of subnormal values once hung it.
        {"plot of subnormal accelerations",
         [](const TempFolder& f) { writeRecord(f.path); },
         {plot, "."},
         0,
         "",
         {"accel.out", "histories.svg", "rel_disp.out"},
         {"histories.svg"},
         "accel.out     mass_1"},
        {"plot titled with a lead byte beyond F4",
         [](const TempFolder& f) { writeRecord(f.path); },
         {plot, ".", "--title", badTitle1, "-o", "t.svg"},
         0,
         "",
         {"accel.out", "rel_disp.out", "t.svg"},
         {"t.svg"}},
        {"plot titled with FF and continuations",
         [](const TempFolder& f) { writeRecord(f.path); },
         {plot, ".", "--title", badTitle2, "-o", "t.svg"},
         0,
         "",
         {"accel.out", "rel_disp.out", "t.svg"},
         {"t.svg"}},
        {"plot of a folder whose name holds U+FFFE",
         [&](const TempFolder& f) { writeRecord(f / fffeFolder); },
         {plot, fffeFolder},
         0,
         "",
         {fffeFolder},
         {fffeFolder + "/histories.svg"}},
        {"plot with an option given twice",
         [](const TempFolder& f) { writeRecord(f.path); },
         {plot, ".", "--until", "1", "--until", "2"},
         2,
         "pexmoor-plot: --until given twice",
         {"accel.out", "rel_disp.out"},
         {}},
        {"plot onto a full standard output",
         [](const TempFolder& f) { writeRecord(f.path); },
         underShell("exec >/dev/full", {plot, ".", "-o", "y.svg"}),
         1,
         "pexmoor-plot: cannot write the peaks to standard output: No space left on device",
         {"accel.out", "rel_disp.out", "y.svg"},
         {"y.svg"}},
        {"plot under a file size limit",
         [](const TempFolder& f) { writeRecord(f.path); },
         underShell("ulimit -f 1", {plot, ".", "--csv", "c.csv", "--title", std::string(2000, 't')}),
         1,
         "(File too large)",
         {"accel.out", "rel_disp.out"},
         {}},
        {"plot whose second output may not be replaced",
         stickyWithRootFile("c.csv"),
         {plot, ".", "-o", "new.svg", "--csv", "c.csv"},
         1,
         "pexmoor-plot: c.csv: may not be replaced (Operation not permitted): it is left as it was",
         {"accel.out", "c.csv", "rel_disp.out"},
         {},
         "",
         true},

        // The sweep's pictures at the edges of the doubles.
        {"one-case window shorter than a step",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "20g", "--until", "0.0001", "-o", "a.svg", "--csv", "a.csv"})),
         0,
         "Sweep: done, 1 ok",
         {"a.csv", "a.svg"},
         {"a.svg"}},
        {"log axis ending at the largest double",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "1.7e308:1.7976931348623157e308:2:log", "-o", "b.svg"})),
         0,
         "Sweep: done, 2 not finite",
         {"b.svg"},
         {"b.svg"}},
        {"the smallest subnormal amplitude",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "5e-324", "-o", "c.svg"})),
         0,
         "Sweep: done, 1 ok",
         {"c.svg"},
         {"c.svg"}},
        {"sweep titled with bad bytes",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "1:3:3", "--title", badTitle1 + badTitle2, "-o", "t.svg"})),
         0,
         "",
         {"t.svg"},
         {"t.svg"}},
        {"sweep with a mass named U+FFFE",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "20g", "--names", "\xef\xbf\xbe,b", "-o", "n.svg"})),
         0,
         "",
         {"n.svg"},
         {"n.svg"}},

        // Ranges and numbers at the edges.
        {"a range up to nearly the largest double",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "0:1.7e308:4", "--csv", "t.csv"})),
         0,
         "Sweep: 4 cases",
         {"t.csv"},
         {}},
        {"an amplitude below the doubles",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "1e-400"})),
         0,
         "Sweep: done, 1 ok",
         {},
         {},
         ",0,"},
        {"a one-value range whose ends differ",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "1:2:1", "--csv", "t.csv"})),
         2,
         "--amp 1:2:1: a range of one value needs equal ends",
         {},
         {}},

        // The sweep's outputs and standard output.
        {"the longest names fit",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "20g", "--csv", name241})),
         0,
         "Sweep: done, 1 ok",
         {name241},
         {}},
        {"a name too long is refused before any work",
         nullptr,
         with({sweep}, with(kModel, {"--amp", "20g", "--csv", name256})),
         1,
         "(File name too long)",
         {},
         {}},
        {"sweep whose picture may not be replaced",
         stickyWithRootFile("b.svg"),
         with({sweep}, with(kModel, {"--amp", "20g", "--csv", "a.csv", "-o", "b.svg"})),
         1,
         "pexmoor-sweep: b.svg: may not be replaced (Operation not permitted): it is left as it was",
         {"accel.out", "b.svg", "rel_disp.out"},
         {},
         "",
         true},
        {"sweep under a file size limit",
         nullptr,
         underShell("ulimit -f 10", with({sweep}, with(kModel, {"--amp", "1:200:200", "--csv", "t.csv"}))),
         1,
         "pexmoor-sweep: t.csv: cannot be written (File too large)",
         {},
         {}},
        {"too little memory for the threads asked for",
         nullptr,
         underShell("ulimit -v 400000", with({sweep}, with(kModel, {"--amp", "1:20:1000", "--threads", "1000"}))),
         0,
         "threads could be started; the cases ran on those",
         {},
         {},
         "\n1000,",
         false,
         true},
        {"too little memory for any thread",
         nullptr,
         underShell("ulimit -v 15000", with({sweep}, with(kModel, {"--amp", "1:20:20", "--threads", "2"}))),
         0,
         "0 of 2 threads could be started; the cases ran on the main thread alone",
         {},
         {},
         "\n20,",
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asOtherUser && geteuid() != 0) continue;  // another user's file needs root to make
        if (c.limitsMemory && kUnderSanitizer) continue;
        TempFolder folder;
        if (c.prepare) c.prepare(folder);
        // "nobody" runs a copy of the program beside the folder (the harness makes it).
        const ChildSetup setup{.user = c.asOtherUser ? kNobody : -1};
        const ChildRun run = pexmoor::plot::testing::runChild(folder.path, c.argv, "", 120, setup);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.outputPart), std::string::npos) << run.out.substr(0, 400);
        EXPECT_EQ(folder.names(), c.left);
        for (const std::string& picture : c.pictures) checkPicture(folder / picture);
    }
}

// --merge given parts it cannot take: standard output that is a part, a
// pipe or a device for a part, more parts than files may be open at once.
// Each is refused with its status and message before anything is written,
// and every part is left as it was.
TEST(SweepHostile, MergeRefusesPartsItCannotTakeAndLeavesThemAsTheyWere)
{
    // 24 cases in 24 shards of one case each, made once.
    const std::vector<std::string> grid = with(kModel, {"--amp", "1:24:24"});
    TempFolder made;
    std::vector<std::string> parts;
    for (int k = 1; k <= 24; ++k) {
        parts.push_back("part-" + std::to_string(k) + ".csv");
        const ChildRun shard =
            runSweep(made.path, with(grid, {"--shard", std::to_string(k) + "/24", "--csv", parts.back()}));
        ASSERT_EQ(shard.status, 0) << shard.err;
    }
    std::vector<std::string> others = parts;  // every part but part-2.csv
    others.erase(others.begin() + 1);
    struct MergeCase {
        const char* name;
        std::string shell;               // run before the program
        std::vector<std::string> given;  // the parts and options after --merge
        int status;
        std::string message;                 // standard error, whole
        std::vector<std::string> more = {};  // names left besides the parts
        std::string outputPart = "";         // a part of standard output ("" for none at all)
    };
    const MergeCase cases[] = {
        {"standard output appended to a part", "exec >>part-2.csv", parts, 2,
         "pexmoor-sweep: part-2.csv: is standard output: the table would be written into a part it reads\n"},
        {"standard output appended to a part given by another name", "exec >>./part-2.csv", parts, 2,
         "pexmoor-sweep: part-2.csv: is standard output: the table would be written into a part it reads\n"},
        {"a FIFO for a part",
         "mkfifo fifo",
         with(others, {"fifo"}),
         1,
         "pexmoor-sweep: fifo: a pipe, not a regular file: each part must be a file, the table of one shard\n"
         "pexmoor-sweep: nothing merged\n",
         {"fifo"}},
        {"a pipe on standard input for a part", "exec < <(cat part-2.csv)", with(others, {"/dev/stdin"}), 1,
         "pexmoor-sweep: /dev/stdin: a pipe, not a regular file: each part must be a file, the table of one shard\n"
         "pexmoor-sweep: nothing merged\n"},
        {"a device for a part", "true", with(others, {"/dev/null"}), 1,
         "pexmoor-sweep: /dev/null: a device, not a regular file: each part must be a file, the table of one shard\n"
         "pexmoor-sweep: nothing merged\n"},
        {"more parts than files may be open", "ulimit -n 16", parts, 1,
         "pexmoor-sweep: 24 parts: more files than may be open at once (part-N.csv, part N: Too many open files); "
         "the merge holds every part open, so raise the limit (ulimit -n)\n"
         "pexmoor-sweep: nothing merged\n"},
        {"more parts than files may be open, to a file", "ulimit -n 16", with(parts, {"--csv", "all.csv"}), 1,
         "pexmoor-sweep: 24 parts: more files than may be open at once (part-N.csv, part N: Too many open files); "
         "the merge holds every part open, so raise the limit (ulimit -n)\n"
         "pexmoor-sweep: nothing merged\n"},
        {"every part, within the limit",
         "ulimit -n 64",
         parts,
         0,
         "Sweep: 24 cases merged from 24 parts\n",
         {},
         "\n24,"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const std::string& part : parts) writeFile(folder / part, readFile(made / part));
        const ChildRun run = pexmoor::plot::testing::runChild(
            folder.path, underShell(c.shell, with(with({PEXMOOR_SWEEP_EXE}, with(grid, {"--merge"})), c.given)));
        EXPECT_EQ(run.status, c.status) << run.err;
        // The part the limit stops at depends on the descriptors the program
        // was started with.
        std::string err = run.err;
        const std::size_t from = err.find("(part-");
        if (from != std::string::npos) {
            const std::size_t to = err.find(": Too many", from);
            if (to != std::string::npos) err.replace(from, to - from, "(part-N.csv, part N");
        }
        EXPECT_EQ(err, c.message);
        if (c.outputPart.empty()) {
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_NE(run.out.find(c.outputPart), std::string::npos) << run.out.substr(0, 400);
        }
        std::vector<std::string> left = with(parts, c.more);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folder.names(), left);
        for (const std::string& part : parts) EXPECT_EQ(readFile(folder / part), readFile(made / part)) << part;
    }
}

// A table on standard output that is a regular file ends on a whole row
// when the file size limit stops it; a closed standard output is reported.
TEST(SweepHostile, StandardOutputThatFailsIsReported)
{
    TempFolder folder;
    const std::vector<std::string> args = with({PEXMOOR_SWEEP_EXE}, with(kModel, {"--amp", "1:1000:1000"}));
    const ChildRun limited = pexmoor::plot::testing::runChild(folder.path, underShell("ulimit -f 20", args));
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("pexmoor-sweep: cannot write the table to standard output: File too large"),
              std::string::npos)
        << limited.err;
    ASSERT_GT(limited.out.size(), 10000u);
    EXPECT_LE(limited.out.size(), 20480u);
    EXPECT_EQ(limited.out.back(), '\n');
    Table table;
    EXPECT_TRUE(readTable(limited.out.substr(0, limited.out.size() - 1), table));
    EXPECT_EQ(folder.names(), std::vector<std::string>{});

    const ChildRun closed = pexmoor::plot::testing::runChild(folder.path, args, "", 120, {.closedStream = 1});
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("pexmoor-sweep: cannot write the table to standard output: Bad file descriptor"),
              std::string::npos)
        << closed.err;
}

}  // namespace
}  // namespace pexmoor::sweep::testing
