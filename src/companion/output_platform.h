#pragma once
// What the companions' outputs need of the file system and of signals, one
// function each; the POSIX and the Windows file implement them. Paths are
// UTF-8; errors are errno values.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pexmoor::companion::platform {

struct FileFacts {
    bool exists = false;
    bool regular = false;
    bool folder = false;
    bool identified = false;  // device and inode tell the file (not so for a Windows device)
    std::uint64_t device = 0, inode = 0;
    unsigned mode = 0;  // permission bits
    unsigned owner = 0, group = 0;
};

// The file a path names, symbolic links followed; never opens it, so a FIFO
// cannot block.
FileFacts factsOf(const std::string& path);

// The absolute path with every symbolic link resolved as far as the path
// exists: an output that does not exist yet resolves through its folder.
std::string resolvedPath(const std::string& path);

// Whether two resolved paths name the same place as the file system compares
// names: byte for byte, or on Windows without regard to case.
bool samePlace(const std::string& a, const std::string& b);

// The folder of a resolved path.
std::string folderOf(const std::string& resolved);

// 0 when the program may write the file (or create files in the folder);
// the error otherwise. The superuser may write everything.
int writeAccess(const std::string& path, bool folder);

// 1 or 2 when the file is the one standard output or standard error
// writes to, -1 otherwise.
int standardStreamOf(const FileFacts& facts);

// The permission bits a new file gets.
unsigned newFileMode();

// A file being written: unnamed until it is named, or named from the start
// where the file system has no unnamed files (and on Windows, where it is
// open for deletion when closed until it takes its place).
struct Temporary {
    int fd = -1;
    std::string name;  // empty while unnamed
};

// Creates a temporary file in `folder` for `target` with `mode`, binary;
// one that has a name goes away when the program is interrupted or ends
// before it takes its place. The error, or 0.
int createTemporary(const std::string& folder, const std::string& target, unsigned mode, Temporary& t);

// Readies the complete temporary to take the place of `target`: what can
// still fail (naming it, closing it) happens here, before any output takes
// its place.
int settleTemporary(Temporary& t, const std::string& target);

// The length of a temporary's own name: pexmoor-XXXXXX.tmp.
inline constexpr std::size_t kTemporaryNameLength = 18;

// 0 when a file may be renamed over `target` in `folder` (in a sticky
// folder, only its owner, the folder's or the superuser may); EPERM otherwise.
int replaceAccess(const std::string& folder, const FileFacts& target);

// 0 when the name of the resolved path `resolved` and the temporaries
// beside it fit the folder's file system; ENAMETOOLONG otherwise.
int nameFits(const std::string& folder, const std::string& resolved);

// Keeps the file at `target` under a temporary name beside it, `kept`,
// until every output is in place; ENOENT when there is none.
int keepPrevious(const std::string& target, std::string& kept);

// Puts the kept file back in its place (undoing the output written there).
void restorePrevious(const std::string& kept, const std::string& target);

// Removes a file (a kept one no longer needed, a new output undone).
void removeFile(const std::string& path);

// Puts the settled temporary in the place of `target`.
int replaceTarget(Temporary& t, const std::string& target);

// Closes and removes whatever is left of a temporary.
void discardTemporary(Temporary& t);

// The existing file itself, opened for writing (a FIFO, a device, a
// standard stream's file); the descriptor, or -1 with `error`.
int openDirect(const std::string& path, int stream, int& error);

// Writes every byte; 0 or the error.
int writeAll(int fd, const char* bytes, std::size_t size);

int closeFile(int fd);

// Tries to give the file the owner of the file it replaces.
void keepOwner(int fd, const FileFacts& replaced);

// Holds back SIGINT, SIGTERM and SIGHUP (and the signals that end a program
// the same way; Ctrl+C and a closed console on Windows) until released, so
// that naming and renaming finish.
void holdSignals();
void releaseSignals();

// Whether standard output is a regular file, and then its offset now.
bool standardOutputIsRegular(std::int64_t& offset);

// Cuts the regular file of standard output back to `size` bytes; 0 or the error.
int truncateStandardOutput(std::int64_t size);

// For tests: temporaries named from the start, as on a file system without
// unnamed files (as they always are on Windows).
void forceNamedTemporaries(bool named);

}  // namespace pexmoor::companion::platform
