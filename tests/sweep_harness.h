#pragma once
// Runs pexmoor-sweep for the sweep's tests, as a child in a new session
// without a controlling terminal, in a folder of the test's own; and reads
// its CSV table by column name.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plot_harness.h"

namespace pexmoor::sweep::testing {

// Built with a sanitizer, whose shadow memory and slowness a measure of
// memory or time would count.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

using pexmoor::plot::testing::ChildRun;
using pexmoor::plot::testing::runChild;
using pexmoor::plot::testing::runPexmoor;
using pexmoor::testing::readFile;
using pexmoor::testing::TempFolder;
using pexmoor::testing::writeFile;

inline ChildRun runSweep(const std::filesystem::path& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), PEXMOOR_SWEEP_EXE);
    return runChild(folder, args);
}

// pexmoor-sweep started in `folder` (a new session, its standard streams on
// /dev/null), sent `signal` after `after`: how it ended (a wait status) and
// how long it took to end once the signal was sent.
struct Stopped {
    int status = 0;
    std::chrono::steady_clock::duration took{};
};

inline Stopped stopSweep(const std::filesystem::path& folder, std::vector<std::string> args, int signal,
                         std::chrono::microseconds after = std::chrono::milliseconds(400))
{
    args.insert(args.begin(), PEXMOOR_SWEEP_EXE);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (chdir(folder.c_str()) != 0) _exit(120);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(PEXMOOR_SWEEP_EXE, pointers.data());
        _exit(121);
    }
    usleep(static_cast<useconds_t>(after.count()));
    const auto asked = std::chrono::steady_clock::now();
    kill(child, signal);
    Stopped stopped;
    waitpid(child, &stopped.status, 0);
    stopped.took = std::chrono::steady_clock::now() - asked;
    return stopped;
}

inline std::vector<std::string> splitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator && separator != '\n') parts.push_back("");
    return parts;
}

// A table by column name: rows[i]["defl_max"].
struct Table {
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
};

// False when a row has another number of fields than the header.
inline bool readTable(const std::string& csv, Table& table)
{
    const std::vector<std::string> lines = splitText(csv, '\n');
    if (lines.empty()) return false;
    table.header = splitText(lines[0], ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = splitText(lines[i], ',');
        if (fields.size() != table.header.size()) return false;
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < fields.size(); ++k) row[table.header[k]] = fields[k];
        table.rows.push_back(row);
    }
    return true;
}

}  // namespace pexmoor::sweep::testing
