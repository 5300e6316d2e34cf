/*
 * Turns the console's Ctrl+C and Ctrl+Break into a stop request for the current InterruptWatch,
 * noting the interrupt as 2. Ending the watch removes the handler and the flag pointer, and
 * endIfInterrupted later exits with status 130.
 */
#include <windows.h>

#include <cstdlib>

#include "companion/interrupt.h"

namespace pexmoor::companion {

namespace {

// The console's handler reaches the watch's flag only through a static.
std::atomic<std::atomic<bool>*> watched{nullptr};
std::atomic<int> arrived{0};

BOOL WINAPI onControl(DWORD type)
{
    // Returning FALSE passes other events, such as closing the console, on to the next handler.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    arrived.store(2);  // as SIGINT
    if (std::atomic<bool>* stop = watched.load()) stop->store(true);
    return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch(std::atomic<bool>& stop)
{
    watched.store(&stop);
    arrived.store(0);
    SetConsoleCtrlHandler(onControl, TRUE);
}

InterruptWatch::~InterruptWatch()
{
    SetConsoleCtrlHandler(onControl, FALSE);
    watched.store(nullptr);
}

int InterruptWatch::signal() const { return arrived.load(); }

void endIfInterrupted()
{
    // 130 is 128 plus SIGINT's 2, the status a shell shows for an interrupt.
    if (arrived.load() != 0) std::_Exit(130);
}

}  // namespace pexmoor::companion
