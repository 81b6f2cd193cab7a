// Edits of one animatable clip parameter named by a ClipParam: which clips
// accept the address, how a timeline time becomes a keyframe tick, and which
// record's setter owns the value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "project_params_helpers.hpp"
#include "velmora/core/format.hpp"
#include "velmora/core/overloaded.hpp"
#include "velmora/models/param_route.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

using PK = ClipParam::Kind;
__extension__ typedef __int128 i128;

std::unexpected<ModelError> invalid_param_edit(std::string message) {
  return std::unexpected(ModelError::invalid_parameter(std::move(message)));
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
  if (g == nullptr) return invalid_param_edit("shape parameters apply only to generated clips");
  return g;
}

std::expected<void, ModelError> rate_is(core::Rational expected, core::Rational got) {
  if (expected == got) return {};
  return std::unexpected(ModelError::rate_mismatch(expected, got));
}

}  // namespace

namespace helpers {

std::expected<float, ModelError> scalar_param(const ParamValue& value) { return expect_scalar(value); }

std::expected<EffectInstance*, ModelError> effect_mut(Clip& clip, std::uint32_t effect) {
  if (effect >= clip.effects.size()) return invalid_param_edit(fmt::format("effect index {} out of range", effect));
  return &clip.effects[effect];
}

}  // namespace helpers

namespace params {

std::optional<std::pair<float, float>> look_value_range(LookParam param) {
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
    case LookParam::MaskFeather:
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: return std::nullopt;
  }
  return std::pair{min, 1.0F};
}

std::expected<void, ModelError> validate_look_value(LookParam param, float x) {
  const auto range = look_value_range(param);
  if (!range) {
    return invalid_param_edit(
        fmt::format("look parameter {} is routed through the mask param helpers", debug_name(param)));
  }
  if (std::isfinite(x) && range->first <= x && x <= range->second) return {};
  return invalid_param_edit(
      fmt::format("look parameter {} = {} is out of range", debug_name(param), core::format_f32(x)));
}

std::expected<Param<float>*, ModelError> look_param_mut(Clip& clip, LookParam param) {
  const auto not_enabled = [](std::string_view what) {
    return invalid_param_edit(fmt::format("{} is not enabled on this clip", what));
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
    case LookParam::AdjustBrightness:
    case LookParam::AdjustContrast:
    case LookParam::AdjustSaturation:
    case LookParam::AdjustExposure:
    case LookParam::AdjustTemperature:
    case LookParam::AdjustTint:
    case LookParam::AdjustHue:
    case LookParam::AdjustHighlights:
    case LookParam::AdjustShadows:
    case LookParam::AdjustSharpness:
    case LookParam::AdjustVignette:
    case LookParam::MaskFeather:
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: break;
  }
  if (Param<float>* channel = clip.adjust.channel(param)) return channel;
  return invalid_param_edit(
      fmt::format("look parameter {} is routed through the mask param helpers", debug_name(param)));
}

std::expected<void, ModelError> apply_mask_easing_preset(std::optional<Mask>& mask, LookParam param,
                                                         std::int64_t from_tick, PiecewiseEasingPreset preset) {
  switch (param) {
    case LookParam::MaskFeather:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness: {
      auto target = mask_scalar_mut(mask, param);
      if (!target) return std::unexpected(target.error());
      return (*target)->apply_easing_preset(from_tick, preset);
    }
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
      if (!mask) return invalid_param_edit("clip has no mask");
      return (param == LookParam::MaskCenter ? mask->center : mask->size).apply_easing_preset(from_tick, preset);
    case LookParam::FilterIntensity:
    case LookParam::LutIntensity:
    case LookParam::AdjustBrightness:
    case LookParam::AdjustContrast:
    case LookParam::AdjustSaturation:
    case LookParam::AdjustExposure:
    case LookParam::AdjustTemperature:
    case LookParam::AdjustTint:
    case LookParam::AdjustHue:
    case LookParam::AdjustHighlights:
    case LookParam::AdjustShadows:
    case LookParam::AdjustSharpness:
    case LookParam::AdjustVignette:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow: break;
  }
  return invalid_param_edit(fmt::format("look parameter {} is not a mask geometry param", debug_name(param)));
}

}  // namespace params

