#include "velmora/models/clip_param.hpp"

#include <array>

#include <fmt/format.h>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

template <std::size_t N, typename E>
std::string_view name_in(const std::array<std::string_view, N>& names, E e) {
  const auto i = static_cast<std::size_t>(e);
  return i < N ? names[i] : std::string_view("?");
}

constexpr std::array<std::string_view, 7> kShapeParamNames = {"Width", "Height",      "CornerRadius", "InnerRatio",
                                                              "Fill",  "StrokeColor", "StrokeWidth"};
constexpr std::array<std::string_view, 11> kTextNames = {
    "Size",       "Fill",           "LetterSpacing", "LineSpacing",     "StrokeWidth",     "StrokeColor",
    "ShadowBlur", "ShadowDistance", "ShadowColor",   "BackgroundColor", "BackgroundRadius"};
constexpr std::array<std::string_view, 20> kLookNames = {
    "FilterIntensity", "LutIntensity",      "AdjustBrightness", "AdjustContrast", "AdjustSaturation",
    "AdjustExposure",  "AdjustTemperature", "AdjustTint",       "AdjustHue",      "AdjustHighlights",
    "AdjustShadows",   "AdjustSharpness",   "AdjustVignette",   "MaskFeather",    "MaskCenter",
    "MaskSize",        "MaskRotation",      "MaskRoundness",    "ChromaStrength", "ChromaShadow"};
constexpr std::array<std::string_view, 11> kStyleNames = {
    "ShadowColor",  "ShadowOffset", "ShadowBlur",      "GlowColor",         "GlowRadius",      "GlowIntensity",
    "OutlineColor", "OutlineWidth", "BackgroundColor", "BackgroundPadding", "BackgroundRadius"};
constexpr std::array<std::string_view, 14> kClipParamNames = {
    "Position", "AnchorPoint", "Scale",  "Rotation", "Opacity", "Crop", "Speed",
    "Volume",   "Pan",         "Effect", "Shape",    "Text",    "Look", "Style"};

}  // namespace

std::string_view debug_name(ShapeParam p) { return name_in(kShapeParamNames, p); }
std::string_view debug_name(TextParam p) { return name_in(kTextNames, p); }
std::string_view debug_name(LookParam p) { return name_in(kLookNames, p); }
std::string_view debug_name(StyleParam p) { return name_in(kStyleNames, p); }

ValueKind value_kind(ShapeParam p) {
  switch (p) {
    case ShapeParam::Fill:
    case ShapeParam::StrokeColor: return ValueKind::Color;
    case ShapeParam::Width:
    case ShapeParam::Height:
    case ShapeParam::CornerRadius:
    case ShapeParam::InnerRatio:
    case ShapeParam::StrokeWidth: return ValueKind::Scalar;
  }
  return ValueKind::Scalar;
}

ValueKind value_kind(TextParam p) {
  switch (p) {
    case TextParam::Fill:
    case TextParam::StrokeColor:
    case TextParam::ShadowColor:
    case TextParam::BackgroundColor: return ValueKind::Color;
    case TextParam::Size:
    case TextParam::LetterSpacing:
    case TextParam::LineSpacing:
    case TextParam::StrokeWidth:
    case TextParam::ShadowBlur:
    case TextParam::ShadowDistance:
    case TextParam::BackgroundRadius: return ValueKind::Scalar;
  }
  return ValueKind::Scalar;
}

ValueKind value_kind(LookParam p) {
  switch (p) {
    case LookParam::MaskCenter:
    case LookParam::MaskSize: return ValueKind::Vec2;
    case LookParam::FilterIntensity:
    case LookParam::LutIntensity:
    case LookParam::AdjustBrightness:
    case LookParam::AdjustContrast:
    case LookParam::AdjustSaturation:
    case LookParam::AdjustExposure:
    case LookParam::AdjustTemperature:
    case LookParam::AdjustTint:
    case LookParam::AdjustHue:
    case LookParam::AdjustHighlights:
    case LookParam::AdjustShadows:
    case LookParam::AdjustSharpness:
    case LookParam::AdjustVignette:
    case LookParam::MaskFeather:
    case LookParam::MaskRotation:
    case LookParam::MaskRoundness:
    case LookParam::ChromaStrength:
    case LookParam::ChromaShadow: return ValueKind::Scalar;
  }
  return ValueKind::Scalar;
}

