#include "platform/disk_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pexmoor {

FileRoom roomFor(std::FILE* file)
{
    FileRoom room;
    if (file == nullptr) return room;
    const int fd = fileno(file);
    struct stat status {};
    struct statvfs space {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fstatvfs(fd, &space) != 0) return room;
    // The blocks kept back for the superuser are free to it alone.
    const std::uint64_t blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
    room.known = true;
    room.fileSystem = static_cast<std::uint64_t>(status.st_dev);
    room.freeBytes = blocks * static_cast<std::uint64_t>(space.f_frsize);
    return room;
}

}  // namespace pexmoor
