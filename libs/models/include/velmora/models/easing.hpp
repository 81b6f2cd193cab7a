#pragma once
// The shape of the motion between two keyframes. Pure single-precision
// arithmetic; evaluation never allocates.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmora/models/error.hpp"

namespace velmora::models {

class Easing {
 public:
  enum class Kind : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Hold, Bezier };
  // x1, y1, x2, y2 of a cubic from (0, 0) to (1, 1); x is time, y is value.
  using Points = std::array<float, 4>;

  constexpr Easing() = default;  // Linear, the default easing of a keyframe

  static constexpr Easing linear() { return Easing(Kind::Linear); }
  static constexpr Easing ease_in() { return Easing(Kind::EaseIn); }
  static constexpr Easing ease_out() { return Easing(Kind::EaseOut); }
  static constexpr Easing ease_in_out() { return Easing(Kind::EaseInOut); }
  static constexpr Easing hold() { return Easing(Kind::Hold); }
  // Not checked here: a stored easing is checked by `validate`.
  static constexpr Easing bezier(float x1, float y1, float x2, float y2) { return bezier(Points{x1, y1, x2, y2}); }
  static constexpr Easing bezier(Points points) {
    Easing e(Kind::Bezier);
    e.points_ = points;
    return e;
  }

  [[nodiscard]] constexpr Kind kind() const { return kind_; }
  [[nodiscard]] constexpr bool is_bezier() const { return kind_ == Kind::Bezier; }
  // The control points of a Bezier; all zero for the other kinds.
  [[nodiscard]] constexpr const Points& points() const { return points_; }

  // The eased fraction at time fraction u. u is not clamped except by Bezier,
  // which is exactly 0 at u <= 0 and exactly 1 at u >= 1.
  [[nodiscard]] float apply(float u) const;

  // Only a Bezier can be invalid: non-finite numbers, or x outside 0..=1.
  [[nodiscard]] std::expected<void, ModelError> validate() const;

  // The easing that replays, over a whole segment, the part of this one between
  // time fractions `from` and `to`.
  [[nodiscard]] std::expected<Easing, ModelError> subsegment(float from, float to) const;

  // Area under the eased curve from 0 to x (x clamped to 0..=1; NaN counts as 0).
  [[nodiscard]] float integral_to(float x) const;

  // "snappy", "overshoot" or "anticipate"; exact and case-sensitive.
  static std::optional<Easing> from_preset_id(std::string_view id);
  // The preset this easing matches within 1e-4 per control value, if any.
  [[nodiscard]] std::optional<std::string_view> preset_id() const;

  // "Linear", "Bezier { points: [0.34, 1.56, 0.64, 1] }".
  [[nodiscard]] std::string debug() const;

  friend constexpr bool operator==(const Easing&, const Easing&) = default;

 private:
  constexpr explicit Easing(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::Linear;
  Points points_{};
};

// A named Bezier offered by the inspector and the graph editor.
struct EasingPreset {
  std::string_view id;
  std::string_view label;
  Easing::Points points;
};

// The named Bezier presets in display order: snappy, overshoot, anticipate.
std::span<const EasingPreset> easing_presets();

// The parameter s in [0, 1] at which the Bezier x-curve with control values
// 0, x1, x2, 1 reaches x: Newton's method, then bisection; bounded cost.
float cubic_parameter_for_x(float x, float x1, float x2);

}  // namespace velmora::models
