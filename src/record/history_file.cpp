#include "record/history_file.h"

#include <cstring>

#include "numeric/number_format.h"
#include "record/formats.h"

namespace pexmoor {

TimeText timeText(Real t)
{
    TimeText text;
    text.length = renderExponent(text.text, t.value, kTimeWidth, kTimePrecision);
    return text;
}

// The hot loop of the program: the line is put together in place. Its format is
//     " %12.5e  \t %10.4e \t  %10.4e \n"
// with the line end written as CR LF; the time comes rendered, as both files
// of a step carry the same one.
char* historyLine(char* out, const TimeText& t, Real mass1, Real mass2)
{
    char* p = out;
    *p++ = ' ';
    std::memcpy(p, t.text, t.length);
    p += t.length;
    std::memcpy(p, "  \t ", 4);
    p += 4;
    p += renderExponent(p, mass1.value, kValueWidth, kValuePrecision);
    std::memcpy(p, " \t  ", 4);
    p += 4;
    p += renderExponent(p, mass2.value, kValueWidth, kValuePrecision);
    std::memcpy(p, " \r\n", 3);
    return p + 3;
}

void writeHistoryLine(Channel& file, Real t, Real mass1, Real mass2)
{
    if (!isOpen(file)) return;
    char* out = reserveBytes(file, 3 * kMaxNumberText + 16);
    file.used += static_cast<std::size_t>(historyLine(out, timeText(t), mass1, mass2) - out);
}

}  // namespace pexmoor
