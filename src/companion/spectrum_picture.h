#pragma once
// The picture of shock response spectra, as pexmoor-sweep and pexmoor-plot
// draw it: one panel on log-log axes, the spectra of the base pulse, mass 1
// and mass 2 together, each in a colour told apart with every kind of colour
// blindness and a dash of its own, so that a grey print reads as well.
#include <string>
#include <vector>

#include "companion/svg.h"

namespace pexmoor::companion {

// The panel of the spectra on the page (its top lower by a line of key with
// limits).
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
    // Curves a spectrum must stay under, in the spectra's unit: their
    // breakpoints (joined straight on the log-log axes), drawn solid, and
    // with a margin asked the curve lowered by it, drawn dashed; the
    // smallest margin marked on its spectrum (`of`, 0 to 2) at `hz`.
    struct Limit {
        std::vector<double> freq, value;
        double lowered = 1.0;  // the curve times this is what is judged
        std::string name;      // in the legend, as "srs2 limit: box.csv"
        std::string loweredName;
        int of = 0;
        double hz = 0.0;  // not a number: nothing to mark
        std::string mark;
    };
    std::vector<Limit> limits;
};

// The page as SVG. Values that are not above 0 or not finite are left out,
// breaking their curve, and said in a note.
std::string spectrumPicture(const SpectrumPage& page);

}  // namespace pexmoor::companion
