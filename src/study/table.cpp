/*
 * Builds the sweep's CSV text: tableHeader lays out the column names, and appendRow writes one
 * case through appendInputs and then its results, every number through appendNumber. The header
 * and the row functions must list their columns in the same order, and the chain form adds
 * m1,k1,m2,k2 before units in both. Every field but the last is followed by a comma, so the last
 * field of each line carries none.
 */
#include "study/table.h"

#include <charconv>
#include <cmath>

namespace pexmoor::study {

namespace {

// One group of four columns per quantity; appendRow writes r.quantity in its own order, which must
// match this one.
constexpr const char* kQuantityNames[kQuantityCount] = {"disp1", "disp2", "defl", "acc1", "acc2"};

}  // namespace

std::string tableHeader(bool chain)
{
    std::string h = "case,";
    if (chain) h += "m1,k1,m2,k2,";
    h += "units,m11,m12,m22,k11,k12,k22,zeta1,zeta2,dur,amp,fn1,fn2,dt,nt,status";
    for (const char* q : kQuantityNames) {
        for (const char* column : {"_max", "_max_t", "_min", "_min_t"}) h += std::string(",") + q + column;
    }
    h += ",gain1,gain2\n";
    return h;
}

void appendNumber(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";  // whatever its sign
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else {
        char text[32];
        // to_chars with no precision gives the shortest text that reads back as the same double.
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
}

void appendInputs(std::string& out, const CaseInputs& in)
{
    auto number = [&](double v) {
        appendNumber(out, v);
        out += ',';
    };
    out += std::to_string(in.number);
    out += ',';
    if (in.chain) {
        for (double v : {in.m1, in.k1, in.m2, in.k2}) number(v);
    }
    out += in.units == kEnglish ? "english," : "metric,";
    for (double v : {in.m11, in.m12, in.m22, in.k11, in.k12, in.k22, in.zeta1, in.zeta2, in.dur, in.amp}) number(v);
}

void appendRow(std::string& out, const CaseResult& r)
{
    auto number = [&](double v) {
        appendNumber(out, v);
        out += ',';
    };
    appendInputs(out, r.inputs);
    for (double v : {r.fn[0], r.fn[1], r.dt}) number(v);
    out += std::to_string(r.nt);
    out += ',';
    // Status ends the fixed columns; from here each value writes its comma before it, so the row
    // ends without a trailing comma.
    out += statusText(r.status);
    for (const QuantityExtremes& q : r.quantity) {
        for (double v : {q.max, q.maxTime, q.min, q.minTime}) {
            out += ',';
            appendNumber(out, v);
        }
    }
    for (double g : r.gain) {
        out += ',';
        appendNumber(out, g);
    }
    out += '\n';
}

}  // namespace pexmoor::study
