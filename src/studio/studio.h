#pragma once
// One study computed for the page, as pexmoor-sweep computes it.
#include <string>
#include <vector>

#include "study/runner.h"

namespace pexmoor::studio {

// Between the parts of a result.
inline constexpr char kSeparator = '\x1e';

// The study given as pexmoor-sweep's options (one word each, without the
// program's name). "error", then the sweep's message; or "ok", the notes
// on likely slips, the table, the answer (empty without a question), the
// picture (empty when the study cannot be drawn), the first case's modes as
// the report states them (lines of a name and tab-separated values: omegan,
// fn, shape1, shape2, factor, effective, total), with --report the page
// pexmoor-sweep --report writes (no file is written), and, for a study of
// one case, its peaks as pexmoor's files and a person read them (a line a
// quantity, tab-separated: its name; the largest, its time, the smallest,
// its time as the files write them; the same in mm or in, G and ms; the
// largest magnitude so read). `progress`, when given, hears of the cases
// computed so far and known so far, every tenth of a second or so.
std::string runStudy(const std::vector<std::string>& arguments, const study::ProgressObserver& progress = {});

}  // namespace pexmoor::studio

extern "C" char* studio_run(const char* lines);
