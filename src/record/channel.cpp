#include "record/channel.h"

#include <cstring>

namespace pexmoor {

namespace {

// Bytes straight to the channel's destination.
void writeOut(Channel& c, const char* bytes, std::size_t n)
{
    if (c.memory != nullptr) {
        c.memory->append(bytes, n);
        c.bytesWritten += n;
    } else if (c.file != nullptr && !c.writeFailed) {
        // After a failed write the stream stays unwritten: a full disk is
        // reported once at the end, not retried line by line.
        if (std::fwrite(bytes, 1, n, c.file) != n || std::fflush(c.file) != 0) {
            c.writeFailed = true;
        } else {
            c.bytesWritten += n;
        }
    }
}

}  // namespace

void flushChannel(Channel& c)
{
    if (c.used == 0) return;
    writeOut(c, c.buffer, c.used);
    c.used = 0;
}

void putBytes(Channel& c, const char* bytes, std::size_t n)
{
    if (!isOpen(c)) return;
    if (n >= kChannelBuffer) {
        // A piece as large as the buffer goes out as it is, after what the
        // buffer holds: the same bytes in the same order, copied once less.
        flushChannel(c);
        writeOut(c, bytes, n);
        return;
    }
    while (n > 0) {
        std::size_t room = kChannelBuffer - c.used;
        if (room == 0) {
            flushChannel(c);
            room = kChannelBuffer;
        }
        std::size_t take = n < room ? n : room;
        std::memcpy(c.buffer + c.used, bytes, take);
        c.used += take;
        bytes += take;
        n -= take;
    }
}

bool closeChannel(Channel& c)
{
    flushChannel(c);
    if (c.file != nullptr) {
        if (std::fclose(c.file) != 0) c.writeFailed = true;
        c.file = nullptr;
    }
    c.memory = nullptr;
    return !c.writeFailed;
}

}  // namespace pexmoor
