/*
 * Answers --help and --version before any dialogue starts. The first argument that matches either
 * one exactly writes its text to standard output and sets the exit status from whether that text
 * got through. Arguments after it are never looked at, and every other argument is skipped.
 */
#include "console/command_line.h"

#include <cstdio>
#include <cstring>

#include "numeric/version.h"

namespace pexmoor {

namespace {

// The help text is written unchanged with fputs, so a percent sign in it would not be read as a
// format directive.
const char* const kHelp =
    "Usage: pexmoor [--help | --version]\n"
    "\n"
    "Computes the response of a two-degree-of-freedom system, mass 2 mounted on\n"
    "mass 1, to a half-sine base acceleration applied to mass 1. The dialogue asks\n"
    "on standard input for the unit system, the mass and stiffness matrices, the\n"
    "damping ratio of each mode and the pulse's duration and amplitude, and shows\n"
    "the natural frequencies, the mode shapes, the participation factors and the\n"
    "effective modal masses. It writes, in the current folder:\n"
    "  quelby.out     the results\n"
    "  rel_disp.out   the displacement of each mass relative to the base\n"
    "  accel.out      the acceleration of each mass\n"
    "and ends when a key is pressed; the key's code is the exit status.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Either ends the program at once: no dialogue, no file written. Other\n"
    "arguments are ignored. pexmoor-plot draws the time histories of a run and\n"
    "pexmoor-sweep computes the peaks of a whole grid of cases.\n";

}  // namespace

bool answerCommandLine(int argc, const char* const* argv, bool outputClosed, int& status)
{
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0;
        // Only an exact match counts: "--Help" or "--version=1" is skipped like any other
        // argument.
        if (!help && std::strcmp(argv[i], "--version") != 0) continue;
        if (help) {
            std::fputs(kHelp, stdout);
        } else {
            std::printf("pexmoor %s\n", kVersion);
        }
        // A closed standard output holds the null device: the text reached no one.
        status = std::fflush(stdout) == 0 && !std::ferror(stdout) && !outputClosed ? 0 : 1;
        // The loop returns at the first match, so "--version --help" shows only the version.
        return true;
    }
    return false;
}

}  // namespace pexmoor
