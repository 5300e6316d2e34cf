#pragma once
// The time-history line: " %12.5e  \t %10.4e \t  %10.4e \n", with the line
// end written as CR LF (record/formats.h).
#include <cstddef>

#include "numeric/real.h"
#include "record/channel.h"

namespace pexmoor {

// The time column of a line, "%12.5e", rendered once for the two lines of a step.
struct TimeText {
    char text[32];
    std::size_t length = 0;
};
TimeText timeText(Real t);

// The line written at `out`, at most kLongestHistoryLine characters; returns its end.
char* historyLine(char* out, const TimeText& t, Real mass1, Real mass2);

// One time-history line to a channel.
void writeHistoryLine(Channel& file, Real t, Real mass1, Real mass2);

}  // namespace pexmoor
