#pragma once
// The output files of a companion program, written whole or not at all and
// committed together: each is written under a temporary name (or as an
// unnamed file) beside its place and takes its name only at the end, when
// every output is complete. Nothing is left behind when the program fails,
// is interrupted or is killed, and no output ever replaces an input or
// another output.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pexmoor::companion {

// Exit statuses of the companions.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1;      // a file could not be read or written
inline constexpr int kWrongUsage = 2;  // a wrong command line

class Outputs {
public:
    Outputs();
    ~Outputs();  // abandons whatever was not committed
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // A file the program reads: no output may be it.
    void addInput(const std::string& path);

    // A file the program writes; returns its index for write().
    int addOutput(const std::string& path);

    // Before any work. kWrongUsage when two outputs are the same file or an
    // output is an input; kFailed when an output's folder is missing or may
    // not be written, or an existing output may not be replaced; kSuccess
    // otherwise. The message names the file and what is wrong.
    int check(std::string& message);

    // Opens every output for writing; false with a message.
    bool open(std::string& message);

    // Buffered; the first failure is kept and reported by commit().
    void write(int output, std::string_view bytes);

    // Writes out every output and gives each its name, all or none; false
    // with a message, and then no output has been written.
    bool commit(std::string& message);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pexmoor::companion
