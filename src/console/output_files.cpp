/*
 * Opens the three output files under their fixed names and closes them at the end of the run,
 * reporting each outcome on the console.
 */
#include <cstdio>
#include <cstring>

#include "console/run.h"
#include "record/formats.h"

namespace pexmoor {

void openOutputFiles(RunState& s)
{
    const char* const names[kOutputFiles] = {kResultsFileName, kDisplacementFileName, kAccelerationFileName};
    for (int i = 0; i < kOutputFiles; ++i) std::strcpy(s.outName[i], names[i]);

    put(s.console, "\n");
    for (int i = 0; i < kOutputFiles; ++i) {
        Channel& f = s.outFile[i];
        // A channel already bound to memory is not given a file; fopen is tried only for the
        // others.
        if (f.memory == nullptr) {
            // Binary mode: the program writes its own CR LF line ends.
            f.file = std::fopen(s.outName[i], "wb");
            // The stream is unbuffered because the channel does its own buffering.
            if (f.file != nullptr) std::setvbuf(f.file, nullptr, _IONBF, 0);
        }
        if (isOpen(f)) {
            put(s.console, " File: %s opened. \n", s.outName[i]);
        } else {
            put(s.console, " Failed to open file: %s \n", s.outName[i]);
        }
    }
    put(s.console, "\n");
}

void closeOutputFiles(RunState& s)
{
    for (int i = 0; i < kOutputFiles; ++i) {
        Channel& f = s.outFile[i];
        if (!isOpen(f)) continue;
        if (!closeChannel(f)) put(s.console, " Failed to write file: %s \n", s.outName[i]);
    }
}

}  // namespace pexmoor
