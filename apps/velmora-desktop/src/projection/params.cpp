#include "projection/params.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace velmora::projection {

namespace {

using models::Easing;
using models::Keyframe;
using models::Param;
using models::Vec2;

constexpr std::array<std::string_view, 3> kPresetCodes{"snappy", "overshoot", "anticipate"};

// One scalar parameter of the record: its constant and its keyframe rows.
struct ScalarSlot {
  std::string_view key;
  float (*value)(const Clip&);
  const List<ParamKeyframe>& (*rows)(const Clip&);
};

struct Vec2Slot {
  std::string_view key;
  std::pair<float, float> (*value)(const Clip&);
  const List<ParamKeyframe>& (*rows)(const Clip&);
};

#define VELMORA_SCALAR_SLOT(key, field, list)                                                                      \
  ScalarSlot {                                                                                                     \
    key, [](const Clip& c) { return c.field; }, [](const Clip& c) -> const List<ParamKeyframe>& { return c.list; } \
  }
#define VELMORA_VEC2_SLOT(key, fx, fy, list)                               \
  Vec2Slot {                                                               \
    key,                                                                   \
        [](const Clip& c) {                                                \
          return std::pair<float, float>{c.fx, c.fy};                      \
        },                                                                 \
        [](const Clip& c) -> const List<ParamKeyframe>& { return c.list; } \
  }

const std::array kScalarSlots{
    VELMORA_SCALAR_SLOT("text_size", text_style.size, kf_text_size),
    VELMORA_SCALAR_SLOT("text_letter_spacing", text_style.letter_spacing, kf_text_letter_spacing),
    VELMORA_SCALAR_SLOT("text_line_spacing", text_style.line_spacing, kf_text_line_spacing),
    VELMORA_SCALAR_SLOT("text_stroke_width", text_style.stroke_width, kf_text_stroke_width),
    VELMORA_SCALAR_SLOT("text_shadow_blur", text_style.shadow_blur, kf_text_shadow_blur),
    VELMORA_SCALAR_SLOT("text_shadow_distance", text_style.shadow_distance, kf_text_shadow_distance),
    VELMORA_SCALAR_SLOT("text_background_radius", text_style.background_radius, kf_text_background_radius),
    VELMORA_SCALAR_SLOT("look_filter_intensity", filter_intensity, kf_filter),
    VELMORA_SCALAR_SLOT("look_lut_intensity", lut_intensity, kf_lut),
    VELMORA_SCALAR_SLOT("look_adjust_brightness", adjust_brightness, kf_brightness),
    VELMORA_SCALAR_SLOT("look_adjust_contrast", adjust_contrast, kf_contrast),
    VELMORA_SCALAR_SLOT("look_adjust_saturation", adjust_saturation, kf_saturation),
    VELMORA_SCALAR_SLOT("look_adjust_exposure", adjust_exposure, kf_exposure),
    VELMORA_SCALAR_SLOT("look_adjust_temperature", adjust_temperature, kf_temperature),
    VELMORA_SCALAR_SLOT("look_adjust_tint", adjust_tint, kf_tint),
    VELMORA_SCALAR_SLOT("look_adjust_hue", adjust_hue, kf_hue),
    VELMORA_SCALAR_SLOT("look_adjust_highlights", adjust_highlights, kf_highlights),
    VELMORA_SCALAR_SLOT("look_adjust_shadows", adjust_shadows, kf_shadows),
    VELMORA_SCALAR_SLOT("look_adjust_sharpness", adjust_sharpness, kf_sharpness),
    VELMORA_SCALAR_SLOT("look_adjust_vignette", adjust_vignette, kf_vignette),
    VELMORA_SCALAR_SLOT("look_mask_feather", mask_feather, kf_mask_feather),
    VELMORA_SCALAR_SLOT("look_mask_rotation", mask_rotation, kf_mask_rotation),
    VELMORA_SCALAR_SLOT("look_mask_roundness", mask_roundness, kf_mask_roundness),
    VELMORA_SCALAR_SLOT("look_chroma_strength", chroma_strength, kf_chroma_strength),
    VELMORA_SCALAR_SLOT("look_chroma_shadow", chroma_shadow, kf_chroma_shadow),
    VELMORA_SCALAR_SLOT("style_shadow_blur", style_shadow_blur, kf_style_shadow_blur),
    VELMORA_SCALAR_SLOT("style_glow_radius", style_glow_radius, kf_style_glow_radius),
    VELMORA_SCALAR_SLOT("style_glow_intensity", style_glow_intensity, kf_style_glow_intensity),
    VELMORA_SCALAR_SLOT("style_outline_width", style_outline_width, kf_style_outline_width),
    VELMORA_SCALAR_SLOT("style_background_padding", style_background_padding, kf_style_background_padding),
    VELMORA_SCALAR_SLOT("style_background_radius", style_background_radius, kf_style_background_radius),
};

const std::array kVec2Slots{
    VELMORA_VEC2_SLOT("position", transform_position_x, transform_position_y, kf_position),
    VELMORA_VEC2_SLOT("anchor", transform_anchor_x, transform_anchor_y, kf_anchor),
    VELMORA_VEC2_SLOT("look_mask_center", mask_center_x, mask_center_y, kf_mask_center),
    VELMORA_VEC2_SLOT("look_mask_size", mask_size_w, mask_size_h, kf_mask_size),
    VELMORA_VEC2_SLOT("style_shadow_offset", style_shadow_offset_x, style_shadow_offset_y, kf_style_shadow_offset),
};

#undef VELMORA_SCALAR_SLOT
#undef VELMORA_VEC2_SLOT

models::Keyframe<float> scalar_key(const ParamKeyframe& row) {
  return {row.tick, row.value_x, easing_from_ui(row), std::nullopt};
}

Keyframe<Vec2> vec2_key(const ParamKeyframe& row) {
  std::optional<models::SpatialTangents> tangents;
  if (row.has_tangents) {
    tangents = models::SpatialTangents{.out_t = {row.tangent_out_x, row.tangent_out_y},
                                       .in_t = {row.tangent_in_x, row.tangent_in_y}};
  }
  return {row.tick, Vec2{row.value_x, row.value_y}, easing_from_ui(row), tangents};
}

// Scale interpolates per axis and never follows a motion path.
Keyframe<models::Scale2> scale_key(const ParamKeyframe& row) {
  return {row.tick, models::Scale2{row.value_x, row.value_y}, easing_from_ui(row), std::nullopt};
}

// Samples the rows as Param<T>::sample_at samples the same keyframes, but
// converts only the two rows around the tick: the preview samples every
// visible clip on each pointer move and must not allocate per clip.
template <typename T, typename MakeKey>
T sample_rows(std::span<const ParamKeyframe> ks, double tick, MakeKey make_key) {
  if (!(tick > static_cast<double>(ks.front().tick))) return make_key(ks.front()).value;
  if (tick >= static_cast<double>(ks.back().tick)) return make_key(ks.back()).value;
  const std::size_t lo = models::keyframes_at_or_before(ks, tick, [](const ParamKeyframe& row) { return row.tick; });
  const std::size_t i = std::clamp<std::size_t>(lo, 1, ks.size() - 1);
  const Keyframe<T> left = make_key(ks[i - 1]);
  const Keyframe<T> right = make_key(ks[i]);
  const double span = static_cast<double>(right.tick) - static_cast<double>(left.tick);
  if (!(span > 0.0)) return left.value;
  const auto u = static_cast<float>((tick - static_cast<double>(left.tick)) / span);
  return models::SegmentSample<T>::segment_sample(left, right, left.easing.apply(u));
}

float sample_scalar_rows(float constant, std::span<const ParamKeyframe> rows, std::int64_t tick) {
  if (rows.empty()) return constant;
  return sample_rows<float>(rows, static_cast<double>(tick), scalar_key);
}

std::pair<float, float> sample_vec2_rows(std::pair<float, float> constant, std::span<const ParamKeyframe> rows,
                                         std::int64_t tick) {
  if (rows.empty()) return constant;
  const Vec2 v = sample_rows<Vec2>(rows, static_cast<double>(tick), vec2_key);
  return {v.x, v.y};
}

std::pair<float, float> sample_scale_rows(std::pair<float, float> constant, std::span<const ParamKeyframe> rows,
                                          std::int64_t tick) {
  if (rows.empty()) return constant;
  const models::Scale2 s = sample_rows<models::Scale2>(rows, static_cast<double>(tick), scale_key);
  return {s.x, s.y};
}

}  // namespace

