// The values an option of the sweep takes: numbers as the dialogue reads
// them, with their suffixes, lists, and ranges whose ends are exact and whose
// values are the same on every platform.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "study/spacing.h"
#include "study/values.h"

namespace pexmoor::sweep {
namespace {

using namespace pexmoor::study;

std::vector<double> valuesOf(const std::string& text, Suffix suffix = Suffix::None, double gravity = 1.0)
{
    Values v;
    std::string why;
    EXPECT_TRUE(v.parse(text, suffix, why)) << text << ": " << why;
    EXPECT_TRUE(v.resolve(gravity, why)) << text << ": " << why;
    std::vector<double> list;
    for (std::uint64_t k = 0; k < v.size(); ++k) list.push_back(v.at(k));
    return list;
}

TEST(SweepValues, NumbersReadAsTheDialogueReadsThem)
{
    struct Case {
        const char* text;
        Suffix suffix;
        double value;
    };
    const Case cases[] = {
        {"2", Suffix::None, 2.0},
        {"-2000", Suffix::None, -2000.0},
        {"+.5", Suffix::None, 0.5},
        {"5.", Suffix::None, 5.0},
        {"1.5e-3", Suffix::None, 0.0015},
        {"20000E1", Suffix::None, 200000.0},
        // milliseconds: the decimal times 10^-3, rounded once
        {"11ms", Suffix::Milliseconds, 0.011},
        {"0.3ms", Suffix::Milliseconds, 0.0003},
        {"6.1ms", Suffix::Milliseconds, 0.0061},  // 6.1 / 1000 is 0.0060999999999999995
        {"1.1e1ms", Suffix::Milliseconds, 0.011},
        {"11", Suffix::Milliseconds, 11.0},
        // below the doubles: the nearest tiny value, or a zero of its sign
        {"3e-324", Suffix::None, 5e-324},
        {"1e-400", Suffix::None, 0.0},
        {"-1e-400", Suffix::None, -0.0},
        {"0.0001e-320", Suffix::None, 0.0},
        {"2e-321ms", Suffix::Milliseconds, 0.0},
    };
    for (const Case& c : cases) {
        Written w;
        std::string why;
        ASSERT_TRUE(parseNumber(c.text, c.suffix, w, why)) << c.text << ": " << why;
        EXPECT_EQ(w.value, c.value) << c.text;
        EXPECT_EQ(std::signbit(w.value), std::signbit(c.value)) << c.text;
    }
}

TEST(SweepValues, AmplitudesInGBecomeMetricWithOneMultiplication)
{
    EXPECT_EQ(valuesOf("20g", Suffix::Gravity, 9.80665), std::vector<double>{20.0 * 9.80665});
    EXPECT_EQ(valuesOf("20G,9.81", Suffix::Gravity, 9.80665), (std::vector<double>{20.0 * 9.80665, 9.81}));
    // English: the value is pexmoor's G as it stands.
    EXPECT_EQ(valuesOf("20g", Suffix::Gravity, 1.0), std::vector<double>{20.0});
    // The ends of a range are converted, then spaced.
    EXPECT_EQ(valuesOf("1g:3g:3", Suffix::Gravity, 9.80665),
              (std::vector<double>{9.80665, 9.80665 + (3 * 9.80665 - 9.80665) * 1 / 2, 3 * 9.80665}));
}

TEST(SweepValues, MalformedTextIsRefusedWithAReason)
{
    struct Case {
        const char* text;
        Suffix suffix;
        const char* reason;
    };
    const Case cases[] = {
        {"", Suffix::None, "not a number"},
        {"abc", Suffix::None, "not a number"},
        {"1e", Suffix::None, "not a number"},
        {".", Suffix::None, "not a number"},
        {"inf", Suffix::None, "not a number"},
        {"nan", Suffix::None, "not a number"},
        {"0x10", Suffix::None, "not a number"},
        {"1 ", Suffix::None, "not a number"},
        {"11ms", Suffix::None, "not a number"},  // ms belongs to the duration
        {"20g", Suffix::Milliseconds, "not a number"},
        {"ms", Suffix::Milliseconds, "not a number"},
        {"1e999", Suffix::None, "beyond the range"},
        {"-1e999", Suffix::None, "beyond the range"},
        {"1000e306", Suffix::None, "beyond the range"},
        {"1,,2", Suffix::None, "not a number"},
        {"1,2,", Suffix::None, "not a number"},
        {"1:2", Suffix::None, "a range is"},
        {"1:2:3:4:5", Suffix::None, "a range is"},
        {"1:2:3:lin", Suffix::None, "a range is"},
        {"1:2:x", Suffix::None, "not a whole number"},
        {"1:2:2.0", Suffix::None, "not a whole number"},
        {"1:2:-1", Suffix::None, "not a whole number"},
        {"1:2:0", Suffix::None, "count must be 1 or more"},
        // A count beyond what any machine computes is said as given, not wrapped.
        {"1:2:18446744073709551616", Suffix::None, "the count 18446744073709551616 is too large"},
        {"1:2:1000000000001", Suffix::None, "the count 1000000000001 is too large"},
        {"0:2:3:log", Suffix::None, "above 0"},
        {"-1:2:3:log", Suffix::None, "above 0"},
        {"1:-2:3:log", Suffix::None, "above 0"},
        {"1:2:1", Suffix::None, nullptr},  // resolved: one value, two ends
        {"1:2:1:log", Suffix::None, nullptr},
        {"1:1.0000000000000002:1", Suffix::None, nullptr},
    };
    for (const Case& c : cases) {
        Values v;
        std::string why;
        const bool parsed = v.parse(c.text, c.suffix, why);
        if (c.reason == nullptr) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_FALSE(v.resolve(1.0, why)) << c.text;
            EXPECT_NE(why.find("one value needs equal ends"), std::string::npos) << c.text << ": " << why;
            continue;
        }
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    }
}

TEST(SweepValues, ListsAndRangesInOrderWithExactEnds)
{
    struct Case {
        const char* text;
        Suffix suffix;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"3,1,2", Suffix::None, {3, 1, 2}},
        {"0:1:5", Suffix::None, {0, 0.25, 0.5, 0.75, 1}},
        {"1:0:3", Suffix::None, {1, 0.5, 0}},
        {"7:7:1", Suffix::None, {7}},
        {"7:7:1:log", Suffix::None, {7}},
        {"-1e308:1e308:3", Suffix::None, {-1e308, 0, 1e308}},
        {"2ms:50ms:2", Suffix::Milliseconds, {0.002, 0.05}},
        // each value correctly rounded: exact powers are exact
        {"1:1024:11:log", Suffix::None, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}},
        {"1:1e6:7:log", Suffix::None, {1, 10, 100, 1000, 10000, 100000, 1000000}},
        {"1e6:1:7:log", Suffix::None, {1000000, 100000, 10000, 1000, 100, 10, 1}},
        {"1e-300:1e300:3:log", Suffix::None, {1e-300, 1, 1e300}},
        {"0.001:1000:3:log", Suffix::None, {0.001, 1, 1000}},
        // a list of values and ranges, in the order written
        {"1e5:1.3e5:4,4e5:4e6:2:log,20000", Suffix::None, {1e5, 1.1e5, 1.2e5, 1.3e5, 4e5, 4e6, 20000}},
        {"5,0:1:3,2ms:4ms:2", Suffix::Milliseconds, {5, 0, 0.5, 1, 0.002, 0.004}},
    };
    for (const Case& c : cases) EXPECT_EQ(valuesOf(c.text, c.suffix), c.values) << c.text;
    // A design curve's axis is logarithmic for a :log range with values
    // above 0 beside it, and for nothing else.
    const std::pair<const char*, bool> axes[] = {
        {"1:100:3:log", true},    {"1:100:3:log,500", true}, {"1:100:3:log,1:2:3", false},
        {"1:100:3:log,0", false}, {"1,10,100", false},       {"1:100:3", false},
    };
    for (const auto& [text, logarithmic] : axes) {
        Values v;
        std::string why;
        ASSERT_TRUE(v.parse(text, Suffix::None, why)) << why;
        ASSERT_TRUE(v.resolve(1.0, why)) << why;
        EXPECT_EQ(v.logarithmic(), logarithmic) << text;
    }
    // One value: the ends are compared once converted.
    EXPECT_EQ(valuesOf("1g:9.80665:1", Suffix::Gravity, 9.80665), std::vector<double>{9.80665});

    // The ends are the values given, whatever the spacing rounds to.
    for (const char* text :
         {"0.3:0.9:7", "0.3:0.9:7:log", "20000:200000:7:log", "1e-5:3.3:1000:log", "-0.3:0.1:3001"}) {
        const std::vector<double> v = valuesOf(text);
        Values given;
        std::string why;
        ASSERT_TRUE(given.parse(text, Suffix::None, why));
        const std::string s(text);
        EXPECT_EQ(v.front(), std::stod(s.substr(0, s.find(':')))) << text;
        EXPECT_EQ(v.back(), std::stod(s.substr(s.find(':') + 1))) << text;
    }
}

