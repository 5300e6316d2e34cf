// The entry point of a companion on Windows (linked with -municode): the
// command line arrives in wide characters and is converted to UTF-8 once,
// here, so that a path such as Prüfstand reaches the program whole whatever
// the ANSI code page; the standard streams pass bytes unchanged, so that
// every line end is the program's own.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "companion/entry.h"
#include "companion/interrupt.h"
#include "companion/windows_files.h"
#include "platform/standard_streams.h"

int wmain(int argc, wchar_t** argv)
{
    pexmoor::keepStandardStreamsOpen();
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(pexmoor::companion::platform::utf8Path(argv[i], static_cast<int>(wcslen(argv[i]))));
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const int status = companionMain(argc, pointers.data());
    // An interrupt during the work: the outputs are abandoned by now.
    pexmoor::companion::endIfInterrupted();
    return status;
}
