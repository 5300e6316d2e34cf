// pexmoor-sweep --merge end to end: the tables of the shards put together
// into the whole table, and the parts it refuses (missing cases, cases given
// twice, another grid's, damaged), each named, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sweep_harness.h"

namespace pexmoor::sweep::testing {
namespace {

namespace fs = std::filesystem;

// 4 stiffnesses against 3 pulses: 12 cases, 4 in each of 3 shards.
const std::vector<std::string> kStudy = {
    "--m1",   "40",   "--k1",  "400000",        "--m2",  "12", "--k2", "20000:200000:4:log",
    "--zeta", "0.05", "--dur", "2ms,11ms,50ms", "--amp", "20g"};

// Takes `args` by value, so the caller's list is never changed; nested calls build a command line,
// e.g. with(with(kStudy, {"--csv", "study.csv", "--merge"}), order) gives the study, the output,
// then the parts in that order.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The whole table and the parts of three shards, of this grid and of
// another, computed once; each case copies what it needs into a folder of
// its own.
class SweepMerge : public ::testing::Test {
protected:
    // Runs once before the first SweepMerge test and builds every file the tests copy from:
    // whole.csv, and for k = 1..3 the shards part-k.csv, other-k.csv and limit-k.csv. An ASSERT
    // here returns from this function alone, so the files after a failed run are not made.
    static void SetUpTestSuite()
    {
        made_ = new TempFolder;
        const ChildRun whole = runSweep(made_->path, with(kStudy, {"--csv", "whole.csv"}));
        ASSERT_EQ(whole.status, 0) << whole.err;
        std::vector<std::string> other = kStudy;
        // Index 7 is the value after "--k2": five stiffnesses instead of four give 5 × 3 = 15
        // cases. The columns stay the same, but the inputs of a case number differ.
        other[7] = "20000:200000:5:log";  // another grid: the same header, other cases
        for (int k = 1; k <= 3; ++k) {
            const std::string shard = std::to_string(k) + "/3", name = std::to_string(k) + ".csv";
            // The shards take the cases in turn. With 12 cases in 3 shards, shard 2 holds cases 2,
            // 5, 8 and 11, as the messages about missing parts below expect.
            ASSERT_EQ(runSweep(made_->path, with(kStudy, {"--shard", shard, "--csv", "part-" + name})).status, 0);
            ASSERT_EQ(runSweep(made_->path, with(other, {"--shard", shard, "--csv", "other-" + name})).status, 0);
            // Case 5 has acc2 of 11.5 G: yes under 14g, no under 10g.
            ASSERT_EQ(
                runSweep(made_->path, with(kStudy, {"--shard", shard, "--limit", "acc2=14g", "--csv", "limit-" + name}))
                    .status,
                0);
        }
    }
    // Runs once after the last SweepMerge test; nulling `made_` leaves no dangling pointer between
    // suites.
    static void TearDownTestSuite()
    {
        delete made_;
        made_ = nullptr;
    }
    // Reads a file made in SetUpTestSuite. It is valid only while the suite is set up, between
    // SetUpTestSuite and TearDownTestSuite.
    static std::string made(const std::string& name) { return readFile(made_->path / name); }

