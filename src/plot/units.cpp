/*
 * Finds the unit system of a run from its results file. readResultsText reads at most the first 64
 * KiB, and readUnits looks for the total modal mass line in that text and picks English or metric
 * units by how the line ends. A missing or unreadable file leaves the units unknown and still
 * returns true. Only something other than a regular file at the path gives false with a message.
 */
#include "plot/units.h"

#include <string_view>

#include "companion/input_platform.h"
#include "plot/history_reader.h"

namespace pexmoor::plot {

Units unitsOf(UnitSystem system)
{
    const UnitTexts& texts = unitTexts(system);
    return {true, system, texts.displacement, texts.acceleration};
}

bool readResultsText(const std::string& resultsPath, const std::string& name, std::string& text, std::string& message)
{
    text.clear();
    namespace files = companion::platform;
    int fd = -1;
    files::FileKind kind = files::FileKind::Other;
    // A failed open counts as a missing file: the text stays empty and the call succeeds, so
    // readUnits leaves the units unknown.
    if (files::openForReading(resultsPath, fd, kind) != 0) return true;
    if (kind != files::FileKind::Regular) {
        files::closeInput(fd);
        message = notAFile(kind, name);
        return false;
    }
    // The string holds 1 << 16 = 65536 bytes. Reading stops when that fills, at end of file (got
    // 0) or on an error (got negative), and the string is then cut to the bytes that arrived.
    text.resize(1 << 16);
    std::size_t size = 0;
    while (size < text.size()) {
        int error = 0;
        const std::int64_t got = files::readSome(fd, text.data() + size, text.size() - size, error);
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    files::closeInput(fd);
    text.resize(size);
    return true;
}

bool readUnits(const std::string& resultsPath, const std::string& name, Units& units, std::string& message)
{
    units = {};
    std::string text;
    if (!readResultsText(resultsPath, name, text, message)) return false;
    const std::string_view results(text);
    constexpr std::string_view kTotal = " Total Modal Mass = ";
    const std::size_t at = results.find(kTotal);
    if (at == std::string_view::npos) return true;
    std::string_view line = results.substr(at + kTotal.size());
    // The line is matched up to its '\n', so the '\r' of the CR LF line end is part of the match.
    // For example, "      3.1416 kg\r" ends with " kg\r" and gives metric units.
    line = line.substr(0, line.find('\n'));
    // "%12.4f  lbf sec^2/in \n" in English units, "%12.4f kg\n" in metric ones.
    const std::string english = std::string(" ") + kEnglishTexts.totalModalMass + " \r";
    const std::string metric = std::string(" ") + kMetricTexts.totalModalMass + "\r";
    const auto endsWith = [&](const std::string& end) {
        return line.size() >= end.size() && line.substr(line.size() - end.size()) == end;
    };
    // When neither ending matches, the units stay as set at the start: unknown.
    if (endsWith(english)) units = unitsOf(kEnglish);
    if (endsWith(metric)) units = unitsOf(kMetric);
    return true;
}

}  // namespace pexmoor::plot
