#pragma once
// The JSON form of animatable parameters, shared by every record that holds
// one.
//
//   constant   the bare value of its kind (below)
//   keyframed  {"kf": [keyframe, ...]}
//   keyframe   {"t": tick, "v": value, "e": easing, "s": tangents}, "e" left
//              out when linear, "s" when absent; read also as [t, v],
//              [t, v, e] or [t, v, e, s]
//   tangents   {"o": [x, y], "i": [x, y]}, each left out when (0, 0); read
//              also as [], [o] or [o, i]
//
// Value forms: f32 a number; Vec2 [x, y]; Rgba [r, g, b, a] of integers
// 0..=255; Scale2 one number when x == y, else [x, y]; CropRect
// {"x", "y", "w", "h"} (read also as [x, y, w, h]).
//
// Reading rebuilds the values as the file gives them: keyframe order, empty
// lists, value ranges and easing limits are the model's validators' business
// (sampling copes with any list). A number beyond the f32 range is refused
// rather than read as an infinity that no writer could store again.
// Writing a non-finite number fails through the writer's status.

#include <fmt/format.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/easing_json.hpp"
#include "velmora/core/json.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// The one message of a parameter that fits neither form; the reason each form
// failed is dropped.
inline constexpr std::string_view kParamMismatch = "data did not match any variant of untagged enum Param";

// A JSON array of exactly N elements, each through `read`. Failures:
// "invalid type: {}, expected an array of length N", "invalid length {},
// expected an array of length N", then the first element's own message.
template <std::size_t N, typename Read>
auto read_array(const core::json::Value& v, Read&& read)
    -> core::json::Result<std::array<typename std::invoke_result_t<Read&, const core::json::Value&>::value_type, N>> {
  using T = typename std::invoke_result_t<Read&, const core::json::Value&>::value_type;
  const auto expected = [] { return fmt::format("an array of length {}", N); };
  if (!v.is_array()) return std::unexpected(core::json::invalid_type(v, expected()));
  const core::json::Array& a = v.as_array();
  if (a.size() != N) return std::unexpected(core::json::invalid_length(a.size(), expected()).at(v));
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    auto r = read(a[i]);
    if (!r) return std::unexpected(std::move(r.error()));
    out[i] = std::move(*r);
  }
  return out;
}

// ---- Values ----

void write_vec2(core::json::Writer& w, const Vec2& v);
void write_rgba(core::json::Writer& w, const Rgba& c);
void write_scale2(core::json::Writer& w, const Scale2& s);
void write_crop_rect(core::json::Writer& w, const CropRect& c);

core::json::Result<Vec2> read_vec2(const core::json::Value& v);
// Channels are u8: "invalid value: integer `256`, expected u8".
core::json::Result<Rgba> read_rgba(const core::json::Value& v);
// A number for both axes, or [x, y]; anything else "invalid type: {},
// expected a number or an array of length 2".
core::json::Result<Scale2> read_scale2(const core::json::Value& v);
// "struct CropRect", all four members required.
core::json::Result<CropRect> read_crop_rect(const core::json::Value& v);

// The value form of each kind, chosen by type.
inline void write_param_value(core::json::Writer& w, float f) { w.f32_value(f); }
inline void write_param_value(core::json::Writer& w, const Vec2& v) { write_vec2(w, v); }
inline void write_param_value(core::json::Writer& w, const Rgba& c) { write_rgba(w, c); }
inline void write_param_value(core::json::Writer& w, const Scale2& s) { write_scale2(w, s); }
inline void write_param_value(core::json::Writer& w, const CropRect& c) { write_crop_rect(w, c); }

template <AnimatableValue T>
core::json::Result<T> read_param_value(const core::json::Value& v) {
  if constexpr (std::same_as<T, float>) return core::json::read_f32(v);
  if constexpr (std::same_as<T, Vec2>) return read_vec2(v);
  if constexpr (std::same_as<T, Rgba>) return read_rgba(v);
  if constexpr (std::same_as<T, Scale2>) return read_scale2(v);
  if constexpr (std::same_as<T, CropRect>) return read_crop_rect(v);
}

// ---- Keyframes ----

void write_tangents(core::json::Writer& w, const SpatialTangents& s);
// "struct SpatialTangents"; {} and [] are present tangents of (0, 0).
core::json::Result<SpatialTangents> read_tangents(const core::json::Value& v);

template <AnimatableValue T>
void write_keyframe(core::json::Writer& w, const Keyframe<T>& kf);
// "struct Keyframe": "t" and "v" required, "e" linear when absent (null
// refused), "s" none when absent or null.
template <AnimatableValue T>
core::json::Result<Keyframe<T>> read_keyframe(const core::json::Value& v);

// ---- Parameters ----

template <AnimatableValue T>
void write_param(core::json::Writer& w, const Param<T>& p);
// The keyframed form first (an object whose "kf" reads as a keyframe list),
// then the constant form; otherwise kParamMismatch.
template <AnimatableValue T>
core::json::Result<Param<T>> read_param(const core::json::Value& v);

// True when `p` is the constant `value` by floating-point comparison, so -0
// matches 0 and NaN matches nothing. Writers leave such defaults out.
bool is_constant(const Param<float>& p, float value);
bool is_constant(const Param<Vec2>& p, Vec2 value);

// The member `key` holding `p`, unless `p` is the constant `value`.
void write_param_unless(core::json::Writer& w, std::string_view key, const Param<float>& p, float value);
void write_param_unless(core::json::Writer& w, std::string_view key, const Param<Vec2>& p, Vec2 value);

#define VELMORA_PARAM_JSON_EXTERN(T)                                                          \
  extern template void write_keyframe<T>(core::json::Writer&, const Keyframe<T>&);            \
  extern template core::json::Result<Keyframe<T>> read_keyframe<T>(const core::json::Value&); \
  extern template void write_param<T>(core::json::Writer&, const Param<T>&);                  \
  extern template core::json::Result<Param<T>> read_param<T>(const core::json::Value&);
VELMORA_PARAM_JSON_EXTERN(float)
VELMORA_PARAM_JSON_EXTERN(Vec2)
VELMORA_PARAM_JSON_EXTERN(Rgba)
VELMORA_PARAM_JSON_EXTERN(Scale2)
VELMORA_PARAM_JSON_EXTERN(CropRect)
#undef VELMORA_PARAM_JSON_EXTERN

}  // namespace velmora::models
