#pragma once
// What pexmoor writes, in one place for every program that writes or reads
// it: the names of the output files, the time-history line and its widths,
// and the unit texts of each unit system.
#include <cstddef>

#include "core/system.h"

namespace pexmoor {

// The output files, in the working folder.
inline constexpr const char* kResultsFileName = "quelby.out";
inline constexpr const char* kDisplacementFileName = "rel_disp.out";
inline constexpr const char* kAccelerationFileName = "accel.out";

// One time-history line: the time in seconds, then mass 1 and mass 2, each
// "\n" written as CR LF. The time renders as %12.5e, a value as %10.4e.
inline constexpr const char* kHistoryLineFormat = " %12.5e  \t %10.4e \t  %10.4e \n";
inline constexpr int kTimeWidth = 12, kTimePrecision = 5;
inline constexpr int kValueWidth = 10, kValuePrecision = 4;
// The exponent always has three digits, so the fields never pad: a time
// fills 12 characters, a value 11, or 12 when negative. With the four
// separators, the blank and CR LF a line is 46 to 48 characters.
inline constexpr std::size_t kShortestHistoryLine = 46;
inline constexpr std::size_t kLongestHistoryLine = 48;
// Room enough for any history line, for readers and writers that take one
// line at a time.
inline constexpr std::size_t kHistoryLineRoom = 64;

// The texts of a unit system, as the dialogue, the output-file list and the
// total modal mass line show them.
struct UnitTexts {
    const char* massLabel;          // the mass prompts
    const char* displacementLabel;  // the output-file list: rel_disp.out
    const char* accelerationLabel;  // the output-file list: accel.out, and the amplitude prompt
    const char* totalModalMass;     // the unit of the total modal mass line
    const char* displacement;       // plain unit names, for tables and pictures
    const char* acceleration;
};

inline constexpr UnitTexts kEnglishTexts{"(lbm)", "(in)", "(G)", "lbf sec^2/in", "in", "G"};
inline constexpr UnitTexts kMetricTexts{"(kg)", "(m)", "(m/sec^2)", "kg", "m", "m/sec^2"};

inline constexpr const UnitTexts& unitTexts(UnitSystem units)
{
    return units == kEnglish ? kEnglishTexts : kMetricTexts;
}

}  // namespace pexmoor
