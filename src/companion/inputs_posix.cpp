// The companions read their inputs on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "companion/input_platform.h"

namespace pexmoor::companion::platform {

// Opens without blocking and reads the file's type through the open descriptor. On any failure
// `fd` ends negative, the errno is returned and `kind` is left unset.
int openForReading(const std::string& path, int& fd, FileKind& kind)
{
    // Without blocking, so that a FIFO in a file's place is found, not waited on.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        fd = -1;
        return error;
    }
    // The descriptor stays open for every kind, so the caller must close a folder, FIFO or device
    // itself.
    kind = S_ISREG(st.st_mode)    ? FileKind::Regular
           : S_ISDIR(st.st_mode)  ? FileKind::Folder
           : S_ISFIFO(st.st_mode) ? FileKind::Fifo
           : S_ISCHR(st.st_mode)  ? FileKind::Device
                                  : FileKind::Other;
    if (kind == FileKind::Regular) {
        // Only a regular file goes back to blocking reads; the other kinds keep O_NONBLOCK.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    }
    return 0;
}

std::int64_t readSome(int fd, char* into, std::size_t size, int& error)
{
    // A read cut short by a signal (EINTR) is tried again; any other failure gives -1 with `error`
    // set.
    for (;;) {
        const ssize_t got = read(fd, into, size);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

bool readAt(int fd, char* into, std::size_t size, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        // A short read carries on at `offset + done`. A read of 0 means the file ended early and
        // gives false: 10 bytes wanted at offset 100 with only 4 left ends false.
        const ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::int64_t sizeOf(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

void closeInput(int fd)
{
    if (fd >= 0) close(fd);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    // "a/" and "b" give "a/b", "a" and "b" give "a/b", and an empty folder gives "/b".
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace pexmoor::companion::platform
