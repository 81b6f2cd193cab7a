#include "velmora/models/effects.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

using core::format_f32;

constexpr EffectParamSpec effect_scalar_param(std::string_view key, std::string_view label, float def, float min,
                                              float max) {
  return {key, label, EffectParamKind::Scalar, def, {}, {}, min, max};
}
constexpr EffectParamSpec vec2_param(std::string_view key, std::string_view label, Vec2 def, float min, float max) {
  return {key, label, EffectParamKind::Vec2, 0.0F, def, {}, min, max};
}
constexpr EffectParamSpec color_param(std::string_view key, std::string_view label, Rgba def) {
  return {key, label, EffectParamKind::Color, 0.0F, {}, def, 0.0F, 0.0F};
}

constexpr std::array kGaussianBlur{effect_scalar_param("radius", "Radius", 4.0F, 0.0F, 64.0F)};
constexpr std::array kVignette{effect_scalar_param("amount", "Amount", 0.6F, 0.0F, 1.0F)};
constexpr std::array kSharpen{effect_scalar_param("amount", "Amount", 0.5F, 0.0F, 3.0F)};
constexpr std::array kPixelate{effect_scalar_param("size", "Cell Size", 8.0F, 1.0F, 256.0F)};
constexpr std::array kGlitch{effect_scalar_param("amount", "Amount", 0.5F, 0.0F, 1.0F),
                             effect_scalar_param("seed", "Seed", 0.0F, 0.0F, 1000.0F)};
constexpr std::array kChromaticAberration{effect_scalar_param("amount", "Amount", 0.4F, 0.0F, 1.0F)};
constexpr std::array kGrain{effect_scalar_param("amount", "Amount", 0.3F, 0.0F, 1.0F),
                            effect_scalar_param("seed", "Seed", 0.0F, 0.0F, 1000.0F)};
constexpr std::array kGlow{effect_scalar_param("threshold", "Threshold", 0.7F, 0.0F, 1.0F),
                           effect_scalar_param("intensity", "Intensity", 0.8F, 0.0F, 4.0F)};
constexpr std::array kZoomBlur{effect_scalar_param("amount", "Amount", 0.5F, 0.0F, 1.0F)};
constexpr std::array kMirror{effect_scalar_param("mode", "Mode", 0.0F, 0.0F, 3.0F)};
constexpr std::array kColorOverlay{color_param("color", "Color", Rgba{255, 0, 0, 255}),
                                   vec2_param("offset", "Offset", Vec2{0.0F, 0.0F}, -1.0F, 1.0F),
                                   effect_scalar_param("amount", "Amount", 0.5F, 0.0F, 1.0F)};
constexpr std::array kDuotone{color_param("shadow_color", "Shadow", Rgba{20, 16, 60, 255}),
                              color_param("highlight_color", "Highlight", Rgba{255, 220, 160, 255}),
                              effect_scalar_param("intensity", "Intensity", 1.0F, 0.0F, 1.0F)};

constexpr std::array<EffectSpec, 12> kEffectCatalogue{{
    {"gaussian_blur", "Gaussian Blur", kGaussianBlur},
    {"vignette", "Vignette", kVignette},
    {"sharpen", "Sharpen", kSharpen},
    {"pixelate", "Pixelate", kPixelate},
    {"glitch", "Glitch", kGlitch},
    {"chromatic_aberration", "Chromatic Aberration", kChromaticAberration},
    {"grain", "Film Grain", kGrain},
    {"glow", "Glow", kGlow},
    {"zoom_blur", "Zoom Blur", kZoomBlur},
    {"mirror", "Mirror", kMirror},
    {"color_overlay", "Color Overlay", kColorOverlay},
    {"duotone", "Duotone", kDuotone},
}};