// Geometric values against the nearest doubles to the exact values, worked
// out beforehand to 60 digits.
TEST(SweepValues, GeometricValuesAreTheNearestDoubles)
{
    struct Case {
        double from, to;
        std::uint64_t count, k;
        double nearest;
    };
    const Case cases[] = {
        {1, 10, 3, 1, 3.1622776601683795},
        {20000, 200000, 7, 1, 29355.985352441392},
        {20000, 200000, 7, 2, 43088.69380063767},
        {20000, 200000, 7, 3, 63245.553203367585},
        {20000, 200000, 7, 4, 92831.77667225558},
        {20000, 200000, 7, 5, 136258.41381159227},
        {1e-3, 7.5, 101, 1, 0.0010933283578769039},
        {1e-3, 7.5, 101, 2, 0.001195366898137807},
        {1e-3, 7.5, 101, 33, 0.019000726947761934},
        {1e-3, 7.5, 101, 50, 0.08660254037844387},
        {1e-3, 7.5, 101, 99, 6.859787314548384},
        {3, 2, 13, 1, 2.900327117181199},
        {3, 2, 13, 2, 2.8039657955522013},
        {3, 2, 13, 4, 2.6207413942088964},
        {3, 2, 13, 6, 2.449489742783178},
        {3, 2, 13, 11, 2.068732166263833},
        {1e-200, 1e200, 41, 1, 1e-190},
        {1e-200, 1e200, 41, 13, 1e-70},
        {1e-200, 1e200, 41, 20, 1.0},
        {1e-200, 1e200, 41, 39, 9.999999999999999e+189},  // the ends are not exact powers
        {0.37, 5.1e8, 1000, 1, 0.3778768105298504},
        {0.37, 5.1e8, 1000, 2, 0.38592130793570933},
        {0.37, 5.1e8, 1000, 333, 411.7730078358171},
        {0.37, 5.1e8, 1000, 500, 13882.261104381509},
        {0.37, 5.1e8, 1000, 998, 499369092.6294447},
        // into the subnormals, where the double-double value lies near a
        // point halfway between two of them
        {5e-324, 1e-308, 24, 22, 2.16029159720165e-309},
        {5e-324, 1e-308, 33, 29, 3.67318085093995e-310},
        {5e-324, 1e-308, 53, 51, 5.07749734445943e-309},
        {5e-324, 1e-308, 24, 2, 1.04e-322},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometricValue(c.from, c.to, c.count, c.k), c.nearest)
            << c.from << ":" << c.to << ":" << c.count << ":log, value " << c.k;
    }
}

