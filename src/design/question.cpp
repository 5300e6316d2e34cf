#include "design/question.h"

#include <cmath>

#include "numeric/real.h"

namespace pexmoor::design {

namespace {

constexpr const char* kQuantityNames[kQuantityCount] = {"disp1", "disp2", "defl", "acc1", "acc2"};

// Millimetres and metres per inch, as exact decimals.
constexpr double kMetresPerInch = 0.0254;
constexpr double kMillimetresPerInch = 25.4;

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

bool isAcceleration(Quantity q) { return q == kAcceleration1 || q == kAcceleration2; }

}  // namespace

const char* quantityName(Quantity q) { return q < kQuantityCount ? kQuantityNames[q] : ""; }

Quantity quantityNamed(std::string_view name)
{
    for (int q = 0; q < kQuantityCount; ++q) {
        if (name == kQuantityNames[q]) return static_cast<Quantity>(q);
    }
    return kQuantityCount;
}

bool parseLimit(std::string_view text, UnitSystem units, Limit& limit, std::string& why)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        why = "a limit is Q=VALUE, Q one of disp1, disp2, defl, acc1, acc2";
        return false;
    }
    const Quantity q = quantityNamed(text.substr(0, equals));
    if (q == kQuantityCount) {
        why = std::string(1, '\'').append(text.substr(0, equals)).append("' is none of disp1, disp2, defl, acc1, acc2");
        return false;
    }
    std::string_view value = text.substr(equals + 1);
    const bool english = units == kEnglish;
    study::Written w;
    std::string reason;
    bool read = false;
    Real converted;
    if (isAcceleration(q)) {
        // G, or the amplitude's unit: G in English units, m/sec^2 in metric.
        read = study::parseNumber(value, study::Suffix::Gravity, w, reason);
        converted = w.value;
        if (read && w.suffix == study::Suffix::Gravity && !english) converted = Real(w.value) * kStandardGravity;
    } else if (endsWith(value, "mm")) {
        if (english) {
            read = study::parseNumber(value.substr(0, value.size() - 2), study::Suffix::None, w, reason);
            converted = Real(w.value) / kMillimetresPerInch;
        } else {
            // Thousandths of a metre: the decimal scaled by 10^-3 and rounded
            // once, as a duration in ms is read.
            const std::string asThousandths = std::string(value.substr(0, value.size() - 2)) + "ms";
            read = study::parseNumber(asThousandths, study::Suffix::Milliseconds, w, reason);
            converted = w.value;
        }
    } else if (endsWith(value, "in")) {
        read = study::parseNumber(value.substr(0, value.size() - 2), study::Suffix::None, w, reason);
        converted = english ? Real(w.value) : Real(w.value) * kMetresPerInch;
    } else if (endsWith(value, "m")) {
        read = study::parseNumber(value.substr(0, value.size() - 1), study::Suffix::None, w, reason);
        converted = english ? Real(w.value) / kMetresPerInch : Real(w.value);
    } else {
        read = study::parseNumber(value, study::Suffix::None, w, reason);
        converted = w.value;
    }
    if (!read) {
        why = std::string(1, '\'').append(value).append("' is ") + reason +
              (isAcceleration(q) ? " (an acceleration: a number, or a number of G as 10g)"
                                 : " (a displacement: a number, or one with mm, m or in as 30mm)");
        return false;
    }
    if (!(converted > 0.0) || !isFinite(converted)) {
        why = "a limit bounds a magnitude: give a finite value above 0";
        return false;
    }
    limit.quantity = q;
    limit.value = converted.value;
    limit.written = std::string(text);
    return true;
}

}  // namespace pexmoor::design
