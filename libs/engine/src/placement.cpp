#include "velmora/engine/placement.hpp"

#include <algorithm>
#include <limits>

namespace velmora::engine {

namespace {

__extension__ typedef __int128 PlacementWide;

std::int64_t placement_sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace

std::size_t insertion_index(std::span<const TickRange> occupied, std::int64_t tick) {
  const std::int64_t at = std::max<std::int64_t>(tick, 0);
  for (std::size_t k = 0; k < occupied.size(); ++k) {
    const auto& [start, end] = occupied[k];
    // Half the length without overflowing on extreme ranges.
    const auto half = static_cast<std::int64_t>((static_cast<PlacementWide>(end) - start) / 2);
    if (placement_sat_add(start, half) > at) return k;
  }
  return occupied.size();
}

std::int64_t resolve_insertion(std::span<const TickRange> occupied, std::int64_t tick) {
  const std::size_t k = insertion_index(occupied, tick);
  if (k < occupied.size()) return occupied[k].first;
  std::int64_t last_end = 0;
  for (const auto& range : occupied) last_end = std::max(last_end, range.second);
  return last_end;
}

std::vector<std::int64_t> plan_sequential_starts(std::span<const TickRange> occupied, std::int64_t tick,
                                                 std::span<const std::int64_t> lengths) {
  std::vector<std::int64_t> starts;
  starts.reserve(lengths.size());
  std::int64_t cursor = std::max<std::int64_t>(tick, 0);
  for (std::int64_t length : lengths) {
    const std::int64_t len = std::max<std::int64_t>(length, 1);
    for (const auto& [start, end] : occupied) {
      if (start < placement_sat_add(cursor, len) && end > cursor) cursor = end;
    }
    starts.push_back(cursor);
    cursor = placement_sat_add(cursor, len);
  }
  return starts;
}

}  // namespace velmora::engine
