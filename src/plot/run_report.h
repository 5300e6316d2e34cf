#pragma once
// The report of a run: its inputs as quelby.out stores them (with the
// damping and the pulse when the command line gives them), its modes, the
// picture and the peaks, on one A4 page.
#include <string>

#include "companion/report_case.h"
#include "plot/options.h"
#include "plot/record.h"
#include "plot/units.h"

namespace pexmoor::plot {

// The pulse's amplitude in the unit of the accelerations: G in English
// units, m/sec^2 in metric ones (an amplitude given in G converted once).
double pulseAmplitude(const PlotOptions& options, const Units& units);

// False with the sweep's message when an amplitude in G is beyond the
// doubles in m/sec^2, as the sweep resolves one.
bool checkAmplitude(const PlotOptions& options, const Units& units, std::string& message);

std::string runReport(const Record& record, const Units& units, const PlotOptions& options,
                      const companion::ModalTexts& modes, const std::string& picture, const std::string& date);

}  // namespace pexmoor::plot