// What ties a value type to its kind, its map and its catalogue default.
template <typename T>
struct Slot;
template <>
struct Slot<float> {
  static constexpr EffectParamKind kind = EffectParamKind::Scalar;
  static constexpr std::string_view map_name = "params";
  template <typename I>
  static auto& of(I& e) {
    return e.params;
  }
  static float default_of(const EffectParamSpec& p) { return p.default_value; }
};
template <>
struct Slot<Vec2> {
  static constexpr EffectParamKind kind = EffectParamKind::Vec2;
  static constexpr std::string_view map_name = "vec2_params";
  template <typename I>
  static auto& of(I& e) {
    return e.vec2_params;
  }
  static Vec2 default_of(const EffectParamSpec& p) { return p.default_vec2; }
};
template <>
struct Slot<Rgba> {
  static constexpr EffectParamKind kind = EffectParamKind::Color;
  static constexpr std::string_view map_name = "color_params";
  template <typename I>
  static auto& of(I& e) {
    return e.color_params;
  }
  static Rgba default_of(const EffectParamSpec& p) { return p.default_color; }
};

// Calls f with the value type of a parameter kind.
template <typename F>
decltype(auto) visit_kind(EffectParamKind kind, F&& f) {
  switch (kind) {
    case EffectParamKind::Scalar: return std::forward<F>(f)(std::type_identity<float>{});
    case EffectParamKind::Vec2: return std::forward<F>(f)(std::type_identity<Vec2>{});
    case EffectParamKind::Color: break;
  }
  return std::forward<F>(f)(std::type_identity<Rgba>{});
}

ModelError unknown_effect(std::string_view id) {
  return ModelError::invalid_parameter(fmt::format("unknown effect '{}'", id));
}

bool in_range(const EffectParamSpec& p, float v) { return std::isfinite(v) && v >= p.min && v <= p.max; }

std::expected<void, ModelError> check_range(const EffectParamSpec& p, float v) {
  if (in_range(p, v)) return {};
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("{} = {} out of range [{}, {}]", p.key, format_f32(v), format_f32(p.min), format_f32(p.max))));
}

std::expected<void, ModelError> check_range(const EffectParamSpec& p, Vec2 v) {
  const std::array<float, 2> components{v.x, v.y};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!in_range(p, components[i])) {
      return std::unexpected(
          ModelError::invalid_parameter(fmt::format("{}[{}] = {} out of range [{}, {}]", p.key, i,
                                                    format_f32(components[i]), format_f32(p.min), format_f32(p.max))));
    }
  }
  return {};
}

// Any colour is valid.
std::expected<void, ModelError> check_range(const EffectParamSpec& /*p*/, Rgba /*v*/) { return {}; }

// The parameter at `index` of the instance's entry.
std::expected<const EffectParamSpec*, ModelError> param_at(std::string_view effect_id, std::uint64_t index) {
  const EffectSpec* entry = effect_spec(effect_id);
  if (entry == nullptr) return std::unexpected(unknown_effect(effect_id));
  if (index >= entry->params.size()) {
    return std::unexpected(
        ModelError::invalid_parameter(fmt::format("effect '{}' has no parameter at index {}", effect_id, index)));
  }
  return &entry->params[static_cast<std::size_t>(index)];
}

// Known effect, index, kind, then range; the parameter on success.
template <typename T>
std::expected<const EffectParamSpec*, ModelError> checked_param(const EffectInstance& e, std::uint64_t index,
                                                                const T& value) {
  auto p = param_at(e.effect_id, index);
  if (!p) return p;
  const EffectParamSpec& entry = **p;
  if (entry.kind != Slot<T>::kind) {
    return std::unexpected(ModelError::invalid_parameter(fmt::format(
        "effect parameter '{}' is {}, expected {}", entry.key, debug_name(entry.kind), debug_name(Slot<T>::kind))));
  }
  if (auto ok = check_range(entry, value); !ok) return std::unexpected(ok.error());
  return p;
}

template <typename T>
std::expected<void, ModelError> set_constant(EffectInstance& e, std::uint64_t index, const T& value) {
  auto p = checked_param(e, index, value);
  if (!p) return std::unexpected(p.error());
  auto& map = Slot<T>::of(e);
  const std::string_view key = (*p)->key;
  if (auto it = map.find(key); it != map.end()) {
    it->second.set_constant(value);
  } else {
    map.emplace(std::string(key), Param<T>::constant(value));
  }
  return {};
}

