// Edits of one animatable clip parameter named by a ClipParam: which clips
// accept the address, how a timeline time becomes a keyframe tick, and which
// record's setter owns the value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "project_params_helpers.hpp"
#include "velmora/core/format.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

using K = ClipParam::Kind;
__extension__ typedef __int128 i128;

std::unexpected<ModelError> invalid(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

bool is_mask_param(LookParam p) {
  switch (p) {
    case LookParam::MaskFeather:
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: return true;
    default: return false;
  }
}

bool is_color_address(const ClipParam& param) {
  if (const ShapeParam* s = param.shape_param()) return value_kind(*s) == ValueKind::Color;
  if (const TextParam* t = param.text_param()) return value_kind(*t) == ValueKind::Color;
  if (const StyleParam* s = param.style_param()) return value_kind(*s) == ValueKind::Color;
  return false;
}

// The generator of a generated clip; the shape and text addresses reach it.
std::expected<Generator*, ModelError> generator_of(Clip& clip) {
  Generator* g = clip.content.generator();
  if (g == nullptr) return invalid("shape parameters apply only to generated clips");
  return g;
}

std::expected<void, ModelError> rate_is(core::Rational expected, core::Rational got) {
  if (expected == got) return {};
  return std::unexpected(ModelError::rate_mismatch(expected, got));
}

// Applies the preset to a copy, then checks every keyframe the expansion put
// strictly inside the segment with the owner's value check: overshooting
// presets must not leave values the parameter's setters would refuse (an
// opacity above 1, a negative scale). A refusal changes nothing.
template <PresetValue T, typename Check>
std::expected<void, ModelError> apply_preset_checked(Param<T>& param, std::int64_t tick,
                                                     PiecewiseEasingPreset preset, Check&& check) {
  Param<T> next = param;
  if (auto ok = next.apply_easing_preset(tick, preset); !ok) return ok;
  // Applied, so the keyframe at `tick` has a successor in the original list.
  std::int64_t right = tick;
  for (const Keyframe<T>& kf : param.keyframes()) {
    if (kf.tick > tick) {
      right = kf.tick;
      break;
    }
  }
  for (const Keyframe<T>& kf : next.keyframes()) {
    if (kf.tick <= tick || kf.tick >= right) continue;
    if (auto ok = check(kf.value); !ok) return ok;
  }
  param = std::move(next);
  return {};
}

}  // namespace

namespace helpers {

std::expected<float, ModelError> scalar_param(const ParamValue& value) { return expect_scalar(value); }

std::expected<EffectInstance*, ModelError> effect_mut(Clip& clip, std::uint32_t effect) {
  if (effect >= clip.effects.size()) return invalid(fmt::format("effect index {} out of range", effect));
  return &clip.effects[effect];
}

}  // namespace helpers

namespace params {

std::expected<void, ModelError> validate_look_value(LookParam param, float x) {
  float min = 0.0F;
  switch (param) {
    case LookParam::FilterIntensity:
    case LookParam::LutIntensity:
    case LookParam::AdjustSharpness:
    case LookParam::AdjustVignette:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow: min = 0.0F; break;
    case LookParam::AdjustBrightness:
    case LookParam::AdjustContrast:
    case LookParam::AdjustSaturation:
    case LookParam::AdjustExposure:
    case LookParam::AdjustTemperature:
    case LookParam::AdjustTint:
    case LookParam::AdjustHue:
    case LookParam::AdjustHighlights:
    case LookParam::AdjustShadows: min = -1.0F; break;
    default:
      return invalid(fmt::format("look parameter {} is routed through the mask param helpers", debug_name(param)));
  }
  if (std::isfinite(x) && min <= x && x <= 1.0F) return {};
  return invalid(fmt::format("look parameter {} = {} is out of range", debug_name(param), core::format_f32(x)));
}

std::expected<Param<float>*, ModelError> look_param_mut(Clip& clip, LookParam param) {
  const auto not_enabled = [](std::string_view what) {
    return invalid(fmt::format("{} is not enabled on this clip", what));
  };
  switch (param) {
    case LookParam::FilterIntensity:
      if (!clip.filter) return not_enabled("filter");
      return &clip.filter->intensity;
    case LookParam::LutIntensity:
      if (!clip.lut) return not_enabled("LUT");
      return &clip.lut->intensity;
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow:
      if (!clip.chroma_key) return not_enabled("chroma key");
      return clip.chroma_key->param(param);
    default: break;
  }
  if (Param<float>* channel = clip.adjust.channel(param)) return channel;
  return invalid(fmt::format("look parameter {} is routed through the mask param helpers", debug_name(param)));
}

std::expected<void, ModelError> apply_mask_easing_preset(std::optional<Mask>& mask, LookParam param,
                                                         std::int64_t from_tick, PiecewiseEasingPreset preset) {
  switch (param) {
    case LookParam::MaskFeather:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: {
      auto target = mask_scalar_mut(mask, param);
      if (!target) return std::unexpected(target.error());
      return apply_preset_checked(**target, from_tick, preset,
                                  [&](float v) { return validate_mask_value(param, v); });
    }
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
      if (!mask) return invalid("clip has no mask");
      return apply_preset_checked(param == LookParam::MaskCenter ? mask->center : mask->size, from_tick, preset,
                                  [&](Vec2 v) { return validate_mask_vec2(param, v); });
    default:
      return invalid(fmt::format("look parameter {} is not a mask geometry param", debug_name(param)));
  }
}

}  // namespace params

