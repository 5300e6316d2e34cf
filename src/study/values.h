#pragma once
// The values an option of the sweep takes: a list a,b,c whose elements are
// each one value, an evenly spaced range from:to:count or a geometric one
// from:to:count:log, the values in the order written.
// A value may carry its unit as a suffix: "ms" on a duration, "g" (or "G")
// on an amplitude given in G.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pexmoor::study {

enum class Suffix {
    None,
    Milliseconds,  // the value is in ms: read as the decimal times 10^-3, rounded once
    Gravity,       // the value is in G: its conversion waits for the unit system
};

// One value as written: the double nearest to its decimal (in ms: to the
// decimal times 10^-3), and the suffix it had.
struct Written {
    double value = 0.0;
    Suffix suffix = Suffix::None;
};

// A decimal as the dialogue reads one: [sign] digits [. digits] [e [sign]
// digits] or [sign] . digits [e ...], and nothing else; then the suffix
// `allowed`, if it is there. Correctly rounded; false with a reason when the
// text is not such a number or lies beyond the doubles.
bool parseNumber(std::string_view text, Suffix allowed, Written& value, std::string& why);

class Values {
public:
    enum class Kind { One, Linear, Geometric };

    // False with a reason when `text` is none of the forms.
    bool parse(std::string_view text, Suffix allowed, std::string& why);

    // Values given in G become `gravity` times the value, one multiplication
    // (a factor of 1 keeps them as they are). Then the values of a short
    // list are worked out once. Called once, before at(); false with a
    // reason when a value in G is not finite, or when a range of one value
    // has ends that differ.
    bool resolve(double gravity, std::string& why);

    // One value, exactly: the study along one value of an option of another.
    static Values one(double value);

    std::uint64_t size() const { return size_; }
    double at(std::uint64_t k) const;
    const std::string& text() const { return text_; }
    bool anyInG() const { return anyInG_; }
    bool anyInMilliseconds() const { return anyInMilliseconds_; }
    // Drawn on a logarithmic axis: a :log range, and every other element a
    // :log range or a value above 0.
    bool logarithmic() const;

private:
    // An element of the list: one value, or a range of `count` values.
    struct Element {
        Kind kind = Kind::One;
        Written from, to;
        std::uint64_t count = 1;
        std::uint64_t first = 0;  // the index of its first value among all
    };
    double valueOf(const Element& e, std::uint64_t k) const;

    std::string text_;
    std::vector<Element> elements_;
    std::vector<double> kept_;  // every value, worked out once, for a short list
    std::uint64_t size_ = 0;
    bool anyInG_ = false, anyInMilliseconds_ = false;
};

// A range has at most this many values; a count beyond is refused as too
// large rather than read as another number.
inline constexpr std::uint64_t kMostValues = 1'000'000'000'000;

// Lists of up to this many values are worked out once; longer ones value by
// value, so that memory does not grow with the count.
inline constexpr std::uint64_t kKeptRange = 65536;

}  // namespace pexmoor::study
