// The history line reader: every line form a run writes, and every kind of
// line it never writes, with the message that names what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "plot/history_line.h"

namespace pexmoor::plot {
namespace {

// Expected values for the tables below; a value written beyond the doubles, such as 1.7977e+308,
// is expected as kMax of its sign rather than as an infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet not-a-number with its sign bit clear; the tables write -kNaN for the negative spellings,
// since same() tells the two signs apart.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// Same double, sign bit included; any not-a-number matches a not-a-number of the same sign.
bool same(double a, double b)
{
    // Not-a-numbers never compare equal with ==, so two of them match on sign alone and any
    // payload is ignored: same(-kNaN, -kNaN) holds, same(kNaN, -kNaN) does not.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    // The sign test is needed because 0.0 == -0.0 is true; with it, same(0.0, -0.0) is false.
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(PlotHistoryLine, LinesOfRealRunsAndFaults)
{
    // The expected numbers t, m1 and m2 are read only when fault is null; a faulty case gives only
    // a fragment of the message and the column where the fault lies.
    struct Case {
        const char* name;
        std::string line;             // without its LF
        double t, m1, m2;             // when sound
        const char* fault = nullptr;  // a part of the message
        // Columns count from 1. In "LF without CR" the line has 44 characters (blank, 12-character
        // time, 4 separators, 11-character value, 4 separators, 11-character value, blank), so the
        // missing CR is at column 45.
        int column = 0;
    };
    // The separators are fixed: a blank before the time, two blanks, a tab and a blank after it, a
    // blank, a tab and two blanks after mass 1, and a blank and CR after mass 2. This puts mass 1
    // at column 18 and mass 2 at column 33 in the faults below.
    const Case cases[] = {
        // Sound lines, as the runs write them.
        {"first line of the metric example", " 0.00000e+000  \t -3.6891e-019 \t  2.2800e-019 \r", 0.0, -3.6891e-19,
         2.28e-19},
        {"both signs", " 1.00000e+000  \t -2.9119e-001 \t  3.1210e-001 \r", 1.0, -0.29119, 0.31210},
        {"three-digit exponents", " 1.01650e+002  \t 2.0000e+300 \t  -4.9407e-324 \r", 101.65, 2e300, -4.9407e-324},
        {"zero", " 2.00000e-002  \t 0.0000e+000 \t  -5.0000e-005 \r", 0.02, 0.0, -5e-5},
        {"infinities", " 3.00000e-002  \t 1.#INFe+000 \t  -1.#INFe+000 \r", 0.03, kInf, -kInf},
        {"indefinite", " 4.00000e-002  \t -1.#INDe+000 \t  -1.#INDe+000 \r", 0.04, -kNaN, -kNaN},
        {"other not-a-numbers", " 5.00000e-002  \t 1.#QNBe+000 \t  -1.#QNBe+000 \r", 0.05, kNaN, -kNaN},
        {"largest time", " 2.14748e+009  \t 9.9999e+099 \t  -1.0000e-099 \r", 2.14748e9, 9.9999e99, -1e-99},
        {"values beyond the doubles", " 1.00000e+000  \t 1.7977e+308 \t  -1.7977e+308 \r", 1.0, kMax, -kMax},
        {"time beyond the doubles", " 1.79770e+308  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0,
         "the time lies beyond the largest double", 2},
        // The five-decimal spellings are read, and a time that is not finite is refused.
        {"time 1.#INF0", " 1.#INF0e+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not finite", 2},
        {"time -1.#INF0", " -1.#INF0e+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not finite", 2},
        {"time -1.#IND0", " -1.#IND0e+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not finite", 2},
        {"time 1.#QNAN", " 1.#QNANe+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not finite", 2},
        {"time -1.#QNAN", " -1.#QNANe+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not finite", 2},
        // Lines no run writes.
        {"LF without CR", " 0.00000e+000  \t 1.0000e+000 \t  1.0000e+000 ", 0, 0, 0, "without CR", 45},
        {"empty line", "\r", 0, 0, 0, "one blank at the start", 1},
        {"no blank before the time", "0.00000e+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0,
         "one blank at the start", 1},
        {"time with four decimals", " 0.0000e+000  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0,
         "the time is not a number", 2},
        {"two-digit exponent", " 0.00000e+00  \t 1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0, "the time is not a number",
         2},
        {"blanks for the tab", " 0.00000e+000    1.0000e+000 \t  1.0000e+000 \r", 0, 0, 0,
         "two blanks, a tab and a blank after the time", 14},
        {"value in fixed form", " 0.00000e+000  \t 1.00000 \t  1.0000e+000 \r", 0, 0, 0,
         "the value of mass 1 is not a number", 18},
        {"digit edited into a letter", " 0.00000e+000  \t 1.0000e+000 \t  1.00O0e+000 \r", 0, 0, 0,
         "the value of mass 2 is not a number", 33},
        {"value of mass 1 with five decimals", " 0.00000e+000  \t 1.00000e+000 \t  1.0000e+000 \r", 0, 0, 0,
         "the value of mass 1 is not a number", 18},
        {"1.#INF in the C library's spelling", " 0.00000e+000  \t inf \t  1.0000e+000 \r", 0, 0, 0,
         "the value of mass 1 is not a number", 18},
        {"positive indefinite", " 0.00000e+000  \t 1.#INDe+000 \t  1.0000e+000 \r", 0, 0, 0,
         "the value of mass 1 is not a number", 18},
        {"special text with an exponent", " 0.00000e+000  \t 1.#INFe+001 \t  1.0000e+000 \r", 0, 0, 0,
         "the value of mass 1 is not a number", 18},
        {"one tab between the values", " 0.00000e+000  \t 1.0000e+000\t  1.0000e+000 \r", 0, 0, 0,
         "a blank, a tab and two blanks after the value of mass 1", 29},
        {"third value missing", " 0.00000e+000  \t 1.0000e+000 \t  \r", 0, 0, 0, "the value of mass 2 is not a number",
         33},
        {"fourth column", " 0.00000e+000  \t 1.0000e+000 \t  1.0000e+000 \t 1.0000e+000 \r", 0, 0, 0,
         "one blank and the line end after the value of mass 2", 44},
        {"no blank before the line end", " 0.00000e+000  \t 1.0000e+000 \t  1.0000e+000\r", 0, 0, 0,
         "one blank and the line end after the value of mass 2", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryLine line;
        // A null fault.what marks a sound line, whose three fields are then filled in `line`.
        const LineFault fault = parseHistoryLine(c.line, line);
        if (c.fault == nullptr) {
            // A failed ASSERT returns from the whole test, so the cases after it are not run.
            ASSERT_EQ(fault.what, nullptr) << fault.what;
            EXPECT_TRUE(same(line.time.value, c.t)) << line.time.value;
            EXPECT_TRUE(same(line.mass1.value, c.m1)) << line.mass1.value;
            EXPECT_TRUE(same(line.mass2.value, c.m2)) << line.mass2.value;
            // The reader's values are those of a correctly rounding reader of the written digits.
            for (const Field* f : {&line.time, &line.mass1, &line.mass2}) {
                // Only finite fields within the doubles are compared with strtod: strtod does not
                // read the 1.#INF-style spellings, and it turns digits beyond the doubles into an
                // infinity where the reader gives kMax.
                if (f->finite && !f->beyond) {
                    // The field's text goes through a std::string so that strtod gets a terminated
                    // string.
                    EXPECT_TRUE(same(f->value, std::strtod(std::string(f->text).c_str(), nullptr)));
                }
            }
        } else {
            ASSERT_NE(fault.what, nullptr);
            // The message need only contain the case's fragment; the rest of its wording is free.
            EXPECT_NE(std::string(fault.what).find(c.fault), std::string::npos) << fault.what;
            EXPECT_EQ(fault.column, c.column);
        }
    }
}

TEST(PlotHistoryLine, SpellingsInBothFieldWidths)
{
    struct Case {
        const char* text;
        int decimals;
        double value;  // nullopt-like: ok == false when the text is refused
        bool ok;
    };
    // The width decides the spellings: with four decimals 1.#INF, 1.#IND and 1.#QNB are read, with
    // five 1.#INF0, 1.#IND0 and 1.#QNAN, and each is refused in the other width. Only the negative
    // indefinite is accepted.
    const Case cases[] = {
        {"1.#INFe+000", 4, kInf, true},
        {"-1.#INFe+000", 4, -kInf, true},
        {"-1.#INDe+000", 4, -kNaN, true},
        {"1.#QNBe+000", 4, kNaN, true},
        {"-1.#QNBe+000", 4, -kNaN, true},
        {"1.#INF0e+000", 5, kInf, true},
        {"-1.#INF0e+000", 5, -kInf, true},
        {"-1.#IND0e+000", 5, -kNaN, true},
        {"1.#QNANe+000", 5, kNaN, true},
        {"-1.#QNANe+000", 5, -kNaN, true},
        {"1.#QNANe+000", 4, 0, false},
        {"1.#QNBe+000", 5, 0, false},
        {"1.#INFe+000", 5, 0, false},
        {"1.#INF0e+000", 4, 0, false},
        {"1.#IND0e+000", 5, 0, false},
        {"1.50000e+000", 5, 1.5, true},
        {"-5.0000e-005", 4, -5e-5, true},
        {"1.0000e-005", 4, 1e-5, true},
        // Digits beyond the doubles are the largest double of their sign.
        {"1.7977e+308", 4, kMax, true},
        {"-1.7977e+308", 4, -kMax, true},
        {"9.9999e+999", 4, kMax, true},
        {"1.7976e+308", 4, 1.7976e308, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Field f;
        ASSERT_EQ(parseField(c.text, c.decimals, f), c.ok);
        if (c.ok) {
            EXPECT_TRUE(same(f.value, c.value)) << f.value;
            // kMax is finite, so a clamped value still counts as finite; only the infinities clear
            // `finite`.
            EXPECT_EQ(f.finite, std::isfinite(c.value));
            // beyond is expected only for the clamped texts: 1.7977e+308 lies above the largest
            // double (about 1.79769e+308), while 1.7976e+308 lies below it and is read as itself.
            EXPECT_EQ(f.beyond, std::string_view(c.text).find("e+999") != std::string_view::npos ||
                                    std::string_view(c.text).find("1.7977e+308") != std::string_view::npos);
        }
    }
}

TEST(PlotHistoryLine, DigitsConvertExactly)
{
    // Beyond the exact powers of ten the conversion still rounds once.
    struct Case {
        // The digits carry the sign and the value is digits times ten to the exponent: {-29119,
        // -5} is -0.29119.
        std::int64_t digits;
        int exponent;
        const char* text;
    };
    const Case cases[] = {
        {12345, -4, "1.2345"},        {12345, -27, "1.2345e-23"}, {99999, 296, "9.9999e300"},
        {49407, -328, "4.9407e-324"}, {12345, 400, "1.2345e404"}, {-12345, -400, "-1.2345e-396"},
        {-29119, -5, "-0.29119"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The expectation is strtod's own result, so 1.2345e404 must come out as an infinity, not
        // kMax, and -1.2345e-396, below the smallest subnormal, as -0.0 with its sign kept.
        EXPECT_TRUE(same(decimalToDouble(c.digits, c.exponent), std::strtod(c.text, nullptr)));
    }
}

}  // namespace
}  // namespace pexmoor::plot
