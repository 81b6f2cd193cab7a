#include "worker/interaction.hpp"

#include <algorithm>
#include <limits>

namespace velmora::worker {

__extension__ typedef __int128 Wide;
namespace {
std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}
}  // namespace

std::int64_t resolve_insertion(std::span<const TickRange> occupied, std::int64_t tick) {
  const std::int64_t at = std::max<std::int64_t>(tick, 0);
  std::int64_t last_end = 0;
  for (const auto& [start, end] : occupied) {
    // Half the length without overflowing on extreme ranges.
    const std::int64_t half = static_cast<std::int64_t>((static_cast<Wide>(end) - start) / 2);
    if (sat_add(start, half) > at) return start;
    last_end = std::max(last_end, end);
  }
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
      if (start < sat_add(cursor, len) && end > cursor) cursor = end;
    }
    starts.push_back(cursor);
    cursor = sat_add(cursor, len);
  }
  return starts;
}

}  // namespace velmora::worker
