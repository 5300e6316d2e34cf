#pragma once
// The command line of pexmoor-plot:
//   pexmoor-plot [FOLDER] [-o FILE] [--csv FILE] [--title TEXT] [--until T] [--names A,B]
#include <limits>
#include <string>

namespace pexmoor::plot {

struct PlotOptions {
    std::string folder = ".";                                // where rel_disp.out, accel.out and quelby.out are
    std::string picture;                                     // the SVG file; FOLDER/histories.svg by default
    std::string csv;                                         // the CSV file; none when empty
    std::string title;                                       // the picture's title; names the folder by default
    double until = std::numeric_limits<double>::infinity();  // the picture's last time, in seconds
    std::string mass1 = "mass 1", mass2 = "mass 2";          // the masses' names in the picture
    bool help = false;
    bool version = false;
};

// False with a message on a usage error.
bool parseOptions(int argc, const char* const* argv, PlotOptions& options, std::string& message);

const char* usageText();

}  // namespace pexmoor::plot
