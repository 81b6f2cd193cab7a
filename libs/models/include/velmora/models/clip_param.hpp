#pragma once
// Addresses of a clip's animatable parameters and the values written to them:
// the vocabulary every generic parameter edit (inspector, graph editor,
// gestures, assistant) is mapped onto.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "velmora/models/error.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

enum class ShapeParam : std::uint8_t { Width, Height, CornerRadius, InnerRatio, Fill, StrokeColor, StrokeWidth };

enum class TextParam : std::uint8_t {
  Size,
  Fill,
  LetterSpacing,
  LineSpacing,
  StrokeWidth,
  StrokeColor,
  ShadowBlur,
  ShadowDistance,
  ShadowColor,
  BackgroundColor,
  BackgroundRadius
};

enum class LookParam : std::uint8_t {
  FilterIntensity,
  LutIntensity,
  AdjustBrightness,
  AdjustContrast,
  AdjustSaturation,
  AdjustExposure,
  AdjustTemperature,
  AdjustTint,
  AdjustHue,
  AdjustHighlights,
  AdjustShadows,
  AdjustSharpness,
  AdjustVignette,
  MaskFeather,
  MaskCenter,
  MaskSize,
  MaskRotation,
  MaskRoundness,
  ChromaStrength,
  ChromaShadow
};

enum class StyleParam : std::uint8_t {
  ShadowColor,
  ShadowOffset,
  ShadowBlur,
  GlowColor,
  GlowRadius,
  GlowIntensity,
  OutlineColor,
  OutlineWidth,
  BackgroundColor,
  BackgroundPadding,
  BackgroundRadius
};

std::string_view debug_name(ShapeParam p);
std::string_view debug_name(TextParam p);
std::string_view debug_name(LookParam p);
std::string_view debug_name(StyleParam p);

// The kind of value a parameter takes.
enum class ValueKind : std::uint8_t { Scalar, Vec2, Color, Rect };

ValueKind value_kind(ShapeParam p);
ValueKind value_kind(TextParam p);
ValueKind value_kind(LookParam p);
ValueKind value_kind(StyleParam p);

class ClipParam {
 public:
  enum class Kind : std::uint8_t {
    Position,
    AnchorPoint,
    Scale,
    Rotation,
    Opacity,
    Crop,
    Speed,
    Volume,
    Pan,
    Effect,
    Shape,
    Text,
    Look,
    Style
  };
  struct EffectAddress {
    std::uint32_t effect = 0;
    std::uint32_t param = 0;
    friend bool operator==(const EffectAddress&, const EffectAddress&) = default;
  };

  static constexpr ClipParam position() { return ClipParam(Kind::Position); }
  static constexpr ClipParam anchor_point() { return ClipParam(Kind::AnchorPoint); }
  static constexpr ClipParam scale() { return ClipParam(Kind::Scale); }
  static constexpr ClipParam rotation() { return ClipParam(Kind::Rotation); }
  static constexpr ClipParam opacity() { return ClipParam(Kind::Opacity); }
  static constexpr ClipParam crop() { return ClipParam(Kind::Crop); }
  static constexpr ClipParam speed() { return ClipParam(Kind::Speed); }
  static constexpr ClipParam volume() { return ClipParam(Kind::Volume); }
  static constexpr ClipParam pan() { return ClipParam(Kind::Pan); }
  static constexpr ClipParam effect(std::uint32_t effect, std::uint32_t param) {
    ClipParam p(Kind::Effect);
    p.payload_ = EffectAddress{effect, param};
    return p;
  }
  static constexpr ClipParam shape(ShapeParam param) { return ClipParam(Kind::Shape, param); }
  static constexpr ClipParam text(TextParam param) { return ClipParam(Kind::Text, param); }
  static constexpr ClipParam look(LookParam param) { return ClipParam(Kind::Look, param); }
  static constexpr ClipParam style(StyleParam param) { return ClipParam(Kind::Style, param); }

  [[nodiscard]] constexpr Kind kind() const { return kind_; }
  // The payload of the four addresses that carry an inner parameter; nullptr otherwise.
  [[nodiscard]] constexpr const EffectAddress* effect_address() const { return std::get_if<EffectAddress>(&payload_); }
  [[nodiscard]] constexpr const ShapeParam* shape_param() const { return std::get_if<ShapeParam>(&payload_); }
  [[nodiscard]] constexpr const TextParam* text_param() const { return std::get_if<TextParam>(&payload_); }
  [[nodiscard]] constexpr const LookParam* look_param() const { return std::get_if<LookParam>(&payload_); }
  [[nodiscard]] constexpr const StyleParam* style_param() const { return std::get_if<StyleParam>(&payload_); }

  // "Position", "Effect { effect: 0, param: 1 }", "Shape { param: Width }".
  [[nodiscard]] std::string debug() const;

  friend bool operator==(const ClipParam&, const ClipParam&) = default;

 private:
  constexpr explicit ClipParam(Kind kind) : kind_(kind) {}
  template <typename Inner>
  constexpr ClipParam(Kind kind, Inner inner) : kind_(kind), payload_(inner) {}

  Kind kind_;
  std::variant<std::monostate, EffectAddress, ShapeParam, TextParam, LookParam, StyleParam> payload_;
};

// A value written through a ClipParam.
class ParamValue {
 public:
  using Variant = std::variant<float, Vec2, Rgba, CropRect>;

  static ParamValue scalar(float v) { return ParamValue(Variant(std::in_place_index<0>, v)); }
  static ParamValue vec2(Vec2 v) { return ParamValue(Variant(std::in_place_index<1>, v)); }
  static ParamValue color(Rgba v) { return ParamValue(Variant(std::in_place_index<2>, v)); }
  static ParamValue rect(CropRect v) { return ParamValue(Variant(std::in_place_index<3>, v)); }

  [[nodiscard]] ValueKind kind() const { return static_cast<ValueKind>(value_.index()); }
  [[nodiscard]] const float* as_scalar() const { return std::get_if<0>(&value_); }
  [[nodiscard]] const Vec2* as_vec2() const { return std::get_if<1>(&value_); }
  [[nodiscard]] const Rgba* as_color() const { return std::get_if<2>(&value_); }
  [[nodiscard]] const CropRect* as_rect() const { return std::get_if<3>(&value_); }

  // "Scalar(1.5)", "Vec2(Vec2 { x: 1, y: 2 })", ...
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const ParamValue&, const ParamValue&) = default;

 private:
  explicit ParamValue(Variant v) : value_(v) {}
  Variant value_;
};

// The refusal of a value of the wrong kind: "expected a scalar value", ...
ModelError wrong_value_kind(ValueKind expected);

// The value as a scalar, or the wrong-kind refusal; likewise for the other kinds.
std::expected<float, ModelError> expect_scalar(const ParamValue& v);
std::expected<Vec2, ModelError> expect_vec2(const ParamValue& v);
std::expected<Rgba, ModelError> expect_color(const ParamValue& v);
std::expected<CropRect, ModelError> expect_rect(const ParamValue& v);
// `Scale` takes a scalar s as (s, s) or a vec2; otherwise
// "expected a scalar or vec2 scale value".
std::expected<Scale2, ModelError> expect_scale(const ParamValue& v);

}  // namespace velmora::models
