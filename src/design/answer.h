#pragma once
// The design answer printed: for a person, in G and mm (or in); as one JSON
// object in the table's units; and the envelope rows as CSV. Each printer
// reads a finished Design (and the notes) and nothing else.
#include <string>
#include <vector>

#include "design/design.h"

namespace pexmoor::design {

// The envelope as CSV: row, the options that still vary, Q_worst,Q_worst_at
// for each quantity, status, and meets with limits.
std::string envelopeHeader(const Design& design);
void appendEnvelopeRow(std::string& out, const Design& design, const Judged& row);

// The answer for a person, in G and mm (or in); the notes on likely slips
// in the options (design/reading.h) stand above it, each on a "Check:" line.
std::string answerText(const Design& design, const std::vector<std::string>& notes = {});

// The answer as one JSON object, in the table's units; the notes on likely
// slips as the list "notes".
std::string answerJson(const Design& design, const std::vector<std::string>& notes = {});

}  // namespace pexmoor::design
