#include "shell/scrollbar.hpp"

#include <algorithm>

namespace velmora::shell {

float ScrollbarGeometry::max_offset() const { return std::max(content_length - visible_length, 0.0F); }

float ScrollbarGeometry::thumb_length() const {
  const auto proportional =
      static_cast<float>(static_cast<double>(track_length) * visible_length / std::max(content_length, 1.0F));
  return std::max(std::min(thumb_min_length, track_length), std::min(proportional, track_length));
}

float ScrollbarGeometry::travel() const { return std::max(track_length - thumb_length(), 0.0F); }

float ScrollbarGeometry::thumb_pos(float offset) const {
  return static_cast<float>(-static_cast<double>(offset) * travel() / std::max(max_offset(), 1.0F));
}

bool ScrollbarGeometry::on_thumb(float pointer_pos, float offset) const {
  const float start = thumb_pos(offset);
  return pointer_pos >= start && pointer_pos <= start + thumb_length();
}

float ScrollbarGeometry::offset_after_press(float pointer_pos, float offset) const {
  if (travel() <= 0 || on_thumb(pointer_pos, offset)) {
    return offset;
  }
  const auto centred =
      static_cast<float>(-(static_cast<double>(pointer_pos) - thumb_length() / 2.0) * max_offset() / travel());
  return std::max(-max_offset(), std::min(centred, 0.0F));
}

std::optional<float> ScrollbarGeometry::offset_during_drag(float drag_start_offset, float drag_start_pos,
                                                           float pointer_pos) const {
  if (travel() <= 0) {
    return std::nullopt;
  }
  const auto moved = static_cast<float>(static_cast<double>(drag_start_offset) -
                                        (static_cast<double>(pointer_pos) - drag_start_pos) * max_offset() / travel());
  return std::max(-max_offset(), std::min(moved, 0.0F));
}

}  // namespace velmora::shell