namespace {

// The setters behind the addresses other than Crop, Volume and Pan, once the
// clip has been found. Each owner checks its own value. The addresses with
// an inner parameter are told apart by their payload.
std::expected<void, ModelError> set_constant_in(Clip& clip, const ClipParam& param, const ParamValue& value) {
  if (const ShapeParam* s = param.shape_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->set_shape_param_constant(*s, value);
  }
  if (const TextParam* t = param.text_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->set_text_param_constant(*t, value);
  }
  if (const LookParam* l = param.look_param()) {
    if (is_mask_param(*l)) return set_mask_param_constant(clip.mask, *l, value);
    auto x = helpers::scalar_param(value);
    if (!x) return std::unexpected(x.error());
    if (auto ok = params::validate_look_value(*l, *x); !ok) return ok;
    auto target = params::look_param_mut(clip, *l);
    if (!target) return std::unexpected(target.error());
    (*target)->set_constant(*x);
    return {};
  }
  if (const StyleParam* st = param.style_param()) return set_style_param_constant(clip.styles, *st, value);
  if (const ClipParam::EffectAddress* a = param.effect_address()) {
    auto e = helpers::effect_mut(clip, a->effect);
    if (!e) return std::unexpected(e.error());
    return (*e)->set_param_value_constant(a->param, value);
  }
  return clip.transform.set_param_constant(param, value);  // Speed is refused there
}

std::expected<void, ModelError> set_keyframe_in(Clip& clip, const ClipParam& param, std::int64_t tick,
                                                const ParamValue& value, Easing easing) {
  if (const ShapeParam* s = param.shape_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->set_shape_param_keyframe(*s, tick, value, easing);
  }
  if (const TextParam* t = param.text_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->set_text_param_keyframe(*t, tick, value, easing);
  }
  if (const LookParam* l = param.look_param()) {
    if (is_mask_param(*l)) return set_mask_param_keyframe(clip.mask, *l, tick, value, easing);
    if (auto ok = easing.validate(); !ok) return ok;
    auto x = helpers::scalar_param(value);
    if (!x) return std::unexpected(x.error());
    if (auto ok = params::validate_look_value(*l, *x); !ok) return ok;
    auto target = params::look_param_mut(clip, *l);
    if (!target) return std::unexpected(target.error());
    (*target)->set_keyframe(tick, *x, easing);
    return {};
  }
  if (const StyleParam* st = param.style_param()) {
    return set_style_param_keyframe(clip.styles, *st, tick, value, easing);
  }
  if (const ClipParam::EffectAddress* a = param.effect_address()) {
    auto e = helpers::effect_mut(clip, a->effect);
    if (!e) return std::unexpected(e.error());
    return (*e)->set_param_value_keyframe(a->param, tick, value, easing);
  }
  return clip.transform.set_param_keyframe(param, tick, value, easing);
}

std::expected<void, ModelError> remove_keyframe_in(Clip& clip, const ClipParam& param, std::int64_t tick,
                                                   std::int64_t at_value) {
  if (const ShapeParam* s = param.shape_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->remove_shape_param_keyframe(*s, tick);
  }
  if (const TextParam* t = param.text_param()) {
    auto g = generator_of(clip);
    if (!g) return std::unexpected(g.error());
    return (*g)->remove_text_param_keyframe(*t, tick);
  }
  if (const LookParam* l = param.look_param()) {
    if (is_mask_param(*l)) return remove_mask_param_keyframe(clip.mask, *l, tick);
    auto target = params::look_param_mut(clip, *l);
    if (!target) return std::unexpected(target.error());
    if ((*target)->remove_keyframe(tick)) return {};
    // Look keyframes are named by the caller's timeline time.
    return invalid(fmt::format("no {} keyframe at {} to remove", debug_name(*l), at_value));
  }
  if (const StyleParam* st = param.style_param()) return remove_style_param_keyframe(clip.styles, *st, tick);
  if (const ClipParam::EffectAddress* a = param.effect_address()) {
    auto e = helpers::effect_mut(clip, a->effect);
    if (!e) return std::unexpected(e.error());
    return (*e)->remove_param_keyframe(a->param, tick);
  }
  return clip.transform.remove_param_keyframe(param, tick);
}

// The parameters an easing preset may expand, checked as their setters check.
std::expected<void, ModelError> apply_preset_in(Clip& clip, const ClipParam& param, std::int64_t tick,
                                                PiecewiseEasingPreset preset) {
  if (const LookParam* l = param.look_param()) {
    const LookParam p = *l;
    if (is_mask_param(p)) return params::apply_mask_easing_preset(clip.mask, p, tick, preset);
    auto target = params::look_param_mut(clip, p);
    if (!target) return std::unexpected(target.error());
    return apply_preset_checked(**target, tick, preset, [&](float v) { return params::validate_look_value(p, v); });
  }
  if (const StyleParam* st = param.style_param()) {
    // The styles' own validation checks the expanded values; styles already
    // out of range (as read from a file) do not block the edit.
    const bool was_valid = clip.styles.validate().has_value();
    LayerStyles next = clip.styles;
    if (*st == StyleParam::ShadowOffset) {
      auto target = style_vec2_mut(next, *st);
      if (!target) return std::unexpected(target.error());
      if (auto ok = (*target)->apply_easing_preset(tick, preset); !ok) return ok;
    } else {
      auto target = style_scalar_mut(next, *st);
      if (!target) return std::unexpected(target.error());
      if (auto ok = (*target)->apply_easing_preset(tick, preset); !ok) return ok;
    }
    if (was_valid) {
      if (auto ok = next.validate(); !ok) return ok;
    }
    clip.styles = std::move(next);
    return {};
  }
  switch (param.kind()) {
    case K::Position: return apply_preset_checked(clip.transform.position, tick, preset, validate_position);
    case K::AnchorPoint: return apply_preset_checked(clip.transform.anchor_point, tick, preset, validate_anchor_point);
    case K::Scale:
      return apply_preset_checked(clip.transform.scale, tick, preset,
                                  [](Scale2 s) { return validate_scale(s.x, s.y); });
    case K::Rotation: return apply_preset_checked(clip.transform.rotation, tick, preset, validate_rotation);
    case K::Opacity: return apply_preset_checked(clip.transform.opacity, tick, preset, validate_opacity);
    case K::Volume: return apply_preset_checked(clip.volume, tick, preset, validate_volume);
    case K::Pan: return apply_preset_checked(clip.pan, tick, preset, validate_pan);
    default: return invalid("easing presets are not supported on this parameter");
  }
}

}  // namespace

