/*
 * Merges the tables written by separate shards of a sweep into one table in case order, checking
 * every row against this grid before it is written. Each part is opened as a Part, which reads it
 * line by line through its own buffer, and every part must open and carry the header built by
 * partLayout before that header is written. The advance lambda then pulls each part's next row and
 * checks its field count, case number, order, inputs and the rest through rowFault. A min-priority
 * queue of (case, part) heads yields rows in increasing case order. Gaps and repeats are gathered
 * in two CaseLists and reported at the end, and rows are written only while none has been found.
 */
#include "sweep/merge.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <queue>

#include "companion/input_platform.h"
#include "design/judge.h"
#include "study/case.h"
#include "study/table.h"

namespace pexmoor::sweep {

namespace {

namespace files = pexmoor::companion::platform;

// A row is about 600 bytes; a line far longer is no row of a table.
constexpr std::size_t kLongestLine = 64 * 1024;
// Each refill of a Part's buffer asks for at most this many bytes, so one line may span several
// refills.
constexpr std::size_t kReadSize = 16 * 1024;
// Ranges of cases named in a message, the rest counted.
constexpr std::size_t kRangesShown = 8;

// Counts commas plus one, with no quoting understood: an empty line has one field, and "a,,b" has
// 3.
std::size_t fieldCount(std::string_view line)
{
    std::size_t n = 1;
    for (char c : line) n += c == ',' ? 1 : 0;
    return n;
}

// The field at `index` (from 0) of a line of `fieldCount` fields and more.
std::string_view field(std::string_view line, std::size_t index)
{
    // index must be below fieldCount(line). Each find steps start just past the next comma, so for
    // index 2 of "a,b,c" start goes to 2, then 4.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = line.find(',', start) + 1;
    // The last field has no comma after it, so it runs to the end of the line.
    const std::size_t end = line.find(',', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// One part, read line by line.
class Part {
public:
    // Whole is a line ended by '\n'. End is end of file with nothing pending, and Cut is end of
    // file after bytes with no line end. TooLong means the line would pass kLongestLine, and
    // Unreadable means readSome failed, with its code in error().
    enum class Line { Whole, End, Cut, TooLong, Unreadable };

    explicit Part(std::string path) : path_(std::move(path)) {}
    ~Part()
    {
        // open() sets fd_ back to -1 after closing an input that is not a regular file, so only a
        // descriptor still held is closed here.
        if (fd_ >= 0) files::closeInput(fd_);
    }
    // A copy would close the same descriptor a second time. mergeParts holds each Part through a
    // unique_ptr instead.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t lineNumber() const { return lineNumber_; }
    const std::string& line() const { return line_; }  // without its line end
    int error() const { return error_; }
    files::FileKind kind() const { return kind_; }

    // False with the reason in error(), or in kind() for what is no
    // regular file (error() 0).
    bool open()
    {
        // openForReading fills fd_ and kind_ and returns an error code, 0 on success.
        error_ = files::openForReading(path_, fd_, kind_);
        if (error_ != 0) return false;
        // An input that is not a regular file is closed at once. A folder gets EISDIR so the
        // caller reports it as unreadable; any other kind leaves error 0, and the caller names the
        // kind.
        if (kind_ == files::FileKind::Regular) return true;
        files::closeInput(fd_);
        fd_ = -1;
        if (kind_ == files::FileKind::Folder) error_ = EISDIR;
        return false;
    }

    // Builds line_ from the buffered bytes, refilling when they are spent, and drops the '\n'.
    // lineNumber_ counts only whole lines, so after TooLong the long line is lineNumber() + 1, as
    // damaged reports it.
    Line next()
    {
        line_.clear();
        for (;;) {
            // at_ equal to the buffer's size means every buffered byte is used. The buffer is
            // grown to kReadSize for the read, then shrunk to the count read, so its size always
            // marks the valid bytes.
            if (at_ == buffer_.size()) {
                buffer_.resize(kReadSize);
                const std::int64_t n = files::readSome(fd_, buffer_.data(), buffer_.size(), error_);
                if (n < 0) return Line::Unreadable;
                buffer_.resize(static_cast<std::size_t>(n));
                at_ = 0;
                // Zero bytes read means end of file. Bytes already in line_ mean the last line had
                // no line end.
                if (n == 0) return line_.empty() ? Line::End : Line::Cut;
            }
            const char* start = buffer_.data() + at_;
            // Only the bytes not yet consumed are searched.
            const void* end = std::memchr(start, '\n', buffer_.size() - at_);
            const std::size_t length = end == nullptr ? buffer_.size() - at_ : static_cast<const char*>(end) - start;
            // The length is checked before appending, so line_ never passes kLongestLine: a line
            // that is already 65536 bytes long, with more bytes after it, is TooLong.
            if (line_.size() + length > kLongestLine) return Line::TooLong;
            line_.append(start, length);
            at_ += length;
            if (end != nullptr) {
                // Steps past the '\n' so the next call starts on the following line.
                ++at_;
                ++lineNumber_;
                return Line::Whole;
            }
        }
    }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    files::FileKind kind_ = files::FileKind::Other;
    std::string buffer_;
    // The read position in buffer_.
    std::size_t at_ = 0;
    std::string line_;
    std::uint64_t lineNumber_ = 0;
};

// Case numbers in increasing order, kept as arithmetic progressions: a run
// of consecutive cases, or every Nth case as a missing shard leaves them.
class CaseList {
public:
    // Numbers must come in increasing order, as mergeParts gives them. The open run (first_,
    // last_, step_, count_) grows while each gap equals step_. For 3, 19, 35, 40, the second
    // number sets step 16 and 35 extends the run; 40 closes {3, 35, 16, 3} and starts a new run.
    void add(std::uint64_t number)
    {
        ++total_;
        if (count_ == 0) {
            first_ = last_ = number;
            count_ = 1;
        } else if (count_ == 1) {
            // The second number fixes the run's step, whatever the gap.
            step_ = number - last_;
            last_ = number;
            count_ = 2;
        } else if (number - last_ == step_) {
            last_ = number;
            ++count_;
        } else {
            // close keeps the run only while fewer than kRangesShown ranges are held; later runs
            // count only in total_.
            close();
            first_ = last_ = number;
            count_ = 1;
        }
    }

    std::uint64_t total() const { return total_; }

    // "case 7", "cases 5-8, 13", "cases 3, 19, 35" or "cases 3, 19, ...,
    // 795", and how many more when there are many.
    std::string text()
    {
        // Flushes the run still being built into ranges_.
        close();
        std::string t = total_ == 1 ? "case " : "cases ";
        std::uint64_t named = 0;
        for (std::size_t i = 0; i < ranges_.size(); ++i) {
            const Range& r = ranges_[i];
            if (i > 0) t += ", ";
            named += r.count;
            if (r.count == 1) {
                t += std::to_string(r.first);
            } else if (r.count == 2 || (r.step > 1 && r.count <= 4)) {
                for (std::uint64_t n = r.first; n <= r.last; n += r.step) {
                    t += std::to_string(n) + (n < r.last ? ", " : "");
                }
            } else if (r.step == 1) {
                // Three or more consecutive cases show as a span, such as 5-8.
                t += std::to_string(r.first) + "-" + std::to_string(r.last);
            } else {
                // A longer stepped run shows its first two numbers and its last.
                t += std::to_string(r.first) + ", " + std::to_string(r.first + r.step) + ", ..., " +
                     std::to_string(r.last);
            }
        }
        // named counts only the cases in the kept ranges. With 20 cases in total and 16 of them in
        // ranges, " and 4 more" is added.
        if (named < total_) t += " and " + std::to_string(total_ - named) + " more";
        if (total_ > 1) t += " (" + std::to_string(total_) + " cases)";
        return t;
    }

private:
    struct Range {
        std::uint64_t first, last, step, count;
    };

    void close()
    {
        // A count_ of 0 marks that no run is open, so the next add starts one.
        if (count_ > 0 && ranges_.size() < kRangesShown) ranges_.push_back({first_, last_, step_, count_});
        count_ = 0;
    }

    std::vector<Range> ranges_;
    // step_ starts at 1, so a run of one number closed before any second add is recorded with step
    // 1.
    std::uint64_t first_ = 0, last_ = 0, step_ = 1, count_ = 0, total_ = 0;
};

// The case number a row starts with: digits without a leading zero; 0 when
// there is none.
std::uint64_t caseNumberOf(std::string_view line)
{
    const std::string_view text = field(line, 0);
    // At most 15 digits keeps n * 10 far inside 64 bits. An empty field or a leading zero yields
    // 0, which is no case, since cases are numbered from 1.
    if (text.empty() || text.size() > 15 || text[0] == '0') return 0;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// A field as a message quotes it: bytes that are no printable ASCII as
// \xHH, a long one cut.
std::string shown(std::string_view text)
{
    // At most this many bytes are quoted; "..." marks the rest.
    constexpr std::size_t kLongest = 40;
    std::string t = "'";
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped as well, so a field that holds the text \x41 cannot be taken
        // for an escaped byte.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            t += hex;
        } else {
            t += static_cast<char>(c);
        }
    }
    if (text.size() > kLongest) t += "...";
    return t + "'";
}

bool readStatus(std::string_view text, Status& status)
{
    // The text must equal the statusText of one of these four statuses exactly.
    for (Status s : {Status::Ok, Status::Refused, Status::NoSteps, Status::NotFinite}) {
        if (text == statusText(s)) {
            status = s;
            return true;
        }
    }
    return false;
}

// A number written as the table writes it, and only so: the shortest form
// that reads back as the same double, or inf, -inf or nan.
bool readNumber(std::string_view text, double& value)
{
    // The special values are matched by their exact spellings first. Any other spelling that
    // from_chars accepts, such as "infinity", fails the isfinite check below.
    if (text == "nan") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == "inf" || text == "-inf") {
        value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also accepts forms like "0.50" or "5e-1". Writing the value back with
    // appendNumber and comparing the texts refuses them, because 0.5 writes back in one shorter
    // form.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return false;
    std::string back;
    appendNumber(back, value);
    return back == text;
}

// What is wrong with the fields of a row after its inputs, which are this
// grid's; empty when nothing is. fn1, fn2, dt, nt and a status of refused
// or no steps follow from the inputs alone; an ok case has finite peaks at
// times of its steps, any other has nan in every peak and gain; the gains
// and the meets column follow from the peaks (meets by this command line's
// limits).
std::string rowFault(const std::vector<std::string_view>& fields, std::string_view header, const PartLayout& layout,
                     const CaseModel& model, const design::Question& question)
{
    // Names a field by the header's name for the same column.
    auto name = [&](std::size_t i) { return "the field '" + std::string(field(header, i)) + "'"; };
    // The four fields just before status are fn1, fn2, dt and nt, in that order, so statusColumn
    // must be at least 4.
    const std::size_t at = layout.statusColumn;
    const std::string thisCase = "this grid's case " + std::to_string(model.inputs.number);
    const double fn1 = model.modes.frequencies.fn[0].value, fn2 = model.modes.frequencies.fn[1].value;
    const double dt = model.grid.dt.value;
    const std::int32_t nt = model.grid.nt;

    // The expected values are built with appendNumber, so each comparison is textual and matches
    // only the exact form written.
    std::string own[4];
    appendNumber(own[0], fn1);
    appendNumber(own[1], fn2);
    appendNumber(own[2], dt);
    own[3] = std::to_string(nt);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t i = at - 4 + k;
        if (fields[i] != own[k]) {
            return name(i) + " is " + shown(fields[i]) + ", where " + thisCase + " has " + own[k] +
                   ": not a row this sweep wrote";
        }
    }

    Status status = Status::Ok;
    if (!readStatus(fields[at], status)) return shown(fields[at]) + " is no status";
    // Refused is tested first, then no steps, then not finite, in the same order as fixedStatus.
    // For example, nt 0 with a dt that is not finite counts as no steps.
    const bool refused = model.grid.tooLong, noSteps = !refused && nt <= 0;
    const bool notFinite = !refused && !noSteps && !(std::isfinite(fn1) && std::isfinite(fn2) && std::isfinite(dt));
    const bool fixed = refused || noSteps || notFinite;
    const Status fixedStatus = refused ? Status::Refused : noSteps ? Status::NoSteps : Status::NotFinite;
    // When the inputs fix a status, only that status fits. Otherwise either 'ok' or 'not finite'
    // is accepted.
    if (fixed ? status != fixedStatus : status != Status::Ok && status != Status::NotFinite) {
        return "the status " + shown(fields[at]) + ", where " + thisCase + " is " +
               (fixed ? "'" + std::string(statusText(fixedStatus)) + "'" : std::string("'ok' or 'not finite'")) +
               ": not a row this sweep wrote";
    }

    // The peaks, each quantity's max, its time, min and its time, then the
    // two gains.
    constexpr std::size_t kPeaks = 4 * kQuantityCount;
    // Reads the fields after status in order: kPeaks peak values, then the two gains.
    double values[kPeaks + 2];
    for (std::size_t k = 0; k < kPeaks + 2; ++k) {
        const std::size_t i = at + 1 + k;
        if (!readNumber(fields[i], values[k])) {
            return name(i) + " is " + shown(fields[i]) + ": no number as the table writes one";
        }
        // Every value, gains included, must be nan when the status is not ok. For an ok case only
        // the peaks must be finite here; the gains are checked below by recomputing them.
        if (status != Status::Ok && !std::isnan(values[k])) {
            return name(i) + " is " + shown(fields[i]) + " and the status " + shown(fields[at]) +
                   ": a case that is not ok has nan for every peak";
        }
        if (status == Status::Ok && k < kPeaks && !std::isfinite(values[k])) {
            return name(i) + " is " + shown(fields[i]) + " and the status 'ok': an ok case has finite peaks";
        }
    }
    CaseResult r{};
    r.inputs = model.inputs;
    r.status = status;
    for (std::size_t q = 0; q < kQuantityCount; ++q) {
        r.quantity[q] = {values[4 * q], values[4 * q + 1], values[4 * q + 2], values[4 * q + 3]};
    }
    if (status == Status::Ok) {
        for (std::size_t q = 0; q < kQuantityCount; ++q) {
            const std::size_t i = at + 1 + 4 * q;
            // Both values are finite here, so this fails only when max is below min.
            if (!(r.quantity[q].max >= r.quantity[q].min)) {
                return name(i) + " is " + shown(fields[i]) + ", below " + name(i + 2) + " " + shown(fields[i + 2]);
            }
            // The time of a peak is a step's number times dt, as pexmoor writes it.
            for (std::size_t j : {i + 1, i + 3}) {
                const double t = values[j - at - 1];
                // The time is divided by dt and rounded to a step. It passes only if it is not
                // negative (so -0 fails too), the step is below nt, and step times dt gives back
                // exactly t. With dt 0.5, t 1.5 gives step 3, and 3 × 0.5 reproduces it.
                const double step = std::nearbyint(t / dt);
                if (std::signbit(t) || !(step >= 0.0 && step < static_cast<double>(nt)) ||
                    (Real(step) * model.grid.dt).value != t) {
                    return name(j) + " is " + shown(fields[j]) + ", no time of the " + own[3] + " steps of " + own[2] +
                           " sec of " + thisCase;
                }
            }
        }
        // Each gain is the larger magnitude of an acceleration's peaks divided by |amp|. It is
        // written with appendNumber and compared as text.
        const Real amplitude(std::fabs(model.inputs.amp));
        for (std::size_t g = 0; g < 2; ++g) {
            const std::size_t i = at + 1 + kPeaks + g;
            const QuantityExtremes& acc = r.quantity[g == 0 ? kAcceleration1 : kAcceleration2];
            std::string gain;
            appendNumber(gain, (Real(acc.largestMagnitude()) / amplitude).value);
            if (fields[i] != gain) {
                return name(i) + " is " + shown(fields[i]) + ", where the peaks of its row give " + gain;
            }
        }
    }
    // The meets column is present only when partLayout added it for limits, making the row one
    // column longer.
    if (layout.columns == at + kPeaks + 4) {
        const std::size_t i = at + kPeaks + 3;
        const std::string_view meets = fields[i];
        if (meets != "yes" && meets != "no" && meets != "-")
            return name(i) + " is " + shown(meets) + ", not yes, no or -";
        // The column is judged again by this command line's question, so a part written under
        // other limits fails here.
        const std::string judged = design::meetsText(question, r);
        if (meets != judged) {
            return name(i) + " is " + shown(meets) + ", where the limits of this command line give '" + judged +
                   "': a part made with other limits";
        }
    }
    return std::string();
}

}  // namespace

// The header from tableHeader ends in a line end, which is its last byte. The meets field goes in
// just before that byte, and the names exclude it. statusColumn ends up equal to columns if no
// field is named status.
PartLayout partLayout(const SweepOptions& options)
{
    PartLayout layout;
    layout.header = tableHeader(options.chain);
    // With limits the shards' tables end in the meets column.
    if (!options.question.limits.empty()) layout.header.insert(layout.header.size() - 1, ",meets");
    const std::string_view names(layout.header.data(), layout.header.size() - 1);
    layout.columns = fieldCount(names);
    layout.statusColumn = 0;
    while (layout.statusColumn < layout.columns && field(names, layout.statusColumn) != "status") {
        ++layout.statusColumn;
    }
    return layout;
}

// An empty write only checks the parts. The first damaged or foreign part stops the merge with one
// problem, and rows already passed to write stay written. Gaps and repeats are gathered and
// reported together at the end.
bool mergeParts(const SweepOptions& options, const Grid& grid, const std::function<bool(std::string_view)>& write,
                std::vector<std::string>& problems)
{
    const PartLayout layout = partLayout(options);
    const std::string_view header(layout.header.data(), layout.header.size() - 1);
    std::vector<std::unique_ptr<Part>> parts;
    // Uses the number of the line just read.
    auto at = [&](const Part& part) { return part.path() + ", line " + std::to_string(part.lineNumber()) + ": "; };
    // damaged always returns false, so callers can return its result directly.
    auto damaged = [&](const Part& part, Part::Line got) {
        switch (got) {
        case Part::Line::Cut:
            problems.push_back(part.path() + ": its last line is cut short (no line end)");
            break;
        case Part::Line::TooLong:
            problems.push_back(part.path() + ", line " + std::to_string(part.lineNumber() + 1) +
                               ": far too long for a row of the table");
            break;
        case Part::Line::Unreadable:
            problems.push_back(part.path() + ": cannot be read (" + std::strerror(part.error()) + ")");
            break;
        default:
            break;
        }
        return false;
    };

    // Every part opens and has this sweep's header before anything is merged.
    for (const std::string& path : options.parts) {
        parts.push_back(std::make_unique<Part>(path));
        Part& part = *parts.back();
        if (!part.open()) {
            const int error = part.error();
            // EMFILE and ENFILE mean the descriptor limit was reached, not that this file is bad.
            if (error == EMFILE || error == ENFILE) {
                // Every part is read side by side, so each is held open.
                problems.push_back(std::to_string(options.parts.size()) +
                                   " parts: more files than may be open at once (" + path + ", part " +
                                   std::to_string(parts.size()) + ": " + std::strerror(error) +
                                   "); the merge holds every part open, so raise the limit (ulimit -n)");
            } else if (error != 0) {
                problems.push_back(path + ": cannot be read (" + std::strerror(error) + ")");
            } else {
                // A pipe's rows can be read only once, and a table for
                // standard output reads every part twice: checked whole,
                // then written.
                const files::FileKind kind = part.kind();
                problems.push_back(path + ": " +
                                   (kind == files::FileKind::Fifo     ? "a pipe, not a regular file"
                                    : kind == files::FileKind::Device ? "a device, not a regular file"
                                                                      : "not a regular file") +
                                   ": each part must be a file, the table of one shard");
            }
            return false;
        }
        // The first line of every part must be the header.
        const Part::Line got = part.next();
        if (got == Part::Line::End) {
            problems.push_back(path + ": empty, not a table of the sweep");
            return false;
        }
        if (got != Part::Line::Whole) return damaged(part, got);
        if (part.line() != header) {
            problems.push_back(path + ": not a table of this sweep: its header is not the one of this command line (" +
                               (options.chain ? "chain" : "matrix") + " form, " + std::to_string(layout.columns) +
                               " columns)");
            return false;
        }
    }
    // The header, with its line end, is written only once every part has passed.
    if (write && !write(layout.header)) return false;

    // The next row of each part, checked; false when the part is damaged or
    // not this grid's.
    std::vector<std::uint64_t> current(parts.size(), 0);  // 0: the part has ended
    std::string expected;
    std::vector<std::string_view> split;
    auto advance = [&](std::size_t i) {
        Part& part = *parts[i];
        const Part::Line got = part.next();
        if (got == Part::Line::End) {
            current[i] = 0;
            return true;
        }
        if (got != Part::Line::Whole) return damaged(part, got);
        const std::string_view row = part.line();
        const std::size_t fields = fieldCount(row);
        if (fields != layout.columns) {
            problems.push_back(at(part) + std::to_string(fields) + " fields, where the header has " +
                               std::to_string(layout.columns));
            return false;
        }
        const std::uint64_t number = caseNumberOf(row);
        if (number == 0) {
            problems.push_back(at(part) + shown(field(row, 0)) + " is no case number");
            return false;
        }
        if (number > grid.cases()) {
            problems.push_back(at(part) + "case " + std::to_string(number) + ", and the grid has " +
                               std::to_string(grid.cases()) + (grid.cases() == 1 ? " case" : " cases") +
                               ": a part of another grid");
            return false;
        }
        // Rows within one part must rise strictly, so a repeat inside a part is refused here. A
        // repeat across parts is counted as doubled instead.
        if (number <= current[i]) {
            problems.push_back(at(part) + "case " + std::to_string(number) + " after case " +
                               std::to_string(current[i]) + ": the rows are not in case order");
            return false;
        }
        split.clear();
        // Splits every field once for rowFault; an empty line end leaves a last empty field.
        for (std::size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
            end = row.find(',', start);
            split.push_back(row.substr(start, end == std::string_view::npos ? end : end - start));
        }
        for (std::size_t k = 0; k < split.size(); ++k) {
            // Refuses empty fields, for example the middle one of "a,,b".
            if (split[k].empty()) {
                problems.push_back(at(part) + "the field '" + std::string(field(header, k)) + "' is empty");
                return false;
            }
        }
        // The case's inputs are rebuilt from the grid and must match the row's first fields
        // exactly.
        const CaseModel model = caseModel(grid.inputs(number));
        expected.clear();
        appendInputs(expected, model.inputs);
        if (row.compare(0, expected.size(), expected) != 0) {
            problems.push_back(at(part) + "case " + std::to_string(number) + " is not this grid's case " +
                               std::to_string(number) + " (its inputs differ): a part of another grid");
            return false;
        }
        const std::string fault = rowFault(split, header, layout, model, options.question);
        if (!fault.empty()) {
            problems.push_back(at(part) + fault);
            return false;
        }
        current[i] = number;
        return true;
    };

    // The parts as sorted streams: the smallest case number first, the
    // earlier part on the command line first among equal ones.
    using Head = std::pair<std::uint64_t, std::size_t>;
    // std::greater makes this a min-heap. Pairs compare by case number, then by part index, so
    // among equal cases the earlier part comes first.
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Loads each part's first row. A part holding only its header is never pushed.
        if (!advance(i)) return false;
        if (current[i] != 0) heads.push({current[i], i});
    }
    CaseList missing, doubled;
    std::string firstDoubled;
    std::uint64_t next = 1;  // the case the table needs next
    std::size_t lastPart = 0;
    std::uint64_t lastDoubled = 0;
    while (!heads.empty()) {
        const auto [number, i] = heads.top();
        heads.pop();
        if (number < next) {
            // The heads come in increasing order: this is the case just
            // taken from lastPart, given again.
            if (doubled.total() == 0) {
                firstDoubled =
                    "case " + std::to_string(number) + " in " + parts[lastPart]->path() + " and in " + parts[i]->path();
            }
            // lastDoubled keeps a case given in three parts from being added twice. CaseList needs
            // increasing numbers, and a repeated number would set a step of 0.
            if (number != lastDoubled) doubled.add(number);
            lastDoubled = number;
        } else {
            // Each case skipped between next and this one is missing; with next 4 and case 7,
            // cases 4, 5 and 6 are added.
            for (; next < number; ++next) missing.add(next);
            // After the first gap or repeat nothing more is written, but the parts are still read
            // to the end so every problem is reported.
            if (write && missing.total() == 0 && doubled.total() == 0) {
                std::string row = parts[i]->line();
                row += '\n';
                if (!write(row)) return false;
            }
            next = number + 1;
            lastPart = i;
        }
        // Only the part just taken moves on, and it rejoins the heap while it has rows.
        if (!advance(i)) return false;
        if (current[i] != 0) heads.push({current[i], i});
    }
    // Cases after the last row seen, up to the grid's count, are missing too.
    for (; next <= grid.cases(); ++next) missing.add(next);
    if (missing.total() > 0) problems.push_back(missing.text() + (missing.total() == 1 ? " is" : " are") + " missing");
    if (doubled.total() > 0) {
        problems.push_back(doubled.text() + (doubled.total() == 1 ? " is" : " are") + " given twice (" + firstDoubled +
                           ")");
    }
    return problems.empty();
}

}  // namespace pexmoor::sweep
