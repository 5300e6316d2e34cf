#pragma once
// pexmoor's command line: --help and --version answer and end the program
// before the dialogue, touching no file; every other argument is ignored.

namespace pexmoor {

// True when the command line asked for the help or the version, which is
// then on standard output; `status` is the exit status (1 when standard
// output could not take it, or was closed when the program started).
bool answerCommandLine(int argc, const char* const* argv, bool outputClosed, int& status);

}  // namespace pexmoor