namespace {

using Done = std::expected<void, ModelError>;

bool is_audio(const ClipParam& param) { return param.kind() == PK::Volume || param.kind() == PK::Pan; }

// Crop, volume and pan values are checked before the clip is looked up; the
// other owners check theirs once it is found.
Done check_value_early(const ClipParam& param, const ParamValue& value) {
  if (param.kind() == PK::Crop) {
    auto rect = expect_rect(value);
    if (!rect) return std::unexpected(rect.error());
    return validate_crop_rect(*rect);
  }
  if (is_audio(param)) {
    auto v = expect_scalar(value);
    if (!v) return std::unexpected(v.error());
    return param.kind() == PK::Volume ? validate_volume(*v) : validate_pan(*v);
  }
  return {};
}

// The operations on a routed address. Each owner checks its own value; the
// crop, volume and pan values were checked by the caller before the clip was
// looked up.
Done set_constant_in(Clip& clip, const ClipParam& param, const ParamValue& value) {
  return std::visit(
      core::Overloaded{
          [&](ParamRoute::Transform r) -> Done { return r.transform->set_param_constant(param, value); },
          [&](ParamRoute::Crop r) -> Done {
            auto rect = expect_rect(value);
            if (!rect) return std::unexpected(rect.error());
            r.crop->set_constant(*rect);
            return {};
          },
          [&](ParamRoute::Audio r) -> Done {
            auto v = expect_scalar(value);
            if (!v) return std::unexpected(v.error());
            r.param->set_constant(*v);
            return {};
          },
          [&](ParamRoute::Shape r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->set_shape_param_constant(r.param, value);
          },
          [&](ParamRoute::Text r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->set_text_param_constant(r.param, value);
          },
          [&](ParamRoute::Look r) -> Done {
            auto x = helpers::scalar_param(value);
            if (!x) return std::unexpected(x.error());
            if (auto ok = params::validate_look_value(r.param, *x); !ok) return ok;
            auto target = params::look_param_mut(*r.clip, r.param);
            if (!target) return std::unexpected(target.error());
            (*target)->set_constant(*x);
            return {};
          },
          [&](ParamRoute::MaskGeometry r) -> Done { return set_mask_param_constant(*r.mask, r.param, value); },
          [&](ParamRoute::Style r) -> Done { return set_style_param_constant(*r.styles, r.param, value); },
          [&](ParamRoute::Effect r) -> Done {
            auto e = helpers::effect_mut(*r.clip, r.address.effect);
            if (!e) return std::unexpected(e.error());
            return (*e)->set_param_value_constant(r.address.param, value);
          },
      },
      route_param(clip, param).value);
}

Done set_keyframe_in(Clip& clip, const ClipParam& param, std::int64_t tick, const ParamValue& value, Easing easing) {
  return std::visit(
      core::Overloaded{
          [&](ParamRoute::Transform r) -> Done { return r.transform->set_param_keyframe(param, tick, value, easing); },
          [&](ParamRoute::Crop r) -> Done {
            auto rect = expect_rect(value);
            if (!rect) return std::unexpected(rect.error());
            r.crop->set_keyframe(tick, *rect, easing);
            return {};
          },
          [&](ParamRoute::Audio r) -> Done {
            auto v = expect_scalar(value);
            if (!v) return std::unexpected(v.error());
            r.param->set_keyframe(tick, *v, easing);
            return {};
          },
          [&](ParamRoute::Shape r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->set_shape_param_keyframe(r.param, tick, value, easing);
          },
          [&](ParamRoute::Text r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->set_text_param_keyframe(r.param, tick, value, easing);
          },
          [&](ParamRoute::Look r) -> Done {
            if (auto ok = easing.validate(); !ok) return ok;
            auto x = helpers::scalar_param(value);
            if (!x) return std::unexpected(x.error());
            if (auto ok = params::validate_look_value(r.param, *x); !ok) return ok;
            auto target = params::look_param_mut(*r.clip, r.param);
            if (!target) return std::unexpected(target.error());
            (*target)->set_keyframe(tick, *x, easing);
            return {};
          },
          [&](ParamRoute::MaskGeometry r) -> Done {
            return set_mask_param_keyframe(*r.mask, r.param, tick, value, easing);
          },
          [&](ParamRoute::Style r) -> Done {
            return set_style_param_keyframe(*r.styles, r.param, tick, value, easing);
          },
          [&](ParamRoute::Effect r) -> Done {
            auto e = helpers::effect_mut(*r.clip, r.address.effect);
            if (!e) return std::unexpected(e.error());
            return (*e)->set_param_value_keyframe(r.address.param, tick, value, easing);
          },
      },
      route_param(clip, param).value);
}

// `at_value` is the caller's timeline time: the crop, audio and non-mask look
// messages name it, the others the clip-relative tick.
Done remove_keyframe_in(Clip& clip, const ClipParam& param, std::int64_t tick, std::int64_t at_value) {
  return std::visit(
      core::Overloaded{
          [&](ParamRoute::Transform r) -> Done { return r.transform->remove_param_keyframe(param, tick); },
          [&](ParamRoute::Crop r) -> Done {
            if (r.crop->remove_keyframe(tick)) return {};
            return invalid_param_edit(fmt::format("no crop keyframe at {} to remove", at_value));
          },
          [&](ParamRoute::Audio r) -> Done {
            if (r.param->remove_keyframe(tick)) return {};
            return invalid_param_edit(fmt::format("no {} keyframe at {} to remove", r.name, at_value));
          },
          [&](ParamRoute::Shape r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->remove_shape_param_keyframe(r.param, tick);
          },
          [&](ParamRoute::Text r) -> Done {
            auto g = generator_of(*r.clip);
            if (!g) return std::unexpected(g.error());
            return (*g)->remove_text_param_keyframe(r.param, tick);
          },
          [&](ParamRoute::Look r) -> Done {
            auto target = params::look_param_mut(*r.clip, r.param);
            if (!target) return std::unexpected(target.error());
            // The last keyframe leaves a constant of what was drawn there, so
            // the record stays valid for its whole-record setter.
            const auto range = params::look_value_range(r.param);
            const auto keep = [&range](float v) { return range ? keep_within(v, range->first, range->second) : v; };
            if (!(*target)->remove_keyframe(tick, keep)) {
              return invalid_param_edit(fmt::format("no {} keyframe at {} to remove", debug_name(r.param), at_value));
            }
            return {};
          },
          [&](ParamRoute::MaskGeometry r) -> Done { return remove_mask_param_keyframe(*r.mask, r.param, tick); },
          [&](ParamRoute::Style r) -> Done { return remove_style_param_keyframe(*r.styles, r.param, tick); },
          [&](ParamRoute::Effect r) -> Done {
            auto e = helpers::effect_mut(*r.clip, r.address.effect);
            if (!e) return std::unexpected(e.error());
            return (*e)->remove_param_keyframe(r.address.param, tick);
          },
      },
      route_param(clip, param).value);
}

// The parameters an easing preset may expand. The keyframes are stored as the
// preset computes them, overshoot included: the records accept finite
// keyframes past their ranges, and sampling keeps what is drawn in range.
Done apply_preset_in(Clip& clip, const ClipParam& param, std::int64_t tick, PiecewiseEasingPreset preset) {
  const auto unsupported = [] { return invalid_param_edit("easing presets are not supported on this parameter"); };
  return std::visit(core::Overloaded{
                        [&](ParamRoute::Transform r) -> Done {
                          AnimatedTransform& t = *r.transform;
                          switch (r.kind) {
                            case PK::Position: return t.position.apply_easing_preset(tick, preset);
                            case PK::AnchorPoint: return t.anchor_point.apply_easing_preset(tick, preset);
                            case PK::Scale: return t.scale.apply_easing_preset(tick, preset);
                            case PK::Rotation: return t.rotation.apply_easing_preset(tick, preset);
                            case PK::Opacity: return t.opacity.apply_easing_preset(tick, preset);
                            case PK::Crop:
                            case PK::Speed:
                            case PK::Volume:
                            case PK::Pan:
                            case PK::Effect:
                            case PK::Shape:
                            case PK::Text:
                            case PK::Look:
                            case PK::Style: break;
                          }
                          return unsupported();
                        },
                        [&](ParamRoute::Audio r) -> Done { return r.param->apply_easing_preset(tick, preset); },
                        [&](ParamRoute::Look r) -> Done {
                          auto target = params::look_param_mut(*r.clip, r.param);
                          if (!target) return std::unexpected(target.error());
                          return (*target)->apply_easing_preset(tick, preset);
                        },
                        [&](ParamRoute::MaskGeometry r) -> Done {
                          return params::apply_mask_easing_preset(*r.mask, r.param, tick, preset);
                        },
                        [&](ParamRoute::Style r) -> Done {
                          if (r.param == StyleParam::ShadowOffset) {
                            auto target = style_vec2_mut(*r.styles, r.param);
                            if (!target) return std::unexpected(target.error());
                            return (*target)->apply_easing_preset(tick, preset);
                          }
                          auto target = style_scalar_mut(*r.styles, r.param);
                          if (!target) return std::unexpected(target.error());
                          return (*target)->apply_easing_preset(tick, preset);
                        },
          // Refused by the caller before the clip is looked up.
                        [&](ParamRoute::Crop) -> Done { return unsupported(); },
                        [&](ParamRoute::Shape) -> Done { return unsupported(); },
                        [&](ParamRoute::Text) -> Done { return unsupported(); },
                        [&](ParamRoute::Effect) -> Done { return unsupported(); },
                    },
                    route_param(clip, param).value);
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
    return invalid_param_edit(fmt::format("keyframe position {} is outside clip {}", at.value, clip_id));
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
  if (!c->is_media()) return invalid_param_edit("audio parameters require a media-backed clip");
  return {};
}

std::expected<void, ModelError> Project::set_param_constant(ClipId clip_id, const ClipParam& param,
                                                            const ParamValue& value) {
  if (auto ok = check_value_early(param, value); !ok) return ok;
  if (auto ok = is_audio(param) ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  return set_constant_in(*c, param, value);
}

std::expected<void, ModelError> Project::set_param_keyframe(ClipId clip_id, const ClipParam& param,
                                                            core::RationalTime at, const ParamValue& value,
                                                            Easing easing, std::optional<SpatialTangents> tangents) {
  if (tangents) {
    if (param.kind() != PK::Position) return invalid_param_edit("spatial tangents are only supported on position");
    if (auto ok = tangents->validate(); !ok) return ok;
  }
  if (param.kind() == PK::Crop || is_audio(param)) {
    if (auto ok = easing.validate(); !ok) return ok;
    if (auto ok = check_value_early(param, value); !ok) return ok;
  }
  if (auto ok = is_audio(param) ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  if (auto ok = set_keyframe_in(*c, param, *tick, value, easing); !ok) return ok;
  if (param.kind() == PK::Position) {
    // The keyframe was just set and the tangents were checked up front, so
    // this cannot fail.
    return c->transform.position.set_keyframe_tangents(*tick, tangents);
  }
  return {};
}

std::expected<void, ModelError> Project::remove_param_keyframe(ClipId clip_id, const ClipParam& param,
                                                               core::RationalTime at) {
  if (auto ok = is_audio(param) ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return std::unexpected(model_error::UnknownClip{clip_id});
  return remove_keyframe_in(*c, param, *tick, at.value);
}

std::expected<void, ModelError> Project::apply_easing_preset(ClipId clip_id, const ClipParam& param,
                                                             core::RationalTime at, PiecewiseEasingPreset preset) {
  if (param.kind() == PK::Crop)
    return invalid_param_edit("easing presets are not supported on crop (no safe extrapolation)");
  if (is_color_address(param)) return invalid_param_edit("easing presets are not supported on color parameters");
  auto tick = keyframe_tick(clip_id, at);
  if (!tick) return std::unexpected(tick.error());
  switch (param.kind()) {
    case PK::Speed:
    case PK::Effect:
    case PK::Shape:
    case PK::Text: return invalid_param_edit("easing presets are not supported on this parameter");
    case PK::Position:
    case PK::AnchorPoint:
    case PK::Scale:
    case PK::Rotation:
    case PK::Opacity:
    case PK::Crop:
    case PK::Volume:
    case PK::Pan:
    case PK::Look:
    case PK::Style: break;
  }
  if (auto ok = is_audio(param) ? check_audio_param_target(clip_id) : check_param_target(clip_id); !ok) return ok;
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
