#include "worker/frame_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "velmora/core/log.hpp"

namespace velmora::worker {
namespace {
constexpr const char* kFrameFitTarget = "velmora_desktop::preview_worker::frame_fit";
constexpr std::array<double, 4> kTierScale = {1.0, 0.7, 0.5, 0.35};

std::uint32_t round_side(double v) {
  const double r = std::round(v);  // halves away from zero
  if (!(r >= 1.0)) return 1;
  if (r >= 4294967295.0) return 4294967295U;
  return static_cast<std::uint32_t>(r);
}
}  // namespace

std::uint32_t FrameFit::round_viewport(std::uint32_t v) {
  const std::uint64_t x = v == 0 ? 1 : v;
  const std::uint64_t rounded = (x + 63) / 64 * 64;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, 4294967232ULL));
}

bool FrameFit::set_viewport(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = round_viewport(width);
  const std::uint32_t h = round_viewport(height);
  const bool changed = w != viewport_w_ || h != viewport_h_;
  viewport_w_ = w;
  viewport_h_ = h;
  return changed;
}

void FrameFit::note_render_cost(double cost, Instant now) {
  // One bad measurement must not poison the average for good.
  if (!std::isfinite(cost) || cost < 0.0) return;
  if (window_count_ >= 32) {
    window_count_ = 1;
    window_max_ = 0.0;
  } else {
    ++window_count_;
  }
  average_ = average_ == 0.0 ? cost : 0.75 * average_ + 0.25 * cost;
  window_max_ = std::max(window_max_, cost);

  bool changed = false;
  if (cost > 360.0 && tier_ < 3) {
    tier_ = 3;
    changed = true;
    core::log::info(kFrameFitTarget, "preview quality floored by a very slow composite",
                    {{"tier", tier_}, {"scaled_ms", cost}});
  } else if (average_ > 45.0 && tier_ < 3) {
    ++tier_;
    changed = true;
    core::log::info(kFrameFitTarget, "preview quality tier down", {{"tier", tier_}, {"avg_ms", average_}});
  } else if (window_max_ < 45.0 && window_count_ >= 8 && average_ < 18.0 && tier_ > 0 &&
             now - last_change_ >= std::chrono::seconds(3)) {
    --tier_;
    changed = true;
    core::log::info(kFrameFitTarget, "preview quality tier up", {{"tier", tier_}, {"avg_ms", average_}});
  }
  if (changed) {
    average_ = 0.0;
    window_count_ = 0;
    window_max_ = 0.0;
    last_change_ = now;
  }
}

std::pair<std::uint32_t, std::uint32_t> FrameFit::render_size() const {
  if (viewport_w_ == 0 || viewport_h_ == 0) return {1280, 720};
  double s = kTierScale[std::min<std::uint64_t>(tier_, 3)];
  const double long_edge = std::max(viewport_w_, viewport_h_);
  if (long_edge * s > kLongEdgeCap) s = kLongEdgeCap / long_edge;
  return {round_side(viewport_w_ * s), round_side(viewport_h_ * s)};
}

}  // namespace velmora::worker
