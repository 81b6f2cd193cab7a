#pragma once
// A visual clip's colour look: manual adjustments, a blend mode, an optional
// catalogue filter and an optional LUT, with the catalogues of blend modes and
// filters. Writers validate a record before storing it.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"

namespace velmora::models {

// True when every keyframe tick of `p` moved by `delta` stays within i64.
template <AnimatableValue T>
[[nodiscard]] bool can_shift_ticks(const Param<T>& p, std::int64_t delta) {
  for (const Keyframe<T>& kf : p.keyframes()) {
    std::int64_t moved = 0;
    if (__builtin_add_overflow(kf.tick, delta, &moved)) return false;
  }
  return true;
}

// Moves the keyframes of all the parameters by `delta` ticks, or, when any
// tick would overflow, moves none of them.
template <AnimatableValue... T>
std::expected<void, ModelError> shift_ticks_together(std::int64_t delta, Param<T>&... params) {
  if (!(can_shift_ticks(params, delta) && ...)) return std::unexpected(ModelError::time_overflow());
  (static_cast<void>(params.shift_ticks(delta)), ...);
  return {};
}

// "{name} = {value} out of range [{min}, {max}]" for the first stored value
// that fails: a constant outside min..=max, or any value that is not finite.
// Keyframes may lie outside the range, as an easing preset's overshoot does.
// The shape check comes first.
std::expected<void, ModelError> validate_adjust_param(std::string_view name, const Param<float>& param, float min,
                                                      float max);
// The same check over [0, 1].
std::expected<void, ModelError> validate_unit_param(std::string_view name, const Param<float>& param);

// `value` kept to min..=max; NaN and the infinities count as 0, so a damaged
// value draws as neutral.
[[nodiscard]] float keep_within(float value, float min, float max);
// The value at a tick kept to min..=max, as it is drawn: keyframes may pass
// the range (an elastic or back-out preset) and so may the curve between them
// (an overshooting Bezier easing).
[[nodiscard]] float sample_within(const Param<float>& param, double tick, float min, float max);

// Manual colour sliders. 0 is every channel's neutral value; sharpness and
// vignette are one-directional (0..=1), the others signed (-1..=1).
struct ColorAdjustments {
  Param<float> brightness;
  Param<float> contrast;
  Param<float> saturation;
  Param<float> exposure;
  Param<float> temperature;
  Param<float> tint;  // green (negative) to magenta (positive)
  Param<float> hue;   // -1 and 1 rotate by -30 and +30 degrees
  Param<float> highlights;
  Param<float> shadows;
  Param<float> sharpness;  // sharpening only
  Param<float> vignette;   // darkening only

  // Channels in declaration order, with the first failure only.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // Nothing to apply: every channel a constant equal to 0 (-0 included).
  // A keyframed channel is never neutral, whatever its values.
  [[nodiscard]] bool is_neutral() const;
  // The channel an Adjust* address reaches, or nullptr for other addresses.
  [[nodiscard]] Param<float>* channel(LookParam param);
  [[nodiscard]] const Param<float>* channel(LookParam param) const;
  // Every channel at a tick, in declaration order, kept to its range.
  [[nodiscard]] std::array<float, 11> sample_at(double tick) const;
  // All channels or none.
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // "ColorAdjustments { brightness: Constant(0), ... }"
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const ColorAdjustments&, const ColorAdjustments&) = default;
};

// How a clip composites over the layers below it, in picker order.
enum class BlendMode : std::uint8_t {
  Normal,
  Darken,
  Multiply,
  ColorBurn,
  Lighten,
  Screen,
  ColorDodge,
  Add,
  Overlay,
  SoftLight,
  HardLight,
  Difference,
  Exclusion
};

// All 13 modes in index order.
std::span<const BlendMode> blend_modes();
// The stored form, e.g. "color_burn".
std::string_view blend_mode_id(BlendMode mode);
// The picker's form, e.g. "Color Burn".
std::string_view blend_mode_label(BlendMode mode);
// The variant name, e.g. "ColorBurn".
std::string_view debug_name(BlendMode mode);
// The mode whose id equals `id` byte for byte.
std::optional<BlendMode> blend_mode_from_id(std::string_view id);

struct FilterSpec {
  std::string_view id;
  std::string_view label;
};

// Every built-in filter, in picker order.
std::span<const FilterSpec> filter_specs();
// The entry whose id equals `id` byte for byte, or nullptr.
const FilterSpec* filter_spec(std::string_view id);

// A catalogue colour grade blended over the ungraded image.
struct Filter {
  std::string id;  // a filter catalogue id
  Param<float> intensity = Param<float>::constant(0.8F);  // 0 ungraded ..= 1 fully graded

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // The intensity at a tick, kept to 0..=1.
  [[nodiscard]] float intensity_at(double tick) const;
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // Filter { id: "vivid", intensity: Constant(0.8) }
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const Filter&, const Filter&) = default;
};

// A 3D lookup table (.cube) blended over the ungraded colour.
struct Lut {
  std::string path;  // kept as given; only a blank path is refused
  Param<float> intensity = Param<float>::constant(0.8F);

  [[nodiscard]] std::expected<void, ModelError> validate() const;
  // The intensity at a tick, kept to 0..=1.
  [[nodiscard]] float intensity_at(double tick) const;
  std::expected<void, ModelError> shift_ticks(std::int64_t delta);
  // Lut { path: "/looks/a.cube", intensity: Constant(0.8) }
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const Lut&, const Lut&) = default;
};

}  // namespace velmora::models
