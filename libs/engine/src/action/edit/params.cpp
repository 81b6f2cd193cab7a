#include "action/edit/params.hpp"

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "action/edit/refusals.hpp"
#include "velmora/core/overloaded.hpp"
#include "velmora/models/effects.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/param_route.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/styles.hpp"

namespace velmora::engine::edit {

namespace {

using models::Clip;
using models::ClipId;
using models::ClipParam;
using models::LookParam;
using models::ModelError;
using models::Param;

// Where one parameter lives in a clip: a field the clip always holds, or an
// entry of an effect's value map that may be absent.
template <class T>
struct Slot {
  Param<T>* field = nullptr;
  models::EffectParamMap<T>* map = nullptr;
  std::string_view key;  // the catalogue key, for a map entry
};
using AnySlot =
    std::variant<Slot<float>, Slot<models::Vec2>, Slot<models::Scale2>, Slot<models::Rgba>, Slot<models::CropRect>>;

template <class T>
AnySlot field(Param<T>& p) {
  return Slot<T>{&p, nullptr, {}};
}

template <class T>
std::optional<AnySlot> field_of(std::expected<Param<T>*, ModelError> p) {
  if (!p) return std::nullopt;
  return field(**p);
}

std::optional<AnySlot> effect_slot(Clip& clip, ClipParam::EffectAddress address) {
  if (address.effect >= clip.effects.size()) return std::nullopt;
  models::EffectInstance& effect = clip.effects[address.effect];
  const models::EffectSpec* entry = models::effect_spec(effect.effect_id);
  if (entry == nullptr || address.param >= entry->params.size()) return std::nullopt;
  const models::EffectParamSpec& p = entry->params[address.param];
  switch (p.kind) {
    case models::EffectParamKind::Scalar: return Slot<float>{nullptr, &effect.params, p.key};
    case models::EffectParamKind::Vec2: return Slot<models::Vec2>{nullptr, &effect.vec2_params, p.key};
    case models::EffectParamKind::Color: return Slot<models::Rgba>{nullptr, &effect.color_params, p.key};
  }
  return std::nullopt;
}

std::optional<AnySlot> shape_slot(Clip& clip, models::ShapeParam param) {
  models::Generator* g = clip.content.generator();
  auto* shape = g != nullptr ? g->get_if<models::Generator::Shape>() : nullptr;
  if (shape == nullptr) return std::nullopt;
  using P = models::ShapeParam;
  switch (param) {
    case P::Width: return field(shape->width);
    case P::Height: return field(shape->height);
    case P::CornerRadius: return field(shape->corner_radius);
    case P::InnerRatio:
      if (auto* star = shape->shape.get_if<models::Shape::Star>()) return field(star->inner_ratio);
      return std::nullopt;
    case P::Fill: return field(shape->rgba);
    case P::StrokeColor:
      if (shape->stroke) return field(shape->stroke->rgba);
      return std::nullopt;
    case P::StrokeWidth:
      if (shape->stroke) return field(shape->stroke->width);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<AnySlot> text_slot(Clip& clip, models::TextParam param) {
  models::Generator* g = clip.content.generator();
  auto* text = g != nullptr ? g->get_if<models::Generator::Text>() : nullptr;
  if (text == nullptr) return std::nullopt;
  models::TextStyle& s = text->style;
  using P = models::TextParam;
  switch (param) {
    case P::Size: return field(s.size);
    case P::Fill: return field(s.fill);
    case P::LetterSpacing: return field(s.letter_spacing);
    case P::LineSpacing: return field(s.line_spacing);
    case P::StrokeWidth:
      if (s.stroke) return field(s.stroke->width);
      return std::nullopt;
    case P::StrokeColor:
      if (s.stroke) return field(s.stroke->rgba);
      return std::nullopt;
    case P::ShadowBlur:
      if (s.shadow) return field(s.shadow->blur);
      return std::nullopt;
    case P::ShadowDistance:
      if (s.shadow) return field(s.shadow->distance);
      return std::nullopt;
    case P::ShadowColor:
      if (s.shadow) return field(s.shadow->rgba);
      return std::nullopt;
    case P::BackgroundColor:
      if (s.background) return field(s.background->rgba);
      return std::nullopt;
    case P::BackgroundRadius:
      if (s.background) return field(s.background->radius);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<AnySlot> look_slot(Clip& clip, LookParam param) {
  switch (param) {
    case LookParam::FilterIntensity:
      if (clip.filter) return field(clip.filter->intensity);
      return std::nullopt;
    case LookParam::LutIntensity:
      if (clip.lut) return field(clip.lut->intensity);
      return std::nullopt;
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow:
      if (clip.chroma_key) {
        if (Param<float>* p = clip.chroma_key->param(param)) return field(*p);
      }
      return std::nullopt;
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
  if (Param<float>* channel = clip.adjust.channel(param)) return field(*channel);
  return std::nullopt;
}

std::optional<AnySlot> mask_slot(std::optional<models::Mask>& mask, LookParam param) {
  if (param == LookParam::MaskCenter || param == LookParam::MaskSize) {
    if (!mask) return std::nullopt;
    return field(param == LookParam::MaskCenter ? mask->center : mask->size);
  }
  return field_of(models::mask_scalar_mut(mask, param));
}

std::optional<AnySlot> style_slot(models::LayerStyles& styles, models::StyleParam param) {
  switch (models::value_kind(param)) {
    case models::ValueKind::Scalar: return field_of(models::style_scalar_mut(styles, param));
    case models::ValueKind::Vec2: return field_of(models::style_vec2_mut(styles, param));
    case models::ValueKind::Color: return field_of(models::style_color_mut(styles, param));
    case models::ValueKind::Rect: break;
  }
  return std::nullopt;
}

// The parameter an address reaches inside the clip, or nothing when the
// clip lacks it. The route is the one the project's edits take.
std::optional<AnySlot> locate(Clip& clip, const ClipParam& param) {
  using models::ParamRoute;
  return std::visit(core::Overloaded{
                        [](ParamRoute::Transform r) -> std::optional<AnySlot> {
                          models::AnimatedTransform& t = *r.transform;
                          switch (r.kind) {
                            case ClipParam::Kind::Position: return field(t.position);
                            case ClipParam::Kind::AnchorPoint: return field(t.anchor_point);
                            case ClipParam::Kind::Scale: return field(t.scale);
                            case ClipParam::Kind::Rotation: return field(t.rotation);
                            case ClipParam::Kind::Opacity: return field(t.opacity);
                            case ClipParam::Kind::Speed:  // no animatable parameter here
                            case ClipParam::Kind::Crop:
                            case ClipParam::Kind::Volume:
                            case ClipParam::Kind::Pan:
                            case ClipParam::Kind::Effect:
                            case ClipParam::Kind::Shape:
                            case ClipParam::Kind::Text:
                            case ClipParam::Kind::Look:
                            case ClipParam::Kind::Style: break;
                          }
                          return std::nullopt;
                        },
                        [](ParamRoute::Crop r) -> std::optional<AnySlot> { return field(*r.crop); },
                        [](ParamRoute::Audio r) -> std::optional<AnySlot> { return field(*r.param); },
                        [](ParamRoute::Shape r) { return shape_slot(*r.clip, r.param); },
                        [](ParamRoute::Text r) { return text_slot(*r.clip, r.param); },
                        [](ParamRoute::Look r) { return look_slot(*r.clip, r.param); },
                        [](ParamRoute::MaskGeometry r) { return mask_slot(*r.mask, r.param); },
                        [](ParamRoute::Style r) { return style_slot(*r.styles, r.param); },
                        [](ParamRoute::Effect r) { return effect_slot(*r.clip, r.address); },
                    },
                    models::route_param(clip, param).value);
}

std::optional<ParamState> read(const AnySlot& slot) {
  return std::visit(
      [](const auto& s) -> std::optional<ParamState> {
        if (s.field != nullptr) return ParamState(*s.field);
        const auto it = s.map->find(s.key);
        if (it == s.map->end()) return std::nullopt;
        return ParamState(it->second);
      },
      slot);
}

// Puts `state` into the slot and leaves what was there in `state`. False,
// changing nothing, when the state does not fit the slot.
template <class T>
bool exchange(const Slot<T>& slot, std::optional<ParamState>& state) {
  Param<T>* incoming = state ? std::get_if<Param<T>>(&*state) : nullptr;
  if (state && incoming == nullptr) return false;
  if (slot.field != nullptr) {
    if (incoming == nullptr) return false;
    swap(*slot.field, *incoming);
    return true;
  }
  const auto it = slot.map->find(slot.key);
  if (incoming != nullptr) {
    if (it != slot.map->end()) {
      swap(it->second, *incoming);
    } else {
      slot.map->emplace(std::string(slot.key), std::move(*incoming));
      state.reset();
    }
  } else if (it != slot.map->end()) {
    state = ParamState(std::move(it->second));
    slot.map->erase(it);
  }
  return true;
}

EngineError missing_param(ClipId clip, const ClipParam& param) {
  return ModelError::invalid_parameter(fmt::format("clip {} has no parameter {}", clip, param.debug()));
}

// Records the addressed parameter, lets the project run the edit, and hands
// back the parameter's former state as the undo step.
template <class Edit>
ActionResult edit_param(EditContext& context, ClipId clip, const ClipParam& param, Edit&& edit) {
  Clip* c = context.project.timeline.clip_mut(clip);
  if (c == nullptr) return std::unexpected(unknown_clip(clip));
  std::optional<std::optional<ParamState>> before;
  if (auto slot = locate(*c, param)) before = read(*slot);
  if (auto done = edit(context.project); !done) return std::unexpected(EngineError(std::move(done.error())));
  // Every project setter reaches the parameter the locator finds, so an edit
  // that succeeded always had one to record; should they ever part, the edit
  // stands but records no undo step rather than a wrong one.
  if (!before) return ActionPtr();
  return std::make_unique<RestoreParamAction>(clip, param, std::move(*before));
}

}  // namespace

std::expected<std::optional<ParamState>, EngineError> param_state(Clip& clip, const ClipParam& param) {
  auto slot = locate(clip, param);
  if (!slot) return std::unexpected(missing_param(clip.id, param));
  return read(*slot);
}

ActionResult RestoreParamAction::apply(EditContext& context) {
  Clip* c = context.project.timeline.clip_mut(clip_);
  if (c == nullptr) return std::unexpected(unknown_clip(clip_));
  auto slot = locate(*c, param_);
  if (!slot) return std::unexpected(missing_param(clip_, param_));
  if (!std::visit([this](const auto& s) { return exchange(s, state_); }, *slot)) {
    return std::unexpected(missing_param(clip_, param_));
  }
  return std::make_unique<RestoreParamAction>(clip_, param_, std::move(state_));
}

namespace set_param {

ActionResult set_constant(EditContext& context, ClipId clip, const ClipParam& param, const models::ParamValue& value) {
  return edit_param(context, clip, param,
                    [&](models::Project& project) { return project.set_param_constant(clip, param, value); });
}

ActionResult set_keyframe(EditContext& context, ClipId clip, const ClipParam& param, core::RationalTime at,
                          const models::ParamValue& value, models::Easing easing,
                          std::optional<models::SpatialTangents> tangents) {
  return edit_param(context, clip, param, [&](models::Project& project) {
    return project.set_param_keyframe(clip, param, at, value, easing, tangents);
  });
}

ActionResult remove_keyframe(EditContext& context, ClipId clip, const ClipParam& param, core::RationalTime at) {
  return edit_param(context, clip, param,
                    [&](models::Project& project) { return project.remove_param_keyframe(clip, param, at); });
}

ActionResult apply_easing_preset(EditContext& context, ClipId clip, const ClipParam& param, core::RationalTime at,
                                 models::PiecewiseEasingPreset preset) {
  return edit_param(context, clip, param,
                    [&](models::Project& project) { return project.apply_easing_preset(clip, param, at, preset); });
}

}  // namespace set_param

}  // namespace velmora::engine::edit
