// The studio's stand-ins for std::to_chars and std::from_chars of a double
// (for a C++ library that lacks them) against the real ones: the same text
// and the same reading, byte for byte, wherever the table, the answer and the
// options meet doubles.
#include "studio/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using pexmoor::studio::readText;
using pexmoor::studio::shortestText;

std::string realText(double v)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string standInText(double v)
{
    char text[64];
    const std::to_chars_result r = shortestText(text, text + sizeof text, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
}

void expectSameReading(std::string_view text)
{
    double real = 7.0, standIn = 7.0;
    const std::from_chars_result a = std::from_chars(text.data(), text.data() + text.size(), real);
    const std::from_chars_result b = readText(text.data(), text.data() + text.size(), standIn);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(real), std::bit_cast<std::uint64_t>(standIn)) << text;
}

TEST(StudioDecimalText, WritesTheShortestTextAsToChars)
{
    // Fixed against scientific at their tie and around it, whole numbers
    // beyond 2^53 printed with every digit, the ends of the range.
    const double edges[] = {0.0,
                            -0.0,
                            1e22,
                            1e23,
                            123456789012345680000.0,
                            1e16,
                            1e17,
                            9007199254740993.0,
                            1e-5,
                            0.0001,
                            0.001,
                            100.0,
                            123456.0,
                            1e15,
                            1e21,
                            0.00010999999999999999,
                            5e-324,
                            1e-310,
                            1.7976931348623157e308,
                            196.13299999999998,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double v : edges) EXPECT_EQ(standInText(v), realText(v)) << realText(v);
    EXPECT_EQ(standInText(std::nan("")), "nan");

    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 200000; ++i) {
        const double any = std::bit_cast<double>(random());
        if (!std::isnan(any)) {
            ASSERT_EQ(standInText(any), realText(any));
        }
        const double near = std::round(spread(random)) * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        ASSERT_EQ(standInText(near), realText(near));
    }
}

TEST(StudioDecimalText, ReadsAsFromChars)
{
    // Out of range both ways, the syntax from_chars refuses (a plus, spaces,
    // hexadecimal) and the part it stops before (a bare exponent mark).
    for (const char* text : {"1e-400",      "-1e-400",
                             "1e400",       "1e-310",
                             "abc",         "-",
                             "1.",          ".",
                             ".5",          "1e",
                             "1e+",         "1e+5x",
                             "+1",          "inf",
                             "-Infinity",   "nan",
                             "nan(abc)",    "nan(",
                             "  1",         "0x10",
                             "00012.50e-1", "1E5",
                             "0.000",       "0e999",
                             "4.9e-324",    "2.4703282292062328e-324"}) {
        expectSameReading(text);
    }
    std::mt19937_64 random(36);
    for (int i = 0; i < 100000; ++i) {
        const double any = std::bit_cast<double>(random());
        if (!std::isnan(any)) expectSameReading(realText(any));
    }
}

}  // namespace