std::expected<std::int64_t, ModelError> Project::keyframe_tick(ClipId clip_id, core::RationalTime at) const {
  if (auto ok = rate_is(timeline.frame_rate, at.rate); !ok) return std::unexpected(ok.error());
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (auto ok = rate_is(at.rate, c->timeline.start.rate); !ok) return std::unexpected(ok.error());
  const std::int64_t start = c->timeline.start.value;
  // Wide arithmetic: clips read from a file may lie at the ends of the range.
  const i128 end = static_cast<i128>(start) + c->timeline.duration.value;
  if (at.value < start || static_cast<i128>(at.value) >= end) {
    return invalid(fmt::format("keyframe position {} is outside clip {}", at.value, clip_id));
  }
  return at.value - start;
}

std::expected<void, ModelError> Project::check_param_target(ClipId clip_id) const {
  const auto it = timeline.clip_index.find(clip_id);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{clip_id});
  const Track* t = timeline.track(it->second);
  if (t == nullptr) return std::unexpected(model_error::UnknownTrack{it->second});
  if (t->kind == TrackKind::Audio) return std::unexpected(model_error::TrackKindMismatch{it->second, TrackKind::Audio});
  return {};
}

std::expected<void, ModelError> Project::check_audio_param_target(ClipId clip_id) const {
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (!c->is_media()) return invalid("audio parameters require a media-backed clip");
  return {};
}

std::expected<void, ModelError> Project::set_param_constant(ClipId clip_id, const ClipParam& param,
                                                            const ParamValue& value) {
  if (param.kind() == K::Crop) {
    auto rect = expect_rect(value);
    if (!rect) return std::unexpected(rect.error());
    if (auto ok = validate_crop_rect(*rect); !ok) return ok;
    if (auto ok = check_param_target(clip_id); !ok) return ok;
    Clip* c = timeline.clip_mut(clip_id);
    if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
    c->crop.set_constant(*rect);
    return {};
  }
  if (param.kind() == K::Volume || param.kind() == K::Pan) {
    const bool volume = param.kind() == K::Volume;
    auto v = expect_scalar(value);
    if (!v) return std::unexpected(v.error());
    if (auto ok = volume ? validate_volume(*v) : validate_pan(*v); !ok) return ok;
    if (auto ok = check_audio_param_target(clip_id); !ok) return ok;
    Clip* c = timeline.clip_mut(clip_id);
    if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
    (volume ? c->volume : c->pan).set_constant(*v);
    return {};
  }
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  return set_constant_in(*c, param, value);
}

