#pragma once
// Layer styles drawn from a clip's rendered alpha: drop shadow, glow, outline
// and a background plate, each an optional block of animatable fields, and the
// edits of one field addressed by a StyleParam. Lengths are reference px.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {

// The strongest glow.
inline constexpr float kMaxGlowIntensity = 4.0F;

// Blocks have no defaults of their own: whoever adds one supplies every field.
// Validation holds constants to their ranges; keyframes need only be finite
// (an easing preset's overshoot passes the range), and the *_at samplers keep
// what is drawn in range.
struct LayerShadow {
  Param<Rgba> rgba;
  Param<Vec2> offset;  // x right, y down; finite
  Param<float> blur;   // finite, >= 0

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  [[nodiscard]] float blur_at(double tick) const;
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const LayerShadow&, const LayerShadow&) = default;
};

struct LayerGlow {
  Param<Rgba> rgba;
  Param<float> radius;     // finite, >= 0
  Param<float> intensity;  // strength multiplier, 0..=kMaxGlowIntensity

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  [[nodiscard]] float radius_at(double tick) const;
  [[nodiscard]] float intensity_at(double tick) const;
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const LayerGlow&, const LayerGlow&) = default;
};

struct LayerOutline {
  Param<Rgba> rgba;
  Param<float> width;  // finite, >= 0

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  [[nodiscard]] float width_at(double tick) const;
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const LayerOutline&, const LayerOutline&) = default;
};

struct LayerBackground {
  Param<Rgba> rgba;
  Param<float> padding;  // around the alpha bounds; finite, >= 0
  Param<float> radius;   // corner radius; finite, >= 0

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  [[nodiscard]] float padding_at(double tick) const;
  [[nodiscard]] float radius_at(double tick) const;
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const LayerBackground&, const LayerBackground&) = default;
};

struct LayerStyles {
  std::optional<LayerShadow> shadow;
  std::optional<LayerGlow> glow;
  std::optional<LayerOutline> outline;
  std::optional<LayerBackground> background;

  // Present blocks in declaration order; first failure only.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // Every field of every present block, or nothing.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // "LayerStyles { shadow: None, glow: Some(LayerGlow { ... }), ... }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const LayerStyles&, const LayerStyles&) = default;
};

// The addressed field; the address must be of the accessor's kind and its
// block present. The pointer is never null.
std::expected<Param<float>*, ModelError> style_scalar_mut(LayerStyles& styles, StyleParam param);
std::expected<Param<Rgba>*, ModelError> style_color_mut(LayerStyles& styles, StyleParam param);
std::expected<Param<Vec2>*, ModelError> style_vec2_mut(LayerStyles& styles, StyleParam param);

// A shadow offset value as the setters check it.
std::expected<void, ModelError> validate_style_offset(Vec2 value);

// The value's kind and range are checked before the block's presence. A
// refused edit changes nothing.
std::expected<void, ModelError> set_style_param_constant(LayerStyles& styles, StyleParam param,
                                                         const ParamValue& value);
// The easing is checked before anything else.
std::expected<void, ModelError> set_style_param_keyframe(LayerStyles& styles, StyleParam param, std::int64_t tick,
                                                         const ParamValue& value, Easing easing);
// Removing a scalar field's only keyframe leaves a constant of its value kept
// to the field's range.
std::expected<void, ModelError> remove_style_param_keyframe(LayerStyles& styles, StyleParam param, std::int64_t tick);

}  // namespace velmora::models
