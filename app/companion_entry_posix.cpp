// The entry point of a companion on POSIX: the command line is already bytes.
#include "companion/entry.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv)
{
    pexmoor::keepStandardStreamsOpen();
    return companionMain(argc, argv);
}
