#pragma once
// Reads a time-history file line by line in one pass, in a fixed buffer:
// memory does not grow with the file, and no line longer than a history
// line is ever collected, so a file of binary data or of several gigabytes
// without a line end is refused at its first line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "companion/input_platform.h"
#include "plot/history_line.h"

namespace pexmoor::plot {

class HistoryReader {
public:
    HistoryReader() = default;
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // Opens `path`, shown in messages as `name`. False with a message when the
    // file cannot be read as a file.
    bool open(const std::string& path, const std::string& name, std::string& message);

    enum class Next { Line, End, Fault };
    // The next line, parsed. On Fault, message() names the file, the line and
    // what is wrong with it.
    Next next(HistoryLine& line);

    std::int64_t lineNumber() const { return lineNumber_; }
    const std::string& name() const { return name_; }
    const std::string& message() const { return message_; }

    // The time of the last line, read from the end of the file before the
    // pass; false when the file does not end in a sound history line (the
    // pass then stops at the fault).
    bool lastTime(Field& time);

private:
    Next fail(std::string text);
    std::string binaryData(std::string_view text) const;
    bool refill();

    int fd_ = -1;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEof_ = false;
    std::int64_t lineNumber_ = 0;
    std::string message_;
    char lastLine_[kMaxHistoryLine] = {};  // keeps the text lastTime's field points into
};

// The message for a path that names something other than a file: it names
// the path and says what stands there instead (a folder, a FIFO, a device).
std::string notAFile(companion::platform::FileKind kind, const std::string& name);

// "file, line N: what" for messages.
std::string placeInFile(const std::string& name, std::int64_t line);

}  // namespace pexmoor::plot
