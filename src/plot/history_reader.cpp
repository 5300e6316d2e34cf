#include "plot/history_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pexmoor::plot {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// pexmoor counts its steps in a signed 32-bit integer.
constexpr std::int64_t kMaxLines = 2147483647;

// Text that no history line contains: control bytes other than tab and CR,
// and bytes above 126.
int firstBinaryByte(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 32 && c != '\t' && c != '\r') || c > 126) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool isRegularFile(int fd, const std::string& name, std::string& message)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        message = name + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    const char* what = S_ISDIR(st.st_mode)    ? " but a folder"
                       : S_ISFIFO(st.st_mode) ? " but a FIFO (a named pipe)"
                       : S_ISCHR(st.st_mode)  ? " but a device"
                                              : "";
    message = name + ": not a file" + what;
    return false;
}

std::string placeInFile(const std::string& name, std::int64_t line) { return name + ", line " + std::to_string(line); }

HistoryReader::~HistoryReader()
{
    if (fd_ >= 0) close(fd_);
}

bool HistoryReader::open(const std::string& path, const std::string& name, std::string& message)
{
    name_ = name;
    // Without blocking, so that a FIFO in a file's place is found, not waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        message = errno == ENOENT ? name + ": no such file (pexmoor writes it in the folder where it runs)"
                                  : name + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    if (!isRegularFile(fd_, name, message)) return false;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    buffer_.resize(kBufferSize);
    return true;
}

std::string HistoryReader::binaryData(std::string_view text) const
{
    const int at = firstBinaryByte(text);
    return placeInFile(name_, lineNumber_) + ": binary data (byte " +
           std::to_string(static_cast<unsigned char>(text[at])) + " in column " + std::to_string(at + 1) +
           "): not a time-history file";
}

HistoryReader::Next HistoryReader::fail(std::string text)
{
    message_ = std::move(text);
    return Next::Fault;
}

bool HistoryReader::refill()
{
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < buffer_.size()) {
        const ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            message_ =
                name_ + ": read failed after line " + std::to_string(lineNumber_) + " (" + std::strerror(errno) + ")";
            return false;
        }
        if (got == 0) {
            atEof_ = true;
            break;
        }
        end_ += static_cast<std::size_t>(got);
        if (end_ - begin_ >= static_cast<std::size_t>(kMaxHistoryLine)) break;
    }
    return true;
}

HistoryReader::Next HistoryReader::next(HistoryLine& line)
{
    if (end_ - begin_ < static_cast<std::size_t>(kMaxHistoryLine) && !atEof_) {
        if (!refill()) return Next::Fault;
    }
    if (begin_ == end_) return Next::End;

    const std::size_t window = std::min(end_ - begin_, static_cast<std::size_t>(kMaxHistoryLine));
    const char* start = buffer_.data() + begin_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
    ++lineNumber_;
    if (lineNumber_ > kMaxLines) {
        return fail(placeInFile(name_, lineNumber_) + ": more lines than pexmoor writes in one record");
    }
    const std::string_view text(start, lf ? static_cast<std::size_t>(lf - start) : window);
    if (!lf) {
        if (firstBinaryByte(text) >= 0) return fail(binaryData(text));
        if (window == end_ - begin_ && atEof_) {
            return fail(placeInFile(name_, lineNumber_) +
                        ": the last line has no line end: the file was cut short (a full disk, or the run "
                        "still writing?)");
        }
        return fail(placeInFile(name_, lineNumber_) + ": longer than any history line: not a time-history file");
    }
    begin_ += text.size() + 1;

    const LineFault fault = parseHistoryLine(text, line);
    if (fault.what == nullptr) return Next::Line;
    if (firstBinaryByte(text) >= 0) return fail(binaryData(text));
    return fail(placeInFile(name_, lineNumber_) + ", column " + std::to_string(fault.column) + ": " + fault.what);
}

bool HistoryReader::lastTime(Field& time)
{
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 2) return false;
    // The last line and the LF before it fit in two bounds of a line.
    const off_t want = std::min<off_t>(st.st_size, 2 * kMaxHistoryLine);
    char tail[2 * kMaxHistoryLine];
    if (pread(fd_, tail, static_cast<std::size_t>(want), st.st_size - want) != want) return false;
    if (tail[want - 1] != '\n') return false;
    const std::string_view before(tail, static_cast<std::size_t>(want - 1));
    const std::size_t lf = before.rfind('\n');
    if (lf == std::string_view::npos && want != st.st_size) return false;
    const std::string_view last = lf == std::string_view::npos ? before : before.substr(lf + 1);
    if (last.size() > sizeof lastLine_) return false;
    std::memcpy(lastLine_, last.data(), last.size());
    HistoryLine line;
    if (parseHistoryLine(std::string_view(lastLine_, last.size()), line).what != nullptr) return false;
    time = line.time;
    return true;
}

}  // namespace pexmoor::plot
