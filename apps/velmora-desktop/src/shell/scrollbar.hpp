#pragma once

#include <optional>

namespace velmora::shell {

// Geometry of a scroll bar along its axis. `offset` follows the viewport's
// convention: 0 at the start, -(content - visible) at the end.
struct ScrollbarGeometry {
  float track_length = 0;
  float content_length = 0;
  float visible_length = 0;
  float thumb_min_length = 24;

  [[nodiscard]] float max_offset() const;
  [[nodiscard]] float thumb_length() const;
  [[nodiscard]] float travel() const;
  [[nodiscard]] float thumb_pos(float offset) const;
  [[nodiscard]] bool on_thumb(float pointer_pos, float offset) const;
  // Offset after a primary press: beside the thumb the view jumps so the
  // thumb centres under the pointer; on the thumb it stays.
  [[nodiscard]] float offset_after_press(float pointer_pos, float offset) const;
  // Offset while dragging; nothing when the thumb cannot travel.
  [[nodiscard]] std::optional<float> offset_during_drag(float drag_start_offset, float drag_start_pos,
                                                        float pointer_pos) const;
};

}  // namespace velmora::shell
