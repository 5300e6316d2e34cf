#pragma once
// The picture of shock response spectra, as pexmoor-sweep and pexmoor-plot
// draw it: one panel on log-log axes, the spectra of the base pulse, mass 1
// and mass 2 together, each in a colour told apart with every kind of colour
// blindness and a dash of its own, so that a grey print reads as well.
#include <string>
#include <vector>

#include "companion/svg.h"

namespace pexmoor::companion {

// The panel of the spectra on the page.
inline constexpr double kSpectrumLeft = 110.0, kSpectrumTop = 110.0, kSpectrumRight = 1150.0, kSpectrumBottom = 720.0;

// The curves: the base pulse dotted, mass 1 solid and wide, mass 2 dashed
// (Okabe and Ito's purple-pink, blue and vermillion).
inline constexpr LineStyle kSpectrumStyles[3] = {
    {"#CC79A7", 2.2, "2 4"},
    {"#0072B2", 2.6, nullptr},
    {"#D55E00", 2.2, "10 5"},
};

struct SpectrumPage {
    std::string title;
    std::string facts;         // the line under the title
    std::string yTitle;        // with its unit, as "peak acceleration (G)"
    std::vector<double> freq;  // Hz, ascending
    // The base pulse's, mass 1's and mass 2's spectrum at each frequency,
    // and their names in the legend.
    std::vector<double> values[3];
    std::string names[3];
    std::vector<std::string> notes;  // at the foot of the page
};

// The page as SVG. Values that are not above 0 or not finite are left out,
// breaking their curve, and said in a note.
std::string spectrumPicture(const SpectrumPage& page);

}  // namespace pexmoor::companion
