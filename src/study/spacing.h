#pragma once
// The values of a range, the same bits on every platform: only additions,
// subtractions, multiplications and divisions, each rounded once, and exact
// scalings by powers of two. The C library's pow, exp and log are not used,
// since they may differ in the last bit from one platform to another.
#include <cstdint>

namespace pexmoor::study {

// Value k of `count` evenly spaced values from `from` to `to`:
// from + (to - from) * k / (count - 1), the first exactly `from` and the
// last exactly `to`. Finite and between the ends for any finite ends, even
// where to - from or its product with k overflows.
double linearValue(double from, double to, std::uint64_t count, std::uint64_t k);

// Value k of `count` geometrically spaced values from `from` to `to`, both
// positive and finite: from * (to / from)^(k / (count - 1)), the first
// exactly `from` and the last exactly `to`. Worked out in double-double
// arithmetic (about 32 significant digits) and rounded once, so the double
// is the nearest one to the exact value except in cases far rarer than one
// in a billion, and always the same double.
double geometricValue(double from, double to, std::uint64_t count, std::uint64_t k);

}  // namespace pexmoor::study
