#pragma once
// The command line of pexmoor-sweep: the model in chain or matrix form, the
// damping, the pulse and the unit system, each numeric option with one value
// or several, and the outputs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/system.h"
#include "sweep/values.h"

namespace pexmoor::sweep {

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

// The option's name without its dashes: "k2", "zeta1", "dur".
const char* parameterName(Parameter p);

struct SweepOptions {
    bool help = false;
    UnitSystem units = kMetric;
    bool chain = false;  // chain form, else matrix form
    bool given[kParameterCount] = {};
    Values values[kParameterCount];
    std::vector<Parameter> order;  // the parameters as they stand on the command line

    std::string csv;       // the table's file; standard output when empty
    std::string picture;   // the SVG file; none when empty
    std::string title;     // the picture's title; a default when empty
    double until = 0.0;    // the one-case picture's time window, sec; 0: the whole record
    std::string names[2];  // the masses' names in the picture
    unsigned threads = 1;
    std::uint64_t shard = 1, shards = 1;  // --shard K/N
};

// False with a message naming the option and its text on a wrong command
// line. The values of every option are resolved for the unit system.
bool parseOptions(int argc, const char* const* argv, SweepOptions& options, std::string& message);

const char* usageText();

}  // namespace pexmoor::sweep
