#include "velmora/models/styles.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "velmora/core/format.hpp"
#include "velmora/models/look.hpp"

namespace velmora::models {

namespace {

using core::format_f32;

ModelError invalid_style(std::string message) { return ModelError::invalid_parameter(std::move(message)); }

bool non_negative_ok(float v) { return std::isfinite(v) && v >= 0.0F; }
bool intensity_ok(float v) { return std::isfinite(v) && v >= 0.0F && v <= kMaxGlowIntensity; }

// No upper bound: the largest float stands in for it.
float keep_length(float v) { return keep_within(v, 0.0F, std::numeric_limits<float>::max()); }
float keep_intensity(float v) { return keep_within(v, 0.0F, kMaxGlowIntensity); }
bool finite_ok(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::expected<void, ModelError> validate_finite_vec2_param(std::string_view label, const Param<Vec2>& p) {
  return p.for_each_value([&](Vec2 v) -> std::expected<void, ModelError> {
    if (finite_ok(v)) return {};
    return std::unexpected(
        invalid_style(fmt::format("{} = [{}, {}] must be finite", label, format_f32(v.x), format_f32(v.y))));
  });
}

std::expected<void, ModelError> validate_non_negative_param(std::string_view label, const Param<float>& p) {
  return p.for_each_value_past_range([&](float v) -> std::expected<void, ModelError> {
    if (non_negative_ok(v)) return {};
    return std::unexpected(invalid_style(fmt::format("{} = {} must be finite and >= 0", label, format_f32(v))));
  });
}

std::expected<void, ModelError> validate_intensity_param(std::string_view label, const Param<float>& p) {
  return p.for_each_value_past_range([&](float v) -> std::expected<void, ModelError> {
    if (intensity_ok(v)) return {};
    return std::unexpected(invalid_style(fmt::format("{} = {} out of range [0, 4]", label, format_f32(v))));
  });
}

// Each step is a shape check or a value check; the first failure wins.
template <typename... Steps>
std::expected<void, ModelError> first_failure(Steps&&... steps) {
  std::expected<void, ModelError> result;
  static_cast<void>(((result = steps(), result.has_value()) && ...));
  return result;
}

enum class Block : std::uint8_t { Shadow, Glow, Outline, Background };

Block block_of(StyleParam p) {
  switch (p) {
    case StyleParam::ShadowColor:
    case StyleParam::ShadowOffset:
    case StyleParam::ShadowBlur: return Block::Shadow;
    case StyleParam::GlowColor:
    case StyleParam::GlowRadius:
    case StyleParam::GlowIntensity: return Block::Glow;
    case StyleParam::OutlineColor:
    case StyleParam::OutlineWidth: return Block::Outline;
    case StyleParam::BackgroundColor:
    case StyleParam::BackgroundPadding:
    case StyleParam::BackgroundRadius: return Block::Background;
  }
  return Block::Shadow;
}

// The block's name in messages.
std::string_view block_name(Block b) {
  switch (b) {
    case Block::Shadow: return "shadow";
    case Block::Glow: return "glow";
    case Block::Outline: return "outline";
    case Block::Background: return "background";
  }
  return "shadow";
}

bool block_present(const LayerStyles& s, Block b) {
  switch (b) {
    case Block::Shadow: return s.shadow.has_value();
    case Block::Glow: return s.glow.has_value();
    case Block::Outline: return s.outline.has_value();
    case Block::Background: return s.background.has_value();
  }
  return false;
}

// Kind first, then the block; the caller then picks the field.
std::expected<void, ModelError> check_access(const LayerStyles& s, StyleParam p, ValueKind kind,
                                             std::string_view kind_word) {
  if (value_kind(p) != kind) {
    return std::unexpected(invalid_style(fmt::format("style parameter {} is not a {}", debug_name(p), kind_word)));
  }
  if (const Block b = block_of(p); !block_present(s, b)) {
    return std::unexpected(invalid_style(fmt::format("clip has no {} layer style", block_name(b))));
  }
  return {};
}

bool scalar_value_ok(StyleParam p, float v) {
  return p == StyleParam::GlowIntensity ? intensity_ok(v) : non_negative_ok(v);
}

template <typename T>
std::string some(const std::optional<T>& block) {
  return block ? fmt::format("Some({})", block->debug()) : std::string("None");
}

// Kind, range and access checks shared by the constant and keyframe setters;
// `write` changes the addressed field once they all pass.
template <typename Write>
std::expected<void, ModelError> set_style_param(LayerStyles& styles, StyleParam param, const ParamValue& value,
                                                Write&& write) {
  switch (value_kind(param)) {
    case ValueKind::Scalar: {
      const auto v = expect_scalar(value);
      if (!v) return std::unexpected(v.error());
      if (!scalar_value_ok(param, *v)) {
        return std::unexpected(
            invalid_style(fmt::format("style parameter {} = {} is out of range", debug_name(param), format_f32(*v))));
      }
      auto target = style_scalar_mut(styles, param);
      if (!target) return std::unexpected(target.error());
      write(**target, *v);
      return {};
    }
    case ValueKind::Color: {
      const auto v = expect_color(value);
      if (!v) return std::unexpected(v.error());
      auto target = style_color_mut(styles, param);
      if (!target) return std::unexpected(target.error());
      write(**target, *v);
      return {};
    }
    case ValueKind::Vec2: {
      const auto v = expect_vec2(value);
      if (!v) return std::unexpected(v.error());
      if (auto ok = validate_style_offset(*v); !ok) return ok;
      auto target = style_vec2_mut(styles, param);
      if (!target) return std::unexpected(target.error());
      write(**target, *v);
      return {};
    }
    case ValueKind::Rect: break;  // no style field holds a rectangle
  }
  return std::unexpected(wrong_value_kind(value_kind(param)));
}

}  // namespace

std::expected<void, ModelError> LayerShadow::validate() const {
  return first_failure([&] { return rgba.validate_shape(); }, [&] { return offset.validate_shape(); },
                       [&] { return validate_finite_vec2_param("layer shadow offset", offset); },
                       [&] { return blur.validate_shape(); },
                       [&] { return validate_non_negative_param("layer shadow blur", blur); });
}

std::expected<void, ModelError> LayerGlow::validate() const {
  return first_failure([&] { return rgba.validate_shape(); }, [&] { return radius.validate_shape(); },
                       [&] { return validate_non_negative_param("layer glow radius", radius); },
                       [&] { return intensity.validate_shape(); },
                       [&] { return validate_intensity_param("layer glow intensity", intensity); });
}

std::expected<void, ModelError> LayerOutline::validate() const {
  return first_failure([&] { return rgba.validate_shape(); }, [&] { return width.validate_shape(); },
                       [&] { return validate_non_negative_param("layer outline width", width); });
}

std::expected<void, ModelError> LayerBackground::validate() const {
  return first_failure([&] { return rgba.validate_shape(); }, [&] { return padding.validate_shape(); },
                       [&] { return validate_non_negative_param("layer background padding", padding); },
                       [&] { return radius.validate_shape(); },
                       [&] { return validate_non_negative_param("layer background radius", radius); });
}

float LayerShadow::blur_at(double tick) const { return keep_length(blur.sample_at(tick)); }
float LayerGlow::radius_at(double tick) const { return keep_length(radius.sample_at(tick)); }
float LayerGlow::intensity_at(double tick) const { return keep_intensity(intensity.sample_at(tick)); }
float LayerOutline::width_at(double tick) const { return keep_length(width.sample_at(tick)); }
float LayerBackground::padding_at(double tick) const { return keep_length(padding.sample_at(tick)); }
float LayerBackground::radius_at(double tick) const { return keep_length(radius.sample_at(tick)); }

std::string LayerShadow::debug() const {
  return fmt::format("LayerShadow {{ rgba: {}, offset: {}, blur: {} }}", rgba.debug(), offset.debug(), blur.debug());
}

std::string LayerGlow::debug() const {
  return fmt::format("LayerGlow {{ rgba: {}, radius: {}, intensity: {} }}", rgba.debug(), radius.debug(),
                     intensity.debug());
}

std::string LayerOutline::debug() const {
  return fmt::format("LayerOutline {{ rgba: {}, width: {} }}", rgba.debug(), width.debug());
}

std::string LayerBackground::debug() const {
  return fmt::format("LayerBackground {{ rgba: {}, padding: {}, radius: {} }}", rgba.debug(), padding.debug(),
                     radius.debug());
}

std::expected<void, ModelError> LayerStyles::validate() const {
  return first_failure([&] { return shadow ? shadow->validate() : std::expected<void, ModelError>(); },
                       [&] { return glow ? glow->validate() : std::expected<void, ModelError>(); },
                       [&] { return outline ? outline->validate() : std::expected<void, ModelError>(); },
                       [&] { return background ? background->validate() : std::expected<void, ModelError>(); });
}

std::expected<void, ModelError> LayerStyles::shift_ticks(std::int64_t delta) {
  // Shifted on a copy so that an overflow in a later block leaves every
  // earlier one where it was.
  LayerStyles moved = *this;
  auto ok = first_failure(
      [&] {
        return moved.shadow ? shift_ticks_together(delta, moved.shadow->rgba, moved.shadow->offset, moved.shadow->blur)
                            : std::expected<void, ModelError>();
      },
      [&] {
        return moved.glow ? shift_ticks_together(delta, moved.glow->rgba, moved.glow->radius, moved.glow->intensity)
                          : std::expected<void, ModelError>();
      },
      [&] {
        return moved.outline ? shift_ticks_together(delta, moved.outline->rgba, moved.outline->width)
                             : std::expected<void, ModelError>();
      },
      [&] {
        return moved.background ? shift_ticks_together(delta, moved.background->rgba, moved.background->padding,
                                                       moved.background->radius)
                                : std::expected<void, ModelError>();
      });
  if (!ok) return ok;
  *this = std::move(moved);
  return {};
}

std::string LayerStyles::debug() const {
  return fmt::format("LayerStyles {{ shadow: {}, glow: {}, outline: {}, background: {} }}", some(shadow), some(glow),
                     some(outline), some(background));
}

std::expected<Param<float>*, ModelError> style_scalar_mut(LayerStyles& styles, StyleParam param) {
  if (auto ok = check_access(styles, param, ValueKind::Scalar, "scalar"); !ok) return std::unexpected(ok.error());
  switch (param) {
    case StyleParam::ShadowBlur: return &styles.shadow->blur;
    case StyleParam::GlowRadius: return &styles.glow->radius;
    case StyleParam::GlowIntensity: return &styles.glow->intensity;
    case StyleParam::OutlineWidth: return &styles.outline->width;
    case StyleParam::BackgroundPadding: return &styles.background->padding;
    case StyleParam::BackgroundRadius: return &styles.background->radius;
    case StyleParam::ShadowColor:
    case StyleParam::ShadowOffset:
    case StyleParam::GlowColor:
    case StyleParam::OutlineColor:
    case StyleParam::BackgroundColor: break;
  }
  return std::unexpected(invalid_style(fmt::format("style parameter {} is not a scalar", debug_name(param))));
}

std::expected<Param<Rgba>*, ModelError> style_color_mut(LayerStyles& styles, StyleParam param) {
  if (auto ok = check_access(styles, param, ValueKind::Color, "color"); !ok) return std::unexpected(ok.error());
  switch (param) {
    case StyleParam::ShadowColor: return &styles.shadow->rgba;
    case StyleParam::GlowColor: return &styles.glow->rgba;
    case StyleParam::OutlineColor: return &styles.outline->rgba;
    case StyleParam::BackgroundColor: return &styles.background->rgba;
    case StyleParam::ShadowOffset:
    case StyleParam::ShadowBlur:
    case StyleParam::GlowRadius:
    case StyleParam::GlowIntensity:
    case StyleParam::OutlineWidth:
    case StyleParam::BackgroundPadding:
    case StyleParam::BackgroundRadius: break;
  }
  return std::unexpected(invalid_style(fmt::format("style parameter {} is not a color", debug_name(param))));
}

std::expected<Param<Vec2>*, ModelError> style_vec2_mut(LayerStyles& styles, StyleParam param) {
  if (auto ok = check_access(styles, param, ValueKind::Vec2, "vec2"); !ok) return std::unexpected(ok.error());
  if (param == StyleParam::ShadowOffset) return &styles.shadow->offset;
  return std::unexpected(invalid_style(fmt::format("style parameter {} is not a vec2", debug_name(param))));
}

std::expected<void, ModelError> validate_style_offset(Vec2 value) {
  if (finite_ok(value)) return {};
  return std::unexpected(invalid_style(
      fmt::format("style parameter ShadowOffset = [{}, {}] must be finite", format_f32(value.x), format_f32(value.y))));
}

std::expected<void, ModelError> set_style_param_constant(LayerStyles& styles, StyleParam param,
                                                         const ParamValue& value) {
  return set_style_param(styles, param, value, [](auto& target, auto v) { target.set_constant(v); });
}

std::expected<void, ModelError> set_style_param_keyframe(LayerStyles& styles, StyleParam param, std::int64_t tick,
                                                         const ParamValue& value, Easing easing) {
  if (auto ok = easing.validate(); !ok) return ok;
  return set_style_param(styles, param, value, [&](auto& target, auto v) { target.set_keyframe(tick, v, easing); });
}

std::expected<void, ModelError> remove_style_param_keyframe(LayerStyles& styles, StyleParam param, std::int64_t tick) {
  const auto remove = [&](auto target) -> std::expected<bool, ModelError> {
    if (!target) return std::unexpected(target.error());
    return (*target)->remove_keyframe(tick);
  };
  // The last keyframe leaves a constant of its value kept to the field's
  // range (what was drawn there), so the styles stay valid.
  const auto remove_scalar = [&]() -> std::expected<bool, ModelError> {
    auto target = style_scalar_mut(styles, param);
    if (!target) return std::unexpected(target.error());
    return (*target)->remove_keyframe(
        tick, [param](float v) { return param == StyleParam::GlowIntensity ? keep_intensity(v) : keep_length(v); });
  };
  std::expected<bool, ModelError> removed = false;
  switch (value_kind(param)) {
    case ValueKind::Scalar: removed = remove_scalar(); break;
    case ValueKind::Color: removed = remove(style_color_mut(styles, param)); break;
    case ValueKind::Vec2: removed = remove(style_vec2_mut(styles, param)); break;
    case ValueKind::Rect: break;
  }
  if (!removed) return std::unexpected(removed.error());
  if (*removed) return {};
  return std::unexpected(invalid_style(fmt::format("no {} keyframe at tick {}", debug_name(param), tick)));
}

}  // namespace velmora::models
