// The entry point of a companion on POSIX: the command line is already bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "companion/entry.h"
#include "companion/interrupt.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    // A closed standard output takes the null device opened for reading
    // only: no file opened later can become it, and what is written to it
    // fails (Bad file descriptor) and is reported instead of vanishing.
    if (fcntl(1, F_GETFD) == -1 && errno == EBADF) {
        const int fd = open("/dev/null", O_RDONLY);
        if (fd >= 0 && fd != 1) {
            dup2(fd, 1);
            close(fd);
        }
    }
    pexmoor::keepStandardStreamsOpen();
    // As in pexmoor: a write beyond the file size limit fails with EFBIG,
    // reported like any failed write, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = companionMain(argc, argv);
    // An interrupt during the work: the outputs are abandoned by now.
    pexmoor::companion::endIfInterrupted();
    return status;
}
