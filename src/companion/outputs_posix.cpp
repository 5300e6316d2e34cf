// The companions' outputs on POSIX. On Linux a file being written has no name
// at all (O_TMPFILE): a program that dies leaves nothing behind. Elsewhere,
// and on file systems without unnamed files, it has a temporary name that a
// signal handler removes before the program ends.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "companion/output_platform.h"

namespace pexmoor::companion::platform {
namespace {

// Signals whose default action ends the program while it writes.
constexpr int kInterrupting[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

// The names of the temporary files that exist now, for the signal handler:
// a slot holds a name or nothing, and the handler only reads.
constexpr int kSlots = 16;
std::atomic<const char*> gTemporaryNames[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

std::atomic<bool> gForceNamed{false};
bool gHandlersInstalled = false;
int gHoldDepth = 0;
sigset_t gHeldFrom;

extern "C" void removeTemporaries(int signal)
{
    const int saved = errno;
    for (std::atomic<const char*>& slot : gTemporaryNames) {
        if (const char* name = slot.load()) unlink(name);
    }
    // The action is the default again (SA_RESETHAND): the signal, held back
    // while the handler runs, then ends the program as it would have.
    raise(signal);
    errno = saved;
}

void installHandlers()
{
    if (gHandlersInstalled) return;
    gHandlersInstalled = true;
    struct sigaction action {};
    action.sa_handler = removeTemporaries;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : kInterrupting) sigaddset(&action.sa_mask, s);
    for (int s : kInterrupting) {
        struct sigaction old {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

bool remember(const std::string& name)
{
    installHandlers();
    for (std::atomic<const char*>& slot : gTemporaryNames) {
        if (slot.load() != nullptr) continue;
        slot.store(strdup(name.c_str()));
        return true;
    }
    return false;
}

void forget(const std::string& name)
{
    for (std::atomic<const char*>& slot : gTemporaryNames) {
        const char* held = slot.load();
        if (held != nullptr && name == held) {
            slot.store(nullptr);
            free(const_cast<char*>(held));
        }
    }
}

// pexmoor-XXXXXX.tmp beside `target`, with six letters or digits that no
// other file has: a short name of fixed length, which fits wherever the
// target's own name fits.
std::string freshName(const std::string& target)
{
    static unsigned long long counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 6364136223846793005ULL +
                             static_cast<unsigned long long>(getpid()) * 1442695040888963407ULL + ++counter;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = folderOf(target);
    std::string name = (folder == "/" ? "" : folder) + "/pexmoor-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[mix % 62];
        mix = mix / 62 + (mix << 7);
    }
    return name + ".tmp";
}

}  // namespace

FileFacts factsOf(const std::string& path)
{
    FileFacts f;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return f;
    f.exists = true;
    f.identified = true;
    f.regular = S_ISREG(st.st_mode);
    f.folder = S_ISDIR(st.st_mode);
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.mode = st.st_mode & 0777;
    f.owner = st.st_uid;
    f.group = st.st_gid;
    return f;
}

std::string resolvedPath(const std::string& path)
{
    if (char* full = realpath(path.c_str(), nullptr)) {
        std::string resolved = full;
        free(full);
        return resolved;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (char* full = realpath(folder.c_str(), nullptr)) {
        std::string resolved = full;
        free(full);
        return resolved + (resolved == "/" ? "" : "/") + name;
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

bool samePlace(const std::string& a, const std::string& b) { return a == b; }

std::string folderOf(const std::string& resolved)
{
    const std::size_t slash = resolved.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : resolved.substr(0, slash);
}

int writeAccess(const std::string& path, bool folder)
{
    return faccessat(AT_FDCWD, path.c_str(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int standardStreamOf(const FileFacts& facts)
{
    for (int fd : {1, 2}) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_dev == facts.device && st.st_ino == facts.inode) return fd;
    }
    return -1;
}

unsigned newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int createTemporary(const std::string& folder, const std::string&, unsigned mode, Temporary& t)
{
    t = Temporary{};
#ifdef O_TMPFILE
    if (!gForceNamed.load()) {
        t.fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
        if (t.fd >= 0) {
            fchmod(t.fd, static_cast<mode_t>(mode));  // the mode itself, whatever the umask
            return 0;
        }
        // Only a file system without unnamed files falls back to a name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
#endif
    // Named and remembered with the signals held, so that no signal finds a
    // file that the handler does not know of.
    holdSignals();
    std::string name = (folder == "/" ? "" : folder) + "/pexmoor-XXXXXX.tmp";
    t.fd = mkostemps(name.data(), 4, O_CLOEXEC);
    int error = t.fd < 0 ? errno : 0;
    if (error == 0 && !remember(name)) {
        unlink(name.c_str());
        close(t.fd);
        t.fd = -1;
        error = EMFILE;
    }
    if (error == 0) {
        t.name = name;
        fchmod(t.fd, static_cast<mode_t>(mode));
    }
    releaseSignals();
    return error;
}

namespace {

// Gives an unnamed temporary a fresh name beside `target`.
int nameTemporary(Temporary& t, const std::string& target)
{
    if (!t.name.empty()) return 0;
    const std::string fdPath = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freshName(target);
        int linked = linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        // Without /proc, the descriptor itself (which needs a privilege).
        if (linked != 0 && errno == ENOENT) linked = linkat(t.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
        if (linked == 0) {
            if (!remember(name)) {
                unlink(name.c_str());
                return EMFILE;
            }
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

int settleTemporary(Temporary& t, const std::string& target)
{
    int error = nameTemporary(t, target);
    const int closed = closeFile(t.fd);
    t.fd = -1;
    return error != 0 ? error : closed;
}

int replaceTarget(Temporary& t, const std::string& target)
{
    if (rename(t.name.c_str(), target.c_str()) != 0) return errno;
    forget(t.name);
    t.name.clear();
    return 0;
}

void discardTemporary(Temporary& t)
{
    if (t.fd >= 0) close(t.fd);
    t.fd = -1;
    if (!t.name.empty()) {
        unlink(t.name.c_str());
        forget(t.name);
        t.name.clear();
    }
}

int openDirect(const std::string& path, int stream, int& error)
{
    const int fd =
        stream >= 0 ? fcntl(stream, F_DUPFD_CLOEXEC, 3) : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return fd;
}

int writeAll(int fd, const char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return errno;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

int closeFile(int fd) { return close(fd) == 0 || errno == EINTR ? 0 : errno; }

void keepOwner(int fd, const FileFacts& replaced)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_uid == replaced.owner && st.st_gid == replaced.group)) return;
    // Allowed to the superuser, and for the group to its members; a failure
    // leaves the writer as the owner.
    if (fchown(fd, replaced.owner, replaced.group) != 0 && fchown(fd, static_cast<uid_t>(-1), replaced.group) != 0) {
        return;
    }
    // A change of owner clears the set-id bits; the mode stays that of the file replaced.
    fchmod(fd, static_cast<mode_t>(replaced.mode));
}

void holdSignals()
{
    if (gHoldDepth++ > 0) return;
    sigset_t held;
    sigemptyset(&held);
    for (int s : kInterrupting) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &gHeldFrom);
}

void releaseSignals()
{
    if (--gHoldDepth > 0) return;
    sigprocmask(SIG_SETMASK, &gHeldFrom, nullptr);
}

int replaceAccess(const std::string& folder, const FileFacts& target)
{
    // In a sticky folder (/tmp) only the owner of a file, of the folder, or
    // the superuser may rename over it.
    struct stat st {};
    if (!target.exists || stat(folder.c_str(), &st) != 0 || (st.st_mode & S_ISVTX) == 0) return 0;
    const uid_t me = geteuid();
    return me == 0 || me == target.owner || me == st.st_uid ? 0 : EPERM;
}

int nameFits(const std::string& folder, const std::string& resolved)
{
    const std::size_t slash = resolved.rfind('/');
    const std::size_t nameLength = slash == std::string::npos ? resolved.size() : resolved.size() - slash - 1;
    const long most = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (most > 0 && nameLength > static_cast<std::size_t>(most)) return ENAMETOOLONG;
    if (resolved.size() >= PATH_MAX || folder.size() + kTemporaryNameLength + 1 >= PATH_MAX) return ENAMETOOLONG;
    return 0;
}

int keepPrevious(const std::string& target, std::string& kept)
{
    kept.clear();
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;  // a folder put there since: no file replaces it
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freshName(target);
        // A second name keeps the target in place until it is replaced;
        // where links are not allowed, the file itself moves aside.
        bool done = link(target.c_str(), name.c_str()) == 0;
        if (!done && (errno == EPERM || errno == EMLINK || errno == ENOTSUP))
            done = rename(target.c_str(), name.c_str()) == 0;
        if (done) {
            kept = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void restorePrevious(const std::string& kept, const std::string& target)
{
    rename(kept.c_str(), target.c_str());
    unlink(kept.c_str());  // still there when both names were links to one file
}

void removeFile(const std::string& path) { unlink(path.c_str()); }

bool standardOutputIsRegular(std::int64_t& offset)
{
    struct stat st {};
    if (fstat(1, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const off_t at = lseek(1, 0, SEEK_CUR);
    if (at < 0) return false;
    offset = at;
    return true;
}

int truncateStandardOutput(std::int64_t size) { return ftruncate(1, static_cast<off_t>(size)) == 0 ? 0 : errno; }

void forceNamedTemporaries(bool named) { gForceNamed.store(named); }

}  // namespace pexmoor::companion::platform
