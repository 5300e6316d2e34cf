#include "companion/outputs.h"

#include <cerrno>
#include <cstring>

#include "companion/output_platform.h"

namespace pexmoor::companion {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

using platform::FileFacts;

struct Input {
    std::string path, resolved;
    FileFacts facts;
};

struct Output {
    std::string path;      // as given, for messages
    std::string resolved;  // the file it becomes: a symbolic link keeps pointing at it
    FileFacts facts;       // of the file there now
    bool direct = false;   // not a regular file, or a standard stream's: written in place
    int stream = -1;       // 1 or 2 when it is standard output's or error's file
    platform::Temporary file;
    std::string kept;  // the file it replaced, under a temporary name until every output is in place
    std::string buffer;
    int error = 0;
};

bool sameFile(const FileFacts& a, const std::string& aResolved, const FileFacts& b, const std::string& bResolved)
{
    if (a.identified && b.identified && a.device == b.device && a.inode == b.inode) return true;
    return platform::samePlace(aResolved, bResolved);
}

std::string reason(int error) { return std::strerror(error); }

// The folder as the path gives it, for messages; the system's own
// separators count (on Windows, \ as well as /).
std::string folderGiven(const std::string& path)
{
    const std::string folder = platform::folderOf(path);
    return folder == "." ? "the working folder" : folder;
}

}  // namespace

struct Outputs::State {
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    bool checked = false, opened = false;

    bool flush(Output& o)
    {
        if (o.error == 0 && !o.buffer.empty())
            o.error = platform::writeAll(o.file.fd, o.buffer.data(), o.buffer.size());
        o.buffer.clear();
        return o.error == 0;
    }

    void abandon()
    {
        for (Output& o : outputs) {
            platform::discardTemporary(o.file);
            o.buffer.clear();
            o.buffer.shrink_to_fit();
        }
        opened = false;
    }
};

Outputs::Outputs() : state_(std::make_unique<State>()) {}

Outputs::~Outputs() { state_->abandon(); }

void Outputs::addInput(const std::string& path)
{
    state_->inputs.push_back({path, platform::resolvedPath(path), platform::factsOf(path)});
    state_->checked = false;
}

int Outputs::addOutput(const std::string& path)
{
    Output o;
    o.path = path;
    state_->outputs.push_back(std::move(o));
    state_->checked = false;
    return static_cast<int>(state_->outputs.size()) - 1;
}

int Outputs::check(std::string& message)
{
    std::vector<Output>& outputs = state_->outputs;
    for (Input& in : state_->inputs) {
        in.facts = platform::factsOf(in.path);
        in.resolved = platform::resolvedPath(in.path);
    }
    for (Output& o : outputs) {
        if (o.path.empty()) {
            message = "an output file name is empty";
            return kWrongUsage;
        }
        o.facts = platform::factsOf(o.path);
        o.resolved = platform::resolvedPath(o.path);
        if (o.facts.folder || o.path.back() == '/') {
            message = o.path + ": is a folder, not a file name";
            return kFailed;
        }
    }
    // An output in place of an input, or of another output, would destroy
    // what the program reads or what it has just written.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        for (const Input& in : state_->inputs) {
            if (sameFile(o.facts, o.resolved, in.facts, in.resolved)) {
                message = o.path + ": is the input " + in.path + ": an output never replaces a file that is read";
                return kWrongUsage;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(o.facts, o.resolved, outputs[j].facts, outputs[j].resolved)) {
                message = outputs[j].path + " and " + o.path + " are the same file: each output needs its own";
                return kWrongUsage;
            }
        }
    }
    for (Output& o : outputs) {
        o.stream = o.facts.exists ? platform::standardStreamOf(o.facts) : -1;
        o.direct = o.facts.exists && (!o.facts.regular || o.stream >= 0);
        if (o.facts.exists) {
            if (const int error = platform::writeAccess(o.path, false)) {
                message = o.path + ": may not be written (" + reason(error) + "): it is left as it was";
                return kFailed;
            }
        }
        if (o.direct) continue;
        const std::string folder = platform::folderOf(o.resolved);
        if (!platform::factsOf(folder).folder) {
            message = o.path + ": cannot be written (no such folder: " + folderGiven(o.path) + ")";
            return kFailed;
        }
        if (const int error = platform::writeAccess(folder, true)) {
            message = o.path + ": cannot be written (" + folderGiven(o.path) + ": " + reason(error) + ")";
            return kFailed;
        }
        if (const int error = platform::replaceAccess(folder, o.facts)) {
            message = o.path + ": may not be replaced (" + reason(error) + "): it is left as it was";
            return kFailed;
        }
        if (const int error = platform::nameFits(folder, o.resolved)) {
            message = o.path + ": cannot be written (" + reason(error) + ")";
            return kFailed;
        }
    }
    state_->checked = true;
    return kSuccess;
}

