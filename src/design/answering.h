#pragma once
// A study answered whole, on the study runner: every case of the grid taken
// into the design, then the refining. For the faces that want the answer
// alone (the C interface, Python, the studio).
#include <string>
#include <vector>

#include "design/design.h"

namespace pexmoor::design {

enum class Answered {
    Ok,
    Refused,    // the question does not fit the study: the message says why
    Cancelled,  // the progress said stop, or the stop flag was set
};

// The answer as pexmoor-sweep --json writes it, with the notes on likely
// slips made when the options were read.
Answered designJson(const Study& study, const Question& question, const RefineControl& control, std::string& json,
                    std::string& message, const std::vector<std::string>& notes = {});

}  // namespace pexmoor::design
