#pragma once
// --srs: the shock response spectra of one case as a CSV table.
#include <string>

#include "core/spectrum.h"
#include "study/case.h"

namespace pexmoor::sweep {

// The table's header and rows: freq_hz, then the base's, mass 1's and mass
// 2's spectrum in the units specifications give them, named for the kind
// (_g: in G in both unit systems; _pv: in m/s or in/s; _disp: in mm or in),
// with LF line ends.
std::string spectrumTable(ShockSpectra spectra, SpectrumKind kind, UnitSystem units);

}  // namespace pexmoor::sweep