bool Outputs::open(std::string& message)
{
    if (!state_->checked && check(message) != kSuccess) return false;
    const unsigned newMode = platform::newFileMode();
    for (Output& o : state_->outputs) {
        int error = 0;
        if (o.direct) {
            o.file.fd = platform::openDirect(o.path, o.stream, error);
        } else {
            // A replaced file keeps its mode (and, where allowed, its owner).
            error = platform::createTemporary(platform::folderOf(o.resolved), o.resolved,
                                              o.facts.exists ? o.facts.mode : newMode, o.file);
            if (error == 0 && o.facts.exists) platform::keepOwner(o.file.fd, o.facts);
        }
        if (error != 0) {
            message = o.path + ": cannot be written (" + reason(error) + ")";
            state_->abandon();
            return false;
        }
        o.buffer.reserve(kBufferSize);
    }
    state_->opened = true;
    return true;
}

void Outputs::write(int output, std::string_view bytes)
{
    if (!state_->opened || output < 0 || output >= static_cast<int>(state_->outputs.size())) return;
    Output& o = state_->outputs[static_cast<std::size_t>(output)];
    if (o.error != 0) return;
    if (o.buffer.size() + bytes.size() > kBufferSize && !state_->flush(o)) return;
    if (bytes.size() > kBufferSize) {
        o.error = platform::writeAll(o.file.fd, bytes.data(), bytes.size());
        return;
    }
    o.buffer.append(bytes);
}

bool Outputs::commit(std::string& message)
{
    if (!state_->opened) {
        message = "the outputs are not open";
        return false;
    }
    std::vector<Output>& outputs = state_->outputs;
    auto fail = [&](const Output& o, int error) {
        message = o.path + ": cannot be written (" + reason(error) + ")";
        state_->abandon();
        return false;
    };
    for (Output& o : outputs) {
        if (!state_->flush(o)) return fail(o, o.error);
        if (o.direct) {
            const int error = platform::closeFile(o.file.fd);
            o.file.fd = -1;
            if (error != 0) return fail(o, error);
        }
    }
    // Every file is complete: each takes a name, then its place, with the
    // signals held so that no temporary name outlives an interruption. What
    // can fail (space, links, closing) comes first, for all of them; the
    // renames within the folders just linked into come last.
    platform::holdSignals();
    bool done = true;
    for (Output& o : outputs) {
        if (o.direct) continue;
        if (const int error = platform::settleTemporary(o.file, o.resolved)) {
            done = fail(o, error);
            break;
        }
    }
    // Each file replaced is kept under a temporary name until every output
    // is in place, so that a failure puts back what was there before.
    std::vector<Output*> placed;
    for (Output& o : outputs) {
        if (!done || o.direct) continue;
        const int kept = platform::keepPrevious(o.resolved, o.kept);
        if (kept != 0 && kept != ENOENT) {
            done = fail(o, kept);
            break;
        }
        if (const int error = platform::replaceTarget(o.file, o.resolved)) {
            if (!o.kept.empty()) platform::restorePrevious(o.kept, o.resolved);
            o.kept.clear();
            done = fail(o, error);
            break;
        }
        placed.push_back(&o);
    }
    for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
        Output& o = **p;
        if (done && !o.kept.empty()) platform::removeFile(o.kept);
        if (!done && !o.kept.empty()) platform::restorePrevious(o.kept, o.resolved);
        if (!done && o.kept.empty()) platform::removeFile(o.resolved);
        o.kept.clear();
    }
    platform::releaseSignals();
    if (done) state_->opened = false;
    return done;
}

}  // namespace pexmoor::companion
