#pragma once
// Keyframes of an animatable parameter and the interpolation of each value type.

#include <concepts>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// The value types a parameter may animate.
template <typename T>
concept AnimatableValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Rgba> ||
                          std::same_as<T, Scale2> || std::same_as<T, CropRect>;

// Bezier handles of a motion path, relative to their own keyframe's value.
struct SpatialTangents {
  Vec2 out_t;  // shapes the segment leaving this keyframe
  Vec2 in_t;   // shapes the segment arriving at this keyframe

  // Each component finite with magnitude at most 4, checked out_t.x, out_t.y,
  // in_t.x, in_t.y; the first failure is reported.
  [[nodiscard]] std::expected<void, ModelError> validate() const;
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const SpatialTangents&, const SpatialTangents&) = default;
};

template <AnimatableValue T>
struct Keyframe {
  std::int64_t tick = 0;
  T value{};
  Easing easing{};  // shapes the segment from this keyframe to the next
  std::optional<SpatialTangents> tangents;

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Interpolation between two values at fraction u, multiply then add, in f32.
template <AnimatableValue T>
struct Lerp;

template <>
struct Lerp<float> {
  static float lerp(float a, float b, float u) { return (b - a) * u + a; }
};

template <>
struct Lerp<Vec2> {
  static Vec2 lerp(const Vec2& a, const Vec2& b, float u) {
    return {Lerp<float>::lerp(a.x, b.x, u), Lerp<float>::lerp(a.y, b.y, u)};
  }
};

template <>
struct Lerp<Scale2> {
  static Scale2 lerp(const Scale2& a, const Scale2& b, float u) {
    return {Lerp<float>::lerp(a.x, b.x, u), Lerp<float>::lerp(a.y, b.y, u)};
  }
};

template <>
struct Lerp<CropRect> {
  static CropRect lerp(const CropRect& a, const CropRect& b, float u) {
    return {Lerp<float>::lerp(a.x, b.x, u), Lerp<float>::lerp(a.y, b.y, u), Lerp<float>::lerp(a.w, b.w, u),
            Lerp<float>::lerp(a.h, b.h, u)};
  }
};

// Channels round half away from zero and saturate at 0 and 255 (an
// overshooting easing); a NaN fraction gives 0.
template <>
struct Lerp<Rgba> {
  static Rgba lerp(const Rgba& a, const Rgba& b, float u);
};

// The value of a segment at eased fraction u. Only Vec2 looks beyond the two
// values: its spatial tangents make a curved, constant-speed path.
template <AnimatableValue T>
struct SegmentSample {
  static T segment_sample(const Keyframe<T>& left, const Keyframe<T>& right, float u) {
    return Lerp<T>::lerp(left.value, right.value, u);
  }
};

template <>
struct SegmentSample<Vec2> {
  static Vec2 segment_sample(const Keyframe<Vec2>& left, const Keyframe<Vec2>& right, float u);
};

// The cubic Bezier through p0..p3 at parameter s, summed h^3 p0 + 3h^2 s p1 +
// 3h s^2 p2 + s^3 p3 with h = 1 - s.
Vec2 cubic_point(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float s);

}  // namespace velmora::models
