#pragma once
// The design answer of a study: every case computed, the envelope over the
// worst option, where each limit holds along the one option that still
// varies (its crossings found between the grid values), and the best design,
// refined between its grid neighbours. Values in, values out.
#include <cstdint>
#include <functional>
#include <string>

#include "design/question.h"

namespace pexmoor::design {

// Called on the calling thread while the cases are computed, with the cases
// done and their total; returning false cancels the work.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The answer as pexmoor-sweep --json writes it: false with a message when
// the question does not fit the study (or the work was cancelled).
bool designJson(const Study& study, const Question& question, unsigned threads, const Progress& progress,
                std::string& json, std::string& message);

}  // namespace pexmoor::design
