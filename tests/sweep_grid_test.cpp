// The sweep's command line and its grid of cases: which options it takes,
// what it refuses and why, the order and number of the cases, and shards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/grid.h"
#include "sweep/options.h"
#include "sweep_argv.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::study;
using testing::join;
using testing::parse;

// The chain form with one value for each option; the tests add or drop options around it.
const std::vector<std::string> kChain = {"--m1", "40", "--k1", "400000", "--m2", "12", "--k2", "20000"};
const std::vector<std::string> kRest = {"--zeta", "0.05", "--dur", "11ms", "--amp", "20g"};

// Durations such as 11ms are read in seconds, and in metric 20g becomes 20 times standard gravity.
// The matrix form accepts both --m11=200 and a value as the next word, and under --english an
// amplitude in g stays a number of G.
TEST(SweepOptions, BothFormsAndTheirUnits)
{
    SweepOptions o;
    std::string message;
    ASSERT_TRUE(parse(join(kChain, kRest), o, message)) << message;
    EXPECT_TRUE(o.chain);
    EXPECT_EQ(o.units, kMetric);
    EXPECT_EQ(o.values[kDur].at(0), 0.011);
    EXPECT_EQ(o.values[kAmp].at(0), 20.0 * kStandardGravity);
    EXPECT_GE(o.threads, 1u);

    SweepOptions e;
    ASSERT_TRUE(
        parse({"--english", "--m11=200", "--m12",     "0",       "--m22",   "50",      "--k11", "7000",  "--k12",
               "-2000",     "--k22",     "2000",      "--zeta1", "0.05",    "--zeta2", "0.02",  "--dur", "0.011",
               "--amp",     "30g",       "--threads", "3",       "--shard", "2/5",     "--csv", "t.csv"},
              e, message))
        << message;
    EXPECT_FALSE(e.chain);
    EXPECT_EQ(e.units, kEnglish);
    EXPECT_EQ(e.values[kM11].at(0), 200.0);
    EXPECT_EQ(e.values[kK12].at(0), -2000.0);
    EXPECT_EQ(e.values[kAmp].at(0), 30.0);  // G as pexmoor takes it
    EXPECT_EQ(e.values[kZeta2].at(0), 0.02);
    EXPECT_EQ(e.threads, 3u);
    EXPECT_EQ(e.shard, 2u);
    EXPECT_EQ(e.shards, 5u);
    EXPECT_EQ(e.csv, "t.csv");
}

