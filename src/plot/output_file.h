#pragma once
// An output file that appears whole or not at all: it is written under a
// temporary name in its own folder and renamed to its name only once every
// byte is written. On failure, or when dropped unfinished, the temporary file
// is removed, so no half-written picture or table is ever left behind.
#include <cstddef>
#include <string>
#include <string_view>

namespace pexmoor::plot {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file beside `path`; false with a message when the
    // folder cannot take it.
    bool create(const std::string& path, std::string& message);

    // Buffered; the first failure is kept and reported by commit.
    void write(std::string_view bytes);

    // Writes out, closes and renames the file to its name.
    bool commit(std::string& message);

    const std::string& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    bool flush();
    void abandon();

    int fd_ = -1;
    std::string path_, temporary_;
    std::string buffer_;
    int error_ = 0;
};

}  // namespace pexmoor::plot
