#pragma once
// Placement rules shared by the preview worker's file drops and the timeline's
// own drag resolutions, so both sides put a clip at the same tick. Ranges are
// (start, end) ticks of a track's clips in start order; all arithmetic is on
// 64-bit ticks and saturates rather than wraps.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora::engine {

using TickRange = std::pair<std::int64_t, std::int64_t>;  // [start, end)

// The midpoint rule: the index of the first range whose midpoint (start plus
// half its length, halved toward zero) lies after max(tick, 0); the number of
// ranges when none does.
std::size_t insertion_index(std::span<const TickRange> occupied, std::int64_t tick);

// Where the midpoint rule inserts: the start of the range at insertion_index,
// or the largest end when the index is past the last range; 0 on an empty track.
std::int64_t resolve_insertion(std::span<const TickRange> occupied, std::int64_t tick);

// One start per length: items laid end to end from max(tick, 0), each pushed
// past every range (scanned from the first) that begins before its end. A
// length below 1 counts as 1.
std::vector<std::int64_t> plan_sequential_starts(std::span<const TickRange> occupied, std::int64_t tick,
                                                 std::span<const std::int64_t> lengths);

}  // namespace velmora::engine
