/*
 * Converts one case's spectra to the units specifications give them and writes them as CSV, one
 * row per frequency with the base's, mass 1's and mass 2's value.
 */
#include "sweep/spectrum_table.h"

#include "study/table.h"

namespace pexmoor::sweep {

std::string spectrumTable(ShockSpectra spectra, SpectrumKind kind, UnitSystem units)
{
    toSpecificationUnits(spectra, kind, units);
    // PseudoVelocity, for one, gives the header freq_hz,base_pv,mass1_pv,mass2_pv.
    const char* suffix = kind == SpectrumKind::Acceleration     ? "_g"
                         : kind == SpectrumKind::PseudoVelocity ? "_pv"
                                                                : "_disp";
    std::string out = "freq_hz";
    for (const char* column : {"base", "mass1", "mass2"}) out.append(",").append(column).append(suffix);
    out += "\n";
    for (std::size_t k = 0; k < spectra.freq.size(); ++k) {
        study::appendNumber(out, spectra.freq[k]);
        // Each column is read at every index of freq, so all three must be at least as long as it.
        for (const std::vector<double>* column : {&spectra.base, &spectra.mass[0], &spectra.mass[1]}) {
            out += ",";
            study::appendNumber(out, (*column)[k]);
        }
        out += "\n";
    }
    return out;
}

}  // namespace pexmoor::sweep
