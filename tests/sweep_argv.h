#pragma once
// pexmoor-sweep's command line parsed in process, for the tests of its
// options and of the design answer.
#include <string>
#include <vector>

#include "sweep/options.h"

namespace pexmoor::sweep::testing {

inline std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bool parse(const std::vector<std::string>& args, SweepOptions& options, std::string& message)
{
    std::vector<const char*> argv = {"pexmoor-sweep"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), options, message);
}

}  // namespace pexmoor::sweep::testing
