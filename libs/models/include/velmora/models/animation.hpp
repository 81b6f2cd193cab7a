#pragma once
// Built-in clip animations: entrance, exit and whole-clip presets, the clip's
// choice of one, and the window an entrance or exit plays in.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "velmora/core/time.hpp"
#include "velmora/models/error.hpp"

namespace velmora::models {

// The clip slot an animation fits.
enum class AnimationKind : std::uint8_t { In, Out, Combo };

std::string_view debug_name(AnimationKind kind);

struct AnimationSpec {
  std::string_view id;
  std::string_view label;  // labels repeat between entries; ids do not
  AnimationKind kind;
  bool supports_speed;
  bool supports_intensity;
  bool supports_stagger;
  bool text_only;  // played per character by the text renderer
};

// A clip's chosen animation preset and its tuning.
struct AnimationRef {
  std::string id;
  float speed = 1.0F;      // greater is faster
  float intensity = 1.0F;  // strength of the motion
  float stagger = 1.0F;    // spacing of the characters' starts (text presets)

  // Checks the settings `entry` supports and forces the others to 1. The id is
  // kept as it is; it is not compared with the entry's.
  [[nodiscard]] std::expected<AnimationRef, ModelError> normalized_for(const AnimationSpec& entry) const&;
  [[nodiscard]] std::expected<AnimationRef, ModelError> normalized_for(const AnimationSpec& entry) &&;

  // AnimationRef { id: "fade_in", speed: 1, intensity: 0.5, stagger: 1 }
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const AnimationRef&, const AnimationRef&) = default;
};

// Every built-in animation, in the order lists show them.
std::span<const AnimationSpec> animation_specs();

// The first entry whose id equals `id` byte for byte, or nullptr.
const AnimationSpec* animation_spec(std::string_view id);

// Ticks an entrance or exit animation plays over for a clip of `duration`
// ticks at `rate`: half a second rounded up, but no more than half the clip,
// and at least 1.
std::int64_t look_animation_window_ticks(std::int64_t duration, core::Rational rate);

}  // namespace velmora::models
