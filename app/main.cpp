// pexmoor: response of a two-mass system to a half-sine base acceleration.
#include "console/command_line.h"
#include "console/run.h"
#include "platform/key_wait.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    // Before any file is opened: a closed standard stream is held by the null
    // device, so no output file can take its descriptor and its text.
    const int closed = pexmoor::keepStandardStreamsOpen();
    int status = 0;
    if (pexmoor::answerCommandLine(argc, argv, (closed & 2) != 0, status)) return status;
    static pexmoor::RunState s;  // pi and tpi are fixed as it is built
    pexmoor::attachStandardStreams(s);
    pexmoor::runSequence(s);
    // The key's code is the exit status; -1 when there is no console to read.
    return pexmoor::waitForKey();
}