UiEasing easing_to_ui(const Easing& easing) {
  switch (easing.kind()) {
    case Easing::Kind::Linear: return {};
    case Easing::Kind::EaseIn: return {.code = 1};
    case Easing::Kind::EaseOut: return {.code = 2};
    case Easing::Kind::EaseInOut: return {.code = 3};
    case Easing::Kind::Hold: return {.code = 8};
    case Easing::Kind::Bezier: break;
  }
  const Easing::Points& p = easing.points();
  std::int32_t code = 4;
  if (const std::optional<std::string_view> preset = easing.preset_id()) {
    for (std::size_t i = 0; i < kPresetCodes.size(); ++i) {
      if (*preset == kPresetCodes[i]) code = 5 + static_cast<std::int32_t>(i);
    }
  }
  return {.code = code, .x1 = p[0], .y1 = p[1], .x2 = p[2], .y2 = p[3]};
}

Easing easing_from_ui(const ParamKeyframe& row) {
  switch (row.easing) {
    case 1: return Easing::ease_in();
    case 2: return Easing::ease_out();
    case 3: return Easing::ease_in_out();
    case 4: return Easing::bezier(row.ease_x1, row.ease_y1, row.ease_x2, row.ease_y2);
    case 5:
    case 6:
    case 7: {
      const std::optional<Easing> preset =
          Easing::from_preset_id(kPresetCodes[static_cast<std::size_t>(row.easing - 5)]);
      return preset.value_or(Easing::linear());
    }
    case 8: return Easing::hold();
    default: return Easing::linear();
  }
}

