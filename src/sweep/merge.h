#pragma once
// --merge: the tables of the shards of a sweep, read as they were written,
// checked against the grid of this command line and put together into the
// whole table in case order. Each part is in case order, so the parts are
// merged as sorted streams: memory does not grow with the cases.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "study/grid.h"
#include "sweep/options.h"

namespace pexmoor::sweep {

// What every part of this sweep holds: the one place that says it. A part
// is this header, then rows of `columns` fields each, each row starting
// with its case's number and inputs.
struct PartLayout {
    std::string header;        // with its line end
    std::size_t columns;       // of the header
    std::size_t statusColumn;  // from 0
};

PartLayout partLayout(const SweepOptions& options);

// Reads options.parts and hands `write` the header and then every row of the
// grid once, in case order; `write` may be empty, to check alone. True when
// every part is this sweep's, whole, and the parts together hold every case
// once. Otherwise false with `problems`, one line each: a part that cannot be
// read (or is no regular file, or one more than may be open at once), a
// header or a row that is not this grid's or is damaged (the file, its line
// and the column named), the cases missing and the cases given twice (as
// ranges). A row is damaged unless every field is what this sweep writes for
// its case: each number in the table's own form, the case's fn1, fn2, dt and
// nt, a status the case can have, peaks that go with the status at times of
// the case's steps, and the gains and meets (by options.question's limits)
// that the peaks give.
// It stops at the first part that cannot be read or is damaged; a write that
// returns false stops it too, with nothing said.
bool mergeParts(const SweepOptions& options, const Grid& grid, const std::function<bool(std::string_view)>& write,
                std::vector<std::string>& problems);

}  // namespace pexmoor::sweep
