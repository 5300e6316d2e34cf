#include "plot/units.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace pexmoor::plot {

Units unitsOf(UnitSystem system)
{
    switch (system) {
    case UnitSystem::English:
        return {system, "in", "G"};
    case UnitSystem::Metric:
        return {system, "m", "m/sec^2"};
    case UnitSystem::Unknown:
        break;
    }
    return {};
}

Units readUnits(const std::string& resultsPath)
{
    std::FILE* file = std::fopen(resultsPath.c_str(), "rb");
    if (!file) return {};
    // A results file is a few kilobytes; a longer file is not one.
    char text[1 << 16];
    const std::size_t size = std::fread(text, 1, sizeof text, file);
    std::fclose(file);

    const std::string_view results(text, size);
    constexpr std::string_view kTotal = " Total Modal Mass = ";
    const std::size_t at = results.find(kTotal);
    if (at == std::string_view::npos) return {};
    std::string_view line = results.substr(at + kTotal.size());
    line = line.substr(0, line.find('\n'));
    if (line.find(" lbf sec^2/in ") != std::string_view::npos) return unitsOf(UnitSystem::English);
    if (line.size() >= 3 && line.substr(line.size() - 3) == "kg\r") return unitsOf(UnitSystem::Metric);
    return {};
}

}  // namespace pexmoor::plot
