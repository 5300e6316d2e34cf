#pragma once
// The table of the sweep: CSV with LF line ends, one header line and one row
// per case. Numbers in the shortest form that reads back as the same double;
// infinities and not-a-numbers as inf, -inf and nan.
#include <string>

#include "study/case.h"

namespace pexmoor::study {

// The header line, with its line end.
std::string tableHeader(bool chain);

// Appends the row of a case, with its line end.
void appendRow(std::string& out, const CaseResult& r);

// Appends what a row of the case starts with: its number and inputs, each
// with the comma after it. The chain form's matrices must be filled in
// (caseSystem).
void appendInputs(std::string& out, const CaseInputs& in);

// A number as the table writes it.
void appendNumber(std::string& out, double value);

}  // namespace pexmoor::study
