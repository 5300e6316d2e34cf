#pragma once
// What the WebAssembly toolchain's C++ library lacks of C++20 and the engine
// uses: std::bit_cast, and std::to_chars / std::from_chars of a double.
// Taken in (with -include) by the studio's build alone; where the library has
// them this header adds nothing. The stand-ins keep the same exactness: the
// shortest decimal that reads back to the same double, in the same form
// (fixed or scientific, whichever is shorter, fixed on a tie), and a reading
// correctly rounded, with the same syntax and the same out-of-range answer.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <version>

#include "studio/decimal_text.h"

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>) To
    bit_cast(const From& from)
noexcept
{
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value)
{
    return pexmoor::studio::shortestText(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value)
{
    return pexmoor::studio::readText(first, last, value);
}
}  // namespace std
#endif