std::expected<void, ModelError> Project::set_param_keyframe(ClipId clip_id, const ClipParam& param,
                                                            core::RationalTime at, const ParamValue& value,
                                                            Easing easing, std::optional<SpatialTangents> tangents) {
  if (tangents) {
    if (param.kind() != K::Position) return invalid("spatial tangents are only supported on position");
    if (auto ok = tangents->validate(); !ok) return ok;
  }
  if (param.kind() == K::Crop) {
    if (auto ok = easing.validate(); !ok) return ok;
    auto rect = expect_rect(value);
    if (!rect) return std::unexpected(rect.error());
    if (auto ok = validate_crop_rect(*rect); !ok) return ok;
    if (auto ok = check_param_target(clip_id); !ok) return ok;
    auto tick = keyframe_tick(clip_id, at);
    if (!tick) return std::unexpected(tick.error());
    Clip* c = timeline.clip_mut(clip_id);
    if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
    c->crop.set_keyframe(*tick, *rect, easing);
    return {};
  }
  if (param.kind() == K::Volume || param.kind() == K::Pan) {
    const bool volume = param.kind() == K::Volume;
    if (auto ok = easing.validate(); !ok) return ok;
    auto v = expect_scalar(value);
    if (!v) return std::unexpected(v.error());
    if (auto ok = volume ? validate_volume(*v) : validate_pan(*v); !ok) return ok;
    if (auto ok = check_audio_param_target(clip_id); !ok) return ok;
    auto tick = keyframe_tick(clip_id, at);
    if (!tick) return std::unexpected(tick.error());
    Clip* c = timeline.clip_mut(clip_id);
    if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
    (volume ? c->volume : c->pan).set_keyframe(*tick, *v, easing);
    return {};
  }
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (auto ok = set_keyframe_in(*c, param, *tick, value, easing); !ok) return ok;
  if (param.kind() == K::Position) {
    // The keyframe was just set and the tangents were checked up front, so
    // this cannot fail.
    return c->transform.position.set_keyframe_tangents(*tick, tangents);
  }
  return {};
}

std::expected<void, ModelError> Project::remove_param_keyframe(ClipId clip_id, const ClipParam& param,
                                                               core::RationalTime at) {
  const bool audio = param.kind() == K::Volume || param.kind() == K::Pan;
  if (auto ok = audio ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  switch (param.kind()) {
    case K::Crop:
      if (c->crop.remove_keyframe(*tick)) return {};
      return invalid(fmt::format("no crop keyframe at {} to remove", at.value));
    case K::Volume:
      if (c->volume.remove_keyframe(*tick)) return {};
      return invalid(fmt::format("no volume keyframe at {} to remove", at.value));
    case K::Pan:
      if (c->pan.remove_keyframe(*tick)) return {};
      return invalid(fmt::format("no pan keyframe at {} to remove", at.value));
    default: return remove_keyframe_in(*c, param, *tick, at.value);
  }
}

std::expected<void, ModelError> Project::apply_easing_preset(ClipId clip_id, const ClipParam& param,
                                                             core::RationalTime at, PiecewiseEasingPreset preset) {
  if (param.kind() == K::Crop) return invalid("easing presets are not supported on crop (no safe extrapolation)");
  if (is_color_address(param)) return invalid("easing presets are not supported on color parameters");
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  switch (param.kind()) {
    case K::Speed:
    case K::Effect:
    case K::Shape:
    case K::Text: return invalid("easing presets are not supported on this parameter");
    default: break;
  }
  const bool audio = param.kind() == K::Volume || param.kind() == K::Pan;
  if (auto ok = audio ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  return apply_preset_in(*c, param, *tick, preset);
}

std::expected<void, ModelError> Project::set_transform(ClipId clip_id, const ClipTransform& transform,
                                                       std::optional<core::RationalTime> at) {
  if (auto ok = transform.validate(); !ok) return ok;
  if (auto ok = check_param_target(clip_id); !ok) return ok;
  if (at) {
    if (auto ok = rate_is(timeline.frame_rate, at->rate); !ok) return ok;
  }
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (at) {
    c->transform.compose_at(transform, c->animation_tick(at->value));
  } else {
    c->transform.set_constant(transform);
  }
  return {};
}

}  // namespace velmora::models