    // Suite-wide state lives behind a pointer so that it can be built in the static SetUpTestSuite
    // and shared by every TEST_F of this fixture.
    static TempFolder* made_;
};

// The one definition of the static member, null until SetUpTestSuite runs.
TempFolder* SweepMerge::made_ = nullptr;

// The table with the field `column` of line `line` (from 1) set to `value`.
std::string withField(const std::string& table, std::size_t line, const std::string& column, const std::string& value)
{
    std::vector<std::string> lines = splitText(table, '\n');
    const std::vector<std::string> header = splitText(lines[0], ',');
    std::vector<std::string> fields = splitText(lines[line - 1], ',');
    const auto at = std::find(header.begin(), header.end(), column);
    // A missing column is recorded as a test failure, but the table comes back unchanged, so the
    // calling test goes on and fails on its own checks.
    EXPECT_NE(at, header.end()) << column;
    if (at == header.end()) return table;
    fields[static_cast<std::size_t>(at - header.begin())] = value;
    std::string row, out;
    // Joins the fields back with commas, placing a comma before every field after the first
    // non-empty one.
    for (const std::string& f : fields) row += (row.empty() ? "" : ",") + f;
    lines[line - 1] = row;
    // Every line gets its end back, so the result always ends with '\n' whatever the input had.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Each order is merged twice: once into study.csv and once onto standard output. Both must equal
// the unsharded table byte for byte, so the merge must put rows back in case order whatever order
// the parts are given in.
TEST_F(SweepMerge, ThePartsInAnyOrderAreTheWholeTable)
{
    const std::string whole = made("whole.csv");
    const std::vector<std::vector<std::string>> orders = {
        {"part-1.csv", "part-2.csv", "part-3.csv"},
        {"part-3.csv", "part-1.csv", "part-2.csv"},
        {"part-2.csv", "part-3.csv", "part-1.csv"},
    };
    for (const auto& order : orders) {
        TempFolder folder;
        for (const std::string& part : order) writeFile(folder / part, made(part));
        const ChildRun file = runSweep(folder.path, with(with(kStudy, {"--csv", "study.csv", "--merge"}), order));
        ASSERT_EQ(file.status, 0) << file.err;
        // Standard error is compared whole, so any other line, such as a warning, fails this
        // check.
        EXPECT_EQ(file.err, "Sweep: 12 cases merged from 3 parts\n");
        // With --csv the table goes only to the file, and standard output stays empty.
        EXPECT_EQ(file.out, "");
        EXPECT_EQ(readFile(folder / "study.csv"), whole) << order[0];
        const ChildRun out = runSweep(folder.path, with(with(kStudy, {"--merge"}), order));
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, whole) << order[0];
    }
    // One shard of one is the whole sweep.
    TempFolder folder;
    // The whole table given as one part must come back unchanged, since a sweep is also one shard
    // of one.
    writeFile(folder / "all.csv", whole);
    const ChildRun one = runSweep(folder.path, with(kStudy, {"--merge", "all.csv"}));
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, whole);
}

TEST_F(SweepMerge, PartsThatDoNotMakeTheWholeAreRefusedWithNothingWritten)
{
    const std::string part2 = made("part-2.csv");
    // The header keeps its '\n', so a header and a row can be concatenated directly.
    const std::string header = part2.substr(0, part2.find('\n') + 1);
    // Searching back from size - 2 skips the final '\n' and finds the end of the row before the
    // last one. For part-2.csv, lastRow is case 11's row with its line end.
    const std::string lastRow = part2.substr(part2.rfind('\n', part2.size() - 2) + 1);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        std::vector<std::string> parts;
        std::vector<std::string> said;
    };
    // The "beyond the grid" part is built from lastRow, which begins "11,". substr(2) drops the
    // "11" and keeps the comma, so "13" takes its place. The "empty field" part cuts just after
    // the last comma and ends the line, which empties the last column.
    const Case cases[] = {
        {"a part missing",
         {{"part-1.csv", made("part-1.csv")}, {"part-3.csv", made("part-3.csv")}},
         {"part-1.csv", "part-3.csv"},
         {"pexmoor-sweep: cases 2, 5, 8, 11 (4 cases) are missing\n"}},
        {"the last part missing",
         {{"part-1.csv", made("part-1.csv")}, {"part-2.csv", part2}},
         {"part-1.csv", "part-2.csv"},
         {"pexmoor-sweep: cases 3, 6, 9, 12 (4 cases) are missing\n"}},
        {"a part given twice",
         {{"part-1.csv", made("part-1.csv")}, {"part-2.csv", part2}, {"part-3.csv", made("part-3.csv")}},
         {"part-1.csv", "part-2.csv", "part-3.csv", "part-2.csv"},
         {"pexmoor-sweep: cases 2, 5, 8, 11 (4 cases) are given twice (case 2 in part-2.csv and in part-2.csv)\n"}},
        {"a part of another grid",
         {{"part-1.csv", made("part-1.csv")}, {"other-2.csv", made("other-2.csv")}, {"part-3.csv", made("part-3.csv")}},
         {"part-1.csv", "other-2.csv", "part-3.csv"},
         {"pexmoor-sweep: other-2.csv, line 3: case 5 is not this grid's case 5 (its inputs differ): a part of "
          "another grid\n"}},
        {"a part of a larger grid",
         {{"other-3.csv", made("other-3.csv")}},
         {"other-3.csv"},
         {"pexmoor-sweep: other-3.csv, line 3: case 6 is not this grid's case 6"}},
        {"a case beyond the grid",
         {{"part-2.csv", header + "13" + lastRow.substr(2)}},
         {"part-2.csv"},
         {"pexmoor-sweep: part-2.csv, line 2: case 13, and the grid has 12 cases: a part of another grid\n"}},
        {"a cut last line",
         {{"part-1.csv", made("part-1.csv")},
          {"part-2.csv", part2.substr(0, part2.size() - 40)},
          {"part-3.csv", made("part-3.csv")}},
         {"part-1.csv", "part-2.csv", "part-3.csv"},
         {"pexmoor-sweep: part-2.csv: its last line is cut short (no line end)\n"}},
        {"a row cut and ended",
         {{"part-1.csv", made("part-1.csv")},
          {"part-2.csv", part2.substr(0, part2.size() - 40) + "\n"},
          {"part-3.csv", made("part-3.csv")}},
         {"part-1.csv", "part-2.csv", "part-3.csv"},
         {"pexmoor-sweep: part-2.csv, line 5: ", " fields, where the header has "}},
        {"a row with an empty field",
         {{"part-2.csv", part2.substr(0, part2.rfind(',') + 1) + "\n"}},
         {"part-2.csv"},
         {"pexmoor-sweep: part-2.csv, line 5: the field 'gain2' is empty\n"}},
        {"rows out of order",
         {{"part-2.csv", header + lastRow + part2.substr(header.size())}},
         {"part-2.csv"},
         {"pexmoor-sweep: part-2.csv, line 3: case 2 after case 11: the rows are not in case order\n"}},
        {"an empty part",
         {{"part-1.csv", made("part-1.csv")}, {"empty.csv", ""}},
         {"part-1.csv", "empty.csv"},
         {"pexmoor-sweep: empty.csv: empty, not a table of the sweep\n"}},
        {"a part of a matrix-form sweep",
         {{"matrix.csv", "case,units,m11\n"}},
         {"matrix.csv"},
         {"pexmoor-sweep: matrix.csv: not a table of this sweep: its header is not the one of this command line"}},
        {"a part that is not there",
         {{"part-1.csv", made("part-1.csv")}},
         {"part-1.csv", "part-9.csv"},
         {"pexmoor-sweep: part-9.csv: cannot be read ("}},
    };
    // Each case runs once to a file and once to standard output. Neither run may leave study.csv
    // or any output behind, only the files written here.
    for (const Case& c : cases) {
        for (const bool toFile : {true, false}) {
            TempFolder folder;
            std::vector<std::string> names;
            for (const auto& [name, bytes] : c.files) {
                writeFile(folder / name, bytes);
                names.push_back(name);
            }
            std::sort(names.begin(), names.end());
            std::vector<std::string> args = with(kStudy, {"--merge"});
            if (toFile) args = with(args, {"--csv", "study.csv"});
            const ChildRun run = runSweep(folder.path, with(args, c.parts));
            // A refused merge exits with 1, while a wrong command line (see
            // WrongCommandLinesAreRefused) exits with 2.
            EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
            for (const std::string& said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("pexmoor-sweep: nothing merged\n"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "") << c.name;
            // `names` is sorted, so the list of names left in the folder is compared sorted.
            EXPECT_EQ(folder.names(), names) << c.name << ": an output left behind";
        }
    }
}

// A row whose fields are not what this sweep writes for its case is named by
// file, line and column, and nothing is merged: numbers as the table writes
// them, the grid's own fn1, fn2, dt and nt, peaks as the status has them,
// times of the case's steps, gains and meets as the peaks give them.
TEST_F(SweepMerge, DamagedRowsAreRefusedByFileLineAndColumn)
{
    // Line 3 of the second shard is case 5, ok.
    struct Case {
        // The column name as in the header; withField looks it up there.
        const char* column;
        std::string value;
        std::string said;
        // A prefix of the made files: "part" for part-k.csv, or "limit" for limit-k.csv.
        const char* parts = "part";  // or "limit", made with --limit acc2=14g
        // Options placed before --merge; they give the limits that the merge checks the meets
        // column against.
        std::vector<std::string> options = {};
    };
    const std::string part2 = made("part-2.csv");
    const Case cases[] = {
        {"disp1_max", "abc", "the field 'disp1_max' is 'abc': no number as the table writes one\n"},
        {"disp1_max", std::string("0.5\0", 4), "the field 'disp1_max' is '0.5\\x00': no number"},
        {"acc1_min", "\xff\xfe", "the field 'acc1_min' is '\\xFF\\xFE': no number"},
        {"acc2_max", "1e999", "the field 'acc2_max' is '1e999': no number"},
        {"acc2_max", "0.50", "the field 'acc2_max' is '0.50': no number"},
        {"acc2_max", "nan", "the field 'acc2_max' is 'nan' and the status 'ok': an ok case has finite peaks\n"},
        {"status", "not finite",
         "the field 'disp1_max' is '0.007947680814507477' and the status 'not finite': a case that is not ok has nan "
         "for every peak\n"},
        {"status", "refused", "the status 'refused', where this grid's case 5 is 'ok' or 'not finite'"},
        {"status", "maybe", "'maybe' is no status\n"},
        {"fn2", "71.5", "the field 'fn2' is '71.5', where this grid's case 5 has "},
        {"dt", "0.0001", "the field 'dt' is '0.0001', where this grid's case 5 has "},
        {"nt", "12", "the field 'nt' is '12', where this grid's case 5 has "},
        {"disp1_max", "-1", "the field 'disp1_max' is '-1', below the field 'disp1_min'"},
        {"acc2_max_t", "0.041690000000000005", "the field 'acc2_max_t' is '0.041690000000000005', no time of the "},
        {"acc2_max_t", "-0", "the field 'acc2_max_t' is '-0', no time of the "},
        {"gain2", "0.5", "the field 'gain2' is '0.5', where the peaks of its row give "},
        {"disp1_max", "", "the field 'disp1_max' is empty\n"},
        {"status", "", "the field 'status' is empty\n"},
        {"fn1", "", "the field 'fn1' is empty\n"},
        {"meets", "maybe", "the field 'meets' is 'maybe', not yes, no or -\n", "limit", {"--limit", "acc2=14g"}},
        {"meets",
         "-",
         "the field 'meets' is '-', where the limits of this command line give 'yes'",
         "limit",
         {"--limit", "acc2=14g"}},
        // Unchanged rows of parts made under other limits.
        {"meets",
         "yes",
         "the field 'meets' is 'yes', where the limits of this command line give 'no': a part made with other "
         "limits\n",
         "limit",
         {"--limit", "acc2=10g"}},
    };
    for (const Case& c : cases) {
        const std::string prefix = c.parts;
        const std::string second = withField(made(prefix + "-2.csv"), 3, c.column, c.value);
        for (const bool toFile : {true, false}) {
            // Names the failing case by column, value and output, since each case runs twice.
            SCOPED_TRACE(std::string(c.column) + " '" + c.value + "'" + (toFile ? " to a file" : ""));
            TempFolder folder;
            writeFile(folder / "part-1.csv", made(prefix + "-1.csv"));
            writeFile(folder / "part-2.csv", second);
            writeFile(folder / "part-3.csv", made(prefix + "-3.csv"));
            // The options come before --merge, so the parts given after it are read as parts and
            // not as option values.
            std::vector<std::string> args = with(with(kStudy, c.options), {"--merge"});
            if (toFile) args = with(args, {"--csv", "study.csv"});
            const ChildRun run = runSweep(folder.path, with(args, {"part-1.csv", "part-2.csv", "part-3.csv"}));
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find("pexmoor-sweep: part-2.csv, line 3: " + c.said), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("pexmoor-sweep: nothing merged\n"), std::string::npos) << run.err;
            EXPECT_TRUE(run.out.empty()) << "standard output written";
            // A refused merge must leave exactly the three parts, with no study.csv even when
            // --csv was given.
            EXPECT_EQ(folder.names(), (std::vector<std::string>{"part-1.csv", "part-2.csv", "part-3.csv"}));
            // The damaged part itself must be left byte for byte as written.
            EXPECT_EQ(readFile(folder / "part-2.csv"), second);
        }
    }
    // The same parts under the limits they were made with are the whole table.
    TempFolder folder;
    // The limit-k.csv parts are copied under the part-k.csv names the command below gives.
    for (const char* k : {"1", "2", "3"})
        writeFile(folder / ("part-" + std::string(k) + ".csv"), made("limit-" + std::string(k) + ".csv"));
    const ChildRun run = runSweep(
        folder.path, with(kStudy, {"--limit", "acc2=14g", "--merge", "part-1.csv", "part-2.csv", "part-3.csv"}));
    EXPECT_EQ(run.status, 0) << run.err;
    // Case 4's row ends in meets "yes" and is followed by case 5's row, so the rows came out in
    // case order with their limits checked.
    EXPECT_NE(run.out.find(",yes\n5,"), std::string::npos);
}

