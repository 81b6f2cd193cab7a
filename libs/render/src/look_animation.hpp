#pragma once
// The entrance, exit and loop presets of a clip played at one tick: whole-layer
// presets change the clip's sampled transform, per-character text presets
// become a TextAnimation for the text renderer.
//
// An entrance plays over the first L ticks and an exit over the last L, with
// L the clip's animation window (half a second, at most half the clip) divided
// by the slot's speed; a loop repeats every second divided by its speed. A set
// loop slot silences the entrance and exit.

#include <cstdint>
#include <optional>
#include <string_view>

#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/transform.hpp"
#include "velmora/render/scene.hpp"

namespace velmora::render::animation {

// One slot's whole-layer contribution: a vertical offset in fractions of the
// canvas (x stays 0), a scale factor, a rotation in degrees and an opacity factor.
struct AnimationDelta {
  Vec2 offset;
  float scale = 1.0F;
  float rotation = 0.0F;
  float opacity = 1.0F;

  // The delta at intensity k: 0 is no motion, 1 the preset, 2 twice it. k is
  // limited to 0..2 and a NaN counts as 0.
  [[nodiscard]] AnimationDelta with_intensity(float k) const;

  friend bool operator==(const AnimationDelta&, const AnimationDelta&) = default;
};

// Raw preset deltas. Entrance and exit take the eased progress F (0..1), the
// loop its phase x (0..1). Ids a slot does not know give the neutral delta.
AnimationDelta entrance_delta(std::string_view id, float f);
AnimationDelta exit_delta(std::string_view id, float f);
AnimationDelta combo_delta(std::string_view id, float x);

// Ticks an entrance or exit of `speed` lasts on a clip of `dur` ticks (at
// least 1) whose animation window is `window` ticks; speeds below 0.25 (and
// NaN) count as 0.25.
std::int64_t slot_length_ticks(std::int64_t dur, std::int64_t window, float speed);

// Ticks of one loop of `speed` at the timeline `rate`.
std::int64_t combo_period_ticks(core::Rational rate, float speed);

// The clip's transform after its whole-layer animations at clip-relative
// `tick` (and the same instant as a fractional tick). Text presets are left
// to text_animation_at.
models::ClipTransform apply_look_animations(const models::Clip& clip, const models::ClipTransform& sampled,
                                            std::int64_t tick, core::Rational rate, double tick_f);

// The per-character animation a text layer of this clip plays at the tick,
// if any.
std::optional<TextAnimation> text_animation_at(const models::Clip& clip, std::int64_t tick, core::Rational rate,
                                               double tick_f);

}  // namespace velmora::render::animation
