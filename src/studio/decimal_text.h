#pragma once
// Doubles written and read in the manner of std::to_chars and
// std::from_chars, on the C library's correctly rounded printf and strtod:
// for a toolchain whose C++ library lacks them (std_gaps.h). Apart from it
// so that the native build can set them side by side with the real ones.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace pexmoor::studio {

// The shortest text that reads back to the same double: the fewest
// significant digits, then fixed or scientific notation, whichever is
// shorter, fixed on a tie, as printf would write each.
inline std::to_chars_result shortestText(char* first, char* last, double value)
{
    char text[400];
    int length = 0;
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        length = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else {
        char scientific[40];
        int digits = 1;
        for (; digits < 17; ++digits) {
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
            if (std::strtod(scientific, nullptr) == value) break;
        }
        const int scientificLength = std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
        const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
        // Fixed with as many decimals as the digits reach below the point;
        // none, and every digit of the double, for a large whole number.
        const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
        length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (length < 0 || length > scientificLength) {
            std::memcpy(text, scientific, static_cast<std::size_t>(scientificLength));
            length = scientificLength;
        }
    }
    if (length < 0 || last - first < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

// A double in from_chars's general form: an optional minus, digits with an
// optional point, an optional exponent; or inf, infinity, nan, nan(...). Out
// of range (a nonzero value that rounds to zero, or beyond the largest):
// the value left alone.
inline std::from_chars_result readText(const char* first, const char* last, double& value)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto word = [&](const char* at, const char* w) {
        const std::size_t n = std::strlen(w);
        if (static_cast<std::size_t>(last - at) < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (lower(at[i]) != w[i]) return false;
        return true;
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* at = first;
    if (at != last && *at == '-') ++at;
    const char* end = nullptr;
    bool named = false, nonzero = false;
    if (word(at, "inf")) {
        end = at + (word(at, "infinity") ? 8 : 3);
        named = true;
    } else if (word(at, "nan")) {
        end = at + 3;
        if (end != last && *end == '(') {
            const char* close = end + 1;
            while (close != last && (digit(*close) || (lower(*close) >= 'a' && lower(*close) <= 'z') || *close == '_'))
                ++close;
            if (close != last && *close == ')') end = close + 1;
        }
        named = true;
    } else {
        int digits = 0;
        for (; at != last && digit(*at); ++at) ++digits, nonzero = nonzero || *at != '0';
        if (at != last && *at == '.') {
            for (++at; at != last && digit(*at); ++at) ++digits, nonzero = nonzero || *at != '0';
        }
        if (digits == 0) return {first, std::errc::invalid_argument};
        end = at;
        if (at != last && (*at == 'e' || *at == 'E')) {
            const char* e = at + 1;
            if (e != last && (*e == '+' || *e == '-')) ++e;
            if (e != last && digit(*e)) {
                while (e != last && digit(*e)) ++e;
                end = e;
            }
        }
    }
    const std::string text(first, end);
    const double read = std::strtod(text.c_str(), nullptr);
    if (!named && (std::isinf(read) || (read == 0.0 && nonzero))) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
}

}  // namespace pexmoor::studio
