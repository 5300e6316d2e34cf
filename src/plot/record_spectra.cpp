/*
 * Works out a record's time step, the frequencies that step allows, and the shock response spectra
 * of both masses and of the base pulse. recordStep gives the h that recordFrequencies and
 * recordSpectra take. recordSpectra reads the acceleration file a line at a time, scales each
 * sample to the program's units and feeds each mass's samples into its own ShockPeaks before
 * finishing both.
 */
#include "plot/record_spectra.h"

#include <algorithm>
#include <cmath>

#include "numeric/people.h"
#include "plot/history_reader.h"

namespace pexmoor::plot {

double recordStep(const Record& record)
{
    // The mean step: t0 0, t1 0.1 and 101 lines give 0.001.
    return record.lines < 2 ? 0.0 : (record.t1 - record.t0) / double(record.lines - 1);
}

std::string highestText(double h)
{
    // Rounded down, so that the frequency said is one that is taken.
    const double highest = highestSpectrumFrequency(h);
    // unit keeps four significant digits: a highest of 1234.567 has log10 3.09, unit 1, and shows
    // as 1234.
    const double unit = std::pow(10.0, std::floor(std::log10(highest)) - 3.0);
    const double shown = std::floor(highest / unit) * unit;
    // If flooring gave 0, or rounding pushed it above highest, highest itself is said.
    return glanceNumber(shown > 0.0 && shown <= highest ? shown : highest, 4);
}

bool recordFrequencies(const design::SpectrumReading& asked, double h, std::vector<double>& freq, bool& limited,
                       std::string& message)
{
    const double highest = highestSpectrumFrequency(h);
    const std::string step = "the record's step of " + glanceNumber(h, 4) +
                             " sec gives the spectra within 0.5 % up to " + highestText(h) +
                             " Hz (26 samples a period of the oscillator)";
    const std::string elsewhere =
        "pexmoor-sweep --srs, which computes the masses' motion from the model itself, at any frequency";
    double to = asked.to;
    limited = false;
    // A range given on the command line is refused above highest; the default range is cut to
    // highest instead, and limited says so.
    if (asked.freqGiven) {
        if (asked.to > highest) {
            message = "--srs-freq " + glanceNumber(asked.from, 7) + ":" + glanceNumber(asked.to, 7) + ": " + step +
                      ": give TO at most that, or use " + elsewhere;
            return false;
        }
    } else if (highest < to) {
        to = highest;
        limited = true;
    }
    freq = spectrumFrequencies(asked.from, to, asked.perOctave);
    // An empty list, whatever its cause, is a fault whose message states the step's limit.
    if (freq.empty()) {
        message = "no frequency from " + glanceNumber(asked.from, 7) + " Hz: " + step +
                  ": give --srs-freq FROM:TO below it, or use " + elsewhere;
        return false;
    }
    return true;
}

bool recordSpectra(const std::string& path, const std::string& name, const Units& units, double h, double dur,
                   double amp, const SpectrumSettings& settings, ShockSpectra& spectra, std::string& message)
{
    // The record's accelerations in the program's units: an English run
    // writes them in G, of 386.0 in/sec^2.
    const double factor = units.system == kEnglish ? gravityFactorOf(kEnglish).value : 1.0;
    HistoryReader reader;
    if (!reader.open(path, name, message)) return false;
    // Both masses share the settings and the step; each gets only its own samples.
    ShockPeaks masses[2] = {ShockPeaks(settings.freq, settings.zeta, h, settings.kind),
                            ShockPeaks(settings.freq, settings.zeta, h, settings.kind)};
    HistoryLine line;
    double first = 0.0, last = 0.0;
    for (;;) {
        const HistoryReader::Next next = reader.next(line);
        if (next == HistoryReader::Next::Fault) {
            message = reader.message();
            return false;
        }
        if (next == HistoryReader::Next::End) break;
        const double a1 = line.mass1.value * factor, a2 = line.mass2.value * factor;
        // A single sample that is not finite stops the spectra, and the message names its line.
        if (!std::isfinite(a1) || !std::isfinite(a2)) {
            message =
                placeInFile(name, reader.lineNumber()) + ": a value that is not finite: the record has no spectrum";
            return false;
        }
        // inputEnd is the last time less the first, the span of the samples fed.
        if (reader.lineNumber() == 1) first = line.time.value;
        last = line.time.value;
        masses[0].add(a1);
        masses[1].add(a2);
    }
    spectra.freq = settings.freq;
    spectra.mass[0] = masses[0].finish();
    spectra.mass[1] = masses[1].finish();
    // The amplitude is scaled by the same factor as the samples, so all spectra share the
    // program's units.
    spectra.base = halfSineShockPeaks(dur, amp * factor, settings);
    spectra.inputEnd = last - first;
    // ok is judged by the base spectrum's length matching the frequency list; a mismatch is
    // reported as a duration not above 0.
    spectra.ok = spectra.base.size() == spectra.freq.size();
    if (!spectra.ok) message = "the pulse's duration is not above 0: no spectrum";
    return spectra.ok;
}

}  // namespace pexmoor::plot
