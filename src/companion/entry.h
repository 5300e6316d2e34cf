#pragma once
// A companion's own main, called by the platform's entry point
// (app/companion_entry_posix.cpp or app/companion_entry_windows.cpp, built
// into each companion) with the standard streams open and passing bytes
// unchanged, and with the command line in UTF-8 on every platform.
int companionMain(int argc, char** argv);
