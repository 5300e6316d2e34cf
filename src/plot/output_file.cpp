/*
 * Writes a file under a temporary name beside its target and renames it into place on commit.
 * create must come first: it opens the temporary file and gives it the usual mode. write gathers
 * bytes in a buffer and flushes it when the next bytes would not fit. commit flushes, closes and
 * renames, or removes the temporary file if any error was kept. The destructor calls abandon, so
 * an object dropped before commit leaves no temporary file.
 */
#include "plot/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pexmoor::plot {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

}  // namespace

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::create(const std::string& path, std::string& message)
{
    path_ = path;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        message = path + ": is a folder, not a file name";
        return false;
    }
    // Beside the file, so that the rename stays in one file system.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    // sizeof suffix counts the terminating null, so the null is copied too and mkstemp gets a C
    // string; mkstemp replaces the six X's in place, so name.data() then holds the real name.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    fd_ = mkstemp(name.data());
    if (fd_ < 0) {
        message = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    temporary_ = name.data();
    // mkstemp makes the file private; the picture gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    buffer_.reserve(kBufferSize);
    return true;
}

void OutputFile::write(std::string_view bytes)
{
    // Once a flush has failed the error stays set and flush keeps returning false, so later bytes
    // are dropped; commit reports that first error.
    if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return;
    // The buffer is empty here, so a chunk larger than it is written straight out; 3 MiB in one
    // call becomes one flush.
    if (bytes.size() > kBufferSize) {
        buffer_.append(bytes);
        flush();
        return;
    }
    buffer_.append(bytes);
}

bool OutputFile::flush()
{
    std::size_t done = 0;
    // Partial writes advance done, EINTR retries, and any other error stops the loop; the buffer
    // is cleared even on failure.
    while (error_ == 0 && done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) error_ = errno;
        else done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
    return error_ == 0;
}

bool OutputFile::commit(std::string& message)
{
    if (fd_ < 0) {
        message = path_ + ": not open";
        return false;
    }
    flush();
    if (close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    // The rename happens only when every write and the close succeeded, so the target name never
    // points at a partial file.
    if (error_ == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
        message = path_ + ": cannot be written (" + std::strerror(error_) + ")";
        abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::abandon()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace pexmoor::plot
