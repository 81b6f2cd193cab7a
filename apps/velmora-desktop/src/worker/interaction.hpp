#pragma once
// Placement rules shared by file drops and the timeline's own drags. Ranges
// are (start, end) ticks of a track's clips in start order; all arithmetic is
// on 64-bit ticks and saturates rather than wraps.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora::worker {

using TickRange = std::pair<std::int64_t, std::int64_t>;  // [start, end)

// The midpoint rule: the start of the first clip whose midpoint (start plus
// half its length, halved toward zero) lies after max(tick, 0); the largest
// clip end when none does; 0 on an empty track.
std::int64_t resolve_insertion(std::span<const TickRange> occupied, std::int64_t tick);

// One start per length: items laid end to end from max(tick, 0), each pushed
// past every range (scanned from the first) that begins before its end. A
// length below 1 counts as 1.
std::vector<std::int64_t> plan_sequential_starts(std::span<const TickRange> occupied, std::int64_t tick,
                                                 std::span<const std::int64_t> lengths);

}  // namespace velmora::worker