template <typename T>
std::expected<void, ModelError> set_keyframe(EffectInstance& e, std::uint64_t index, std::int64_t tick, const T& value,
                                             Easing easing) {
  auto p = checked_param(e, index, value);
  if (!p) return std::unexpected(p.error());
  if (auto ok = easing.validate(); !ok) return ok;
  auto& map = Slot<T>::of(e);
  auto it = map.find((*p)->key);
  if (it == map.end()) {
    it = map.emplace(std::string((*p)->key), Param<T>::constant(Slot<T>::default_of(**p))).first;
  }
  it->second.set_keyframe(tick, value, easing);
  return {};
}

template <typename T>
std::optional<T> sample(const EffectInstance& e, std::string_view key, double tick) {
  const EffectSpec* entry = effect_spec(e.effect_id);
  if (entry == nullptr) return std::nullopt;
  const std::optional<std::size_t> i = entry->param_index(key);
  if (!i) return std::nullopt;
  const EffectParamSpec& p = entry->params[*i];
  if (p.kind != Slot<T>::kind) return std::nullopt;
  const auto& map = Slot<T>::of(e);
  if (const auto it = map.find(key); it != map.end()) return it->second.sample_at(tick);
  return Slot<T>::default_of(p);
}

template <typename T>
std::expected<void, ModelError> validate_map(const EffectSpec& entry, const EffectParamMap<T>& map) {
  for (const auto& [key, param] : map) {
    const std::optional<std::size_t> i = entry.param_index(key);
    if (!i) {
      return std::unexpected(
          ModelError::invalid_parameter(fmt::format("effect '{}' has no parameter '{}'", entry.id, key)));
    }
    const EffectParamSpec& p = entry.params[*i];
    if (p.kind != Slot<T>::kind) {
      return std::unexpected(ModelError::invalid_parameter(
          fmt::format("effect parameter '{}' is {}, not stored in {}", key, debug_name(p.kind), Slot<T>::map_name)));
    }
    if (auto ok = param.validate_shape(); !ok) return ok;
    if constexpr (!std::is_same_v<T, Rgba>) {
      if (auto ok = param.for_each_value([&](const T& v) { return check_range(p, v); }); !ok) return ok;
    }
  }
  return {};
}

template <typename T>
bool shift_fits(const EffectParamMap<T>& map, std::int64_t delta) {
  for (const auto& entry : map) {
    for (const Keyframe<T>& kf : entry.second.keyframes()) {
      std::int64_t moved = 0;
      if (__builtin_add_overflow(kf.tick, delta, &moved)) return false;
    }
  }
  return true;
}

template <typename T>
void shift_all_params(EffectParamMap<T>& map, std::int64_t delta) {
  // Cannot fail: shift_fits has checked every tick.
  for (auto& entry : map) static_cast<void>(entry.second.shift_ticks(delta));
}

}  // namespace

std::string_view debug_name(EffectParamKind kind) {
  switch (kind) {
    case EffectParamKind::Scalar: return "Scalar";
    case EffectParamKind::Vec2: return "Vec2";
    case EffectParamKind::Color: break;
  }
  return "Color";
}

std::optional<std::size_t> EffectSpec::param_index(std::string_view key) const {
  const auto it = std::ranges::find(params, key, &EffectParamSpec::key);
  if (it == params.end()) return std::nullopt;
  return static_cast<std::size_t>(it - params.begin());
}

std::span<const EffectSpec> effect_specs() { return kEffectCatalogue; }

const EffectSpec* effect_spec(std::string_view id) {
  const auto it = std::ranges::find(kEffectCatalogue, id, &EffectSpec::id);
  return it == kEffectCatalogue.end() ? nullptr : &*it;
}

EffectInstance EffectInstance::make(std::string effect_id) { return EffectInstance{std::move(effect_id), {}, {}, {}}; }

std::expected<const EffectSpec*, ModelError> EffectInstance::catalog_entry() const {
  const EffectSpec* s = effect_spec(effect_id);
  if (s == nullptr) return std::unexpected(unknown_effect(effect_id));
  return s;
}

std::optional<float> EffectInstance::sample_param(std::string_view key, double tick) const {
  return sample<float>(*this, key, tick);
}
std::optional<Vec2> EffectInstance::sample_vec2_param(std::string_view key, double tick) const {
  return sample<Vec2>(*this, key, tick);
}
std::optional<Rgba> EffectInstance::sample_color_param(std::string_view key, double tick) const {
  return sample<Rgba>(*this, key, tick);
}

