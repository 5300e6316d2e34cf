#pragma once
// Exact decimals to doubles: digits times a power of ten, rounded once.
#include <cstdint>

namespace pexmoor {

// digits * 10^exponent, correctly rounded to the nearest double; beyond the
// doubles an infinity of its sign, below them a zero of its sign.
double decimalToDouble(std::int64_t digits, int exponent);

}  // namespace pexmoor