// 100,000 cases in two parts of 14 MB each, merged as streams: the memory of
// a few rows, not of the table. Cases of no steps cost nothing to compute.
TEST(SweepMergeMemory, DoesNotGrowWithTheCases)
{
    // The check is on the peak memory of the child, which a sanitizer's shadow memory would
    // inflate.
    if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the merge's";
    TempFolder folder;
    // Two ranges of 200 masses and 500 durations make 200 × 500 = 100,000 cases, with a negative
    // duration for every case.
    const std::vector<std::string> study = {"--m1", "1:2:200", "--k1", "1e4",   "--m2",      "1",     "--k2",
                                            "1e4",  "--zeta",  "0.05", "--dur", "-1:-2:500", "--amp", "1"};
    for (const char* shard : {"1/2", "2/2"}) {
        const ChildRun part =
            runSweep(folder.path, with(study, {"--shard", shard, "--csv", shard[0] + std::string(".csv")}));
        ASSERT_EQ(part.status, 0) << part.err;
    }
    // The parts are given in reverse order, so the merge must interleave the two streams by case
    // number and not append one file after the other.
    const ChildRun merged = runSweep(folder.path, with(study, {"--merge", "2.csv", "1.csv", "--csv", "all.csv"}));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "Sweep: 100000 cases merged from 2 parts\n");
    // Output over 25 MB against a peak under 12 × 1024 kB (12 MiB) shows the table was streamed,
    // not held in memory.
    EXPECT_GT(fs::file_size(folder / "all.csv"), 25'000'000u);
    // A zero peak would mean no measure was taken, so the bound below would prove nothing.
    EXPECT_GT(merged.peakKilobytes, 0);
    EXPECT_LT(merged.peakKilobytes, 12 * 1024);
}

