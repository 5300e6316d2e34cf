#include "sweep/spectrum_table.h"

#include "study/table.h"

namespace pexmoor::sweep {

std::string spectrumTable(const ShockSpectra& spectra, SpectrumKind kind, UnitSystem units)
{
    const bool english = units == kEnglish;
    // From the units the program computes in to the table's: accelerations
    // over one G (386.0 in/sec^2, as the program takes it, or the standard
    // 9.80665 m/sec^2), metres times a thousand.
    double scale = 1.0, divisor = 1.0;
    const char* suffix = "_g";
    if (kind == SpectrumKind::Acceleration) {
        divisor = english ? gravityFactorOf(kEnglish).value : kStandardGravity;
    } else if (kind == SpectrumKind::PseudoVelocity) {
        suffix = "_pv";
    } else {
        suffix = "_disp";
        if (!english) scale = 1000.0;
    }
    std::string out = "freq_hz";
    for (const char* column : {"base", "mass1", "mass2"}) out.append(",").append(column).append(suffix);
    out += "\n";
    for (std::size_t k = 0; k < spectra.freq.size(); ++k) {
        study::appendNumber(out, spectra.freq[k]);
        for (const std::vector<double>* column : {&spectra.base, &spectra.mass[0], &spectra.mass[1]}) {
            out += ",";
            study::appendNumber(out, (*column)[k] * scale / divisor);
        }
        out += "\n";
    }
    return out;
}

}  // namespace pexmoor::sweep
