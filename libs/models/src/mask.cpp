#include "velmora/models/mask.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "velmora/core/format.hpp"
#include "velmora/models/look.hpp"

namespace velmora::models {

namespace {

using core::format_f32;

struct KindRow {
  std::string_view id;
  std::string_view name;
};

constexpr std::array<KindRow, 6> kKindRows{{
    {"linear", "Linear"},
    {"mirror", "Mirror"},
    {"circle", "Circle"},
    {"rectangle", "Rectangle"},
    {"heart", "Heart"},
    {"star", "Star"},
}};

constexpr std::array<MaskSpec, 6> kMaskSpecs{{
    {MaskKind::Linear, "Linear"},
    {MaskKind::Mirror, "Mirror"},
    {MaskKind::Circle, "Circle"},
    {MaskKind::Rectangle, "Rectangle"},
    {MaskKind::Heart, "Heart"},
    {MaskKind::Star, "Star"},
}};

const KindRow& kind_row(MaskKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kKindRows.size() ? kKindRows[i] : kKindRows[0];
}

ModelError invalid_mask(std::string message) { return ModelError::invalid_parameter(std::move(message)); }

bool center_ok(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kMaskCenterLimit &&
         std::fabs(v.y) <= kMaskCenterLimit;
}
bool size_ok(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x > 0.0F && v.y > 0.0F; }
bool rotation_ok(float v) { return std::isfinite(v) && std::fabs(v) <= kMaskRotationLimit; }
bool unit_ok(float v) { return std::isfinite(v) && v >= 0.0F && v <= 1.0F; }

Vec2 keep_center(Vec2 v) {
  return {keep_within(v.x, -kMaskCenterLimit, kMaskCenterLimit), keep_within(v.y, -kMaskCenterLimit, kMaskCenterLimit)};
}
// No upper bound: the largest float stands in for it.
Vec2 keep_size(Vec2 v) {
  constexpr float kMax = std::numeric_limits<float>::max();
  return {keep_within(v.x, kMinSampledMaskSize, kMax), keep_within(v.y, kMinSampledMaskSize, kMax)};
}
float keep_rotation(float v) { return keep_within(v, -kMaskRotationLimit, kMaskRotationLimit); }

std::expected<void, ModelError> check_center(Vec2 v) {
  if (center_ok(v)) return {};
  return std::unexpected(invalid_mask(
      fmt::format("mask center = [{}, {}] must be finite and within ±10", format_f32(v.x), format_f32(v.y))));
}

std::expected<void, ModelError> check_size(Vec2 v) {
  if (size_ok(v)) return {};
  return std::unexpected(
      invalid_mask(fmt::format("mask size = [{}, {}] must be finite and > 0", format_f32(v.x), format_f32(v.y))));
}

std::expected<void, ModelError> check_rotation(float v) {
  if (rotation_ok(v)) return {};
  return std::unexpected(
      invalid_mask(fmt::format("mask rotation = {} must be finite and within ±3600", format_f32(v))));
}

template <AnimatableValue T, typename Check>
std::expected<void, ModelError> shape_then_values(const Param<T>& p, Check&& check) {
  if (auto ok = p.validate_shape(); !ok) return ok;
  return p.for_each_value_past_range(check);
}

bool is_scalar_mask_param(LookParam p) {
  return p == LookParam::MaskFeather || p == LookParam::MaskRotation || p == LookParam::MaskRoundness;
}

bool is_vec2_mask_param(LookParam p) { return p == LookParam::MaskCenter || p == LookParam::MaskSize; }

ModelError not_a_mask_property(LookParam p) {
  return invalid_mask(fmt::format("look parameter {} is not a mask property", debug_name(p)));
}

ModelError no_mask() { return invalid_mask("clip has no mask"); }

// Kind, range and presence checks shared by the constant and keyframe
// setters; `write` changes the addressed parameter once they all pass.
template <typename Write>
std::expected<void, ModelError> set_mask_param(std::optional<Mask>& mask, LookParam param, const ParamValue& value,
                                               Write&& write) {
  if (is_scalar_mask_param(param)) {
    const auto v = expect_scalar(value);
    if (!v) return std::unexpected(v.error());
    if (auto ok = validate_mask_value(param, *v); !ok) return ok;
    auto target = mask_scalar_mut(mask, param);
    if (!target) return std::unexpected(target.error());
    write(**target, *v);
    return {};
  }
  if (is_vec2_mask_param(param)) {
    const auto v = expect_vec2(value);
    if (!v) return std::unexpected(v.error());
    if (auto ok = validate_mask_vec2(param, *v); !ok) return ok;
    if (!mask) return std::unexpected(no_mask());
    write(param == LookParam::MaskCenter ? mask->center : mask->size, *v);
    return {};
  }
  return std::unexpected(not_a_mask_property(param));
}

}  // namespace

std::string_view mask_kind_id(MaskKind kind) { return kind_row(kind).id; }
std::string_view debug_name(MaskKind kind) { return kind_row(kind).name; }

std::span<const MaskSpec> mask_specs() { return kMaskSpecs; }

const MaskSpec* mask_spec(std::string_view id) {
  const auto it = std::ranges::find_if(kMaskSpecs, [&](const MaskSpec& s) { return mask_kind_id(s.kind) == id; });
  return it == kMaskSpecs.end() ? nullptr : &*it;
}

std::expected<void, ModelError> Mask::validate() const {
  if (auto ok = validate_unit_param("mask feather", feather); !ok) return ok;
  if (auto ok = shape_then_values(center, check_center); !ok) return ok;
  if (auto ok = shape_then_values(size, check_size); !ok) return ok;
  if (auto ok = shape_then_values(rotation, check_rotation); !ok) return ok;
  return validate_unit_param("mask roundness", roundness);
}

float Mask::feather_at(double tick) const { return sample_within(feather, tick, 0.0F, 1.0F); }
Vec2 Mask::center_at(double tick) const { return keep_center(center.sample_at(tick)); }
Vec2 Mask::size_at(double tick) const { return keep_size(size.sample_at(tick)); }
float Mask::rotation_at(double tick) const { return keep_rotation(rotation.sample_at(tick)); }
float Mask::roundness_at(double tick) const { return sample_within(roundness, tick, 0.0F, 1.0F); }

std::expected<void, ModelError> Mask::shift_ticks(std::int64_t delta) {
  return shift_ticks_together(delta, feather, center, size, rotation, roundness);
}

std::string Mask::debug() const {
  return fmt::format("Mask {{ kind: {}, feather: {}, center: {}, size: {}, rotation: {}, roundness: {}, invert: {} }}",
                     debug_name(kind), feather.debug(), center.debug(), size.debug(), rotation.debug(),
                     roundness.debug(), invert);
}

std::expected<Param<float>*, ModelError> mask_scalar_mut(std::optional<Mask>& mask, LookParam param) {
  if (!mask) return std::unexpected(no_mask());
  switch (param) {
    case LookParam::MaskFeather: return &mask->feather;
    case LookParam::MaskRotation: return &mask->rotation;
    case LookParam::MaskRoundness: return &mask->roundness;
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
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow: break;
  }
  return std::unexpected(
      invalid_mask(fmt::format("look parameter {} is not a scalar mask property", debug_name(param))));
}

std::expected<void, ModelError> validate_mask_vec2(LookParam param, Vec2 value) {
  switch (param) {
    case LookParam::MaskCenter: return check_center(value);
    case LookParam::MaskSize: return check_size(value);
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
    case LookParam::MaskFeather:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow: break;
  }
  return std::unexpected(invalid_mask(fmt::format("look parameter {} is not a vec2", debug_name(param))));
}

std::expected<void, ModelError> validate_mask_value(LookParam param, float value) {
  bool ok = false;
  switch (param) {
    case LookParam::MaskFeather:
    case LookParam::MaskRoundness: ok = unit_ok(value); break;
    case LookParam::MaskRotation: ok = rotation_ok(value); break;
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
    case LookParam::MaskCenter:
    case LookParam::MaskSize:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow:
      return std::unexpected(invalid_mask(fmt::format("look parameter {} is not a scalar", debug_name(param))));
  }
  if (ok) return {};
  return std::unexpected(
      invalid_mask(fmt::format("look parameter {} = {} is out of range", debug_name(param), format_f32(value))));
}

std::expected<void, ModelError> set_mask_param_constant(std::optional<Mask>& mask, LookParam param,
                                                        const ParamValue& value) {
  return set_mask_param(mask, param, value, [](auto& target, auto v) { target.set_constant(v); });
}

std::expected<void, ModelError> set_mask_param_keyframe(std::optional<Mask>& mask, LookParam param, std::int64_t tick,
                                                        const ParamValue& value, Easing easing) {
  if (auto ok = easing.validate(); !ok) return ok;
  return set_mask_param(mask, param, value, [&](auto& target, auto v) { target.set_keyframe(tick, v, easing); });
}

std::expected<void, ModelError> remove_mask_param_keyframe(std::optional<Mask>& mask, LookParam param,
                                                           std::int64_t tick) {
  bool removed = false;
  if (is_scalar_mask_param(param)) {
    auto target = mask_scalar_mut(mask, param);
    if (!target) return std::unexpected(target.error());
    removed = (*target)->remove_keyframe(tick, [param](float v) {
      return param == LookParam::MaskRotation ? keep_rotation(v) : keep_within(v, 0.0F, 1.0F);
    });
  } else if (is_vec2_mask_param(param)) {
    if (!mask) return std::unexpected(no_mask());
    removed = (param == LookParam::MaskCenter ? mask->center : mask->size).remove_keyframe(tick, [param](Vec2 v) {
      return param == LookParam::MaskCenter ? keep_center(v) : keep_size(v);
    });
  } else {
    return std::unexpected(not_a_mask_property(param));
  }
  if (removed) return {};
  return std::unexpected(invalid_mask(fmt::format("no {} keyframe at tick {}", debug_name(param), tick)));
}

}  // namespace velmora::models
