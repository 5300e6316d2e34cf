#include <cstdio>

#include "console/run.h"
#include "core/response.h"
#include "platform/console.h"
#include "record/record_blocks.h"

namespace pexmoor {

void computeResponse(RunState& s)
{
    put(s.console, "\n");
    // The results file and the console's report go out before the record
    // begins: a record cut short (a signal, a full disk, a file-size limit)
    // leaves them whole. On a terminal the console has nothing left to write.
    flushChannel(s.outFile[kResultsFile]);
    flushChannel(s.console);

    const System system = systemOf(s);
    const Modes modes{s.frequencies, s.shapes, s.participation};
    RecordOptions options;
    options.threads = s.recordThreads;
    options.progress = standardErrorIsTerminal() ? stderr : nullptr;
    writeRecord(startResponse(system, modes, s.grid), s.grid, s.outFile[kDisplacementFile],
                s.outFile[kAccelerationFile], options);
}

}  // namespace pexmoor
