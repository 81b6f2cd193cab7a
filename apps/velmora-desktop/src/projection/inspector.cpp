#include "projection/inspector.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "projection/params.hpp"
#include "projection/placement.hpp"
#include "velmora/core/time.hpp"

namespace velmora::projection {

namespace {

// A two-component parameter read one component at a time, and the pair it
// counts as when the sampler has none.
struct ComponentKey {
  std::string_view key;
  std::string_view param;
  bool y;
  std::pair<float, float> fallback;
};

constexpr std::array<ComponentKey, 6> kComponentKeys{{
    {"look_mask_size_x", "look_mask_size", false, {1.0F, 1.0F}},
    {"look_mask_size_y", "look_mask_size", true, {1.0F, 1.0F}},
    {"look_mask_center_x", "look_mask_center", false, {0.0F, 0.0F}},
    {"look_mask_center_y", "look_mask_center", true, {0.0F, 0.0F}},
    {"style_shadow_offset_x", "style_shadow_offset", false, {0.0F, 0.0F}},
    {"style_shadow_offset_y", "style_shadow_offset", true, {0.0F, 0.0F}},
}};

// Keys the inspector samples one float at a time (transform, volume and pan
// have samplers of their own).
constexpr std::array<std::string_view, 31> kInspectorScalarKeys{
    "look_adjust_brightness",
    "look_adjust_contrast",
    "look_adjust_exposure",
    "look_adjust_highlights",
    "look_adjust_hue",
    "look_adjust_saturation",
    "look_adjust_shadows",
    "look_adjust_sharpness",
    "look_adjust_temperature",
    "look_adjust_tint",
    "look_adjust_vignette",
    "look_filter_intensity",
    "look_lut_intensity",
    "look_chroma_strength",
    "look_chroma_shadow",
    "look_mask_feather",
    "look_mask_rotation",
    "look_mask_roundness",
    "style_background_padding",
    "style_background_radius",
    "style_glow_intensity",
    "style_glow_radius",
    "style_outline_width",
    "style_shadow_blur",
    "text_size",
    "text_letter_spacing",
    "text_line_spacing",
    "text_stroke_width",
    "text_shadow_blur",
    "text_shadow_distance",
    "text_background_radius",
};

std::uint8_t opacity_alpha(float opacity) {
  const float clamped = std::clamp(opacity, 0.0F, 1.0F);
  return static_cast<std::uint8_t>(std::lround(std::isnan(clamped) ? 0.0F : clamped * 255.0F));
}

// Canvas side in whole pixels: at least 1, rounded half away from zero.
std::uint32_t canvas_side(float side) {
  const double rounded = std::round(std::max(static_cast<double>(side), 1.0));
  if (std::isnan(rounded)) return 1;
  return static_cast<std::uint32_t>(std::min(rounded, 4294967295.0));
}

}  // namespace

SelectedClipInfo resolve_selection(const Sequence& sequence, std::string_view track_id, std::string_view clip_id) {
  if (track_id.empty() || clip_id.empty()) return {};
  for (const Track& track : sequence.tracks) {
    if (track.id.view() != track_id) continue;
    for (const Clip& clip : track.clips) {
      if (clip.id.view() == clip_id) return {.clip = clip, .track_kind = track.kind, .found = true};
    }
  }
  return {};
}

ScalarParamSample sample_scalar_param(const Clip& clip, std::string_view key, std::int32_t tick) {
  std::optional<float> value;
  const List<ParamKeyframe>* rows = nullptr;
  if (std::find(kInspectorScalarKeys.begin(), kInspectorScalarKeys.end(), key) != kInspectorScalarKeys.end()) {
    value = sampled_scalar_param(clip, key, tick);
    rows = param_rows(clip, key);
  } else {
    for (const ComponentKey& component : kComponentKeys) {
      if (component.key != key) continue;
      const std::pair<float, float> pair = sampled_vec2_param(clip, component.param, tick).value_or(component.fallback);
      value = component.y ? pair.second : pair.first;
      rows = param_rows(clip, component.param);
    }
  }
  if (rows == nullptr) return {};

  const ParamRowState state = row_state(*rows, tick);
  return {.value = value.value_or(0.0F),
          .easing = state.easing,
          .next_tick = state.next_tick,
          .prev_tick = state.prev_tick,
          .has_keyframes = state.has_keyframes,
          .on_keyframe = state.keyed};
}

bool can_duck_under_voice(const Sequence& sequence, std::string_view track_id) {
  return std::any_of(sequence.tracks.begin(), sequence.tracks.end(), [&](const Track& track) {
    return track.kind == TrackKind::Audio && track.duck_source && track.id.view() != track_id;
  });
}

CompensatedPosition compensate_anchor_position(const Clip& clip, const Sequence& sequence, std::int32_t tick,
                                               float anchor_x, float anchor_y, float scale_x, float scale_y,
                                               float rotation) {
  const std::uint32_t canvas_w = canvas_side(sequence.width);
  const std::uint32_t canvas_h = canvas_side(sequence.height);
  const auto w_f = static_cast<float>(canvas_w);
  const auto h_f = static_cast<float>(canvas_h);

  // Anchor, position and opacity as at the tick; rotation and scale as asked.
  Clip posed = clip;
  apply_sampled_transform(posed, tick);
  posed.transform_rotation = rotation;
  posed.transform_scale_x = scale_x;
  posed.transform_scale_y = scale_y;
  posed.uniform_scale = scale_x == scale_y;
  const ClipPlacement placed = clip_placement(posed, canvas_w, canvas_h);

  const float theta = rotation * kRadiansPerDegree;
  const float dx = (0.5F - anchor_x) * placed.width;
  const float dy = (0.5F - anchor_y) * placed.height;
  const float cos_t = std::cos(theta);
  const float sin_t = std::sin(theta);
  return {.position_x = (placed.centre_x - (cos_t * dx - sin_t * dy) - 0.5F * w_f) / w_f,
          .position_y = (placed.centre_y - (sin_t * dx + cos_t * dy) - 0.5F * h_f) / h_f};
}

models::TextStyle text_style_from_ui(const TextClipStyle& style) {
  using models::Param;
  const auto align = [](std::int32_t value) { return value == 0 || value == 2 ? value : 1; };
  models::TextStyle out;
  out.font = style.font.str();
  out.size = Param<float>::constant(style.size);
  out.fill = Param<models::Rgba>::constant(style.color);
  out.letter_spacing = Param<float>::constant(style.letter_spacing);
  out.line_spacing = Param<float>::constant(style.line_spacing);
  out.bold = style.bold;
  out.italic = style.italic;
  out.underline = style.underline;
  out.wrap = style.wrap;
  out.text_case =
      style.casing >= 0 && style.casing <= 3 ? static_cast<models::TextCase>(style.casing) : models::TextCase::Normal;
  out.align_h = static_cast<models::TextAlignH>(align(style.align_h));
  out.align_v = static_cast<models::TextAlignV>(align(style.align_v));
  if (style.stroke) {
    out.stroke = models::TextStroke{Param<models::Rgba>::constant(style.stroke_color),
                                    Param<float>::constant(style.stroke_width)};
  }
  if (style.background) {
    const Color c = style.background_color;
    out.background =
        models::TextBackground{Param<models::Rgba>::constant({c.r, c.g, c.b, opacity_alpha(style.background_opacity)}),
                               Param<float>::constant(style.background_radius)};
  }
  if (style.shadow) {
    const Color c = style.shadow_color;
    out.shadow =
        models::TextShadow{Param<models::Rgba>::constant({c.r, c.g, c.b, opacity_alpha(style.shadow_opacity)}),
                           Param<float>::constant(style.shadow_blur), Param<float>::constant(style.shadow_distance)};
  }
  return out;
}

}  // namespace velmora::projection