TEST(SweepOptions, WrongCommandLinesNameTheOptionAndTheText)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<std::string> matrix = {"--m11", "1", "--m12", "0",  "--m22", "1",
                                             "--k11", "2", "--k12", "-1", "--k22", "1"};
    // The row with --m1 4o also gives --m1 a second time, and the row with --k1 1:2:0 lacks most
    // of the model, yet both expect the value's own message: a bad value is reported ahead of the
    // duplicate and missing options.
    const Case cases[] = {
        {join(join(kChain, kRest), {"--frequency", "3"}), "unknown option --frequency"},
        {join(join(kChain, kRest), {"stray"}), "unexpected argument 'stray'"},
        {join(kChain, {"--zeta", "0.05", "--dur", "11ms", "--amp"}), "--amp needs a value"},
        {join(join(kChain, kRest), {"--k2", "3"}), "--k2 given twice"},
        {join({"--m1", "4o"}, join(kChain, kRest)), "--m1 4o: '4o' is not a number"},
        {join({"--k1", "1:2:0"}, kRest), "--k1 1:2:0: the count must be 1 or more"},
        {join({"--k1", "0:5:3:log", "--m1", "40"}, kRest), "--k1 0:5:3:log: the ends of a :log range must be above 0"},
        {join(join(kChain, kRest), {"--m11", "3"}), "both model forms given (--m1 of the chain form, --m11"},
        {kRest, "no model given"},
        {join({"--m1", "40", "--k1", "400000", "--m2", "12"}, kRest), "--k2 is missing: the chain form needs"},
        {join({"--m11", "1", "--m12", "0"}, kRest), "--m22 is missing: the matrix form needs"},
        {join(kChain, {"--dur", "11ms", "--amp", "20g"}), "--zeta is missing"},
        {join(kChain, {"--zeta1", "0.05", "--dur", "11ms", "--amp", "20g"}), "--zeta2 is missing"},
        {join(join(kChain, kRest), {"--zeta2", "0.05"}), "both --zeta and --zeta2 given"},
        {join(kChain, {"--zeta", "0.05", "--amp", "20g"}), "--dur is missing"},
        {join(kChain, {"--zeta", "0.05", "--dur", "1"}), "--amp is missing"},
        {join(join(matrix, kRest), {"--english", "--metric"}), "both --english and --metric given"},
        {join(join(kChain, kRest), {"--shard", "0/3"}), "--shard 0/3: give K/N with K from 1 to N"},
        {join(join(kChain, kRest), {"--shard", "4/3"}), "--shard 4/3"},
        {join(join(kChain, kRest), {"--shard", "3"}), "--shard 3"},
        {join(join(kChain, kRest), {"--threads", "0"}), "--threads 0: a whole number from 1"},
        {join(join(kChain, kRest), {"--until", "0.1"}), "--until changes the picture only"},
        {join(join(kChain, kRest), {"-o", "p.svg", "--until", "-1"}), "--until -1: must be above 0"},
        {join(join(kChain, kRest), {"-o", "p.svg", "--names", "box"}), "--names box: give two names"},
        {join(join(kChain, kRest), {"--csv", ""}), "--csv: the file name is empty"},
        {join(join(kChain, kRest), {"--english=1"}), "--english takes no value"},
    };
    for (const Case& c : cases) {
        SweepOptions o;
        std::string message, line;
        // The arguments are joined with spaces only to show the command line in a failure.
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_FALSE(parse(c.args, o, message)) << line;
        EXPECT_NE(message.find(c.message), std::string::npos) << line << "\n  said: " << message;
    }
}

// The values of the varied parameters in each case, in case order.
std::vector<std::vector<double>> casesOf(const std::vector<std::string>& args, std::vector<Parameter> shown)
{
    SweepOptions o;
    std::string message;
    EXPECT_TRUE(parse(args, o, message)) << message;
    Grid grid;
    EXPECT_TRUE(grid.build(o, message)) << message;
    std::vector<std::vector<double>> list;
    for (std::uint64_t c = 1; c <= grid.cases(); ++c) {
        const CaseInputs in = grid.inputs(c);
        EXPECT_EQ(in.number, c);
        std::vector<double> row;
        for (Parameter p : shown) {
            row.push_back(p == kK1 ? in.k1 : p == kK2 ? in.k2 : p == kDur ? in.dur : p == kZeta ? in.zeta1 : in.amp);
        }
        list.push_back(row);
    }
    return list;
}

