#include "velmora/models/param_route.hpp"

namespace velmora::models {

namespace {

bool is_mask_param(LookParam p) {
  return p == LookParam::MaskFeather || p == LookParam::MaskCenter || p == LookParam::MaskSize ||
         p == LookParam::MaskRotation || p == LookParam::MaskRoundness;
}

}  // namespace

ParamRoute route_param(Clip& clip, const ClipParam& param) {
  using K = ClipParam::Kind;
  if (const auto* a = param.effect_address()) return {ParamRoute::Effect{&clip, *a}};
  if (const auto* s = param.shape_param()) return {ParamRoute::Shape{&clip, *s}};
  if (const auto* t = param.text_param()) return {ParamRoute::Text{&clip, *t}};
  if (const auto* l = param.look_param()) {
    if (is_mask_param(*l)) return {ParamRoute::MaskGeometry{&clip.mask, *l}};
    return {ParamRoute::Look{&clip, *l}};
  }
  if (const auto* st = param.style_param()) return {ParamRoute::Style{&clip.styles, *st}};
  switch (param.kind()) {
    case K::Crop: return {ParamRoute::Crop{&clip.crop}};
    case K::Volume: return {ParamRoute::Audio{&clip.volume, "volume"}};
    case K::Pan: return {ParamRoute::Audio{&clip.pan, "pan"}};
    // The rest is the transform's, which refuses what is not its own.
    case K::Position:
    case K::AnchorPoint:
    case K::Scale:
    case K::Rotation:
    case K::Opacity:
    case K::Speed:
    case K::Effect:
    case K::Shape:
    case K::Text:
    case K::Look:
    case K::Style: break;
  }
  return {ParamRoute::Transform{&clip.transform, param.kind()}};
}

}  // namespace velmora::models
