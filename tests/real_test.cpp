// The arithmetic of the formulas: invalid operations give the indefinite, a
// not-a-number operand passes through (of two, the first written), a sign
// change flips the sign bit of a not-a-number too, on every processor and
// under every optimiser.
#include "numeric/real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace pexmoor {
namespace {

constexpr std::uint64_t kIndefinite = 0xFFF8000000000000ull;  // -1.#IND
constexpr std::uint64_t kSignTwin = 0x7FF8000000000000ull;    // 1.#QNB
constexpr std::uint64_t kPayloadNaN = 0x7FF8000000000123ull;  // another quiet not-a-number

// A value the optimiser cannot know: without it, an operation on constants
// would be worked out by the compiler, not by the processor.
Real opaque(double x)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    asm volatile("" : "+r"(bits));
    return std::bit_cast<double>(bits);
}

Real opaqueBits(std::uint64_t bits) { return opaque(std::bit_cast<double>(bits)); }

std::string hex(std::uint64_t bits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, bits);
    return text;
}

TEST(RealArithmetic, NotANumbersAsOnX86)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<Real()> operation;
        std::uint64_t expected;
    };
    const Case cases[] = {
        // Invalid operations on numbers make the indefinite.
        {"0 / 0", [=] { return opaque(0.0) / opaque(0.0); }, kIndefinite},
        {"-0 / 0", [=] { return opaque(-0.0) / opaque(0.0); }, kIndefinite},
        {"inf / -inf", [=] { return opaque(inf) / opaque(-inf); }, kIndefinite},
        {"inf - inf", [=] { return opaque(inf) - opaque(inf); }, kIndefinite},
        {"-inf + inf", [=] { return opaque(-inf) + opaque(inf); }, kIndefinite},
        {"0 * inf", [=] { return opaque(0.0) * opaque(inf); }, kIndefinite},
        {"-inf * 0", [=] { return opaque(-inf) * opaque(0.0); }, kIndefinite},
        {"sqrt(-1)", [=] { return sqrt(opaque(-1.0)); }, kIndefinite},
        {"sqrt(-inf)", [=] { return sqrt(opaque(-inf)); }, kIndefinite},
        {"sin(inf)", [=] { return sin(opaque(inf)); }, kIndefinite},
        {"cos(-inf)", [=] { return cos(opaque(-inf)); }, kIndefinite},
        // A not-a-number operand, of either sign, passes through unchanged.
        {"indefinite + 1", [=] { return opaqueBits(kIndefinite) + opaque(1.0); }, kIndefinite},
        {"1 + sign twin", [=] { return opaque(1.0) + opaqueBits(kSignTwin); }, kSignTwin},
        {"1 - indefinite", [=] { return opaque(1.0) - opaqueBits(kIndefinite); }, kIndefinite},
        {"sign twin - inf", [=] { return opaqueBits(kSignTwin) - opaque(inf); }, kSignTwin},
        {"0 * sign twin", [=] { return opaque(0.0) * opaqueBits(kSignTwin); }, kSignTwin},
        {"indefinite * inf", [=] { return opaqueBits(kIndefinite) * opaque(inf); }, kIndefinite},
        {"0 / sign twin", [=] { return opaque(0.0) / opaqueBits(kSignTwin); }, kSignTwin},
        {"indefinite / 0", [=] { return opaqueBits(kIndefinite) / opaque(0.0); }, kIndefinite},
        {"payload * 2", [=] { return opaqueBits(kPayloadNaN) * opaque(2.0); }, kPayloadNaN},
        {"sqrt(sign twin)", [=] { return sqrt(opaqueBits(kSignTwin)); }, kSignTwin},
        {"exp(indefinite)", [=] { return exp(opaqueBits(kIndefinite)); }, kIndefinite},
        {"sin(sign twin)", [=] { return sin(opaqueBits(kSignTwin)); }, kSignTwin},
        {"cos(indefinite)", [=] { return cos(opaqueBits(kIndefinite)); }, kIndefinite},
        // Of two not-a-numbers, the first written passes through.
        {"indefinite + sign twin", [=] { return opaqueBits(kIndefinite) + opaqueBits(kSignTwin); }, kIndefinite},
        {"sign twin + indefinite", [=] { return opaqueBits(kSignTwin) + opaqueBits(kIndefinite); }, kSignTwin},
        {"sign twin * indefinite", [=] { return opaqueBits(kSignTwin) * opaqueBits(kIndefinite); }, kSignTwin},
        {"indefinite * payload", [=] { return opaqueBits(kIndefinite) * opaqueBits(kPayloadNaN); }, kIndefinite},
        {"payload - indefinite", [=] { return opaqueBits(kPayloadNaN) - opaqueBits(kIndefinite); }, kPayloadNaN},
        {"indefinite / sign twin", [=] { return opaqueBits(kIndefinite) / opaqueBits(kSignTwin); }, kIndefinite},
        // A sign change flips the sign bit, also where the optimiser would
        // like to merge it into the operation beside it.
        {"-indefinite", [=] { return -opaqueBits(kIndefinite); }, kSignTwin},
        {"-sign twin", [=] { return -opaqueBits(kSignTwin); }, kIndefinite},
        {"-0", [=] { return -opaque(0.0); }, 0x8000000000000000ull},
        {"-(0 * inf)", [=] { return -(opaque(0.0) * opaque(inf)); }, kSignTwin},
        {"-(inf - inf)", [=] { return -(opaque(inf) - opaque(inf)); }, kSignTwin},
        {"-(0 / 0) * 2", [=] { return -(opaque(0.0) / opaque(0.0)) * opaque(2.0); }, kSignTwin},
        {"(-indefinite) + 1", [=] { return -opaqueBits(kIndefinite) + opaque(1.0); }, kSignTwin},
        {"-indefinite - 1", [=] { return -opaqueBits(kIndefinite) - opaque(1.0); }, kSignTwin},
        {"1 - (-indefinite)", [=] { return opaque(1.0) - -opaqueBits(kIndefinite); }, kSignTwin},
        {"(-sign twin) / 2", [=] { return -opaqueBits(kSignTwin) / opaque(2.0); }, kIndefinite},
        {"exp(-(indefinite * 2))", [=] { return exp(-(opaqueBits(kIndefinite) * opaque(2.0))); }, kSignTwin},
        {"-(-(0 / 0))", [=] { return -(-(opaque(0.0) / opaque(0.0))); }, kIndefinite},
    };
    for (const Case& c : cases) {
        const std::uint64_t got = std::bit_cast<std::uint64_t>(c.operation().value);
        EXPECT_EQ(hex(got), hex(c.expected)) << c.name;
    }
}

// Where the processor's own not-a-numbers do not follow the rules, each is
// replaced by this choice; here it is tried on any processor.
TEST(RealArithmetic, NotANumberChosenByTheRules)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double twin = std::bit_cast<double>(kSignTwin);
    const double indefinite = std::bit_cast<double>(kIndefinite);
    const double signalling = std::bit_cast<double>(0xFFF0000000000001ull);
    struct Case {
        const char* name;
        double a, b;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"two numbers", 0.0, 0.0, kIndefinite},
        {"two infinities", inf, -inf, kIndefinite},
        {"the first operand", twin, 1.0, kSignTwin},
        {"the second operand", 1.0, twin, kSignTwin},
        {"the first of two", indefinite, twin, kIndefinite},
        {"the first of two, the other way", twin, indefinite, kSignTwin},
        {"a signalling one made quiet", signalling, 1.0, 0xFFF8000000000001ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(std::bit_cast<std::uint64_t>(notANumberOf(c.a, c.b))), hex(c.expected)) << c.name;
    }
}

}  // namespace
}  // namespace pexmoor
