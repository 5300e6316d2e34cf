// sweep_both_ways STUDIES FOLDER: for each study of the file STUDIES (one a
// line: a name, then pexmoor-sweep's options for it; # starts a comment),
// the table computed with the peaks by recurrence (as the sweep computes
// them) and with the closed form at every step must be the same, byte for
// byte; and it must be FOLDER/name.csv, a table kept from the closed form:
// byte for byte where that table was made (Linux on x86-64), elsewhere as
// the sweep's tables of two platforms agree (table_agreement.h), since the
// C libraries' sin, cos and exp may differ in their last bits; a study
// whose name the file marks with a leading = is compared with its kept
// table where it was made only.
// Prints a line per study with the share of steps the closed form
// evaluated; exit status 0 when all agree, 1 when one does not, 2 on a
// wrong command line or an unreadable file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "study/case.h"
#include "study/table.h"
#include "sweep/options.h"
#include "table_agreement.h"

namespace {

using namespace pexmoor;
using namespace pexmoor::sweep;

bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// The first line where two texts differ, for the message.
std::string firstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(x, la)), hb = static_cast<bool>(std::getline(y, lb));
        if (!ha && !hb) return "lengths differ";
        if (ha != hb || la != lb) {
            return "line " + std::to_string(line) + ":\n    " + (ha ? la : "(none)") + "\n    " + (hb ? lb : "(none)");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string studies;
    if (argc != 3 || !readWhole(argv[1], studies)) {
        std::fprintf(stderr, "usage: sweep_both_ways STUDIES FOLDER (a readable list of studies)\n");
        return 2;
    }
#if defined(__x86_64__) && defined(__linux__)
    const bool sameBytesAsKept = true;
#else
    const bool sameBytesAsKept = false;
#endif
    bool failed = false;
    std::istringstream lines(studies);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> args{"pexmoor-sweep"};
        std::string name, word;
        words >> name;
        // = before the name: the kept table is compared where it was made only.
        const bool keptHereOnly = !name.empty() && name[0] == '=';
        if (keptHereOnly) name.erase(0, 1);
        while (words >> word) args.push_back(word);
        std::vector<const char*> argvOf;
        for (const std::string& a : args) argvOf.push_back(a.c_str());
        SweepOptions options;
        std::string message;
        Grid grid;
        if (!parseOptions(static_cast<int>(argvOf.size()), argvOf.data(), options, message) ||
            !grid.build(options, message)) {
            std::printf("FAIL %s: refused: %s\n", name.c_str(), message.c_str());
            failed = true;
            continue;
        }
        std::string fast = tableHeader(options.chain), closed = fast;
        std::int64_t steps = 0, evaluated = 0;
        for (std::uint64_t c = 1; c <= grid.cases(); ++c) {
            const CaseInputs in = grid.inputs(c);
            PeakWork work;
            const CaseResult r = computeCase(in, &work);
            appendRow(fast, r);
            appendRow(closed, computeCaseClosedForm(in));
            if (r.nt > 0) steps += r.nt;
            evaluated += work.closedForm;
        }
        std::string kept;
        const std::string keptPath = std::string(argv[2]) + "/" + name + ".csv";
        if (!readWhole(keptPath, kept)) {
            std::fprintf(stderr, "sweep_both_ways: cannot read %s\n", keptPath.c_str());
            return 2;
        }
        std::string fault;
        if (fast != closed) {
            fault = "the recurrence's table differs from the closed form's at " + firstDifference(closed, fast);
        } else if (sameBytesAsKept && fast != kept) {
            fault = "the table differs from the one kept at " + firstDifference(kept, fast);
        } else if (!sameBytesAsKept && !keptHereOnly) {
            const testing::Agreement a = testing::tablesAgree(kept, fast);
            if (!a.agree) {
                fault = "the table does not agree with the one kept:";
                for (const std::string& f : a.faults) fault += "\n    " + f;
            }
        }
        if (!fault.empty()) {
            std::printf("FAIL %s: %s\n", name.c_str(), fault.c_str());
            failed = true;
            continue;
        }
        std::printf("ok   %s: %llu cases, %lld steps, %.3f %% of them by the closed form\n", name.c_str(),
                    static_cast<unsigned long long>(grid.cases()), static_cast<long long>(steps),
                    steps > 0 ? 100.0 * static_cast<double>(evaluated) / static_cast<double>(steps) : 0.0);
    }
    return failed ? 1 : 0;
}
