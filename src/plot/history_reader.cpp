/*
 * Reads a time-history file through a buffer sized once in open, one line per call to next. refill
 * moves the unread bytes to the front and reads until at least one line's bound of bytes is unread
 * or the file ends. next then looks for the LF only within that bound and hands the line to
 * parseHistoryLine. begin_ and end_ mark the unread bytes, and lineNumber_ counts the lines taken
 * so that every message can name its place. lastTime reads the file's tail at an offset with
 * readAt, apart from the buffer; open must succeed before next or lastTime.
 */
#include "plot/history_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "companion/input_platform.h"

namespace pexmoor::plot {
namespace {

namespace files = companion::platform;

// Reads of a megabyte, or of the whole file where it is smaller (a short
// record is read without clearing a megabyte for it).
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Even for a tiny file the buffer is at least this large.
constexpr std::size_t kSmallestBuffer = std::size_t{1} << 16;
// refill runs when less than one line bound is unread, so the buffer must hold that leftover plus
// a whole new line bound; twice the bound makes sure it does.
static_assert(kSmallestBuffer > 2 * static_cast<std::size_t>(kMaxHistoryLine));

// pexmoor counts its steps in a signed 32-bit integer.
constexpr std::int64_t kMaxLines = 2147483647;

// Text that no history line contains: control bytes other than tab and CR,
// and bytes above 126.
int firstBinaryByte(std::string_view line)
{
    // Returns the index of the first byte outside tab, CR and printable ASCII 32 to 126, or -1; an
    // LF would count too, but callers pass text without it.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 32 && c != '\t' && c != '\r') || c > 126) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::string notAFile(files::FileKind kind, const std::string& name)
{
    // Kinds other than these three add nothing, giving "name: not a file".
    const char* what = kind == files::FileKind::Folder   ? " but a folder"
                       : kind == files::FileKind::Fifo   ? " but a FIFO (a named pipe)"
                       : kind == files::FileKind::Device ? " but a device"
                                                         : "";
    return name + ": not a file" + what;
}

std::string placeInFile(const std::string& name, std::int64_t line) { return name + ", line " + std::to_string(line); }

HistoryReader::~HistoryReader() { files::closeInput(fd_); }

bool HistoryReader::open(const std::string& path, const std::string& name, std::string& message)
{
    name_ = name;
    // A FIFO in a file's place is found, not waited on.
    files::FileKind kind = files::FileKind::Other;
    // openForReading reports failure as a nonzero errno value; ENOENT gets a hint about where the
    // file is written, and every other value gets its strerror text.
    if (const int error = files::openForReading(path, fd_, kind)) {
        message = error == ENOENT ? name + ": no such file (pexmoor writes it in the folder where it runs)"
                                  : name + ": cannot be read (" + std::strerror(error) + ")";
        return false;
    }
    if (kind != files::FileKind::Regular) {
        message = notAFile(kind, name);
        return false;
    }
    // When the size is unknown (negative) a full megabyte is used.
    const std::int64_t size = files::sizeOf(fd_);
    // Otherwise one byte more than the file is clamped to 64 KiB through 1 MiB: a 300-byte file
    // gets 65536 bytes and a 5 MB file gets 1 MiB. The extra byte leaves room after the whole file
    // for the read that finds its end.
    buffer_.resize(size < 0 ? kBufferSize
                            : std::clamp(static_cast<std::size_t>(size) + 1, kSmallestBuffer, kBufferSize));
    return true;
}

std::string HistoryReader::binaryData(std::string_view text) const
{
    // Called only after firstBinaryByte found a byte, so `at` is never -1; the byte is shown as
    // its number and its column as 1-based.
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
    // Moves the unread bytes to the front so that all free space is at the end for the reads
    // below.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Each read asks for all the free space, and the loop stops when the buffer is full, the file
    // ends, or one line bound is unread.
    while (end_ < buffer_.size()) {
        int error = 0;
        const std::int64_t got = files::readSome(fd_, buffer_.data() + end_, buffer_.size() - end_, error);
        if (got < 0) {
            message_ =
                name_ + ": read failed after line " + std::to_string(lineNumber_) + " (" + std::strerror(error) + ")";
            return false;
        }
        // A read of zero bytes marks the end of the file; atEof_ then stops any further refill.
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
    // Refills only when less than a line bound is unread and the file may hold more; otherwise the
    // unread bytes already hold a whole line or the file's rest.
    if (end_ - begin_ < static_cast<std::size_t>(kMaxHistoryLine) && !atEof_) {
        if (!refill()) return Next::Fault;
    }
    // refill reads until a line bound is present or the file ends, so no unread bytes here means
    // the file is done.
    if (begin_ == end_) return Next::End;

    // The search never looks past one line bound, so a file without LFs fails at its first line
    // instead of being read whole.
    const std::size_t window = std::min(end_ - begin_, static_cast<std::size_t>(kMaxHistoryLine));
    const char* start = buffer_.data() + begin_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
    // The line is counted before any check, so every message names the line being read.
    ++lineNumber_;
    if (lineNumber_ > kMaxLines) {
        return fail(placeInFile(name_, lineNumber_) + ": more lines than pexmoor writes in one record");
    }
    const std::string_view text(start, lf ? static_cast<std::size_t>(lf - start) : window);
    // Without an LF the window is either all that is left at the end of the file, so the last line
    // was cut short, or a full bound, so the line is too long. Binary bytes are reported first in
    // both cases.
    if (!lf) {
        if (firstBinaryByte(text) >= 0) return fail(binaryData(text));
        if (window == end_ - begin_ && atEof_) {
            return fail(placeInFile(name_, lineNumber_) +
                        ": the last line has no line end: the file was cut short (a full disk, or the run "
                        "still writing?)");
        }
        return fail(placeInFile(name_, lineNumber_) + ": longer than any history line: not a time-history file");
    }
    // Steps past the line and its LF before parsing.
    begin_ += text.size() + 1;

    const LineFault fault = parseHistoryLine(text, line);
    if (fault.what == nullptr) return Next::Line;
    // On a parse fault a line holding binary bytes is reported as binary data rather than by
    // column.
    if (firstBinaryByte(text) >= 0) return fail(binaryData(text));
    return fail(placeInFile(name_, lineNumber_) + ", column " + std::to_string(fault.column) + ": " + fault.what);
}

bool HistoryReader::lastTime(Field& time)
{
    const std::int64_t size = files::sizeOf(fd_);
    if (size < 2) return false;
    // The last line and the LF before it fit in two bounds of a line.
    const std::int64_t want = std::min<std::int64_t>(size, 2 * kMaxHistoryLine);
    char tail[2 * kMaxHistoryLine];
    if (!files::readAt(fd_, tail, static_cast<std::size_t>(want), size - want)) return false;
    // A sound file ends with the LF of its last line.
    if (tail[want - 1] != '\n') return false;
    const std::string_view before(tail, static_cast<std::size_t>(want - 1));
    const std::size_t lf = before.rfind('\n');
    // No earlier LF is sound only when the chunk is the whole file, a file of one line.
    if (lf == std::string_view::npos && want != size) return false;
    const std::string_view last = lf == std::string_view::npos ? before : before.substr(lf + 1);
    // lastLine_ holds one line bound; a longer last line cannot be a history line.
    if (last.size() > sizeof lastLine_) return false;
    // Copied into the member because the field's text view must outlive `tail`, which ends with
    // this call.
    std::memcpy(lastLine_, last.data(), last.size());
    HistoryLine line;
    if (parseHistoryLine(std::string_view(lastLine_, last.size()), line).what != nullptr) return false;
    time = line.time;
    return true;
}

}  // namespace pexmoor::plot
