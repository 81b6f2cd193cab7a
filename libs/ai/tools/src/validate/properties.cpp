#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "validate/lookup.hpp"
#include "validate/lower.hpp"
#include "validate/time.hpp"
#include "validate/tools.hpp"
#include "velmora/core/format.hpp"
#include "velmora/core/overloaded.hpp"
#include "velmora/models/transform.hpp"

namespace velmora::ai::validation {

namespace {

using commands::EditCommand;

ValueArgs value_args_of(std::optional<double> value, const std::optional<wire::Pair>& position,
                        const std::optional<wire::Rgba8>& rgba, const std::optional<wire::Rect>& rect) {
  return ValueArgs{value, position, rgba, rect};
}

// A crop edge: a fraction in [0, 1), narrowed; absent keeps the current edge.
Checked<float> crop_edge(std::string_view name, const std::optional<double>& sent, float current) {
  if (!sent) return current;
  const double v = *sent;
  if (!(std::isfinite(v) && v >= 0.0 && v < 1.0)) {
    return std::unexpected(
        Rejection(fmt::format("{} must be a fraction between 0 and 1 (got {})", name, core::format_f64(v))));
  }
  return static_cast<float>(v);
}

models::PiecewiseEasingPreset piecewise_of(wire::WireEasingPreset preset) {
  switch (preset) {
    case wire::WireEasingPreset::BounceOut: return models::PiecewiseEasingPreset::BounceOut;
    case wire::WireEasingPreset::ElasticOut: return models::PiecewiseEasingPreset::ElasticOut;
    case wire::WireEasingPreset::BackOut: return models::PiecewiseEasingPreset::BackOut;
  }
  return models::PiecewiseEasingPreset::BounceOut;
}

}  // namespace

// ---- transform and crop ----

Lowered check_tool(const wire::params::SetClipTransform& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  models::ClipTransform t = (*clip)->transform.sample(0);
  if (r.position_x) t.position.x = static_cast<float>(*r.position_x);
  if (r.position_y) t.position.y = static_cast<float>(*r.position_y);
  if (r.anchor_x) t.anchor_point.x = static_cast<float>(*r.anchor_x);
  if (r.anchor_y) t.anchor_point.y = static_cast<float>(*r.anchor_y);
  if (r.scale) {
    std::visit(core::Overloaded{
                   [&](const wire::WireScale::Uniform& u) {
                     t.scale.x = static_cast<float>(u.factor);
                     t.scale.y = static_cast<float>(u.factor);
                   },
                   [&](const wire::WireScale::Axes& a) {
                     t.scale.x = static_cast<float>(a.x);
                     t.scale.y = static_cast<float>(a.y);
                   },
               },
               r.scale->value);
  }
  if (r.rotation) t.rotation = static_cast<float>(*r.rotation);
  if (r.opacity) t.opacity = static_cast<float>(*r.opacity);
  if (auto ok = t.validate(); !ok) {
    return std::unexpected(Rejection(fmt::format("invalid transform: {}", ok.error().message())));
  }
  return EditCommand(EditCommand::SetClipTransform{(*clip)->id, t, std::nullopt});
}

Lowered check_tool(const wire::params::SetClipCrop& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const models::Clip& c = **clip;
  const models::Track* track = track_holding(p, c);
  if (track != nullptr && track->kind == models::TrackKind::Audio) {
    return std::unexpected(Rejection(fmt::format("clip {} is on an audio lane; there is no frame to crop", r.clip)));
  }
  const models::CropRect now = c.crop.sample_at(0.0);
  auto left = crop_edge("left", r.left, now.x);
  if (!left) return std::unexpected(std::move(left.error()));
  auto top = crop_edge("top", r.top, now.y);
  if (!top) return std::unexpected(std::move(top.error()));
  auto right = crop_edge("right", r.right, 1.0F - now.x - now.w);
  if (!right) return std::unexpected(std::move(right.error()));
  auto bottom = crop_edge("bottom", r.bottom, 1.0F - now.y - now.h);
  if (!bottom) return std::unexpected(std::move(bottom.error()));
  const models::CropRect rect{*left, *top, 1.0F - *left - *right, 1.0F - *top - *bottom};
  if (!models::validate_crop_rect(rect)) {
    return std::unexpected(Rejection(fmt::format(
        "crop leaves no visible frame: left {} + right {} and top {} + bottom {} must each keep at least 1% of the "
        "frame",
        core::format_f32(*left), core::format_f32(*right), core::format_f32(*top), core::format_f32(*bottom))));
  }
  return EditCommand(
      EditCommand::SetClipCrop{c.id, rect, r.flip_h.value_or(c.flip_h), r.flip_v.value_or(c.flip_v), std::nullopt});
}

// ---- effects ----

Lowered check_tool(const wire::params::AddEffect& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = reject_audio_lane(p, **clip, "effects need a visual frame", r.clip); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (models::effect_spec(r.effect) == nullptr) {
    return std::unexpected(
        Rejection(fmt::format("unknown effect '{}'; available effects: {}", r.effect, effect_ids())));
  }
  return EditCommand(EditCommand::AddEffect{(*clip)->id, r.effect});
}

Lowered check_tool(const wire::params::RemoveEffect& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto at = effect_index(**clip, r.index, r.clip); !at) return std::unexpected(std::move(at.error()));
  return EditCommand(EditCommand::RemoveEffect{(*clip)->id, r.index});
}

