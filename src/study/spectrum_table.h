#pragma once
// Shock response spectra as people and tables take them: the CSV table of
// pexmoor-sweep --srs and pexmoor-plot --srs, and the unit of each kind.
#include <string>

#include "core/spectrum.h"

namespace pexmoor::study {

// The table's header and rows: freq_hz, then the base's, mass 1's and mass
// 2's spectrum in the units specifications give them, named for the kind
// (_g: in G in both unit systems; _pv: in m/s or in/s; _disp: in mm or in),
// with LF line ends.
std::string spectrumTable(ShockSpectra spectra, SpectrumKind kind, UnitSystem units);

// The unit of a kind's values in the table: "G", "m/s" or "in/s", "mm" or "in".
const char* spectrumUnit(SpectrumKind kind, UnitSystem units);

// What a kind's values are, for an axis: "peak acceleration",
// "pseudo-velocity" or "relative displacement".
const char* spectrumQuantity(SpectrumKind kind);

}  // namespace pexmoor::study
