#pragma once
// The command line of pexmoor-plot:
//   pexmoor-plot [FOLDER] [-o FILE] [--csv FILE] [--title TEXT] [--until T] [--names A,B]
//                [--report FILE.html] [--zeta Z] [--dur T --amp A]
//   pexmoor-plot [FOLDER] --srs --dur T --amp A [--srs-freq FROM:TO] [--per-octave N]
//                [--srs-q Q] [--srs-kind acc|pv|disp] [--csv FILE] [-o FILE.svg]
#include <limits>
#include <string>

#include "design/reading.h"
#include "study/values.h"

namespace pexmoor::plot {

struct PlotOptions {
    std::string folder = ".";                                // where rel_disp.out, accel.out and quelby.out are
    std::string picture;                                     // the SVG file; FOLDER/histories.svg by default
    std::string csv;                                         // the CSV file; none when empty
    std::string title;                                       // the picture's title; names the folder by default
    double until = std::numeric_limits<double>::infinity();  // the picture's last time, in seconds
    std::string mass1 = "mass 1", mass2 = "mass 2";          // the masses' names in the picture
    std::string report;                                      // the HTML report; none when empty
    // What the run's files do not hold, in the sweep's grammar: the damping
    // ratio of both modes and the pulse (then drawn with the accelerations).
    bool zetaGiven = false, pulseGiven = false;
    study::Written zeta, dur, amp;
    std::string ampText;  // --amp as written, resolved once the units are known
    // --srs: the shock response spectra of the record in place of its
    // picture and peaks, their options read as the sweep reads them; the
    // picture only with -o.
    bool srs = false;
    design::SpectrumReading spectrum;
    bool help = false;
    bool version = false;
};

// False with a message on a usage error.
bool parseOptions(int argc, const char* const* argv, PlotOptions& options, std::string& message);

const char* usageText();

}  // namespace pexmoor::plot
