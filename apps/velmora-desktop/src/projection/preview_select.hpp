#pragma once
// The preview's geometric questions about the sequence's clips: which clip
// lies under a point, whether a point lies on the selected clip, where the
// selected clip's box, anchor and rotate handle are drawn, and where its
// neutral image goes while a transform gesture is live. Pure functions over
// the UI records; points are in viewport pixels (the canvas centred in the
// viewport, zoomed and panned).

#include <cstdint>
#include <optional>
#include <string_view>

#include "projection/placement.hpp"
#include "projection/records.hpp"

namespace velmora::projection {

// The answer of every preview transform resolver; an invalid one is all zero.
struct PreviewDragResolution {
  float anchor_x = 0.0F;
  float anchor_y = 0.0F;
  float guide_x = 0.0F;  // viewport position of the canvas centre (move only)
  float guide_y = 0.0F;
  float opacity = 0.0F;
  float position_x = 0.0F;
  float position_y = 0.0F;
  float rotation = 0.0F;
  float scale_x = 0.0F;
  float scale_y = 0.0F;
  bool changed = false;
  bool guide_horizontal = false;
  bool guide_vertical = false;
  bool valid = false;
  friend bool operator==(const PreviewDragResolution&, const PreviewDragResolution&) = default;
};

struct PreviewHit {
  Text clip_id;
  Text track_id;
  friend bool operator==(const PreviewHit&, const PreviewHit&) = default;
};

// Corners 0..3 are top-left, top-right, bottom-right, bottom-left of the
// unrotated box, then rotated.
struct PreviewSelectionBox {
  float anchor_x = 0.0F;
  float anchor_y = 0.0F;
  float handle_x = 0.0F;
  float handle_y = 0.0F;
  float x0 = 0.0F;
  float x1 = 0.0F;
  float x2 = 0.0F;
  float x3 = 0.0F;
  float y0 = 0.0F;
  float y1 = 0.0F;
  float y2 = 0.0F;
  float y3 = 0.0F;
  bool visible = false;
  friend bool operator==(const PreviewSelectionBox&, const PreviewSelectionBox&) = default;
};

// How to draw a clip image rendered in its neutral transform so that it shows
// the live transform: the displayed frame, the pivot and the change of
// rotation and scale against the neutral state.
struct PreviewSpritePlacement {
  float height = 0.0F;
  float opacity = 0.0F;
  float pivot_x = 0.0F;
  float pivot_y = 0.0F;
  float rotation = 0.0F;
  float scale = 0.0F;
  float width = 0.0F;
  float x = 0.0F;
  float y = 0.0F;
  bool visible = false;
  friend bool operator==(const PreviewSpritePlacement&, const PreviewSpritePlacement&) = default;
};

// The canvas as the preview shows it: whole-pixel size, view scale and the
// viewport position of the canvas's top-left corner.
struct PreviewMapping {
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  float zoom = 1.0F;  // the zoom as used: finite, at least 0.01
  float scale = 0.0F;
  float origin_x = 0.0F;
  float origin_y = 0.0F;

  // A scale that is not positive (or NaN) maps nothing.
  [[nodiscard]] bool maps() const { return scale > 0.0F; }
  [[nodiscard]] float cw() const { return static_cast<float>(canvas_width); }
  [[nodiscard]] float ch() const { return static_cast<float>(canvas_height); }
  [[nodiscard]] float to_viewport_x(float x) const { return origin_x + x * scale; }
  [[nodiscard]] float to_viewport_y(float y) const { return origin_y + y * scale; }
  [[nodiscard]] float to_canvas_x(float x) const { return (x - origin_x) / scale; }
  [[nodiscard]] float to_canvas_y(float y) const { return (y - origin_y) / scale; }
};

// A canvas size in whole pixels: at least 1, rounded half away from zero,
// saturated to u32.
std::uint32_t canvas_pixels(float size);
PreviewMapping preview_mapping(float canvas_width, float canvas_height, float viewport_width, float viewport_height,
                               float zoom, float pan_x, float pan_y);

// Clips that draw something of their own: media and the "text", "rect",
// "solid", "ellipse" and "sticker" generators.
bool is_composited(std::string_view kind, std::string_view media_id);

PreviewHit hit_test_in_viewport(const Sequence& sequence, std::int32_t tick, float pointer_x, float pointer_y,
                                float viewport_width, float viewport_height, float zoom, float pan_x, float pan_y);

bool selected_clip_contains_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                        float point_x, float point_y, float viewport_width, float viewport_height,
                                        float zoom, float pan_x, float pan_y);

// `live` replaces the sampled anchor, position, rotation and scale.
PreviewSelectionBox selection_box_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                              float viewport_width, float viewport_height, float zoom, float pan_x,
                                              float pan_y, const std::optional<PreviewDragResolution>& live);

// `live` is used only when its `valid` flag is set.
PreviewSpritePlacement sprite_placement_in_viewport(const Sequence& sequence, std::string_view clip_id,
                                                    std::int32_t tick, float viewport_width, float viewport_height,
                                                    float zoom, float pan_x, float pan_y,
                                                    const std::optional<PreviewDragResolution>& live);

}  // namespace velmora::projection
