#pragma once
// Built-in image effects on a visual clip's layer: the read-only catalogue and
// the per-clip instance holding the parameter values the user has set. A
// parameter with no stored value takes its catalogue default.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/clip_param.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

enum class EffectParamKind : std::uint8_t { Scalar, Vec2, Color };

// "Scalar", "Vec2", "Color".
std::string_view debug_name(EffectParamKind kind);

struct EffectParamSpec {
  std::string_view key;    // unique within its entry; the instance's map key
  std::string_view label;
  EffectParamKind kind = EffectParamKind::Scalar;
  float default_value = 0.0F;  // Scalar only
  Vec2 default_vec2{};         // Vec2 only
  Rgba default_color{};        // Color only
  // Inclusive range of a Scalar and of each Vec2 component; unused by Color.
  float min = 0.0F;
  float max = 0.0F;
};

struct EffectSpec {
  std::string_view id;
  std::string_view label;
  // A parameter's position here is the index every setter addresses it by.
  std::span<const EffectParamSpec> params;

  // The index of the parameter with this key, compared byte for byte.
  [[nodiscard]] std::optional<std::size_t> param_index(std::string_view key) const;
};

// Every built-in effect, in the order lists show them.
std::span<const EffectSpec> effect_specs();

// The entry whose id equals `id` byte for byte, or nullptr.
const EffectSpec* effect_spec(std::string_view id);

// Ordered by key, so that validation, serialisation and every walk over the
// stored values are the same for equal instances.
template <typename T>
using EffectParamMap = std::map<std::string, Param<T>, std::less<>>;

// One effect of a clip's stack. Keyframe ticks are clip-relative.
struct EffectInstance {
  std::string effect_id;
  EffectParamMap<float> params;       // Scalar parameters
  EffectParamMap<Rgba> color_params;  // Color parameters
  EffectParamMap<Vec2> vec2_params;   // Vec2 parameters

  // An instance of `effect_id` storing no values. The id is not checked here.
  static EffectInstance make(std::string effect_id);

  // The catalogue entry, or "unknown effect '{}'".
  [[nodiscard]] std::expected<const EffectSpec*, ModelError> catalog_entry() const;

  // The value at a fractional tick: the stored one, else the catalogue default.
  // Nothing for an unknown effect, an unknown key, or a key of another kind.
  // Allocation-free.
  [[nodiscard]] std::optional<float> sample_param(std::string_view key, double tick) const;
  [[nodiscard]] std::optional<Vec2> sample_vec2_param(std::string_view key, double tick) const;
  [[nodiscard]] std::optional<Rgba> sample_color_param(std::string_view key, double tick) const;

  // Typed setters of the parameter at `index`. Checked in this order: known
  // effect, index, kind, range, then (keyframe setters) easing. A constant
  // replaces any keyframes. A refused edit changes nothing.
  std::expected<void, ModelError> set_param_constant(std::uint64_t index, float value);
  std::expected<void, ModelError> set_param_keyframe(std::uint64_t index, std::int64_t tick, float value,
                                                     Easing easing);
  std::expected<void, ModelError> set_vec2_param_constant(std::uint64_t index, Vec2 value);
  std::expected<void, ModelError> set_vec2_param_keyframe(std::uint64_t index, std::int64_t tick, Vec2 value,
                                                          Easing easing);
  std::expected<void, ModelError> set_color_param_constant(std::uint64_t index, Rgba value);
  std::expected<void, ModelError> set_color_param_keyframe(std::uint64_t index, std::int64_t tick, Rgba value,
                                                           Easing easing);

  // The setters behind a ClipParam effect address: the value's kind must be the
  // parameter's ("expected a scalar value", ...), then the typed setter runs.
  std::expected<void, ModelError> set_param_value_constant(std::uint64_t index, const ParamValue& value);
  std::expected<void, ModelError> set_param_value_keyframe(std::uint64_t index, std::int64_t tick,
                                                           const ParamValue& value, Easing easing);

  // Removes the keyframe at `tick`; the last one removed leaves a constant.
  std::expected<void, ModelError> remove_param_keyframe(std::uint64_t index, std::int64_t tick);

  // Moves every keyframe of every stored parameter by delta ticks. On overflow
  // nothing moves at all.
  std::expected<void, ModelError> shift_param_ticks(std::int64_t delta);

  // The first fault, walking params, color_params, vec2_params, each in key
  // order: unknown effect, unknown key, wrong map, malformed keyframes, range.
  [[nodiscard]] std::expected<void, ModelError> validate() const;

  friend bool operator==(const EffectInstance&, const EffectInstance&) = default;
};

}  // namespace velmora::models
