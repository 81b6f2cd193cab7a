#include "velmora/models/transform.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

std::unexpected<ModelError> transform_error(const char* text) {
  return std::unexpected(ModelError::invalid_transform(text));
}

std::unexpected<ModelError> not_a_transform_property() {
  return std::unexpected(ModelError::invalid_parameter("parameter is not a clip transform property"));
}

bool finite(float v) { return std::isfinite(v); }

// Checks the value for the addressed property, then hands both to `apply`.
// Order: the address, the value's kind, the property's validator.
template <typename Apply>
std::expected<void, ModelError> edit_property(AnimatedTransform& t, const ClipParam& param, const ParamValue& value,
                                              Apply&& apply) {
  switch (param.kind()) {
    case ClipParam::Kind::Position: {
      const auto v = expect_vec2(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_position(*v); !ok) return ok;
      apply(t.position, *v);
      return {};
    }
    case ClipParam::Kind::AnchorPoint: {
      const auto v = expect_vec2(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_anchor_point(*v); !ok) return ok;
      apply(t.anchor_point, *v);
      return {};
    }
    case ClipParam::Kind::Scale: {
      const auto v = expect_scale(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_scale(v->x, v->y); !ok) return ok;
      apply(t.scale, *v);
      return {};
    }
    case ClipParam::Kind::Rotation: {
      const auto v = expect_scalar(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_rotation(*v); !ok) return ok;
      apply(t.rotation, *v);
      return {};
    }
    case ClipParam::Kind::Opacity: {
      const auto v = expect_scalar(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_opacity(*v); !ok) return ok;
      apply(t.opacity, *v);
      return {};
    }
    case ClipParam::Kind::Crop:
    case ClipParam::Kind::Speed:
    case ClipParam::Kind::Volume:
    case ClipParam::Kind::Pan:
    case ClipParam::Kind::Effect:
    case ClipParam::Kind::Shape:
    case ClipParam::Kind::Text:
    case ClipParam::Kind::Look:
    case ClipParam::Kind::Style: break;
  }
  return not_a_transform_property();
}

}  // namespace

std::expected<void, ModelError> validate_position(const Vec2& position) {
  if (!finite(position.x) || !finite(position.y)) return transform_error("non-finite component");
  return {};
}

std::expected<void, ModelError> validate_anchor_point(const Vec2& anchor) {
  if (!finite(anchor.x) || !finite(anchor.y)) return transform_error("non-finite anchor");
  return {};
}

std::expected<void, ModelError> validate_rotation(float degrees) {
  if (!finite(degrees)) return transform_error("non-finite component");
  return {};
}

std::expected<void, ModelError> validate_scale(float x, float y) {
  if (!finite(x) || !finite(y)) return transform_error("non-finite component");
  if (!(x > 0.0F) || !(y > 0.0F)) return transform_error("scale must be positive");
  return {};
}

std::expected<void, ModelError> validate_opacity(float opacity) {
  if (!finite(opacity)) return transform_error("non-finite component");
  if (!(opacity >= 0.0F && opacity <= 1.0F)) return transform_error("opacity must be in 0..=1");
  return {};
}

std::expected<void, ModelError> ClipTransform::validate() const {
  // A static transform reports a bad anchor as a plain non-finite component.
  for (float v : {position.x, position.y, anchor_point.x, anchor_point.y, scale.x, scale.y, rotation, opacity}) {
    if (!finite(v)) return transform_error("non-finite component");
  }
  if (auto ok = validate_scale(scale.x, scale.y); !ok) return ok;
  return validate_opacity(opacity);
}

std::string ClipTransform::debug() const {
  return fmt::format("ClipTransform {{ position: {}, anchor_point: {}, scale: {}, rotation: {}, opacity: {} }}",
                     models::debug(position), models::debug(anchor_point), models::debug(scale),
                     core::format_f32(rotation), core::format_f32(opacity));
}

std::expected<void, ModelError> validate_crop_rect(const CropRect& crop) {
  if (!finite(crop.x) || !finite(crop.y) || !finite(crop.w) || !finite(crop.h)) {
    return std::unexpected(ModelError::invalid_parameter("crop: non-finite component"));
  }
  if (!(crop.w >= kMinCropSize) || !(crop.h >= kMinCropSize)) {
    return std::unexpected(ModelError::invalid_parameter(
        fmt::format("crop: kept region must be at least {} per axis", core::format_f32(kMinCropSize))));
  }
  const float right = crop.x + crop.w;
  const float bottom = crop.y + crop.h;
  if (!(crop.x >= 0.0F) || !(crop.y >= 0.0F) || !(right <= 1.0F) || !(bottom <= 1.0F)) {
    return std::unexpected(ModelError::invalid_parameter("crop: kept region must lie inside the frame"));
  }
  return {};
}

