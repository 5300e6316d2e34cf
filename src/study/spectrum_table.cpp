/*
 * Writes shock response spectra as CSV and names the unit and quantity of each kind of spectrum.
 * spectrumTable converts its own copy of the spectra, taken by value, to the units specifications
 * use, so the caller's spectra keep their units.
 */
#include "study/spectrum_table.h"

#include "study/table.h"

namespace pexmoor::study {

std::string spectrumTable(ShockSpectra spectra, SpectrumKind kind, UnitSystem units)
{
    toSpecificationUnits(spectra, kind, units);
    // The kind names each column's suffix, so the header says which spectrum the table holds.
    const char* suffix = kind == SpectrumKind::Acceleration     ? "_g"
                         : kind == SpectrumKind::PseudoVelocity ? "_pv"
                                                                : "_disp";
    std::string out = "freq_hz";
    for (const char* column : {"base", "mass1", "mass2"}) out.append(",").append(column).append(suffix);
    out += "\n";
    // Each of the three columns is read at every index of freq, so each must hold at least
    // freq.size() values.
    for (std::size_t k = 0; k < spectra.freq.size(); ++k) {
        appendNumber(out, spectra.freq[k]);
        for (const std::vector<double>* column : {&spectra.base, &spectra.mass[0], &spectra.mass[1]}) {
            out += ",";
            appendNumber(out, (*column)[k]);
        }
        out += "\n";
    }
    return out;
}

const char* spectrumUnit(SpectrumKind kind, UnitSystem units)
{
    const bool english = units == kEnglish;
    return kind == SpectrumKind::Acceleration     ? "G"
           : kind == SpectrumKind::PseudoVelocity ? (english ? "in/s" : "m/s")
                                                  : (english ? "in" : "mm");
}

const char* spectrumQuantity(SpectrumKind kind)
{
    return kind == SpectrumKind::Acceleration     ? "peak acceleration"
           : kind == SpectrumKind::PseudoVelocity ? "pseudo-velocity"
                                                  : "relative displacement";
}

}  // namespace pexmoor::study
