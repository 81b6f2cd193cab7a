#include "velmora/storage/cache_ops.hpp"

#include <fmt/format.h>

namespace velmora::storage {

std::string bounded_message(std::string_view text) {
  constexpr std::size_t kLimit = 240;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
    if (chars == kLimit) return std::string(text.substr(0, i)) + "\u2026";
    ++chars;
  }
  return std::string(text);
}

std::string bounded_error(std::string_view context, std::string_view text) {
  return fmt::format("{}: {}", context, bounded_message(text));
}

CacheResult<void> ensure_not_cancelled(const CancelFlag& cancel, std::string_view message) {
  if (cancel.load()) return std::unexpected(std::string(message));
  return {};
}

CacheResult<OperationGate::Guard> OperationGate::acquire(const CancelFlag& cancel, std::chrono::milliseconds limit,
                                                         std::chrono::milliseconds poll) {
  const auto start = std::chrono::steady_clock::now();
  if (cancel.load()) return std::unexpected(std::string("cancelled while waiting for another cache operation"));
  for (;;) {
    if (mutex_.try_lock()) {
      if (abnormal_.load()) {
        mutex_.unlock();
        return std::unexpected(std::string("cache operation gate is unavailable"));
      }
      return Guard(this);
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (elapsed >= limit) return std::unexpected(std::string("another cache operation did not finish in time"));
    std::this_thread::sleep_for(std::min(poll, limit - elapsed));
    if (cancel.load()) return std::unexpected(std::string("cancelled while waiting for another cache operation"));
  }
}

}  // namespace velmora::storage
