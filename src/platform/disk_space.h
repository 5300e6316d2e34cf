#pragma once
// How much an open output file can still grow: the free space of the file
// system that holds it.
#include <cstdint>
#include <cstdio>

namespace pexmoor {

struct FileRoom {
    bool known = false;            // a regular file whose file system told its free space
    std::uint64_t fileSystem = 0;  // tells the file systems apart
    std::uint64_t freeBytes = 0;   // what this process may still write there
};

// The room of an open file. Unknown for anything but a regular file (a
// device, a pipe) and wherever the system cannot say.
FileRoom roomFor(std::FILE* file);

}  // namespace pexmoor
