#pragma once
// How large the preview renders: the viewport (rounded up to multiples of 64)
// scaled by a quality tier that drops when compositing gets slow and climbs
// back when it has been fast for a while.

#include <cstdint>
#include <utility>

#include "worker/ui_port.hpp"

namespace velmora::worker {

class FrameFit {
 public:
  static constexpr std::uint32_t kLongEdgeCap = 1440;

  explicit FrameFit(Instant start) : last_change_(start) {}

  // Stores the rounded size; true when it differs from the stored one.
  bool set_viewport(std::uint32_t width, std::uint32_t height);
  // Feeds one render's cost (milliseconds) into the tier logic. Costs that
  // are not finite or are negative are ignored.
  void note_render_cost(double cost_ms, Instant now);
  // The size the next preview frame is fitted into.
  [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> render_size() const;

  [[nodiscard]] std::uint32_t viewport_width() const { return viewport_w_; }
  [[nodiscard]] std::uint32_t viewport_height() const { return viewport_h_; }
  [[nodiscard]] std::uint64_t tier() const { return tier_; }
  [[nodiscard]] double average_ms() const { return average_; }
  [[nodiscard]] std::uint32_t window_count() const { return window_count_; }
  [[nodiscard]] double window_max_ms() const { return window_max_; }

  static std::uint32_t round_viewport(std::uint32_t v);

 private:
  Instant last_change_;
  std::uint32_t viewport_w_ = 0;
  std::uint32_t viewport_h_ = 0;
  double average_ = 0.0;
  std::uint64_t tier_ = 0;
  double window_max_ = 0.0;
  std::uint32_t window_count_ = 0;
};

}  // namespace velmora::worker