Lowered check_tool(const wire::params::MoveEffect& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto at = effect_index(**clip, r.from_index, r.clip); !at) return std::unexpected(std::move(at.error()));
  if (auto at = effect_index(**clip, r.to_index, r.clip); !at) return std::unexpected(std::move(at.error()));
  if (r.from_index == r.to_index) {
    return std::unexpected(
        Rejection(fmt::format("effect {} on clip {} is already at index {}; move_effect would make no change",
                              r.from_index, r.clip, r.to_index)));
  }
  return EditCommand(EditCommand::MoveEffect{(*clip)->id, r.from_index, r.to_index});
}

Lowered check_tool(const wire::params::SetEffectParam& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto slot = effect_param_slot(**clip, r.index, r.param, r.clip);
  if (!slot) return std::unexpected(std::move(slot.error()));
  const models::EffectParamSpec& spec_entry = *slot->param_spec;
  const models::ClipId id = (*clip)->id;
  switch (spec_entry.kind) {
    case models::EffectParamKind::Color:
      if (!r.rgba) {
        return std::unexpected(
            Rejection(fmt::format("effect param '{}' is a color; pass 'rgba' as [red, green, blue, alpha]", r.param)));
      }
      return EditCommand(EditCommand::SetParamConstant{
          id, models::ClipParam::effect(slot->effect, slot->param),
          models::ParamValue::color(models::Rgba{(*r.rgba)[0], (*r.rgba)[1], (*r.rgba)[2], (*r.rgba)[3]})});
    case models::EffectParamKind::Vec2: {
      if (!r.position) {
        return std::unexpected(
            Rejection(fmt::format("effect param '{}' is a vec2; pass 'position' as [x, y]", r.param)));
      }
      const auto x = static_cast<float>((*r.position)[0]);
      const auto y = static_cast<float>((*r.position)[1]);
      const auto inside = [&](float v) { return std::isfinite(v) && v >= spec_entry.min && v <= spec_entry.max; };
      if (!inside(x) || !inside(y)) {
        return std::unexpected(Rejection(fmt::format("{} components must be between {} and {} (got [{}, {}])", r.param,
                                                     core::format_f32(spec_entry.min), core::format_f32(spec_entry.max),
                                                     core::format_f32(x), core::format_f32(y))));
      }
      return EditCommand(EditCommand::SetParamConstant{id, models::ClipParam::effect(slot->effect, slot->param),
                                                       models::ParamValue::vec2(models::Vec2{x, y})});
    }
    case models::EffectParamKind::Scalar: break;
  }
  if (!r.value) {
    return std::unexpected(Rejection(fmt::format("effect param '{}' is a scalar; pass 'value' (a number)", r.param)));
  }
  const double v = *r.value;
  if (!(std::isfinite(v) && v >= static_cast<double>(spec_entry.min) && v <= static_cast<double>(spec_entry.max))) {
    return std::unexpected(
        Rejection(fmt::format("{} must be between {} and {} (got {})", r.param, core::format_f32(spec_entry.min),
                              core::format_f32(spec_entry.max), core::format_f64(v))));
  }
  return EditCommand(EditCommand::SetEffectParam{id, slot->effect, slot->param, static_cast<float>(v)});
}

// ---- transitions ----

Lowered check_tool(const wire::params::AddTransition& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = reject_non_transition_lane(p, **clip, r.clip); !ok) return std::unexpected(std::move(ok.error()));
  if (models::transition_spec(r.transition) == nullptr) {
    return std::unexpected(
        Rejection(fmt::format("unknown transition '{}'; available transitions: {}", r.transition, transition_ids())));
  }
  if (!has_right_neighbor(p, **clip)) {
    return std::unexpected(
        Rejection(fmt::format("clip {} has no clip butting against its right edge to transition into", r.clip)));
  }
  return EditCommand(EditCommand::AddTransition{(*clip)->id, r.transition});
}

