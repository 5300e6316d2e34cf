// The plot's reader and picture on arbitrary bytes: the bytes before the
// first NUL are accel.out, those after it rel_disp.out. A record that is read
// is drawn; the picture must come at once (a hang is a finding) and every
// attribute in it must be free of numbers that are not finite.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "plot/record.h"
#include "plot/svg_writer.h"
#include "plot/units.h"

namespace {

const std::string& folder()
{
    static const std::string made = [] {
        char name[] = "/tmp/pexmoor-plot-fuzz-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    return made;
}

void put(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// An attribute value ("...") that holds nan or inf.
bool notFiniteAttribute(const std::string& svg)
{
    for (std::size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at + 2)) {
        const std::size_t end = svg.find('"', at + 2);
        if (end == std::string::npos) return true;
        const std::string value = svg.substr(at + 2, end - at - 2);
        if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos) return true;
        at = end;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t split = 0;
    while (split < size && data[split] != 0) ++split;
    const std::string accel = folder() + "/accel.out", displacement = folder() + "/rel_disp.out";
    put(accel, data, split);
    put(displacement, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);
    pexmoor::plot::Record record;
    std::string message;
    const pexmoor::plot::RecordFiles files{displacement, accel, "rel_disp.out", "accel.out"};
    if (!pexmoor::plot::readRecord(files, pexmoor::plot::kPlotColumns, nullptr, record, message)) return 0;
    const std::string svg = pexmoor::plot::svgPicture(record, pexmoor::plot::Units{}, "fuzz", {});
    if (notFiniteAttribute(svg)) {
        std::fprintf(stderr, "plot picture: an attribute that is not a finite number\n");
        std::abort();
    }
    return 0;
}