ClipTransform AnimatedTransform::sample(std::int64_t tick) const { return sample_at(static_cast<double>(tick)); }

ClipTransform AnimatedTransform::sample_at(double tick) const {
  // fmax and fmin also turn a NaN into the bound.
  const Scale2 s = scale.sample_at(tick);
  const Scale2 kept{std::fmax(s.x, kMinSampledScale), std::fmax(s.y, kMinSampledScale)};
  const float o = std::fmin(std::fmax(opacity.sample_at(tick), 0.0F), 1.0F);
  return ClipTransform{position.sample_at(tick), anchor_point.sample_at(tick), kept, rotation.sample_at(tick), o};
}

void AnimatedTransform::set_constant(const ClipTransform& t) {
  position.set_constant(t.position);
  anchor_point.set_constant(t.anchor_point);
  scale.set_constant(t.scale);
  rotation.set_constant(t.rotation);
  opacity.set_constant(t.opacity);
}

void AnimatedTransform::compose_at(const ClipTransform& t, std::int64_t tick) {
  const auto write = [tick](auto& param, const auto& value) {
    if (param.is_constant()) {
      param.set_constant(value);
    } else {
      param.set_keyframe(tick, value, Easing::linear());
    }
  };
  write(position, t.position);
  write(anchor_point, t.anchor_point);
  write(scale, t.scale);
  write(rotation, t.rotation);
  write(opacity, t.opacity);
}

std::expected<void, ModelError> AnimatedTransform::set_param_constant(const ClipParam& param, const ParamValue& value) {
  return edit_property(*this, param, value, [](auto& property, const auto& v) { property.set_constant(v); });
}

std::expected<void, ModelError> AnimatedTransform::set_param_keyframe(const ClipParam& param, std::int64_t tick,
                                                                      const ParamValue& value, Easing easing) {
  if (auto ok = easing.validate(); !ok) return ok;
  return edit_property(*this, param, value,
                       [tick, easing](auto& property, const auto& v) { property.set_keyframe(tick, v, easing); });
}

std::expected<void, ModelError> AnimatedTransform::remove_param_keyframe(const ClipParam& param, std::int64_t tick) {
  bool removed = false;
  switch (param.kind()) {
    case ClipParam::Kind::Position: removed = position.remove_keyframe(tick); break;
    case ClipParam::Kind::AnchorPoint: removed = anchor_point.remove_keyframe(tick); break;
    case ClipParam::Kind::Scale: removed = scale.remove_keyframe(tick); break;
    case ClipParam::Kind::Rotation: removed = rotation.remove_keyframe(tick); break;
    case ClipParam::Kind::Opacity: removed = opacity.remove_keyframe(tick); break;
    case ClipParam::Kind::Crop:
    case ClipParam::Kind::Speed:
    case ClipParam::Kind::Volume:
    case ClipParam::Kind::Pan:
    case ClipParam::Kind::Effect:
    case ClipParam::Kind::Shape:
    case ClipParam::Kind::Text:
    case ClipParam::Kind::Look:
    case ClipParam::Kind::Style: return not_a_transform_property();
  }
  if (!removed) {
    return std::unexpected(
        ModelError::invalid_parameter(fmt::format("no {} keyframe at tick {}", param.debug(), tick)));
  }
  return {};
}

std::expected<void, ModelError> AnimatedTransform::shift_ticks(std::int64_t delta) {
  // Shift a copy so that an overflow in a later property leaves the earlier
  // ones where they were.
  AnimatedTransform shifted = *this;
  if (auto ok = shifted.position.shift_ticks(delta); !ok) return ok;
  if (auto ok = shifted.anchor_point.shift_ticks(delta); !ok) return ok;
  if (auto ok = shifted.scale.shift_ticks(delta); !ok) return ok;
  if (auto ok = shifted.rotation.shift_ticks(delta); !ok) return ok;
  if (auto ok = shifted.opacity.shift_ticks(delta); !ok) return ok;
  *this = std::move(shifted);
  return {};
}

std::string AnimatedTransform::debug() const {
  return fmt::format("AnimatedTransform {{ position: {}, anchor_point: {}, scale: {}, rotation: {}, opacity: {} }}",
                     position.debug(), anchor_point.debug(), scale.debug(), rotation.debug(), opacity.debug());
}

}  // namespace velmora::models
