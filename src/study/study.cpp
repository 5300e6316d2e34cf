/*
 * Holds the sweep's parameter names and checks that a study names a complete model, damping and
 * pulse. Drop options are read one at a time as they are parsed; completeStudy then runs the
 * checks, derives a drop height's velocity change and resolves every given parameter's values.
 * Each failure returns false with a message that names the option as written on the command line.
 */
#include "study/study.h"

namespace pexmoor::study {

namespace {

// Indexed by Parameter, so the names must stay in the enum's order, with one entry for each value
// below kParameterCount.
constexpr const char* kNames[kParameterCount] = {"m1",  "k1",  "m2",   "k2",    "m11",   "m12", "m22", "k11",
                                                 "k12", "k22", "zeta", "zeta1", "zeta2", "dur", "amp"};

constexpr Parameter kChain[] = {kM1, kK1, kM2, kK2};
constexpr Parameter kMatrix[] = {kM11, kM12, kM22, kK11, kK12, kK22};

// As the sweep's command line names it, which messages quote.
std::string dashed(Parameter p) { return std::string("--") + kNames[p]; }

// The first of `list` that was given, or kParameterCount.
template <std::size_t N>
Parameter firstGiven(const Study& o, const Parameter (&list)[N])
{
    for (Parameter p : list) {
        if (o.given[p]) return p;
    }
    return kParameterCount;
}

template <std::size_t N>
bool allGiven(const Study& o, const Parameter (&list)[N], const char* form, std::string& message)
{
    for (Parameter p : list) {
        if (!o.given[p]) {
            message = dashed(p) + " is missing: the " + form;
            return false;
        }
    }
    return true;
}

// The model, the damping and the pulse: one form of each, complete.
bool checkModel(Study& o, std::string& message)
{
    // The first option given in each form is kept so that a message can name the two that
    // conflict.
    const Parameter chain = firstGiven(o, kChain), matrix = firstGiven(o, kMatrix);
    if (chain != kParameterCount && matrix != kParameterCount) {
        message = "both model forms given (" + dashed(chain) + " of the chain form, " + dashed(matrix) +
                  " of the matrix form): give one";
        return false;
    }
    if (chain == kParameterCount && matrix == kParameterCount) {
        message =
            "no model given: give --m1 --k1 --m2 --k2 (chain form) or --m11 --m12 --m22 --k11 --k12 --k22 "
            "(matrix form)";
        return false;
    }
    o.chain = chain != kParameterCount;
    if (o.chain && !allGiven(o, kChain, "chain form needs --m1 --k1 --m2 --k2", message)) return false;
    if (!o.chain && !allGiven(o, kMatrix, "matrix form needs --m11 --m12 --m22 --k11 --k12 --k22", message)) {
        return false;
    }
    // The damping takes either one --zeta for both modes or both --zeta1 and --zeta2: --zeta1
    // alone, for example, reports "--zeta2 is missing".
    if (o.given[kZeta] && (o.given[kZeta1] || o.given[kZeta2])) {
        message = std::string("both --zeta and --") + (o.given[kZeta1] ? "zeta1" : "zeta2") +
                  " given: --zeta is the damping ratio of both modes";
        return false;
    }
    if (!o.given[kZeta] && !o.given[kZeta1] && !o.given[kZeta2]) {
        message = "--zeta is missing (or --zeta1 and --zeta2): the damping ratio of the modes";
        return false;
    }
    if (!o.given[kZeta] && !(o.given[kZeta1] && o.given[kZeta2])) {
        message = std::string(o.given[kZeta1] ? "--zeta2" : "--zeta1") + " is missing: --zeta1 and --zeta2 go together";
        return false;
    }
    if (!o.given[kDur]) {
        message = "--dur is missing: the half-sine duration";
        return false;
    }
    const Drop& d = o.drop;
    // A coefficient of restitution only makes sense with a height, so --rebound alone, or with
    // --dv, is refused.
    if (!d.reboundText.empty() && d.heightText.empty()) {
        message =
            "--rebound " + d.reboundText + " without --drop: the coefficient of restitution is of a drop's rebound";
        return false;
    }
    if (!d.heightText.empty() && !d.dvText.empty()) {
        message = "both --drop and --dv given: the drop gives the velocity change; give one";
        return false;
    }
    // d.given is set by either --drop or --dv; the message names whichever of the two was given.
    if (o.given[kAmp] && d.given) {
        message = std::string("both --amp and ") + (d.heightText.empty() ? "--dv" : "--drop") +
                  " given: the drop gives each duration its amplitude; give one";
        return false;
    }
    if (!o.given[kAmp] && !d.given) {
        message = "--amp is missing: the half-sine amplitude (or a drop: --drop H or --dv V)";
        return false;
    }
    return true;
}

}  // namespace

const char* parameterName(Parameter p) { return kNames[p]; }

Parameter parameterNamed(const std::string& name)
{
    // A name that matches none of the entries returns kParameterCount.
    for (int p = 0; p < kParameterCount; ++p) {
        if (name == kNames[p]) return static_cast<Parameter>(p);
    }
    return kParameterCount;
}

Suffix suffixOf(Parameter p) { return p == kDur ? Suffix::Milliseconds : p == kAmp ? Suffix::Gravity : Suffix::None; }

std::string runValueFault(Parameter p, std::string_view written, double value)
{
    const std::string w(written);
    // Written as !(value < 1.0) so that a NaN is refused along with 1 or more.
    if (p == kZeta || p == kZeta1 || p == kZeta2) {
        if (!(value < 1.0))
            return "a damping ratio of " + w + " is 1 or more, and pexmoor's formulas need a ratio below 1";
        if (value < 0.0) return "a damping ratio of " + w + " is below 0, a damping that feeds the motion";
    } else if (p == kDur) {
        if (!(value > 0.0)) return "a duration of " + w + " is not above 0, and pexmoor's record has no steps then";
    } else if (p == kM1 || p == kM2 || p == kM11 || p == kM22) {
        if (!(value > 0.0)) return "a mass of " + w + " is not above 0, and pexmoor's modes need masses above 0";
    }
    return "";
}

bool isDropOption(std::string_view name) { return name == "drop" || name == "rebound" || name == "dv"; }

bool readDropOption(Study& study, std::string_view name, std::string_view text, std::string& message)
{
    Drop& d = study.drop;
    // Any name other than "drop" or "rebound" falls to the --dv text, so callers test isDropOption
    // first.
    std::string& written = name == "drop" ? d.heightText : name == "rebound" ? d.reboundText : d.dvText;
    const std::string dashedName = "--" + std::string(name);
    // A non-empty text marks an option already read; this is why an empty text is never stored as
    // a value.
    if (!written.empty()) {
        message = dashedName + " given twice";
        return false;
    }
    std::string why;
    const bool read = name == "drop"      ? parseDropHeight(text, d.height, why)
                      : name == "rebound" ? parseRebound(text, d.rebound, why)
                                          : parseVelocityChange(text, d.dv, why);
    if (!read) {
        message = dashedName + " " + std::string(text) + ": " + why;
        return false;
    }
    // Kept as written; an empty text is never read as a value.
    written = std::string(text);
    // --rebound alone does not make a drop: only a height or a velocity change does.
    d.given = !d.heightText.empty() || !d.dvText.empty();
    return true;
}

bool completeStudy(Study& study, std::string& message)
{
    if (!checkModel(study, message)) return false;
    Drop& d = study.drop;
    // A --dv is already the velocity change; only a height needs the rebound formula.
    if (!d.heightText.empty()) d.dv = dropVelocityChange(d.height, d.rebound);
    // Amplitudes in G: metric ones become m/sec^2, English ones are pexmoor's G already.
    const double gravity = study.units == kEnglish ? 1.0 : kStandardGravity;
    // Parameters are resolved in command-line order, so the first one that fails there is the one
    // the message names.
    for (Parameter p : study.order) {
        std::string why;
        if (!study.values[p].resolve(gravity, why)) {
            message = dashed(p) + " " + study.values[p].text() + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace pexmoor::study
