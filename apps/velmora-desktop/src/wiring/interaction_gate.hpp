#pragma once
// Where background media work learns that the user is scrubbing or playing:
// the UI thread writes, worker threads read, no lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

namespace velmora::ui {

struct InteractionGate {
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  static constexpr std::uint64_t kScrubQuietMs = 500;

  Clock::time_point origin = Clock::now();
  std::atomic<std::uint64_t> last_scrub_ms{kNever};
  std::atomic<bool> playback_active{false};

  [[nodiscard]] std::uint64_t ms_since_origin(Clock::time_point now) const {
    if (now <= origin) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - origin).count());
  }
  void record_scrub(Clock::time_point now) { last_scrub_ms.store(ms_since_origin(now)); }
  // Busy while playing or within 500 ms of the latest scrub; "never" is no
  // scrub at all, so no subtraction can wrap.
  [[nodiscard]] bool busy(Clock::time_point now) const {
    if (playback_active.load()) return true;
    const std::uint64_t last = last_scrub_ms.load();
    const std::uint64_t current = ms_since_origin(now);
    return last != kNever && current >= last && current - last < kScrubQuietMs;
  }
};

}  // namespace velmora::ui
