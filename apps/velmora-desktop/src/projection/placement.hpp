#pragma once
// Where a UI clip's picture lands on the canvas for its current transform
// fields: position, scale and rotation all act about the anchor point.

#include <cstdint>
#include <utility>

#include "projection/params.hpp"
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
// The same with the transform taken from `t` instead of the row's own fields,
// so a sampled clip is placed without copying its row.
ClipPlacement clip_placement(const Clip& clip, const SampledTransform& t, std::uint32_t canvas_width,
                             std::uint32_t canvas_height);
// What placing a clip reads of its record besides the transform, gathered so
// a caller can keep it compact.
struct PlacementFrame {
  std::int32_t media_width = 0;
  std::int32_t media_height = 0;
  std::int32_t align_h = 0;  // text alignment; read only for a text clip
  std::int32_t align_v = 0;
  bool is_media = false;
  bool is_text = false;
  bool natural_crop = false;  // the generator's natural size applies (identity or empty crop)
};
PlacementFrame placement_frame(const Clip& clip);
ClipPlacement clip_placement(const PlacementFrame& frame, const SampledTransform& t, std::uint32_t canvas_width,
                             std::uint32_t canvas_height);

// The offset that moves a text box of this size towards the canvas edge its
// alignment names; zero for every other clip.
std::pair<float, float> text_align_offsets(const Clip& clip, float box_width, float box_height, float canvas_width,
                                           float canvas_height);

}  // namespace velmora::projection
