// The companions' outputs on Windows. A file being written has a temporary
// name beside its place and is open for deletion from the moment it exists:
// however the program ends (Ctrl+C, a closed console, TerminateProcess), the
// system deletes it when its last handle goes. At the end it is kept and
// renamed over its place through its own handle. A console control handler
// cannot delete a file that is still open, so the one installed here only
// waits while outputs take their places.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "companion/output_platform.h"
#include "companion/windows_files.h"

namespace pexmoor::companion::platform {
namespace {

SRWLOCK gHold = SRWLOCK_INIT;
int gHoldDepth = 0;  // the main thread's only
bool gHandlerInstalled = false;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A handle that reads a file's attributes only, folders included.
HANDLE openForFacts(const std::string& path)
{
    return CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of an open file with every link resolved, as \\?\C:\folder\name.
std::string finalPath(HANDLE h)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::string();
        if (length < path.size()) return utf8Path(path.data(), static_cast<int>(length));
        path.resize(length + 1);
    }
}

std::string fullPath(const std::string& path)
{
    const std::wstring wide = widePath(path);
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::vector<wchar_t> full(length);
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    return written == 0 || written >= length ? path : utf8Path(full.data(), static_cast<int>(written));
}

// The resolved path of a file on disk that exists; empty otherwise.
std::string existingPath(const std::string& path)
{
    const HANDLE h = openForFacts(path);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    const std::string resolved = GetFileType(h) == FILE_TYPE_DISK ? finalPath(h) : std::string();
    CloseHandle(h);
    return resolved;
}

// pexmoor-XXXXXX.tmp beside `target`, with six letters or digits that no
// other file has: a short name of fixed length.
std::string freshName(const std::string& target)
{
    static unsigned long long counter = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) * 6364136223846793005ULL +
                             static_cast<unsigned long long>(GetCurrentProcessId()) * 1442695040888963407ULL +
                             ++counter;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // In the target's folder, with the target's own separator: a path of
    // the form \\?\C:\... takes no forward slash.
    const std::size_t slash = target.find_last_of("\\/");
    std::string name = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "pexmoor-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[mix % 62];
        mix = mix / 62 + (mix << 7);
    }
    return name + ".tmp";
}

bool markForDeletion(HANDLE h, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

void installHandler()
{
    if (gHandlerInstalled) return;
    gHandlerInstalled = SetConsoleCtrlHandler(onInterruption, TRUE) != 0;
}

}  // namespace

BOOL WINAPI onInterruption(DWORD)
{
    // Runs on a thread of its own: waits until the outputs being renamed have
    // their places, then leaves the interruption to the default handler,
    // which ends the program and with it every temporary still open.
    AcquireSRWLockShared(&gHold);
    ReleaseSRWLockShared(&gHold);
    return FALSE;
}

FileFacts factsOf(const std::string& path)
{
    FileFacts f;
    const HANDLE h = openForFacts(path);
    if (h == INVALID_HANDLE_VALUE) {
        // A file in use without sharing still has attributes.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data)) return f;
        f.exists = true;
        f.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        f.regular = !f.folder;
        f.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
        return f;
    }
    f.exists = true;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &information)) {
        f.identified = true;
        f.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        f.regular = !f.folder;
        f.device = information.dwVolumeSerialNumber;
        f.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
        f.mode = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    }
    CloseHandle(h);
    return f;
}

std::string resolvedPath(const std::string& path)
{
    if (std::string resolved = existingPath(path); !resolved.empty()) return resolved;
    // A file that does not exist yet resolves through its folder.
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]) && !(cut == 2 && path[1] == ':')) --cut;
    const std::string name = path.substr(cut);
    if (!name.empty() && name != "." && name != "..") {
        const std::string folder = cut == 0 ? "." : path.substr(0, cut);
        std::string resolved = existingPath(folder);
        if (!resolved.empty()) return resolved + (isSeparator(resolved.back()) ? "" : "\\") + name;
    }
    return fullPath(path);
}

bool samePlace(const std::string& a, const std::string& b)
{
    const std::wstring x = widePath(a), y = widePath(b);
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

std::string folderOf(const std::string& resolved)
{
    const std::size_t slash = resolved.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    // The root of a drive keeps its separator: C: alone is a working folder.
    const bool root = slash == 0 || resolved[slash - 1] == ':';
    return resolved.substr(0, root ? slash + 1 : slash);
}

int writeAccess(const std::string& path, bool folder)
{
    // Whether a folder takes new files shows when one is created.
    if (folder) return 0;
    const std::wstring wide = widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastErrno();
    CloseHandle(h);
    return 0;
}

int standardStreamOf(const FileFacts& facts)
{
    if (!facts.identified) return -1;
    for (int fd : {1, 2}) {
        const HANDLE h = handleOf(fd);
        BY_HANDLE_FILE_INFORMATION information;
        if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(h, &information)) {
            continue;
        }
        const std::uint64_t index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
        if (information.dwVolumeSerialNumber == facts.device && index == facts.inode) return fd;
    }
    return -1;
}

