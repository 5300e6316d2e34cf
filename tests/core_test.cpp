// The physics core as other tools call it: values in, values out, on any
// thread, with the peaks pexmoor's own files show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/peaks.h"
#include "numeric/number_format.h"
#include "record/formats.h"
#include "record/history_file.h"
#include "run_harness.h"

namespace pexmoor::testing {
namespace {

// A system as the dialogue takes it, converted as the dialogue converts it.
System systemFromAnswers(UnitSystem units, double m11, double m12, double m22, double k11, double k12, double k22,
                         double damp1, double damp2, double dur, double amp)
{
    System s;
    s.M.v[0][0] = storedMass(m11, units);
    s.M.v[0][1] = s.M.v[1][0] = storedMass(m12, units);
    s.M.v[1][1] = storedMass(m22, units);
    s.K.v[0][0] = k11;
    s.K.v[0][1] = s.K.v[1][0] = k12;
    s.K.v[1][1] = k22;
    s.damp[0] = damp1;
    s.damp[1] = damp2;
    s.dur = dur;
    s.amp = storedAmplitude(amp, units);
    s.gravityFactor = gravityFactorOf(units);
    return s;
}

// Every line of both time-history files, as pexmoor's writer renders them.
std::string historyText(const System& system)
{
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    Stepper r = startResponse(system, modes, grid);
    std::string text;
    char line[2 * kHistoryLineRoom];
    for (std::int32_t i = 0; i < grid.nt; ++i) {
        const Step step = responseAt(r, i);
        const TimeText t = timeText(step.t);
        char* end = historyLine(line, t, step.displacement[0], step.displacement[1]);
        end = historyLine(end, t, step.acceleration[0], step.acceleration[1]);
        text.append(line, static_cast<std::size_t>(end - line));
    }
    return text;
}

TEST(Core, TwoSystemsOnTwoThreadsGiveWhatEachGivesAlone)
{
    const System systems[2] = {
        systemFromAnswers(2, 1, 0, 1, 2, -1, 1, 0.05, 0.05, 1.0, 1.0),
        systemFromAnswers(1, 200, 30, 50, 7000, -2000, 2000, 0.02, 0.08, 0.011, 30),
    };
    const std::string alone[2] = {historyText(systems[0]), historyText(systems[1])};
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 3; ++round) {
        std::string together[2];
        std::thread first([&] { together[0] = historyText(systems[0]); });
        std::thread second([&] { together[1] = historyText(systems[1]); });
        first.join();
        second.join();
        EXPECT_TRUE(together[0] == alone[0]) << "round " << round;
        EXPECT_TRUE(together[1] == alone[1]) << "round " << round;
    }
}

TEST(Core, ChainGivesTheMatricesOfTwoMassesOnTwoSprings)
{
    Matrix2 M, K;
    chainMatrices({12.0, 400000.0, 40.0, 20000.0}, M, K);
    const double expectedM[2][2] = {{12.0, 0.0}, {0.0, 40.0}};
    const double expectedK[2][2] = {{420000.0, -20000.0}, {-20000.0, 20000.0}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(M.v[i][j].value, expectedM[i][j]) << i << j;
            EXPECT_EQ(K.v[i][j].value, expectedK[i][j]) << i << j;
        }
    }
}

// A column of a history file: its values as written and the line of each.
struct WrittenColumn {
    std::vector<std::string> text;  // the %10.4e field of every line
};

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const std::size_t end = line.find_first_of(" \t", at);
        if (at < line.size()) fields.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return fields;
}

std::string rendered(Real value)
{
    char text[kMaxNumberText];
    return std::string(text, renderExponent(text, value.value, kValueWidth, kValuePrecision));
}

