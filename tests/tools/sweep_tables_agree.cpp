// sweep_tables_agree REFERENCE CANDIDATE: whether two tables of pexmoor-sweep
// agree as the sweep promises across platforms (tests/tools/table_agreement.h).
// Prints "identical", or "agree" with how many values differ in their last
// places and by how much at most; exit status 0. Otherwise names the first
// faults, exit status 1; 2 when a file cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "table_agreement.h"

namespace {

bool readWhole(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string reference, candidate;
    if (argc != 3 || !readWhole(argv[1], reference) || !readWhole(argv[2], candidate)) {
        std::fprintf(stderr, "usage: sweep_tables_agree REFERENCE CANDIDATE (two readable files)\n");
        return 2;
    }
    const pexmoor::testing::Agreement a = pexmoor::testing::tablesAgree(reference, candidate);
    if (a.identical) {
        std::printf("identical\n");
        return 0;
    }
    if (a.agree) {
        std::printf("agree: %llu values differ in their last places, by at most %llu units\n",
                    static_cast<unsigned long long>(a.differing), static_cast<unsigned long long>(a.mostApart));
        return 0;
    }
    for (const std::string& fault : a.faults) std::printf("%s\n", fault.c_str());
    return 1;
}