Lowered check_tool(const wire::params::RemoveTransition& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_transition(p, **clip, r.clip); !ok) return std::unexpected(std::move(ok.error()));
  return EditCommand(EditCommand::RemoveTransition{(*clip)->id});
}

Lowered check_tool(const wire::params::SetTransition& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  if (auto ok = require_transition(p, **clip, r.clip); !ok) return std::unexpected(std::move(ok.error()));
  if (!(std::isfinite(r.seconds) && r.seconds > 0.0)) {
    return std::unexpected(
        Rejection(fmt::format("transition duration must be positive (got {}s)", core::format_f64(r.seconds))));
  }
  auto ticks = seconds_to_ticks(p.timeline.frame_rate, "duration", r.seconds);
  if (!ticks) return std::unexpected(std::move(ticks.error()));
  return EditCommand(EditCommand::SetTransition{(*clip)->id, std::max<std::int64_t>(*ticks, 1)});
}

// ---- animated parameters ----

Lowered check_tool(const wire::params::SetParamKeyframe& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto at = keyframe_position(p, **clip, r.at);
  if (!at) return std::unexpected(std::move(at.error()));
  auto value = param_value(**clip, r.clip, param_target(r.param), value_args_of(r.value, r.position, r.rgba, r.rect));
  if (!value) return std::unexpected(std::move(value.error()));
  auto tangents = spatial_tangents(r.tangent_out, r.tangent_in, addresses_position(r.param));
  if (!tangents) return std::unexpected(std::move(tangents.error()));
  auto param = clip_param(r.param, **clip, r.clip);
  if (!param) return std::unexpected(std::move(param.error()));
  auto curve = easing(r.easing);
  if (!curve) return std::unexpected(std::move(curve.error()));
  return EditCommand(EditCommand::SetParamKeyframe{(*clip)->id, *param, *at, *value, *curve, *tangents});
}

Lowered check_tool(const wire::params::RemoveParamKeyframe& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto at = keyframe_position(p, **clip, r.at);
  if (!at) return std::unexpected(std::move(at.error()));
  auto param = clip_param(r.param, **clip, r.clip);
  if (!param) return std::unexpected(std::move(param.error()));
  return EditCommand(EditCommand::RemoveParamKeyframe{(*clip)->id, *param, *at});
}

Lowered check_tool(const wire::params::SetParamConstant& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto value = param_value(**clip, r.clip, param_target(r.param), value_args_of(r.value, r.position, r.rgba, r.rect));
  if (!value) return std::unexpected(std::move(value.error()));
  auto param = clip_param(r.param, **clip, r.clip);
  if (!param) return std::unexpected(std::move(param.error()));
  return EditCommand(EditCommand::SetParamConstant{(*clip)->id, *param, *value});
}

Lowered check_tool(const wire::params::ApplyEasingPreset& r, const models::Project& p) {
  auto clip = clip_ref(p, r.clip);
  if (!clip) return std::unexpected(std::move(clip.error()));
  auto at = keyframe_position(p, **clip, r.from_tick);
  if (!at) return std::unexpected(std::move(at.error()));
  auto param = clip_param(r.param, **clip, r.clip);
  if (!param) return std::unexpected(std::move(param.error()));
  using Kind = models::ClipParam::Kind;
  switch (param->kind()) {
    case Kind::Crop:
    case Kind::Speed:
    case Kind::Effect:
    case Kind::Shape:
    case Kind::Text:
      return std::unexpected(Rejection(
          "apply_easing_preset supports scalar/vec2 transform, volume, pan, look, and non-color style params only"));
    case Kind::Position:
    case Kind::AnchorPoint:
    case Kind::Scale:
    case Kind::Rotation:
    case Kind::Opacity:
    case Kind::Volume:
    case Kind::Pan:
    case Kind::Look:
    case Kind::Style: break;
  }
  if (const models::StyleParam* style = param->style_param();
      style != nullptr && models::value_kind(*style) == models::ValueKind::Color) {
    return std::unexpected(Rejection("apply_easing_preset does not support color parameters"));
  }
  return EditCommand(EditCommand::ApplyEasingPreset{(*clip)->id, *param, *at, piecewise_of(r.preset)});
}

}  // namespace velmora::ai::validation