ValueKind value_kind(StyleParam p) {
  switch (p) {
    case StyleParam::ShadowColor:
    case StyleParam::GlowColor:
    case StyleParam::OutlineColor:
    case StyleParam::BackgroundColor: return ValueKind::Color;
    case StyleParam::ShadowOffset: return ValueKind::Vec2;
    case StyleParam::ShadowBlur:
    case StyleParam::GlowRadius:
    case StyleParam::GlowIntensity:
    case StyleParam::OutlineWidth:
    case StyleParam::BackgroundPadding:
    case StyleParam::BackgroundRadius: return ValueKind::Scalar;
  }
  return ValueKind::Scalar;
}

std::string ClipParam::debug() const {
  const std::string_view name = name_in(kClipParamNames, kind_);
  if (const auto* e = effect_address()) return fmt::format("{} {{ effect: {}, param: {} }}", name, e->effect, e->param);
  if (const auto* s = shape_param()) return fmt::format("{} {{ param: {} }}", name, debug_name(*s));
  if (const auto* t = text_param()) return fmt::format("{} {{ param: {} }}", name, debug_name(*t));
  if (const auto* l = look_param()) return fmt::format("{} {{ param: {} }}", name, debug_name(*l));
  if (const auto* s = style_param()) return fmt::format("{} {{ param: {} }}", name, debug_name(*s));
  return std::string(name);
}

std::string ParamValue::debug() const {
  if (const auto* s = as_scalar()) return fmt::format("Scalar({})", core::format_f32(*s));
  if (const auto* v = as_vec2()) return fmt::format("Vec2({})", models::debug(*v));
  if (const auto* c = as_color()) return fmt::format("Color({})", models::debug(*c));
  return fmt::format("Rect({})", models::debug(*as_rect()));
}

ModelError wrong_value_kind(ValueKind expected) {
  switch (expected) {
    case ValueKind::Scalar: return ModelError::invalid_parameter("expected a scalar value");
    case ValueKind::Vec2: return ModelError::invalid_parameter("expected a vec2 value");
    case ValueKind::Color: return ModelError::invalid_parameter("expected a color value");
    case ValueKind::Rect: return ModelError::invalid_parameter("expected a rect value");
  }
  return ModelError::invalid_parameter("expected a scalar value");
}

std::expected<float, ModelError> expect_scalar(const ParamValue& v) {
  if (const auto* s = v.as_scalar()) return *s;
  return std::unexpected(wrong_value_kind(ValueKind::Scalar));
}

std::expected<Vec2, ModelError> expect_vec2(const ParamValue& v) {
  if (const auto* p = v.as_vec2()) return *p;
  return std::unexpected(wrong_value_kind(ValueKind::Vec2));
}

std::expected<Rgba, ModelError> expect_color(const ParamValue& v) {
  if (const auto* c = v.as_color()) return *c;
  return std::unexpected(wrong_value_kind(ValueKind::Color));
}

std::expected<CropRect, ModelError> expect_rect(const ParamValue& v) {
  if (const auto* r = v.as_rect()) return *r;
  return std::unexpected(wrong_value_kind(ValueKind::Rect));
}

std::expected<Scale2, ModelError> expect_scale(const ParamValue& v) {
  if (const auto* s = v.as_scalar()) return Scale2{*s, *s};
  if (const auto* p = v.as_vec2()) return Scale2{p->x, p->y};
  return std::unexpected(ModelError::invalid_parameter("expected a scalar or vec2 scale value"));
}

}  // namespace velmora::models
