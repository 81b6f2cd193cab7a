#pragma once
// Helpers the model's tests share: frame rates and tick limits, short ways to
// build times, ranges, keyframes and generators, and the text of a result.
// Test files bring them in with `using namespace model_test;`.

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/core/time.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/easing.hpp"
#include "velmora/models/error.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/param.hpp"
#include "velmora/testing/non_finite.hpp"

namespace velmora::models::model_test {

using velmora::test_support::kInf;
using velmora::test_support::kNaN;
inline constexpr double kNaN64 = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf64 = std::numeric_limits<double>::infinity();

inline constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

inline constexpr core::Rational k24{24, 1};
inline constexpr core::Rational k25{25, 1};
inline constexpr core::Rational k30{30, 1};

// The texts of the two range refusals the placement and split edits share.
inline const std::string kInvalidRange = "invalid time range (negative or zero duration where positive required)";
inline const std::string kOutOfBounds = "source range is outside the media bounds";

// A Bezier easing whose first control x is outside 0..=1.
inline const Easing kBadEasing = Easing::bezier(1.5F, 0.0F, 0.5F, 1.0F);

inline core::RationalTime at(std::int64_t value, core::Rational rate = k24) { return {value, rate}; }

inline core::TimeRange span(std::int64_t start, std::int64_t duration, core::Rational rate = k24) {
  return {{start, rate}, {duration, rate}};
}

template <typename T>
Keyframe<T> kf(std::int64_t tick, T value, Easing easing = Easing::linear(),
               std::optional<SpatialTangents> tangents = std::nullopt) {
  return {tick, value, easing, tangents};
}

// A parameter keyed linearly at each (tick, value); the float form takes a
// plain braced list.
template <typename T>
Param<T> keyed(std::vector<std::pair<std::int64_t, T>> points) {
  std::vector<Keyframe<T>> ks;
  for (const auto& [tick, v] : points) ks.push_back({tick, v, Easing::linear(), std::nullopt});
  return Param<T>::keyframed(std::move(ks));
}
inline Param<float> keyed(std::vector<std::pair<std::int64_t, float>> points) {
  return keyed<float>(std::move(points));
}

std::vector<std::int64_t> ticks_of(const auto& param) {
  std::vector<std::int64_t> out;
  for (const auto& k : param.keyframes()) out.push_back(k.tick);
  return out;
}

// "ok" when `result` succeeded, otherwise the text the user sees.
std::string message_of(const auto& result) { return result ? std::string("ok") : result.error().message(); }

// "" when `result` succeeded, otherwise the text the user sees.
std::string error_of(const auto& result) { return result ? std::string() : result.error().message(); }

// The value of a result that must succeed; a failure ends the test with its text.
template <typename T>
T must(std::expected<T, ModelError> r) {
  if (!r) throw std::runtime_error(r.error().message());
  return std::move(*r);
}

// The alternative a record holds; throws (never dereferences null) when it holds another.
template <typename V, typename H>
decltype(auto) as(H&& h) {
  return std::get<V>(std::forward<H>(h).value);
}

inline Generator shape_gen(Shape shape) { return Generator::Shape{.shape = std::move(shape)}; }

inline core::ShapePathPoint corner_point(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

inline Generator::Text& text_of(Clip& c) {
  return std::get<Generator::Text>(std::get<ClipSource::Generated>(c.content.value).generator.value);
}
inline const Generator::Text& text_of(const Clip& c) {
  return std::get<Generator::Text>(std::get<ClipSource::Generated>(c.content.value).generator.value);
}

}  // namespace velmora::models::model_test