std::expected<void, ModelError> EffectInstance::set_param_constant(std::uint64_t index, float value) {
  return set_constant(*this, index, value);
}
std::expected<void, ModelError> EffectInstance::set_param_keyframe(std::uint64_t index, std::int64_t tick, float value,
                                                                   Easing easing) {
  return set_keyframe(*this, index, tick, value, easing);
}
std::expected<void, ModelError> EffectInstance::set_vec2_param_constant(std::uint64_t index, Vec2 value) {
  return set_constant(*this, index, value);
}
std::expected<void, ModelError> EffectInstance::set_vec2_param_keyframe(std::uint64_t index, std::int64_t tick,
                                                                        Vec2 value, Easing easing) {
  return set_keyframe(*this, index, tick, value, easing);
}
std::expected<void, ModelError> EffectInstance::set_color_param_constant(std::uint64_t index, Rgba value) {
  return set_constant(*this, index, value);
}
std::expected<void, ModelError> EffectInstance::set_color_param_keyframe(std::uint64_t index, std::int64_t tick,
                                                                         Rgba value, Easing easing) {
  return set_keyframe(*this, index, tick, value, easing);
}

namespace {
// The value as the type of `kind`, or the refusal naming what the parameter needs.
template <typename T>
std::expected<T, ModelError> value_as(const ParamValue& v) {
  if constexpr (std::is_same_v<T, float>) {
    return expect_scalar(v);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return expect_vec2(v);
  } else {
    return expect_color(v);
  }
}
}  // namespace

std::expected<void, ModelError> EffectInstance::set_param_value_constant(std::uint64_t index, const ParamValue& value) {
  auto p = param_at(effect_id, index);
  if (!p) return std::unexpected(p.error());
  return visit_kind((*p)->kind, [&]<typename T>(std::type_identity<T>) -> std::expected<void, ModelError> {
    auto v = value_as<T>(value);
    if (!v) return std::unexpected(v.error());
    return set_constant(*this, index, *v);
  });
}

std::expected<void, ModelError> EffectInstance::set_param_value_keyframe(std::uint64_t index, std::int64_t tick,
                                                                         const ParamValue& value, Easing easing) {
  auto p = param_at(effect_id, index);
  if (!p) return std::unexpected(p.error());
  return visit_kind((*p)->kind, [&]<typename T>(std::type_identity<T>) -> std::expected<void, ModelError> {
    auto v = value_as<T>(value);
    if (!v) return std::unexpected(v.error());
    return set_keyframe(*this, index, tick, *v, easing);
  });
}

std::expected<void, ModelError> EffectInstance::remove_param_keyframe(std::uint64_t index, std::int64_t tick) {
  auto p = param_at(effect_id, index);
  if (!p) return std::unexpected(p.error());
  const std::string_view key = (*p)->key;
  const bool removed = visit_kind((*p)->kind, [&]<typename T>(std::type_identity<T>) {
    auto& map = Slot<T>::of(*this);
    const auto it = map.find(key);
    return it != map.end() && it->second.remove_keyframe(tick);
  });
  if (removed) return {};
  return std::unexpected(
      ModelError::invalid_parameter(fmt::format("no keyframe at tick {} on {}.{}", tick, effect_id, key)));
}

std::expected<void, ModelError> EffectInstance::shift_param_ticks(std::int64_t delta) {
  if (!shift_fits(params, delta) || !shift_fits(color_params, delta) || !shift_fits(vec2_params, delta)) {
    return std::unexpected(ModelError::time_overflow());
  }
  shift_all_params(params, delta);
  shift_all_params(color_params, delta);
  shift_all_params(vec2_params, delta);
  return {};
}

std::expected<void, ModelError> EffectInstance::validate() const {
  const EffectSpec* s = effect_spec(effect_id);
  if (s == nullptr) return std::unexpected(unknown_effect(effect_id));
  if (auto ok = validate_map(*s, params); !ok) return ok;
  if (auto ok = validate_map(*s, color_params); !ok) return ok;
  return validate_map(*s, vec2_params);
}

}  // namespace velmora::models