// Each command line is refused before any part is read or any output is written.
TEST_F(SweepMerge, WrongCommandLinesAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {with(kStudy, {"--merge"}), "--merge needs the parts"},
        {with(kStudy, {"--merge", "part-1.csv", "-o", "p.svg"}), "-o with --merge"},
        {with(kStudy, {"--merge", "part-1.csv", "--shard", "1/3"}), "--shard with --merge"},
        {with(kStudy, {"part-1.csv"}), "unexpected argument 'part-1.csv'"},
        {with(kStudy, {"--merge", "part-1.csv", "--merge"}), "--merge given twice"},
        {with(kStudy, {"--merge", "part-1.csv", "--csv", "part-1.csv"}), "part-1.csv"},
        {with(kStudy, {"--merge", "part-1.csv", "--report", "r.html"}),
         "pexmoor-sweep: --report with --merge: the merge writes no report\n"},
        {with(kStudy, {"--merge", "part-1.csv", "--title", "T"}),
         "pexmoor-sweep: --title with --merge: the merge draws no picture\n"},
        {with(kStudy, {"--merge", "part-1.csv", "--names", "a,b"}),
         "pexmoor-sweep: --names with --merge: the merge draws no picture\n"},
        {with(kStudy, {"--merge", "part-1.csv", "--until", "1"}),
         "pexmoor-sweep: --until with --merge: the merge draws no picture\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The part is written fresh for each case, so the check that it is unchanged holds for
        // each command line on its own.
        writeFile(folder / "part-1.csv", made("part-1.csv"));
        const ChildRun run = runSweep(folder.path, c.args);
        // Status 2 marks a refused command line, as against 1 for parts that cannot be merged.
        EXPECT_EQ(run.status, 2) << c.said << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // Only the given part may remain; a refused --csv, -o or --report target must not be
        // created.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"part-1.csv"});
        EXPECT_EQ(readFile(folder / "part-1.csv"), made("part-1.csv"));
    }
}

}  // namespace
}  // namespace pexmoor::sweep::testing