std::vector<Keyframe<float>> scalar_param(const List<ParamKeyframe>& rows) {
  std::vector<Keyframe<float>> keys;
  keys.reserve(rows.size());
  for (const ParamKeyframe& row : rows) keys.push_back(scalar_key(row));
  return keys;
}

std::vector<Keyframe<Vec2>> vec2_param(const List<ParamKeyframe>& rows) {
  std::vector<Keyframe<Vec2>> keys;
  keys.reserve(rows.size());
  for (const ParamKeyframe& row : rows) keys.push_back(vec2_key(row));
  return keys;
}

std::int64_t sampling_tick(std::int64_t start, std::int32_t duration, std::int64_t playhead) {
  const std::int64_t last = start + std::max<std::int64_t>(duration, 1) - 1;
  if (playhead < start) return start;
  return std::min(playhead, last);
}

std::int64_t sampling_tick(const Clip& clip, std::int64_t playhead) {
  return sampling_tick(clip.span.start.value, clip.span.duration.value, playhead);
}

std::optional<float> sampled_scalar_param(const Clip& clip, std::string_view key, std::int64_t playhead) {
  for (const ScalarSlot& slot : kScalarSlots) {
    if (slot.key == key) return sample_scalar_rows(slot.value(clip), slot.rows(clip), sampling_tick(clip, playhead));
  }
  return std::nullopt;
}

std::optional<std::pair<float, float>> sampled_vec2_param(const Clip& clip, std::string_view key,
                                                          std::int64_t playhead) {
  for (const Vec2Slot& slot : kVec2Slots) {
    if (slot.key == key) return sample_vec2_rows(slot.value(clip), slot.rows(clip), sampling_tick(clip, playhead));
  }
  return std::nullopt;
}

const List<ParamKeyframe>* param_rows(const Clip& clip, std::string_view key) {
  for (const ScalarSlot& slot : kScalarSlots) {
    if (slot.key == key) return &slot.rows(clip);
  }
  for (const Vec2Slot& slot : kVec2Slots) {
    if (slot.key == key) return &slot.rows(clip);
  }
  return nullptr;
}

float sampled_volume(const Clip& clip, std::int64_t playhead) {
  return sample_scalar_rows(clip.volume, clip.kf_volume, sampling_tick(clip, playhead));
}

float sampled_pan(const Clip& clip, std::int64_t playhead) {
  return sample_scalar_rows(clip.pan, clip.kf_pan, sampling_tick(clip, playhead));
}

SampledTransform constant_transform(const Clip& clip) {
  return {.position_x = clip.transform_position_x,
          .position_y = clip.transform_position_y,
          .anchor_x = clip.transform_anchor_x,
          .anchor_y = clip.transform_anchor_y,
          .scale_x = clip.transform_scale_x,
          .scale_y = clip.transform_scale_y,
          .rotation = clip.transform_rotation,
          .opacity = clip.transform_opacity};
}

GeometryRows geometry_rows(const Clip& clip) {
  return {.position = clip.kf_position.items(),
          .anchor = clip.kf_anchor.items(),
          .scale = clip.kf_scale.items(),
          .rotation = clip.kf_rotation.items(),
          .constant = constant_transform(clip),
          .start = clip.span.start.value,
          .duration = clip.span.duration.value};
}

SampledTransform sampled_geometry(const GeometryRows& rows, std::int64_t playhead) {
  const SampledTransform& c = rows.constant;
  const std::int64_t tick = sampling_tick(rows.start, rows.duration, playhead);
  const auto [px, py] = sample_vec2_rows({c.position_x, c.position_y}, rows.position, tick);
  const auto [ax, ay] = sample_vec2_rows({c.anchor_x, c.anchor_y}, rows.anchor, tick);
  const auto [sx, sy] = sample_scale_rows({c.scale_x, c.scale_y}, rows.scale, tick);
  return {.position_x = px,
          .position_y = py,
          .anchor_x = ax,
          .anchor_y = ay,
          .scale_x = sx,
          .scale_y = sy,
          .rotation = sample_scalar_rows(c.rotation, rows.rotation, tick),
          .opacity = c.opacity};
}

