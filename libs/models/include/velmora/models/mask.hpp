#pragma once
// A shaped alpha mask on a visual clip, the catalogue of mask kinds, and the
// edits of one animatable mask parameter addressed by a LookParam.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {

enum class MaskKind : std::uint8_t { Linear, Mirror, Circle, Rectangle, Heart, Star };

// The stored and command form, e.g. "rectangle".
std::string_view mask_kind_id(MaskKind kind);
// The variant name, e.g. "Rectangle".
std::string_view debug_name(MaskKind kind);

struct MaskSpec {
  MaskKind kind;
  std::string_view label;
};

// Every mask kind, in picker order.
std::span<const MaskSpec> mask_specs();
// The entry whose kind's id equals `id` byte for byte, or nullptr.
const MaskSpec* mask_spec(std::string_view id);

// A mask's centre lies within ±kMaskCenterLimit per axis and its rotation
// within ±kMaskRotationLimit degrees.
inline constexpr float kMaskCenterLimit = 10.0F;
inline constexpr float kMaskRotationLimit = 3600.0F;
// The smallest size a sampled mask has per axis: a size curve overshooting
// below zero draws the mask vanishingly small, never mirrored.
inline constexpr float kMinSampledMaskSize = 0.000001F;

// Geometry is in fractions of the layer size per axis.
struct Mask {
  MaskKind kind;  // no default: every mask names its shape
  Param<float> feather;                                     // 0 hard ..= 1 fully feathered
  Param<Vec2> center = Param<Vec2>::constant({0.0F, 0.0F});  // offset from the layer centre, within ±10
  Param<Vec2> size = Param<Vec2>::constant({1.0F, 1.0F});    // above 0, no upper bound
  Param<float> rotation;                                    // degrees clockwise, within ±3600
  Param<float> roundness;                                   // Rectangle corners, 0 sharp ..= 1 round
  bool invert = false;                                      // keep the outside of the shape

  explicit Mask(MaskKind mask_kind) : kind(mask_kind) {}

  // Fields in declaration order, each by shape then values; first failure
  // only. Keyframes need only be finite: an easing preset's overshoot passes
  // the ranges, which hold for the constants and for what is sampled.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // The values at a tick, kept to their ranges (the size to at least
  // kMinSampledMaskSize per axis).
  [[nodiscard]] float feather_at(double tick) const;
  [[nodiscard]] Vec2 center_at(double tick) const;
  [[nodiscard]] Vec2 size_at(double tick) const;
  [[nodiscard]] float rotation_at(double tick) const;
  [[nodiscard]] float roundness_at(double tick) const;
  // All five parameters or none.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // "Mask { kind: Circle, feather: Constant(0), ..., invert: false }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const Mask&, const Mask&) = default;
};

// The feather, rotation or roundness parameter of the clip's mask.
// The pointer is never null.
std::expected<Param<float>*, ModelError> mask_scalar_mut(std::optional<Mask>& mask, LookParam param);

// A centre or size value as the setters check it.
std::expected<void, ModelError> validate_mask_vec2(LookParam param, Vec2 value);
// A feather, rotation or roundness value as the setters check it.
std::expected<void, ModelError> validate_mask_value(LookParam param, float value);

// The value's kind and range are checked before the mask's presence, so a bad
// value is reported even on a clip without a mask. A refused edit changes nothing.
std::expected<void, ModelError> set_mask_param_constant(std::optional<Mask>& mask, LookParam param,
                                                        const ParamValue& value);
// The easing is checked before anything else.
std::expected<void, ModelError> set_mask_param_keyframe(std::optional<Mask>& mask, LookParam param, std::int64_t tick,
                                                        const ParamValue& value, Easing easing);
// Removing the only keyframe leaves a constant of its value kept to the
// parameter's range (what was drawn there), so the mask stays valid.
std::expected<void, ModelError> remove_mask_param_keyframe(std::optional<Mask>& mask, LookParam param,
                                                           std::int64_t tick);

}  // namespace velmora::models
