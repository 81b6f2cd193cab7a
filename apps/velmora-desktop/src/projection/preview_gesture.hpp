#pragma once
// Pointer gestures on the preview (move, scale, anchor and rotate handles)
// and arrow-key nudges resolved into a new transform for the selected clip.
// Every call resolves the whole gesture from its press point and the clip's
// transform at the playhead, so a drag never accumulates error.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "projection/preview_select.hpp"
#include "projection/records.hpp"

namespace velmora::projection {

// The row of a clip a gesture may transform (on a visual track that is
// enabled and unlocked, drawing something of its own), its transform sampled
// at the tick written into it.
std::optional<Clip> draggable_clip(const Sequence& sequence, std::string_view clip_id, std::int32_t tick);

// The clip's anchor point in viewport pixels; nothing when the view scale is
// not positive.
std::optional<std::pair<float, float>> pivot_in_viewport(const Clip& clip, float canvas_height, float canvas_width,
                                                         float viewport_width, float viewport_height, float zoom,
                                                         float pan_x, float pan_y);

// Move, with x and y snapping independently to the canvas centre within
// `snap_distance` viewport pixels.
PreviewDragResolution resolve_drag_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                               float start_x, float start_y, float current_x, float current_y,
                                               float viewport_width, float viewport_height, float zoom, float pan_x,
                                               float pan_y, float snap_distance);

// Uniform scale about the anchor, at least 0.05.
PreviewDragResolution resolve_scale_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                float start_x, float start_y, float current_x, float current_y,
                                                float viewport_width, float viewport_height, float zoom, float pan_x,
                                                float pan_y);

// Puts the anchor under the pointer and keeps the box where it is.
PreviewDragResolution resolve_anchor_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                 float start_x, float start_y, float current_x, float current_y,
                                                 float viewport_width, float viewport_height, float zoom, float pan_x,
                                                 float pan_y);

// Rotation about the anchor in (-180, 180], snapping to the nearest quarter
// turn within `snap_angle` degrees.
PreviewDragResolution resolve_rotate_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                 float start_x, float start_y, float current_x, float current_y,
                                                 float viewport_width, float viewport_height, float zoom, float pan_x,
                                                 float pan_y, float snap_angle);

// Moves the clip by (dx, dy) canvas pixels.
PreviewDragResolution nudge_in_canvas(const Sequence& sequence, std::string_view clip_id, std::int32_t tick, float dx,
                                      float dy);

// An angle in degrees wrapped into (-180, 180]; NaN stays NaN.
float wrap_degrees(float degrees);

}  // namespace velmora::projection
