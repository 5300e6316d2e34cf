#include "sweep/merge.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <queue>

#include "companion/input_platform.h"
#include "study/case.h"
#include "study/table.h"

namespace pexmoor::sweep {

namespace {

namespace files = pexmoor::companion::platform;

// A row is about 600 bytes; a line far longer is no row of a table.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kReadSize = 16 * 1024;
// Ranges of cases named in a message, the rest counted.
constexpr std::size_t kRangesShown = 8;

std::size_t fieldCount(std::string_view line)
{
    std::size_t n = 1;
    for (char c : line) n += c == ',' ? 1 : 0;
    return n;
}

// The field at `index` (from 0) of a line of `fieldCount` fields and more.
std::string_view field(std::string_view line, std::size_t index)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = line.find(',', start) + 1;
    const std::size_t end = line.find(',', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// One part, read line by line.
class Part {
public:
    enum class Line { Whole, End, Cut, TooLong, Unreadable };

    explicit Part(std::string path) : path_(std::move(path)) {}
    ~Part()
    {
        if (fd_ >= 0) files::closeInput(fd_);
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t lineNumber() const { return lineNumber_; }
    const std::string& line() const { return line_; }  // without its line end
    int error() const { return error_; }

    // False with the reason in error().
    bool open()
    {
        files::FileKind kind;
        error_ = files::openForReading(path_, fd_, kind);
        if (error_ != 0) return false;
        if (kind == files::FileKind::Regular) return true;
        files::closeInput(fd_);
        fd_ = -1;
        error_ = kind == files::FileKind::Folder ? EISDIR : EINVAL;
        return false;
    }

    Line next()
    {
        line_.clear();
        for (;;) {
            if (at_ == buffer_.size()) {
                buffer_.resize(kReadSize);
                const std::int64_t n = files::readSome(fd_, buffer_.data(), buffer_.size(), error_);
                if (n < 0) return Line::Unreadable;
                buffer_.resize(static_cast<std::size_t>(n));
                at_ = 0;
                if (n == 0) return line_.empty() ? Line::End : Line::Cut;
            }
            const char* start = buffer_.data() + at_;
            const void* end = std::memchr(start, '\n', buffer_.size() - at_);
            const std::size_t length = end == nullptr ? buffer_.size() - at_ : static_cast<const char*>(end) - start;
            if (line_.size() + length > kLongestLine) return Line::TooLong;
            line_.append(start, length);
            at_ += length;
            if (end != nullptr) {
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
    std::string buffer_;
    std::size_t at_ = 0;
    std::string line_;
    std::uint64_t lineNumber_ = 0;
};

// Case numbers in increasing order, kept as arithmetic progressions: a run
// of consecutive cases, or every Nth case as a missing shard leaves them.
class CaseList {
public:
    void add(std::uint64_t number)
    {
        ++total_;
        if (count_ == 0) {
            first_ = last_ = number;
            count_ = 1;
        } else if (count_ == 1) {
            step_ = number - last_;
            last_ = number;
            count_ = 2;
        } else if (number - last_ == step_) {
            last_ = number;
            ++count_;
        } else {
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
                t += std::to_string(r.first) + "-" + std::to_string(r.last);
            } else {
                t += std::to_string(r.first) + ", " + std::to_string(r.first + r.step) + ", ..., " +
                     std::to_string(r.last);
            }
        }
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
        if (count_ > 0 && ranges_.size() < kRangesShown) ranges_.push_back({first_, last_, step_, count_});
        count_ = 0;
    }

    std::vector<Range> ranges_;
    std::uint64_t first_ = 0, last_ = 0, step_ = 1, count_ = 0, total_ = 0;
};

// The case number a row starts with: digits without a leading zero; 0 when
// there is none.
std::uint64_t caseNumberOf(std::string_view line)
{
    const std::string_view text = field(line, 0);
    if (text.empty() || text.size() > 15 || text[0] == '0') return 0;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

bool isStatus(std::string_view text)
{
    for (Status s : {Status::Ok, Status::Refused, Status::NoSteps, Status::NotFinite}) {
        if (text == statusText(s)) return true;
    }
    return false;
}

}  // namespace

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

bool mergeParts(const SweepOptions& options, const Grid& grid, const std::function<bool(std::string_view)>& write,
                std::vector<std::string>& problems)
{
    const PartLayout layout = partLayout(options);
    const std::string_view header(layout.header.data(), layout.header.size() - 1);
    std::vector<std::unique_ptr<Part>> parts;
    auto at = [&](const Part& part) { return part.path() + ", line " + std::to_string(part.lineNumber()) + ": "; };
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
            problems.push_back(path + ": cannot be read (" + std::strerror(part.error()) + ")");
            return false;
        }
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
    if (write && !write(layout.header)) return false;

    // The next row of each part, checked; false when the part is damaged or
    // not this grid's.
    std::vector<std::uint64_t> current(parts.size(), 0);  // 0: the part has ended
    std::string expected;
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
            problems.push_back(at(part) + "'" + std::string(field(row, 0)) + "' is no case number");
            return false;
        }
        if (number > grid.cases()) {
            problems.push_back(at(part) + "case " + std::to_string(number) + ", and the grid has " +
                               std::to_string(grid.cases()) + (grid.cases() == 1 ? " case" : " cases") +
                               ": a part of another grid");
            return false;
        }
        if (number <= current[i]) {
            problems.push_back(at(part) + "case " + std::to_string(number) + " after case " +
                               std::to_string(current[i]) + ": the rows are not in case order");
            return false;
        }
        CaseInputs inputs = grid.inputs(number);
        caseSystem(inputs);
        expected.clear();
        appendInputs(expected, inputs);
        if (row.compare(0, expected.size(), expected) != 0) {
            problems.push_back(at(part) + "case " + std::to_string(number) + " is not this grid's case " +
                               std::to_string(number) + " (its inputs differ): a part of another grid");
            return false;
        }
        if (row.back() == ',' || row.find(",,") != std::string_view::npos) {
            const std::size_t empty = row.back() == ',' ? fields - 1 : fieldCount(row.substr(0, row.find(",,") + 1));
            problems.push_back(at(part) + "the field '" + std::string(field(header, empty)) + "' is empty");
            return false;
        }
        if (!isStatus(field(row, layout.statusColumn))) {
            problems.push_back(at(part) + "'" + std::string(field(row, layout.statusColumn)) + "' is no status");
            return false;
        }
        current[i] = number;
        return true;
    };

    // The parts as sorted streams: the smallest case number first, the
    // earlier part on the command line first among equal ones.
    using Head = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    for (std::size_t i = 0; i < parts.size(); ++i) {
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
            if (number != lastDoubled) doubled.add(number);
            lastDoubled = number;
        } else {
            for (; next < number; ++next) missing.add(next);
            if (write && missing.total() == 0 && doubled.total() == 0) {
                std::string row = parts[i]->line();
                row += '\n';
                if (!write(row)) return false;
            }
            next = number + 1;
            lastPart = i;
        }
        if (!advance(i)) return false;
        if (current[i] != 0) heads.push({current[i], i});
    }
    for (; next <= grid.cases(); ++next) missing.add(next);
    if (missing.total() > 0) problems.push_back(missing.text() + (missing.total() == 1 ? " is" : " are") + " missing");
    if (doubled.total() > 0) {
        problems.push_back(doubled.text() + (doubled.total() == 1 ? " is" : " are") + " given twice (" + firstDoubled +
                           ")");
    }
    return problems.empty();
}

}  // namespace pexmoor::sweep
