#pragma once
// What the companions need of the file system to read a file, one function
// each; the POSIX and the Windows file implement them. Paths are UTF-8,
// bytes are read as they are (no line-end translation), errors are errno
// values.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pexmoor::companion::platform {

enum class FileKind { Regular, Folder, Fifo, Device, Other };

// Opens `path` for reading without waiting on a FIFO or a device that stands
// in the file's place: 0 with the descriptor and what the path names, or the
// error. Anything but a regular file is to be closed unread.
int openForReading(const std::string& path, int& fd, FileKind& kind);

// Reads at most `size` bytes where the last read ended: how many, 0 at the
// end of the file, or -1 with `error`.
std::int64_t readSome(int fd, char* into, std::size_t size, int& error);

// Reads `size` bytes at `offset` without moving where readSome goes on;
// false unless every byte was read.
bool readAt(int fd, char* into, std::size_t size, std::int64_t offset);

// The size of the open file in bytes, or -1.
std::int64_t sizeOf(int fd);

void closeInput(int fd);

// The path of `name` in `folder`, the folder as given and '/' between them.
std::string inFolder(const std::string& folder, const std::string& name);

}  // namespace pexmoor::companion::platform
