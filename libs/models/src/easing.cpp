#include "velmora/models/easing.hpp"

#include <fmt/format.h>

#include <cmath>

#include "velmora/core/format.hpp"

namespace velmora::models {
namespace {

constexpr float kEpsilon = 1.1920929e-7F;  // 2^-23
constexpr float kThird = 1.0F / 3.0F;
constexpr float kTwoThirds = 2.0F / 3.0F;

constexpr std::array<EasingPreset, 3> kPresets{{
    {"snappy", "Snappy", {0.0F, 0.0F, 0.2F, 1.0F}},
    {"overshoot", "Overshoot", {0.34F, 1.56F, 0.64F, 1.0F}},
    {"anticipate", "Anticipate", {0.36F, 0.0F, 0.66F, -0.56F}},
}};

// One axis of the cubic with control values 0, p1, p2, 1, in Horner form.
struct Cubic {
  float a;
  float b;
  float c;

  static Cubic from(float p1, float p2) {
    const float c = 3.0F * p1;
    const float b = 3.0F * (p2 - p1) - 3.0F * p1;
    const float a = 1.0F - c - b;
    return {a, b, c};
  }
  [[nodiscard]] float at(float s) const { return ((a * s + b) * s + c) * s; }
  [[nodiscard]] float slope(float s) const { return (3.0F * a * s + 2.0F * b) * s + c; }
};

float bezier_y(const Easing::Points& p, float u) {
  if (u <= 0.0F) return 0.0F;
  if (u >= 1.0F) return 1.0F;
  const float s = cubic_parameter_for_x(u, p[0], p[2]);
  return Cubic::from(p[1], p[3]).at(s);
}

// The four control values of a cubic in one dimension.
using Controls = std::array<float, 4>;

float mix(float a, float b, float t) { return (b - a) * t + a; }

// De Casteljau: the part [t, 1] of the curve.
Controls right_part(const Controls& p, float t) {
  const float p01 = mix(p[0], p[1], t);
  const float p12 = mix(p[1], p[2], t);
  const float p23 = mix(p[2], p[3], t);
  const float p012 = mix(p01, p12, t);
  const float p123 = mix(p12, p23, t);
  return {mix(p012, p123, t), p123, p23, p[3]};
}

// De Casteljau: the part [0, t] of the curve.
Controls left_part(const Controls& p, float t) {
  const float p01 = mix(p[0], p[1], t);
  const float p12 = mix(p[1], p[2], t);
  const float p23 = mix(p[2], p[3], t);
  const float p012 = mix(p01, p12, t);
  const float p123 = mix(p12, p23, t);
  return {p[0], p01, p012, mix(p012, p123, t)};
}

float clamp01(float v) {
  if (!(v > 0.0F)) return 0.0F;  // NaN lands here too
  return v < 1.0F ? v : 1.0F;
}

ModelError invalid_easing(std::string_view text) { return ModelError::invalid_parameter(std::string(text)); }

}  // namespace

float cubic_parameter_for_x(float x, float x1, float x2) {
  if (x <= 0.0F) return 0.0F;
  if (x >= 1.0F) return 1.0F;
  const Cubic curve = Cubic::from(x1, x2);

  float s = x;
  for (int i = 0; i < 8; ++i) {
    const float err = curve.at(s) - x;
    if (std::fabs(err) < 1e-7F && s >= 0.0F && s <= 1.0F) return s;
    const float d = curve.slope(s);
    if (std::fabs(d) < 1e-6F) break;
    s = s - err / d;
    if (s < 0.0F || s > 1.0F) break;
  }

  float lo = 0.0F;
  float hi = 1.0F;
  for (int i = 0; i < 32; ++i) {
    const float mid = (lo + hi) * 0.5F;
    const float at = curve.at(mid);
    if (std::fabs(at - x) < 1e-7F) return mid;
    if (at < x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) * 0.5F;
}

float Easing::apply(float u) const {
  switch (kind_) {
    case Kind::Linear: return u;
    case Kind::EaseIn: return u * u;
    case Kind::EaseOut: return (2.0F - u) * u;
    case Kind::EaseInOut: return (u * u) * (3.0F - 2.0F * u);
    case Kind::Hold: return u < 1.0F ? 0.0F : 1.0F;
    case Kind::Bezier: return bezier_y(points_, u);
  }
  return u;
}

std::expected<void, ModelError> Easing::validate() const {
  if (kind_ != Kind::Bezier) return {};
  for (float v : points_) {
    if (!std::isfinite(v)) return std::unexpected(invalid_easing("bezier easing has non-finite control point"));
  }
  const auto in_unit = [](float v) { return v >= 0.0F && v <= 1.0F; };
  if (!in_unit(points_[0]) || !in_unit(points_[2])) {
    return std::unexpected(invalid_easing("bezier easing x control points must be in 0..=1"));
  }
  return {};
}

std::expected<Easing, ModelError> Easing::subsegment(float from, float to) const {
  const bool ok =
      std::isfinite(from) && std::isfinite(to) && from >= 0.0F && from < 1.0F && to > from && to >= 0.0F && to <= 1.0F;
  if (!ok) return std::unexpected(invalid_easing("easing subsegment must satisfy 0 <= from < to <= 1"));
  if (from == 0.0F && to == 1.0F) return *this;

  Points p{};
  switch (kind_) {
    case Kind::Linear:
    case Kind::Hold: return *this;
    case Kind::EaseIn: p = {kThird, 0.0F, kTwoThirds, kThird}; break;
    case Kind::EaseOut: p = {kThird, kTwoThirds, kTwoThirds, 1.0F}; break;
    case Kind::EaseInOut: p = {kThird, 0.0F, kTwoThirds, 1.0F}; break;
    case Kind::Bezier:
      // Non-finite control points would only carry NaN into the result.
      for (float v : points_) {
        if (!std::isfinite(v)) return std::unexpected(invalid_easing("bezier easing has non-finite control point"));
      }
      p = points_;
      break;
  }

  const float s0 = cubic_parameter_for_x(from, p[0], p[2]);
  const float s1 = cubic_parameter_for_x(to, p[0], p[2]);
  // s0 below 1 always in exact arithmetic; guard the degenerate rounding case
  // so that it ends in "no time span" rather than a division by zero.
  const float rest = 1.0F - s0;
  const float a = rest > 0.0F ? clamp01((s1 - s0) / rest) : 0.0F;

  const Controls xs = left_part(right_part({0.0F, p[0], p[2], 1.0F}, s0), a);
  const Controls ys = left_part(right_part({0.0F, p[1], p[3], 1.0F}, s0), a);

  const float dx = xs[3] - xs[0];
  if (!(dx > kEpsilon)) return std::unexpected(invalid_easing("easing subsegment has no time span"));
  const float dy = ys[3] - ys[0];
  if (std::fabs(dy) <= kEpsilon) {
    if (std::fabs(apply((from + to) * 0.5F) - ys[0]) <= kEpsilon) return Easing::linear();
    return std::unexpected(invalid_easing("easing subsegment with equal endpoints is not representable"));
  }
  return Easing::bezier(clamp01((xs[1] - xs[0]) / dx), (ys[1] - ys[0]) / dy, clamp01((xs[2] - xs[0]) / dx),
                        (ys[2] - ys[0]) / dy);
}

float Easing::integral_to(float x) const {
  x = clamp01(x);
  switch (kind_) {
    case Kind::Linear: return 0.5F * x * x;
    case Kind::EaseIn: return x * x * x / 3.0F;
    case Kind::EaseOut: return x * x - x * x * x / 3.0F;
    case Kind::EaseInOut: return x * x * x - 0.5F * (x * x * x * x);
    case Kind::Hold: return 0.0F;
    case Kind::Bezier: break;
  }
  // Composite Simpson's rule over 32 intervals; the term at t = 0 is zero.
  const float h = x * 0.03125F;
  if (h == 0.0F) return 0.0F;
  float sum = bezier_y(points_, x);
  for (int i = 1; i < 32; ++i) {
    const float w = (i % 2 == 1) ? 4.0F : 2.0F;
    sum = sum + w * bezier_y(points_, static_cast<float>(i) * h);
  }
  return h * sum / 3.0F;
}

std::optional<Easing> Easing::from_preset_id(std::string_view id) {
  for (const EasingPreset& preset : kPresets) {
    if (preset.id == id) return Easing::bezier(preset.points);
  }
  return std::nullopt;
}

std::optional<std::string_view> Easing::preset_id() const {
  if (kind_ != Kind::Bezier) return std::nullopt;
  constexpr float kTolerance = 1e-4F;
  for (const EasingPreset& preset : kPresets) {
    bool near = true;
    for (std::size_t i = 0; i < 4; ++i) near = near && std::fabs(points_[i] - preset.points[i]) < kTolerance;
    if (near) return preset.id;
  }
  return std::nullopt;
}

std::string Easing::debug() const {
  switch (kind_) {
    case Kind::Linear: return "Linear";
    case Kind::EaseIn: return "EaseIn";
    case Kind::EaseOut: return "EaseOut";
    case Kind::EaseInOut: return "EaseInOut";
    case Kind::Hold: return "Hold";
    case Kind::Bezier: break;
  }
  return fmt::format("Bezier {{ points: [{}, {}, {}, {}] }}", core::format_f32(points_[0]),
                     core::format_f32(points_[1]), core::format_f32(points_[2]), core::format_f32(points_[3]));
}

std::span<const EasingPreset> easing_presets() { return kPresets; }

}  // namespace velmora::models
