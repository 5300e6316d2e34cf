#pragma once
// One study computed for the page, as pexmoor-sweep computes it.
#include <string>
#include <vector>

#include "study/runner.h"
#include "sweep/options.h"

namespace pexmoor::studio {

// Between the parts of a result.
inline constexpr char kSeparator = '\x1e';
// Between a curve's name, the length of its text and the text (studio_run).
inline constexpr char kUnitSeparator = '\x1f';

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
// largest magnitude so read). `curves` are the breakpoints a --limit
// srsN=NAME takes by its name, as the files of those names would give them
// (the page has no files: a name not there is no file). `progress`, when
// given, hears of the cases computed so far and known so far, every tenth of
// a second or so.
std::string runStudy(const std::vector<std::string>& arguments, const sweep::CurveTexts& curves = {},
                     const study::ProgressObserver& progress = {});

}  // namespace pexmoor::studio

// For the page: the options one to a line; the curves (null or empty for
// none) one after the other, each its name, kUnitSeparator, the length of
// its text in bytes (UTF-8), kUnitSeparator and the text. The result as
// runStudy gives it, in memory the page frees.
extern "C" char* studio_run(const char* lines, const char* curves);
