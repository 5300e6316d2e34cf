#pragma once
// A case's values as pexmoor's files write them: each value's digits
// (%10.4e, or one of the program's spellings of infinities and
// not-a-numbers) read back exactly, the spring deflection from them (mass
// 2's written value less mass 1's, exact, rounded once), and the extremes a
// reader of the files finds, with the times as written. The plot reads them
// from the files; the sweep's report from the case computed again; both
// read them here, so that both give the same peaks for the same case.
#include <cstdint>
#include <string_view>

namespace pexmoor::study {

// A number as written: value = digits * 10^exponent when finite.
struct WrittenNumber {
    double value = 0.0;       // correctly rounded from the written digits
    bool finite = true;       // written in digits, not as 1.#INF or another spelling
    bool beyond = false;      // digits beyond the largest double, read as the largest of their sign
    std::int64_t digits = 0;  // finite: the written digits as one signed integer
    int exponent = 0;         // finite: value = digits * 10^exponent
};

// Reads one field written in the program's exponent form with `decimals`
// decimals (1.2345e-003), or one of its spellings of the values that are not
// finite; false for anything else.
bool readWritten(std::string_view text, int decimals, WrittenNumber& out);

// What pexmoor writes for `value` in a time history, read back.
WrittenNumber writtenAs(double value);

// Mass 2's written value less mass 1's: both are decimals of five digits,
// and with exponents no further apart than 13 their difference is one exact
// 64-bit integer, rounded once; else the difference of the doubles.
double writtenDeflection(const WrittenNumber& mass1, const WrittenNumber& mass2);

// A value and its time as the files write them (%10.4e and %12.5e).
struct WrittenExtreme {
    double value = 0.0;
    double at = 0.0;     // the time
    char text[16] = {};  // empty for the spring deflection, which no file holds
    char time[16] = {};
};

// The extremes of a curve over the written lines: the first line of the
// largest and of the smallest value, and where values stop being finite.
struct WrittenExtremes {
    bool anyFinite = false;
    WrittenExtreme largest, smallest;
    bool anyNonFinite = false;
    char nonFiniteFrom[16] = {};  // time of the first value that is not finite
    double nonFiniteFromTime = 0.0;

    void keep(double value, std::string_view text, double at, std::string_view time);
};

}  // namespace pexmoor::study