TEST(SweepValues, LinearValuesFollowTheFormulaWithTheLastEndSet)
{
    for (std::uint64_t k = 1; k < 6; ++k) {
        const double expected = 0.3 + ((0.9 - 0.3) * static_cast<double>(k)) / 6.0;
        EXPECT_EQ(linearValue(0.3, 0.9, 7, k), expected) << k;
    }
    // The formula gives 0.9000000000000001 for the last.
    EXPECT_NE(0.3 + ((0.9 - 0.3) * 6.0) / 6.0, 0.9);
    EXPECT_EQ(linearValue(0.3, 0.9, 7, 6), 0.9);
    EXPECT_EQ(linearValue(-0.3, 0.1, 3001, 3000), 0.1);
}

// Near the largest doubles the span, or its product with k, overflows; the
// values stay finite, in order and between the ends.
TEST(SweepValues, LinearValuesWithFiniteEndsAreFiniteAndBetweenThem)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        std::vector<double> values;  // empty: checked for order only
    };
    const Case cases[] = {
        {"0:1.7e308:4", {0, 1.7e308 / 3, 1.7e308 / 3 * 2, 1.7e308}},
        {"1.7e308:0:3", {1.7e308, 0.85e308, 0}},
        {"-1.7976931348623157e308:1.7976931348623157e308:3", {-kMax, 0, kMax}},
        {"1.7976931348623157e308:-1.7976931348623157e308:1001", {}},
        {"-1e308:1.7976931348623157e308:100", {}},
        {"1.7e308:1.7976931348623157e308:2000", {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> v = valuesOf(c.text);
        if (!c.values.empty()) {
            EXPECT_EQ(v, c.values) << c.text;
        }
        const bool up = v.back() > v.front();
        for (std::size_t k = 0; k < v.size(); ++k) {
            ASSERT_TRUE(std::isfinite(v[k])) << c.text << ", value " << k;
            ASSERT_LE(std::min(v.front(), v.back()), v[k]) << c.text << ", value " << k;
            ASSERT_LE(v[k], std::max(v.front(), v.back())) << c.text << ", value " << k;
            if (k > 0) {
                ASSERT_TRUE(up ? v[k - 1] <= v[k] : v[k - 1] >= v[k]) << c.text << ", value " << k;
            }
        }
    }
}

TEST(SweepValues, LongRangesAreWorkedOutValueByValue)
{
    Values v;
    std::string why;
    ASSERT_TRUE(v.parse("1:100000000:100000000", Suffix::None, why));
    ASSERT_TRUE(v.resolve(1.0, why));
    EXPECT_EQ(v.size(), 100000000u);
    EXPECT_EQ(v.at(0), 1.0);
    EXPECT_EQ(v.at(41), 42.0);
    EXPECT_EQ(v.at(99999999), 1e8);
    ASSERT_TRUE(v.parse("1:1e8:100000001:log", Suffix::None, why));
    ASSERT_TRUE(v.resolve(1.0, why));
    EXPECT_EQ(v.at(12500000), 10.0);
    EXPECT_EQ(v.at(100000000), 1e8);
    // A long list finds each value in its element.
    ASSERT_TRUE(v.parse("-5,1:100000:100000,7,2:8:4:log", Suffix::None, why));
    ASSERT_TRUE(v.resolve(1.0, why));
    EXPECT_EQ(v.size(), 100006u);
    EXPECT_EQ(v.at(0), -5.0);
    EXPECT_EQ(v.at(1), 1.0);
    EXPECT_EQ(v.at(100000), 100000.0);
    EXPECT_EQ(v.at(100001), 7.0);
    EXPECT_EQ(v.at(100002), 2.0);
    EXPECT_EQ(v.at(100005), 8.0);
}

}  // namespace
}  // namespace pexmoor::sweep
