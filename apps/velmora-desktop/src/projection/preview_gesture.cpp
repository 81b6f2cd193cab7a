#include "projection/preview_gesture.hpp"

#include <algorithm>
#include <cmath>

#include "projection/params.hpp"
#include "projection/placement.hpp"

namespace velmora::projection {

namespace {

constexpr float kGestureEpsilon = 1.1920929e-7F;
constexpr float kGestureDegreesPerRadian = 57.29578F;
constexpr float kMinGestureScale = 0.05F;

// UI numbers are equal within 1e-6; NaN differs from everything.
bool gesture_differs(float a, float b) { return !(std::fabs(a - b) <= 1e-6F); }

// The clip's own transform as a valid resolution that changes nothing yet.
PreviewDragResolution gesture_base(const Clip& clip) {
  return {.anchor_x = clip.transform_anchor_x,
          .anchor_y = clip.transform_anchor_y,
          .opacity = clip.transform_opacity,
          .position_x = clip.transform_position_x,
          .position_y = clip.transform_position_y,
          .rotation = clip.transform_rotation,
          .scale_x = clip.transform_scale_x,
          .scale_y = clip.transform_scale_y,
          .valid = true};
}

// The anchor point of a placed clip, canvas pixels.
std::pair<float, float> gesture_anchor_point(const ClipPlacement& p, float anchor_x, float anchor_y) {
  const float u = (anchor_x - 0.5F) * p.width;
  const float v = (anchor_y - 0.5F) * p.height;
  const float c = std::cos(p.rotation);
  const float s = std::sin(p.rotation);
  return {p.centre_x + u * c - v * s, p.centre_y + u * s + v * c};
}

// What every resolver starts from: the sampled clip, the mapping and the
// pivot; nothing when the gesture cannot apply.
struct GestureStart {
  Clip clip;
  PreviewMapping mapping;
  std::pair<float, float> pivot;
};

std::optional<GestureStart> gesture_start(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                          float viewport_width, float viewport_height, float zoom, float pan_x,
                                          float pan_y) {
  std::optional<Clip> clip = draggable_clip(sequence, clip_id, tick);
  if (!clip) return std::nullopt;
  const PreviewMapping m =
      preview_mapping(sequence.width, sequence.height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return std::nullopt;
  const std::optional<std::pair<float, float>> pivot =
      pivot_in_viewport(*clip, sequence.height, sequence.width, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!pivot) return std::nullopt;
  return GestureStart{std::move(*clip), m, *pivot};
}

}  // namespace

std::optional<Clip> draggable_clip(const Sequence& sequence, std::string_view clip_id, std::int32_t tick) {
  if (clip_id.empty()) return std::nullopt;
  for (const Track& track : sequence.tracks) {
    if (track.kind == TrackKind::Audio || !track.enabled || track.locked) continue;
    for (const Clip& clip : track.clips) {
      if (clip.id.view() != clip_id) continue;
      if (!is_composited(clip.generator.view(), clip.media_id.view())) return std::nullopt;
      Clip sampled = clip;
      apply_sampled_transform(sampled, tick);
      return sampled;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<float, float>> pivot_in_viewport(const Clip& clip, float canvas_height, float canvas_width,
                                                         float viewport_width, float viewport_height, float zoom,
                                                         float pan_x, float pan_y) {
  const PreviewMapping m =
      preview_mapping(canvas_width, canvas_height, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!m.maps()) return std::nullopt;
  const ClipPlacement p = clip_placement(clip, m.canvas_width, m.canvas_height);
  const auto [x, y] = gesture_anchor_point(p, clip.transform_anchor_x, clip.transform_anchor_y);
  return std::pair{m.to_viewport_x(x), m.to_viewport_y(y)};
}

PreviewDragResolution resolve_drag_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                               float start_x, float start_y, float current_x, float current_y,
                                               float viewport_width, float viewport_height, float zoom, float pan_x,
                                               float pan_y, float snap_distance) {
  const std::optional<GestureStart> g =
      gesture_start(sequence, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!g) return {};
  const Clip& clip = g->clip;
  const PreviewMapping& m = g->mapping;
  const ClipPlacement p = clip_placement(clip, constant_transform(clip), m.canvas_width, m.canvas_height);
  const auto [ax, ay] = gesture_anchor_point(p, clip.transform_anchor_x, clip.transform_anchor_y);
  float mx = ax + (current_x - start_x) / m.scale;
  float my = ay + (current_y - start_y) / m.scale;
  const float cx = m.cw() / 2.0F;
  const float cy = m.ch() / 2.0F;
  const float reach = snap_distance / m.scale;
  PreviewDragResolution r = gesture_base(clip);
  if (std::fabs(mx - cx) <= reach) {
    mx = cx;
    r.guide_vertical = true;
  }
  if (std::fabs(my - cy) <= reach) {
    my = cy;
    r.guide_horizontal = true;
  }
  const auto [dx, dy] = text_align_offsets(clip, p.width, p.height, m.cw(), m.ch());
  r.position_x = (mx - dx - cx) / m.cw();
  r.position_y = (my - dy - cy) / m.ch();
  r.guide_x = m.to_viewport_x(cx);
  r.guide_y = m.to_viewport_y(cy);
  r.changed = gesture_differs(r.position_x, clip.transform_position_x) ||
              gesture_differs(r.position_y, clip.transform_position_y);
  return r;
}

PreviewDragResolution resolve_scale_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                float start_x, float start_y, float current_x, float current_y,
                                                float viewport_width, float viewport_height, float zoom, float pan_x,
                                                float pan_y) {
  const std::optional<GestureStart> g =
      gesture_start(sequence, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!g) return {};
  const auto [px, py] = g->pivot;
  const float d0 = std::hypot(start_x - px, start_y - py);
  const float d1 = std::hypot(current_x - px, current_y - py);
  if (!(d0 > kGestureEpsilon)) return {};
  PreviewDragResolution r = gesture_base(g->clip);
  const float scale = std::fmax(d1 * g->clip.transform_scale_x / d0, kMinGestureScale);
  r.scale_x = scale;
  r.scale_y = scale;
  r.changed = gesture_differs(scale, g->clip.transform_scale_x);
  return r;
}

PreviewDragResolution resolve_anchor_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                 float /*start_x*/, float /*start_y*/, float current_x, float current_y,
                                                 float viewport_width, float viewport_height, float zoom, float pan_x,
                                                 float pan_y) {
  const std::optional<GestureStart> g =
      gesture_start(sequence, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!g) return {};
  const Clip& clip = g->clip;
  const PreviewMapping& m = g->mapping;
  const float qx = m.to_canvas_x(current_x);
  const float qy = m.to_canvas_y(current_y);
  const ClipPlacement p = clip_placement(clip, constant_transform(clip), m.canvas_width, m.canvas_height);
  const float theta = clip.transform_rotation * kRadiansPerDegree;
  const float dx = p.centre_x - qx;
  const float dy = p.centre_y - qy;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  const float lx = c * dx + s * dy;
  const float ly = c * dy - s * dx;
  PreviewDragResolution r = gesture_base(clip);
  r.anchor_x = 0.5F - lx / p.width;
  r.anchor_y = 0.5F - ly / p.height;
  r.position_x = (qx - m.cw() / 2.0F) / m.cw();
  r.position_y = (qy - m.ch() / 2.0F) / m.ch();
  r.changed = gesture_differs(r.position_x, clip.transform_position_x) ||
              gesture_differs(r.position_y, clip.transform_position_y) ||
              gesture_differs(r.anchor_x, clip.transform_anchor_x) ||
              gesture_differs(r.anchor_y, clip.transform_anchor_y);
  return r;
}

float wrap_degrees(float degrees) {
  const float wrapped = degrees - std::round(degrees / 360.0F) * 360.0F;
  return wrapped == -180.0F ? 180.0F : wrapped;
}

PreviewDragResolution resolve_rotate_in_viewport(const Sequence& sequence, std::string_view clip_id, std::int32_t tick,
                                                 float start_x, float start_y, float current_x, float current_y,
                                                 float viewport_width, float viewport_height, float zoom, float pan_x,
                                                 float pan_y, float snap_angle) {
  const std::optional<GestureStart> g =
      gesture_start(sequence, clip_id, tick, viewport_width, viewport_height, zoom, pan_x, pan_y);
  if (!g) return {};
  const auto [px, py] = g->pivot;
  const float a0 = std::atan2(start_y - py, start_x - px) * kGestureDegreesPerRadian;
  const float a1 = std::atan2(current_y - py, current_x - px) * kGestureDegreesPerRadian;
  const float r = wrap_degrees(a1 - a0 + g->clip.transform_rotation);
  const float q = wrap_degrees(std::round(r / 90.0F) * 90.0F);
  const float delta = std::fabs(wrap_degrees(r - q));
  PreviewDragResolution out = gesture_base(g->clip);
  out.rotation = delta <= snap_angle ? q : r;
  out.changed = gesture_differs(out.rotation, g->clip.transform_rotation);
  return out;
}

PreviewDragResolution nudge_in_canvas(const Sequence& sequence, std::string_view clip_id, std::int32_t tick, float dx,
                                      float dy) {
  const std::optional<Clip> clip = draggable_clip(sequence, clip_id, tick);
  if (!clip) return {};
  PreviewDragResolution r = gesture_base(*clip);
  r.position_x = clip->transform_position_x + dx / static_cast<float>(canvas_pixels(sequence.width));
  r.position_y = clip->transform_position_y + dy / static_cast<float>(canvas_pixels(sequence.height));
  r.changed = dx != 0.0F || dy != 0.0F;
  return r;
}

}  // namespace velmora::projection
