// The companions read their inputs on Windows, through handles: the bytes as
// they are (no text mode), paths in UTF-8 as wide characters.
#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "companion/input_platform.h"
#include "companion/windows_files.h"

namespace pexmoor::companion::platform {
namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int openForReading(const std::string& path, int& fd, FileKind& kind)
{
    fd = -1;
    // A folder opens only with backup semantics; a pipe or a device opens
    // without waiting, and is told apart before anything is read.
    const HANDLE h =
        CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastErrno();
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION information;
        const bool folder = GetFileInformationByHandle(h, &information) &&
                            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        kind = folder ? FileKind::Folder : FileKind::Regular;
        break;
    }
    case FILE_TYPE_PIPE:
        kind = FileKind::Fifo;
        break;
    case FILE_TYPE_CHAR:
        kind = FileKind::Device;
        break;
    default:
        kind = FileKind::Other;
    }
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return EMFILE;
    }
    return 0;
}

std::int64_t readSome(int fd, char* into, std::size_t size, int& error)
{
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    if (ReadFile(handleOf(fd), into, want, &got, nullptr)) return got;
    const DWORD failure = GetLastError();
    if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF) return 0;
    error = errnoOf(failure);
    return -1;
}

bool readAt(int fd, char* into, std::size_t size, std::int64_t offset)
{
    const HANDLE h = handleOf(fd);
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return false;
    std::size_t done = 0;
    while (done < size) {
        // A read at an offset moves the file pointer of a synchronous handle.
        OVERLAPPED at{};
        const std::uint64_t from = static_cast<std::uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, DWORD{1} << 30));
        if (!ReadFile(h, into + done, want, &got, &at) || got == 0) break;
        done += got;
    }
    return SetFilePointerEx(h, position, nullptr, FILE_BEGIN) && done == size;
}

std::int64_t sizeOf(int fd)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(handleOf(fd), &size) ? size.QuadPart : -1;
}

void closeInput(int fd)
{
    if (fd >= 0) _close(fd);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    // "C:" is the working folder of drive C, "C:\" its root.
    const bool separated =
        !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || (folder.size() == 2 && folder[1] == ':'));
    return separated ? folder + name : folder + "/" + name;
}

}  // namespace pexmoor::companion::platform
