#include <unistd.h>
#include <csignal>

#include "platform/console.h"

namespace pexmoor {

void prepareStandardStreams()
{
    // A console pipe whose reader has gone makes writes fail instead of
    // killing the process; the output files are still written out.
    std::signal(SIGPIPE, SIG_IGN);
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG and is
    // reported like a full disk, instead of killing the process mid-record.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace pexmoor