unsigned newFileMode() { return 0666; }

int createTemporary(const std::string&, const std::string& target, unsigned, Temporary& t)
{
    t = Temporary{};
    installHandler();
    // Created and marked for deletion with Ctrl+C held, so that no
    // interruption finds a file that would outlive the program.
    holdSignals();
    HANDLE h = INVALID_HANDLE_VALUE;
    std::string name;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = freshName(target);
        h = CreateFileW(widePath(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        error = h == INVALID_HANDLE_VALUE ? lastErrno() : 0;
    }
    if (error == 0 && !markForDeletion(h, true)) {
        error = lastErrno();
        CloseHandle(h);
        DeleteFileW(widePath(name).c_str());
    }
    if (error == 0) {
        t.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (t.fd < 0) {
            CloseHandle(h);  // and with it the file
            error = EMFILE;
        } else {
            t.name = name;
        }
    }
    releaseSignals();
    return error;
}

int settleTemporary(Temporary&, const std::string&)
{
    // A write fails when it is made; closing comes after the rename.
    return 0;
}

int replaceTarget(Temporary& t, const std::string& target)
{
    const HANDLE h = handleOf(t.fd);
    if (!markForDeletion(h, false)) return lastErrno();
    const std::wstring wide = widePath(target);
    const std::size_t nameBytes = wide.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, wide.data(), nameBytes);
    if (!SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        const int error = lastErrno();
        markForDeletion(h, true);
        return error;
    }
    _close(t.fd);
    t.fd = -1;
    t.name.clear();
    return 0;
}

void discardTemporary(Temporary& t)
{
    // Still marked for deletion: closing it deletes it.
    if (t.fd >= 0) _close(t.fd);
    t.fd = -1;
    t.name.clear();
}

int openDirect(const std::string& path, int stream, int& error)
{
    error = 0;
    if (stream >= 0) {
        const int fd = _dup(stream);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        _setmode(fd, _O_BINARY);
        return fd;
    }
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastErrno();
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        error = EMFILE;
    }
    return fd;
}

int writeAll(int fd, const char* bytes, std::size_t size)
{
    const HANDLE h = handleOf(fd);
    std::size_t done = 0;
    while (done < size) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, DWORD{1} << 30));
        if (!WriteFile(h, bytes + done, chunk, &wrote, nullptr)) return lastErrno();
        if (wrote == 0) return EIO;  // nothing taken: trying again would never end
        done += wrote;
    }
    return 0;
}

int closeFile(int fd) { return _close(fd) == 0 ? 0 : errno; }

// A new file takes the permissions of its folder.
void keepOwner(int, const FileFacts&) {}

void holdSignals()
{
    if (gHoldDepth++ == 0) AcquireSRWLockExclusive(&gHold);
}

void releaseSignals()
{
    if (--gHoldDepth == 0) ReleaseSRWLockExclusive(&gHold);
}

// Every temporary has a name on Windows.
int replaceAccess(const std::string&, const FileFacts&) { return 0; }

int nameFits(const std::string&, const std::string&) { return 0; }

int keepPrevious(const std::string& target, std::string& kept)
{
    kept.clear();
    const DWORD attributes = GetFileAttributesW(widePath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrno();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freshName(target);
        if (MoveFileExW(widePath(target).c_str(), widePath(name).c_str(), 0)) {
            kept = name;
            return 0;
        }
        const int error = lastErrno();
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

void restorePrevious(const std::string& kept, const std::string& target)
{
    MoveFileExW(widePath(kept).c_str(), widePath(target).c_str(), MOVEFILE_REPLACE_EXISTING);
}

void removeFile(const std::string& path) { DeleteFileW(widePath(path).c_str()); }

// Standard output is written through the C library here, as to a pipe: a
// table cut short is not cut back.
bool standardOutputIsRegular(std::int64_t&) { return false; }

int truncateStandardOutput(std::int64_t) { return 0; }

void forceNamedTemporaries(bool) {}

}  // namespace pexmoor::companion::platform