SampledTransform sampled_transform(const Clip& clip, std::int64_t playhead) {
  SampledTransform t = sampled_geometry(geometry_rows(clip), playhead);
  t.opacity = sample_scalar_rows(clip.transform_opacity, clip.kf_opacity, sampling_tick(clip, playhead));
  return t;
}

void apply_sampled_transform(Clip& clip, std::int64_t playhead) {
  const SampledTransform t = sampled_transform(clip, playhead);
  clip.transform_position_x = t.position_x;
  clip.transform_position_y = t.position_y;
  clip.transform_anchor_x = t.anchor_x;
  clip.transform_anchor_y = t.anchor_y;
  clip.transform_scale_x = t.scale_x;
  clip.transform_scale_y = t.scale_y;
  clip.transform_rotation = t.rotation;
  clip.transform_opacity = t.opacity;
  clip.uniform_scale = t.scale_x == t.scale_y;
}

ParamRowState row_state(const List<ParamKeyframe>& rows, std::int64_t playhead) {
  ParamRowState state{.easing = 0, .next_tick = -1, .prev_tick = -1, .has_keyframes = !rows.empty(), .keyed = false};
  for (const ParamKeyframe& row : rows) {
    if (row.tick == playhead) {
      state.keyed = true;
      state.easing = row.easing;
    } else if (row.tick < playhead) {
      state.prev_tick = row.tick;
    } else if (state.next_tick == -1) {
      state.next_tick = row.tick;
    }
  }
  return state;
}

TransformSample transform_sample(const Clip& clip, std::int64_t playhead) {
  const SampledTransform t = sampled_transform(clip, playhead);
  return {.anchor_x = t.anchor_x,
          .anchor_y = t.anchor_y,
          .opacity = t.opacity,
          .position_x = t.position_x,
          .position_y = t.position_y,
          .rotation = t.rotation,
          .scale_x = t.scale_x,
          .scale_y = t.scale_y,
          .anchor_row = row_state(clip.kf_anchor, playhead),
          .opacity_row = row_state(clip.kf_opacity, playhead),
          .position_row = row_state(clip.kf_position, playhead),
          .rotation_row = row_state(clip.kf_rotation, playhead),
          .scale_row = row_state(clip.kf_scale, playhead),
          .uniform_scale = t.scale_x == t.scale_y};
}

AudioSample audio_sample(const Clip& clip, std::int64_t playhead) {
  return {.pan = sampled_pan(clip, playhead),
          .volume = sampled_volume(clip, playhead),
          .pan_row = row_state(clip.kf_pan, playhead),
          .volume_row = row_state(clip.kf_volume, playhead)};
}

List<std::int32_t> merged_keyframe_ticks(const Clip& clip) {
  const std::array<const List<ParamKeyframe>*, 43> lists{
      &clip.kf_position,
      &clip.kf_anchor,
      &clip.kf_scale,
      &clip.kf_rotation,
      &clip.kf_opacity,
      &clip.kf_text_size,
      &clip.kf_text_color,
      &clip.kf_text_letter_spacing,
      &clip.kf_text_line_spacing,
      &clip.kf_text_stroke_width,
      &clip.kf_text_stroke_color,
      &clip.kf_text_shadow_blur,
      &clip.kf_text_shadow_distance,
      &clip.kf_text_shadow_color,
      &clip.kf_text_background_color,
      &clip.kf_text_background_radius,
      &clip.kf_filter,
      &clip.kf_lut,
      &clip.kf_brightness,
      &clip.kf_contrast,
      &clip.kf_exposure,
      &clip.kf_highlights,
      &clip.kf_hue,
      &clip.kf_saturation,
      &clip.kf_shadows,
      &clip.kf_sharpness,
      &clip.kf_temperature,
      &clip.kf_tint,
      &clip.kf_vignette,
      &clip.kf_style_shadow_offset,
      &clip.kf_style_shadow_blur,
      &clip.kf_style_glow_radius,
      &clip.kf_style_glow_intensity,
      &clip.kf_style_outline_width,
      &clip.kf_style_background_padding,
      &clip.kf_style_background_radius,
      &clip.kf_mask_feather,
      &clip.kf_mask_center,
      &clip.kf_mask_size,
      &clip.kf_mask_rotation,
      &clip.kf_mask_roundness,
      &clip.kf_chroma_strength,
      &clip.kf_chroma_shadow,
  };
  std::vector<std::int32_t> ticks;
  for (const List<ParamKeyframe>* list : lists) {
    for (const ParamKeyframe& row : *list) ticks.push_back(row.tick);
  }
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}

}  // namespace velmora::projection
