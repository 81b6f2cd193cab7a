#include "velmora/models/ids.hpp"

#include <limits>

namespace velmora::models::detail {

std::expected<std::uint64_t, ModelError> take_next(std::atomic<std::uint64_t>& counter, std::string_view type_name) {
  constexpr auto top = std::numeric_limits<std::uint64_t>::max();
  // A plain fetch_add would wrap to 0 and hand out numbers already in use, so the
  // increment is a compare-and-swap that refuses at the top of the range.
  std::uint64_t current = counter.load(std::memory_order_relaxed);
  while (true) {
    if (current == top) {
      return std::unexpected(ModelError::invalid_parameter(fmt::format("no {} left to hand out", type_name)));
    }
    if (counter.compare_exchange_weak(current, current + 1, std::memory_order_relaxed)) return current;
  }
}

void observe(std::atomic<std::uint64_t>& counter, std::uint64_t n) {
  const std::uint64_t target = n == std::numeric_limits<std::uint64_t>::max() ? n : n + 1;
  std::uint64_t current = counter.load(std::memory_order_relaxed);
  while (current < target && !counter.compare_exchange_weak(current, target, std::memory_order_relaxed)) {
  }
}

}  // namespace velmora::models::detail
