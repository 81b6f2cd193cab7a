#include "projection/timeline_actions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::projection::timeline {

std::int32_t saturate_tick(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool range_active(PlayRange range) { return range.in >= 0 && range.out > range.in; }

std::int32_t play_start_bound(PlayRange range) { return range_active(range) ? range.in : 0; }

std::int32_t play_end_bound(PlayRange range, std::int32_t sequence_end) {
  return range_active(range) ? std::min(range.out, sequence_end) : sequence_end;
}

PlayRange with_range_in(PlayRange range, std::int32_t playhead) {
  range.in = playhead;
  if (range.out >= 0 && range.out <= range.in) range.out = -1;
  return range;
}

PlayRange with_range_out(PlayRange range, std::int32_t playhead) {
  if (playhead <= 0) return range;
  range.out = playhead;
  if (range.in >= range.out) range.in = -1;
  return range;
}

std::int32_t shuttle_rate(bool playing, std::int32_t rate, bool forward) {
  constexpr std::int32_t kTopRate = 8;
  if (forward) return playing && rate > 0 ? std::min(rate * 2, kTopRate) : 1;
  return playing && rate < 0 ? std::max(rate * 2, -kTopRate) : -1;
}

std::int32_t stepped_playhead(std::int32_t playhead, std::int32_t frames, std::int32_t sequence_end) {
  const std::int32_t moved = saturate_tick(std::int64_t{playhead} + frames);
  return std::max(std::min(moved, sequence_end), 0);
}

float zoom_position(float zoom, float min_zoom, float max_zoom) {
  return static_cast<float>(100.0 * std::log(double{zoom} / min_zoom) / std::log(double{max_zoom} / min_zoom));
}

float zoom_at_position(float position, float min_zoom, float max_zoom) {
  return static_cast<float>(min_zoom * std::pow(double{max_zoom} / min_zoom, double{position} / 100.0));
}

float zoom_stepped(float zoom, float step, float min_zoom, float max_zoom) {
  const float position = std::max(std::min(zoom_position(zoom, min_zoom, max_zoom) + step, 100.0F), 0.0F);
  return zoom_at_position(position, min_zoom, max_zoom);
}

float clamp_zoom(float zoom, float min_zoom, float max_zoom) { return std::max(std::min(zoom, max_zoom), min_zoom); }

double zoom_anchor_tick(std::int32_t playhead, float zoom, double viewport_x, double viewport_width) {
  const double x = static_cast<double>(playhead) * zoom + viewport_x;
  if (x >= 0.0 && x <= viewport_width) return playhead;
  return (0.5 * viewport_width - viewport_x) / zoom;
}

double anchored_viewport_x(double viewport_x, double anchor, float zoom, float new_zoom) {
  return std::min(viewport_x + anchor * (double{zoom} - double{new_zoom}), 0.0);
}

float fit_zoom(std::int32_t duration, double width, float min_zoom, float max_zoom) {
  if (duration <= 0 || width <= 0.0) return kDefaultZoom;
  return clamp_zoom(static_cast<float>(width / (static_cast<double>(duration) * 1.05)), min_zoom, max_zoom);
}

double lane_height(std::int32_t lane_size) {
  switch (lane_size) {
    case 0: return 45.0;
    case 2: return 80.0;
    default: return 60.0;
  }
}

float content_width(std::int32_t duration_frames, std::int32_t fps_num, std::int32_t fps_den, float pixels_per_frame) {
  // A zero denominator would make the tail infinite: such a rate has no
  // seconds to add, so the width is the sequence alone.
  const double tail = fps_den > 0 ? 5.0 * fps_num / fps_den : 0.0;
  return static_cast<float>(double{pixels_per_frame} * (static_cast<double>(duration_frames) + tail));
}

ClockStep playback_clock_step(const ClockInput& input) {
  if (input.playhead != input.last_frame) return {ClockStep::Kind::Restart, input.playhead};
  const bool forward = input.play_rate >= 0;
  const bool past_end = forward && input.next_frame >= input.end_bound;
  const bool past_start = !forward && input.next_frame <= input.start_bound;
  if (past_end || past_start) {
    if (input.loop && input.end_bound > input.start_bound) {
      return {ClockStep::Kind::Loop, forward ? input.start_bound : input.end_bound};
    }
    return {ClockStep::Kind::Stop, forward ? input.end_bound : input.start_bound};
  }
  return {ClockStep::Kind::Advance, input.next_frame};
}

bool can_split_at(bool found, std::int32_t start, std::int32_t duration, std::int32_t playhead) {
  if (!found || playhead <= start) return false;
  return std::int64_t{start} + duration > playhead;
}

bool selection_prune_changes(std::int64_t pruned_count, std::int64_t current_count, bool clip_differs,
                             bool track_differs) {
  return pruned_count != current_count || clip_differs || track_differs;
}

}  // namespace velmora::projection::timeline