// The cases run like nested loops in the order the varied options appear: the first varied option
// is the outermost and the last changes fastest. With k1 = 1,2 and k2 = 10:30:3 that gives six
// cases, from (1, 10) through (1, 30) and then (2, 10) through (2, 30).
TEST(SweepGrid, CasesInCommandLineOrderTheLastVariedFastest)
{
    // k1 stands before k2: k2 changes fastest.
    EXPECT_EQ(casesOf({"--m1", "1", "--k1", "1,2", "--m2", "1", "--k2", "10:30:3", "--zeta", "0.05", "--dur", "1",
                       "--amp", "1"},
                      {kK1, kK2}),
              (std::vector<std::vector<double>>{{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}}));
    // The same values, k2 first: k1 changes fastest.
    EXPECT_EQ(casesOf({"--k2", "10:30:3", "--m1", "1", "--k1", "1,2", "--m2", "1", "--zeta", "0.05", "--dur", "1",
                       "--amp", "1"},
                      {kK1, kK2}),
              (std::vector<std::vector<double>>{{1, 10}, {2, 10}, {1, 20}, {2, 20}, {1, 30}, {2, 30}}));
    // Three varied options, an unvaried one between them; --zeta sets both modes.
    const auto three = casesOf({"--dur", "1ms:4ms:2:log", "--m1", "1", "--k1", "5", "--zeta", "0.01,0.1", "--m2", "1",
                                "--k2", "3", "--amp", "1g,2g", "--english"},
                               {kDur, kZeta, kAmp});
    // 1ms:4ms:2:log has only its two ends, 0.001 and 0.004. Under --english, 1g and 2g stay 1 and
    // 2. Dur is the outermost loop, then zeta, with amp changing fastest.
    EXPECT_EQ(three, (std::vector<std::vector<double>>{{0.001, 0.01, 1},
                                                       {0.001, 0.01, 2},
                                                       {0.001, 0.1, 1},
                                                       {0.001, 0.1, 2},
                                                       {0.004, 0.01, 1},
                                                       {0.004, 0.01, 2},
                                                       {0.004, 0.1, 1},
                                                       {0.004, 0.1, 2}}));
}

// The limit is 100,000,000 cases. 10,000 by 10,000 is exactly the limit and is accepted, and
// 10,000 by 10,001 is one row past it. A single count of 99,999,999,999 is over the limit on its
// own. 2^32 by 2^32 is 2^64, which wraps to 0 in 64 bits, so the build must refuse it rather than
// count the wrapped product.
TEST(SweepGrid, CountsUpToTheLimit)
{
    struct Case {
        const char* k1;
        const char* k2;
        std::uint64_t cases;  // 0: refused
    };
    const Case cases[] = {
        {"1", "2", 1},
        {"1,2,3", "4", 3},
        {"1:2:10000", "1:2:10000", 100'000'000},
        {"1:2:10000", "1:2:10001", 0},
        {"1:2:99999999999", "1", 0},
        {"1:2:4294967296", "1:2:4294967296", 0},  // a product beyond 64 bits
    };
    for (const Case& c : cases) {
        SweepOptions o;
        std::string message;
        ASSERT_TRUE(
            parse({"--m1", "1", "--k1", c.k1, "--m2", "1", "--k2", c.k2, "--zeta", "0", "--dur", "1", "--amp", "1"}, o,
                  message))
            << message;
        Grid grid;
        EXPECT_EQ(grid.build(o, message), c.cases != 0) << c.k1 << " by " << c.k2;
        if (c.cases != 0) {
            EXPECT_EQ(grid.cases(), c.cases) << c.k1 << " by " << c.k2;
        } else {
            EXPECT_NE(message.find("more than 100000000 cases"), std::string::npos) << message;
        }
    }
}

// Shard k of n owns the case numbers k, k + n, k + 2n and so on up to the case count. count(cases)
// is how many it owns, and caseNumber(j) is its j-th from 0. For shard 2/3 of 10 that gives 2, 5
// and 8. Shard 5/7 of 4 starts beyond the last case and owns none.
TEST(SweepGrid, ShardsTakeEveryNthCaseWithTheirNumbers)
{
    struct Case {
        Shard shard;
        std::uint64_t cases;
        std::vector<std::uint64_t> numbers;
    };
    const Case cases[] = {
        {{1, 1}, 4, {1, 2, 3, 4}}, {{1, 3}, 10, {1, 4, 7, 10}},
        {{2, 3}, 10, {2, 5, 8}},   {{3, 3}, 10, {3, 6, 9}},
        {{5, 7}, 4, {}},           {{4, 4}, 4, {4}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint64_t> numbers;
        for (std::uint64_t j = 0; j < c.shard.count(c.cases); ++j) numbers.push_back(c.shard.caseNumber(j));
        EXPECT_EQ(numbers, c.numbers) << c.shard.k << "/" << c.shard.n << " of " << c.cases;
    }
}

}  // namespace
}  // namespace pexmoor::sweep
