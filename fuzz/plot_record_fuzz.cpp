// The plot's reader and picture on arbitrary bytes: the bytes before the
// first NUL are accel.out, those after it rel_disp.out. A record that is read
// is drawn; the picture must come at once (a hang is a finding) and every
// attribute in it must be free of numbers that are not finite. The two files
// are kept in memory (memfd), opened by the reader through /proc/self/fd:
// no disk between runs.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plot/record.h"
#include "plot/svg_writer.h"
#include "plot/units.h"

namespace {

// A file in memory, made once for the whole fuzzing, rewritten each run.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0))
    {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& put(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd_, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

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
    static MemoryFile accelFile("accel.out"), displacementFile("rel_disp.out");
    const std::string& accel = accelFile.put(data, split);
    const std::string& displacement =
        displacementFile.put(data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);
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
