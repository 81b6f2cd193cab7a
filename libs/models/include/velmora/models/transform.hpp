#pragma once
// Where a visual clip sits on the canvas, how large, turned and opaque it is,
// and the region of its source frame it keeps.
//
// Canvas y points down. Positions are fractions of the canvas measured from its
// centre (x = 0.5 is the right edge); the anchor point is a fraction of the
// content's bounds ((0, 0) top-left, (1, 1) bottom-right) and is the point that
// lands on the position and about which the content scales and rotates. Scale
// multiplies the content fitted inside the canvas; rotation is in degrees,
// clockwise on screen; opacity runs from 0 to 1.

#include <cstdint>
#include <expected>
#include <string>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// A transform at one instant.
struct ClipTransform {
  Vec2 position{0.0F, 0.0F};
  Vec2 anchor_point{0.5F, 0.5F};
  Scale2 scale{1.0F, 1.0F};
  float rotation = 0.0F;  // any angle; never wrapped
  float opacity = 1.0F;

  // All eight numbers finite, then a positive scale, then opacity in 0..=1.
  [[nodiscard]] std::expected<void, ModelError> validate() const;

  // "ClipTransform { position: Vec2 { x: 0, y: 0 }, ..., opacity: 1 }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const ClipTransform&, const ClipTransform&) = default;
};

// Checks of single transform properties; failures are InvalidTransform.
std::expected<void, ModelError> validate_position(const Vec2& position);
std::expected<void, ModelError> validate_anchor_point(const Vec2& anchor);
std::expected<void, ModelError> validate_rotation(float degrees);
std::expected<void, ModelError> validate_scale(float x, float y);
std::expected<void, ModelError> validate_opacity(float opacity);

// The smallest scale a sampled transform has per axis: a curve overshooting
// below zero draws the clip vanishingly small, never mirrored.
inline constexpr float kMinSampledScale = 0.000001F;

// The smallest kept width and height of a crop, as a fraction of the frame.
inline constexpr float kMinCropSize = 0.01F;

// A crop keeps a region of at least kMinCropSize per axis lying inside the
// frame. Failures are InvalidParameter.
std::expected<void, ModelError> validate_crop_rect(const CropRect& crop);

// A clip's stored transform: every property animatable on its own, keyframe
// ticks counted from the clip's start.
struct AnimatedTransform {
  Param<Vec2> position = Param<Vec2>::constant(Vec2{0.0F, 0.0F});
  Param<Vec2> anchor_point = Param<Vec2>::constant(Vec2{0.5F, 0.5F});
  Param<Scale2> scale = Param<Scale2>::constant(Scale2{1.0F, 1.0F});
  Param<float> rotation = Param<float>::constant(0.0F);
  Param<float> opacity = Param<float>::constant(1.0F);

  // The transform at a tick, kept to what the setters accept: opacity in
  // 0..=1, each scale axis at least kMinSampledScale. The keyframes between
  // may lie outside (an elastic or back-out preset overshoots its end value).
  [[nodiscard]] ClipTransform sample(std::int64_t tick) const;
  [[nodiscard]] ClipTransform sample_at(double tick) const;

  // Every property becomes this constant; all keyframes are dropped.
  void set_constant(const ClipTransform& t);

  // Writes the values at one tick and keeps the animation: a constant property
  // takes the value, a keyframed one gets (or updates) a Linear keyframe there.
  // Not validated: the caller validates `t` first.
  void compose_at(const ClipTransform& t, std::int64_t tick);

  // Edits through a parameter address. Only the five transform addresses are
  // accepted; a refused edit changes nothing.
  std::expected<void, ModelError> set_param_constant(const ClipParam& param, const ParamValue& value);
  std::expected<void, ModelError> set_param_keyframe(const ClipParam& param, std::int64_t tick, const ParamValue& value,
                                                     Easing easing);
  std::expected<void, ModelError> remove_param_keyframe(const ClipParam& param, std::int64_t tick);

  // Moves every keyframe of every property by delta ticks. On overflow nothing
  // moves at all.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);

  // "AnimatedTransform { position: Constant(Vec2 { x: 0, y: 0 }), ... }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const AnimatedTransform&, const AnimatedTransform&) = default;
};

}  // namespace velmora::models
