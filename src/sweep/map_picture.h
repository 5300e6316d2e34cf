#pragma once
// The map of two options: the first along the page, the second up it, each
// grid row a cell coloured by whether it meets every limit (over the worst
// option and the bands, as the answer judges it), each limit's boundary
// drawn between the cells where its crossings were refined along the first
// option, the stretch where every limit holds in each row, and the best.
#include <cstdint>
#include <string>

#include "design/design.h"
#include "sweep/options.h"

namespace pexmoor::sweep {

// A map draws at most this many values of its second option.
inline constexpr std::uint64_t kMostMapRows = 200;

// The picture of a mapped design (design.mapped()).
std::string mapPicture(const design::Design& design, const SweepOptions& options);

}  // namespace pexmoor::sweep
