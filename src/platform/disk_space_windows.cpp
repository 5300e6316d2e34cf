/*
 * Finds how much an open output file can still grow on Windows. Only a disk file qualifies. Its
 * volume serial number tells file systems apart, and the free space is asked for the folder of the
 * file's final path.
 */
#include "platform/disk_space.h"

#include <io.h>
#include <stdio.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace pexmoor {

FileRoom roomFor(std::FILE* file)
{
    FileRoom room;
    if (file == nullptr) return room;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return room;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return room;
    // The folder of the file as the system sees it, links followed.
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH, FILE_NAME_NORMALIZED);
    // A failed call, or a path of MAX_PATH characters or more, leaves the room unknown.
    if (length == 0 || length >= MAX_PATH) return room;
    for (DWORD i = length; i > 0; --i) {
        if (path[i - 1] == L'\\') {
            // Cutting after the last backslash keeps it, so C:\dir\out.txt becomes C:\dir\.
            path[i] = L'\0';
            break;
        }
    }
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(path, &available, nullptr, nullptr)) return room;
    room.known = true;
    room.fileSystem = information.dwVolumeSerialNumber;
    room.freeBytes = available.QuadPart;
    return room;
}

}  // namespace pexmoor
