#pragma once
// A study: the two-mass model in chain or matrix form, the damping, the pulse
// and the unit system, each parameter with one value or several. The grid of
// its cases, the cases themselves and what is made of them build on it; the
// sweep's command line and the library's callers fill it in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/system.h"
#include "study/drop.h"
#include "study/values.h"

namespace pexmoor::study {

// The parameters of a case, in the units of pexmoor's dialogue.
enum Parameter {
    kM1,
    kK1,
    kM2,
    kK2,  // chain form
    kM11,
    kM12,
    kM22,
    kK11,
    kK12,
    kK22,  // matrix form
    kZeta,
    kZeta1,
    kZeta2,  // both modes, or each
    kDur,
    kAmp,
    kParameterCount
};

// The parameter's name as an option without its dashes: "k2", "zeta1", "dur".
const char* parameterName(Parameter p);

// The parameter of that name, or kParameterCount.
Parameter parameterNamed(const std::string& name);

// The unit suffix a parameter's values may carry: ms on the duration, g on
// the amplitude.
Suffix suffixOf(Parameter p);

// What a run of pexmoor cannot take in one value of the damping or the pulse,
// `written` as the command line gives it and `value` as read: a damping
// ratio of 1 or more (the damped frequency omegan sqrt(1 - zeta^2) is then
// not a real number, so nothing after it is finite) or below 0 (a damping
// that feeds the motion), a duration of 0 or below (the record then has no
// steps), a mass on the diagonal (m1, m2, m11, m22) of 0 or below (the mass
// matrix is then not positive definite: no modes of a real system). The
// reason, to follow "--zeta 2: "; empty for a value a run takes and for
// every other parameter.
std::string runValueFault(Parameter p, std::string_view written, double value);

struct Study {
    UnitSystem units = kMetric;
    bool chain = false;  // chain form, else matrix form
    bool given[kParameterCount] = {};
    Values values[kParameterCount];
    std::vector<Parameter> order;  // the parameters in the order they were given
    // A drop in place of --amp: each duration's amplitude follows from it.
    Drop drop;
};

// The drop's options by their names without the dashes: "drop", "rebound",
// "dv"; whether a name is one of them.
bool isDropOption(std::string_view name);
// One of them read into the study; false with a message ("--drop 76: ...",
// "--drop given twice").
bool readDropOption(Study& study, std::string_view name, std::string_view text, std::string& message);

// Once every parameter is given: false with a message when the model, the
// damping or the pulse is missing or given in two forms (--amp and a drop), or when a value
// cannot be resolved for the unit system (amplitudes in G become m/sec^2 in
// metric units). Sets `chain`.
bool completeStudy(Study& study, std::string& message);

}  // namespace pexmoor::study