// The core's peaks of each mass, rendered as the files render values, are
// the extremes the files show; the time of a peak is the time of a line that
// shows that extreme. The deflection is the difference of the same steps'
// displacements.
TEST(Core, PeaksAreTheExtremesOfPexmoorsFiles)
{
    struct Case {
        const char* name;
        const char* answers;
        bool finite;
    };
    const Case cases[] = {
        {"metric worked example", "2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0", true},
        {"English box on a shelf", "1 200 0 50 7000 -2000 2000 0.05 0.05 0.011 30", true},
        {"off-diagonal mass", "2 2 0.4 1 300 -100 100 0.03 0.06 0.05 9.81", true},
        {"pulse ending between steps", "2 1 0 1 2 -1 1 0.05 0.05 0.9 1.0", true},
        {"not-a-number record", "2 1 0 1 2 -1 1 1 0.05 1.0 1.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runInProcess(std::string(c.answers) + "\n");
        const RunState& s = *run->state;
        const Modes modes{s.frequencies, s.shapes, s.participation};
        const Peaks peaks = responsePeaks(systemOf(s), modes, s.grid);

        const std::vector<std::string> lines[2] = {splitLines(run->displacement), splitLines(run->acceleration)};
        ASSERT_EQ(lines[0].size(), static_cast<std::size_t>(s.grid.nt));
        const struct {
            Quantity quantity;
            int file, column;
        } columns[] = {{kDisplacement1, 0, 1}, {kDisplacement2, 0, 2}, {kAcceleration1, 1, 1}, {kAcceleration2, 1, 2}};
        for (const auto& col : columns) {
            SCOPED_TRACE(col.quantity);
            const QuantityPeaks& p = peaks.quantity[col.quantity];
            if (!c.finite) {
                EXPECT_FALSE(p.anyFinite);
                EXPECT_EQ(p.nonFiniteFrom, 0);
                continue;
            }
            ASSERT_TRUE(p.anyFinite);
            EXPECT_EQ(p.nonFiniteFrom, -1);
            // The extremes of the written column, read back as numbers.
            double largest = 0.0, smallest = 0.0;
            std::string largestText, smallestText;
            for (std::size_t i = 0; i < lines[col.file].size(); ++i) {
                const std::string field = fieldsOf(lines[col.file][i])[static_cast<std::size_t>(col.column)];
                const double v = std::strtod(field.c_str(), nullptr);
                if (i == 0 || v > largest) largest = v, largestText = field;
                if (i == 0 || v < smallest) smallest = v, smallestText = field;
            }
            EXPECT_EQ(rendered(p.largest.value), largestText);
            EXPECT_EQ(rendered(p.smallest.value), smallestText);
            // The line of the peak's step shows the same extreme.
            const auto at = [&](std::int32_t step) {
                return fieldsOf(lines[col.file][static_cast<std::size_t>(step)])[static_cast<std::size_t>(col.column)];
            };
            EXPECT_EQ(at(p.largest.step), largestText);
            EXPECT_EQ(at(p.smallest.step), smallestText);
        }
        if (!c.finite) continue;
        // The deflection against the difference of the same steps' values.
        Stepper r = startResponse(systemOf(s), modes, s.grid);
        Real largest, smallest;
        for (std::int32_t i = 0; i < s.grid.nt; ++i) {
            const Step step = responseAt(r, i);
            const Real d = step.displacement[1] - step.displacement[0];
            if (i == 0 || d > largest) largest = d;
            if (i == 0 || d < smallest) smallest = d;
        }
        EXPECT_EQ(peaks.quantity[kDeflection].largest.value.value, largest.value);
        EXPECT_EQ(peaks.quantity[kDeflection].smallest.value.value, smallest.value);
    }
}

// A record of two billion steps stops within a second of being asked to,
// whichever way its peaks are found, and says that its peaks are incomplete.
TEST(Core, ALongRecordStopsSoonAfterItIsAsked)
{
    // A pulse of 60 ns takes 50 steps, and the record ten periods of mode 1:
    // 1.8e9 steps.
    const System system = systemFromAnswers(2, 40, 0, 12, 450000, -50000, 50000, 0.05, 0.05, 6e-8, 196.133);
    const Modes modes = analyseModes(system.M, system.K);
    const TimeGrid grid = timeGrid(modes.frequencies, system.dur);
    ASSERT_FALSE(grid.tooLong);
    ASSERT_GT(grid.nt, 1'000'000'000);
    for (const bool recurrence : {true, false}) {
        SCOPED_TRACE(recurrence ? "by recurrence" : "closed form at every step");
        StopFlag stop{false};
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const Peaks peaks = recurrence ? responsePeaks(system, modes, grid, nullptr, &stop)
                                       : closedFormPeaks(system, modes, grid, &stop);
        const auto took = std::chrono::steady_clock::now() - start;
        asker.join();
        EXPECT_TRUE(peaks.stopped);
        EXPECT_LT(took, std::chrono::seconds(1));
    }
}

}  // namespace
}  // namespace pexmoor::testing
