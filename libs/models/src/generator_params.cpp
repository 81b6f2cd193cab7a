// The setters behind ShapeParam and TextParam addresses, and text preset
// resolution.

#include <fmt/format.h>

#include "text_effect.hpp"
#include "velmora/models/generator.hpp"

namespace velmora::models {

namespace {

using Check = std::expected<void, ModelError>;
using Rule = Check (*)(float);

// The animatable value an address reaches: a scalar with its range rule, or a
// colour, which has no range.
struct Target {
  Param<float>* scalar = nullptr;
  Rule rule = nullptr;
  Param<Rgba>* color = nullptr;
};

Target scalar(Param<float>& p, Rule rule) { return {&p, rule, nullptr}; }
Target color(Param<Rgba>& p) { return {nullptr, nullptr, &p}; }

// Checks the value's kind and range, then hands the field and the value to
// `write`; nothing is written when a check fails.
template <typename Write>
Check write_value(const Target& target, const ParamValue& value, Write&& write) {
  if (target.scalar != nullptr) {
    const auto v = expect_scalar(value);
    if (!v) return std::unexpected(v.error());
    if (auto ok = target.rule(*v); !ok) return ok;
    write(*target.scalar, *v);
    return {};
  }
  const auto v = expect_color(value);
  if (!v) return std::unexpected(v.error());
  write(*target.color, *v);
  return {};
}

bool remove_at(const Target& target, std::int64_t tick) {
  return target.scalar != nullptr ? target.scalar->remove_keyframe(tick) : target.color->remove_keyframe(tick);
}

template <typename P>
ModelError no_keyframe(P param, std::int64_t tick) {
  return ModelError::invalid_parameter(fmt::format("no {} keyframe at tick {}", debug_name(param), tick));
}

// ---- shape ----

std::expected<Target, ModelError> shape_target(Generator& generator, ShapeParam param) {
  auto* g = generator.get_if<Generator::Shape>();
  if (g == nullptr) {
    return std::unexpected(ModelError::invalid_parameter("shape parameters apply only to shape generator clips"));
  }
  const auto no_stroke = [] {
    return std::unexpected(ModelError::invalid_parameter("shape has no stroke — set one via SetGenerator first"));
  };
  switch (param) {
    case ShapeParam::Width: return scalar(g->width, validate_shape_dim);
    case ShapeParam::Height: return scalar(g->height, validate_shape_dim);
    case ShapeParam::CornerRadius: return scalar(g->corner_radius, validate_corner_radius);
    case ShapeParam::InnerRatio:
      if (auto* star = g->shape.get_if<Shape::Star>()) return scalar(star->inner_ratio, validate_inner_ratio);
      return std::unexpected(ModelError::invalid_parameter("inner_ratio applies only to star shapes"));
    case ShapeParam::Fill: return color(g->rgba);
    case ShapeParam::StrokeColor:
      if (!g->stroke) return no_stroke();
      return color(g->stroke->rgba);
    case ShapeParam::StrokeWidth:
      if (!g->stroke) return no_stroke();
      return scalar(g->stroke->width, validate_stroke_width);
  }
  return std::unexpected(ModelError::invalid_parameter("unknown shape parameter"));
}

// ---- text ----

Check text_size(float v) { return validate_text_range("text size", v, kTextMinPositive, kTextMaxSize); }
Check text_line_spacing(float v) {
  return validate_text_range("text line spacing", v, kTextMinPositive, kTextMaxLineSpacing);
}
Check text_stroke_width(float v) { return validate_text_range("text stroke width", v, 0.0F, kTextMaxStrokeWidth); }
Check text_shadow_blur(float v) { return validate_text_range("text shadow blur", v, 0.0F, 1.0F); }
Check text_shadow_distance(float v) {
  return validate_text_range("text shadow distance", v, 0.0F, kTextMaxShadowDistance);
}
Check text_background_radius(float v) { return validate_text_range("text background radius", v, 0.0F, 1.0F); }

ModelError missing_treatment(std::string_view treatment) {
  return ModelError::invalid_parameter(fmt::format("text has no {} — set one via SetGenerator first", treatment));
}

std::expected<Target, ModelError> text_target(Generator& generator, TextParam param) {
  auto* g = generator.get_if<Generator::Text>();
  if (g == nullptr) {
    return std::unexpected(ModelError::invalid_parameter("text parameters apply only to text generator clips"));
  }
  TextStyle& s = g->style;
  switch (param) {
    case TextParam::Size: return scalar(s.size, text_size);
    case TextParam::Fill: return color(s.fill);
    case TextParam::LetterSpacing: return scalar(s.letter_spacing, validate_text_letter_spacing);
    case TextParam::LineSpacing: return scalar(s.line_spacing, text_line_spacing);
    case TextParam::StrokeWidth:
      if (!s.stroke) return std::unexpected(missing_treatment("stroke"));
      return scalar(s.stroke->width, text_stroke_width);
    case TextParam::StrokeColor:
      if (!s.stroke) return std::unexpected(missing_treatment("stroke"));
      return color(s.stroke->rgba);
    case TextParam::ShadowBlur:
      if (!s.shadow) return std::unexpected(missing_treatment("shadow"));
      return scalar(s.shadow->blur, text_shadow_blur);
    case TextParam::ShadowDistance:
      if (!s.shadow) return std::unexpected(missing_treatment("shadow"));
      return scalar(s.shadow->distance, text_shadow_distance);
    case TextParam::ShadowColor:
      if (!s.shadow) return std::unexpected(missing_treatment("shadow"));
      return color(s.shadow->rgba);
    case TextParam::BackgroundColor:
      if (!s.background) return std::unexpected(missing_treatment("background"));
      return color(s.background->rgba);
    case TextParam::BackgroundRadius:
      if (!s.background) return std::unexpected(missing_treatment("background"));
      return scalar(s.background->radius, text_background_radius);
  }
  return std::unexpected(ModelError::invalid_parameter("unknown text parameter"));
}

// ---- shared operations over a located target ----

template <typename Locate, typename P>
Check set_generator_constant(Generator& g, Locate locate, P param, const ParamValue& value) {
  const auto target = locate(g, param);
  if (!target) return std::unexpected(target.error());
  return write_value(*target, value, [](auto& field, auto v) { field.set_constant(v); });
}

template <typename Locate, typename P>
Check set_generator_keyframe(Generator& g, Locate locate, P param, std::int64_t tick, const ParamValue& value,
                             Easing easing) {
  if (auto ok = easing.validate(); !ok) return ok;
  const auto target = locate(g, param);
  if (!target) return std::unexpected(target.error());
  return write_value(*target, value, [&](auto& field, auto v) { field.set_keyframe(tick, v, easing); });
}

template <typename Locate, typename P>
Check remove_keyframe(Generator& g, Locate locate, P param, std::int64_t tick) {
  const auto target = locate(g, param);
  if (!target) return std::unexpected(target.error());
  if (!remove_at(*target, tick)) return std::unexpected(no_keyframe(param, tick));
  return {};
}

}  // namespace

Check Generator::set_shape_param_constant(ShapeParam param, const ParamValue& new_value) {
  return set_generator_constant(*this, shape_target, param, new_value);
}

Check Generator::set_shape_param_keyframe(ShapeParam param, std::int64_t tick, const ParamValue& new_value,
                                          Easing easing) {
  return set_generator_keyframe(*this, shape_target, param, tick, new_value, easing);
}

Check Generator::remove_shape_param_keyframe(ShapeParam param, std::int64_t tick) {
  return remove_keyframe(*this, shape_target, param, tick);
}

Check Generator::set_text_param_constant(TextParam param, const ParamValue& new_value) {
  return set_generator_constant(*this, text_target, param, new_value);
}

Check Generator::set_text_param_keyframe(TextParam param, std::int64_t tick, const ParamValue& new_value,
                                         Easing easing) {
  return set_generator_keyframe(*this, text_target, param, tick, new_value, easing);
}

Check Generator::remove_text_param_keyframe(TextParam param, std::int64_t tick) {
  return remove_keyframe(*this, text_target, param, tick);
}

Check Generator::resolve_presets() {
  auto* g = get_if<Text>();
  if (g == nullptr || !g->style.effect_preset) return {};
  const TextEffectSpec* entry = text_effect_spec(*g->style.effect_preset);
  if (entry == nullptr) {
    return std::unexpected(
        ModelError::invalid_parameter(fmt::format("unknown text effect '{}'", *g->style.effect_preset)));
  }
  g->style.stroke = entry->stroke;
  g->style.shadow = entry->shadow;
  g->style.background = entry->background;
  return {};
}

}  // namespace velmora::models
