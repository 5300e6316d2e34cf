#pragma once
// The modal analysis of a run as its results file writes it: the stored
// matrices, the frequencies, the normalised shapes, the participation
// factors and the effective masses, in quelby.out's own digits.
#include <string>

#include "companion/report_case.h"

namespace pexmoor::plot {

// Reads the results file, shown in messages as `name`; entries it does not
// hold are left empty. False with a message only when something other than
// a file stands there.
bool readModalTexts(const std::string& resultsPath, const std::string& name, companion::ModalTexts& modes,
                    std::string& message);

// The same from the file's text.
companion::ModalTexts modalTextsOf(const std::string& results);

}  // namespace pexmoor::plot
