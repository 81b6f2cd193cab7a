#pragma once
// Where a UI clip's picture lands on the canvas for its current transform
// fields: position, scale and rotation all act about the anchor point.

#include <cstdint>

#include "projection/records.hpp"

namespace velmora::projection {

struct ClipPlacement {
  float centre_x = 0.0F;  // centre of the clip's box, canvas pixels
  float centre_y = 0.0F;
  float width = 0.0F;  // box size after scaling
  float height = 0.0F;
  float rotation = 0.0F;  // radians
  float opacity = 0.0F;   // clamped to 0..1
};

inline constexpr float kRadiansPerDegree = 0.017453292F;

// `canvas_width` and `canvas_height` in whole pixels.
ClipPlacement clip_placement(const Clip& clip, std::uint32_t canvas_width, std::uint32_t canvas_height);

}  // namespace velmora::projection
