#pragma once
// The style of a text clip: face, size, colour, spacing, alignment and the
// optional stroke, background and shadow treatments. Lengths are reference px
// (pixels of a canvas 1080 pixels tall).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

// The case transform applied to the content before layout (see text.hpp).
enum class TextCase : std::uint8_t { Normal, Upper, Lower, Title };
enum class TextAlignH : std::uint8_t { Left, Center, Right };
enum class TextAlignV : std::uint8_t { Top, Middle, Bottom };

std::string_view debug_name(TextCase c);
std::string_view debug_name(TextAlignH a);
std::string_view debug_name(TextAlignV a);

// Bounds shared by the validator and the text setters.
inline constexpr float kTextMinPositive = 1.1920929e-7F;  // 2^-23: size and line spacing are strictly positive
inline constexpr float kTextMaxSize = 4096.0F;
inline constexpr float kTextMaxLetterSpacing = 4096.0F;
inline constexpr float kTextMaxLineSpacing = 100.0F;
inline constexpr float kTextMaxStrokeWidth = 512.0F;
inline constexpr float kTextMaxShadowDistance = 4096.0F;

// An outline around the glyphs.
struct TextStroke {
  Param<Rgba> rgba;
  Param<float> width;  // reference px, 0..=512

  // TextStroke { rgba: Constant(Rgba { ... }), width: Constant(4) }
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const TextStroke&, const TextStroke&) = default;
};

// A filled box behind the text.
struct TextBackground {
  Param<Rgba> rgba;
  Param<float> radius;  // corner rounding as a fraction of half the box's shorter side, 0..=1

  [[nodiscard]] std::string debug() const;
  friend bool operator==(const TextBackground&, const TextBackground&) = default;
};

// A blurred, offset copy of the text drawn behind it.
struct TextShadow {
  Param<Rgba> rgba;
  Param<float> blur;      // fraction of the text size, 0..=1
  Param<float> distance;  // reference px, 0..=4096

  [[nodiscard]] std::string debug() const;
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// A default-constructed style is the style of a new text clip and supplies
// every field a stored style leaves out.
struct TextStyle {
  std::string font;  // family name; empty selects the renderer's default
  Param<float> size = Param<float>::constant(90.0F);
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TextCase text_case = TextCase::Normal;  // `case` is a keyword
  Param<Rgba> fill = Param<Rgba>::constant(Rgba{255, 255, 255, 255});
  Param<float> letter_spacing = Param<float>::constant(0.0F);  // reference px; negative tightens
  Param<float> line_spacing = Param<float>::constant(1.2F);    // multiple of the text size
  TextAlignH align_h = TextAlignH::Center;
  TextAlignV align_v = TextAlignV::Middle;
  bool wrap = true;
  std::optional<TextStroke> stroke;
  std::optional<TextBackground> background;
  std::optional<TextShadow> shadow;
  // A text effect preset id; only Generator::resolve_presets reads it.
  std::optional<std::string> effect_preset;

  // The first fault: keyframe structure of size, fill and the spacings, their
  // values, then stroke, background and shadow when present.
  [[nodiscard]] std::expected<void, ModelError> validate() const;

  // TextStyle { font: "", size: Constant(90), bold: false, ... }
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Success when `value` is finite and within min..=max; otherwise
// "{name} must be in {min}..={max}".
std::expected<void, ModelError> validate_text_range(std::string_view name, float value, float min, float max);

// Success when `value` is finite with magnitude at most 4096; otherwise
// "text letter spacing must be finite and within -4096..=4096 reference px".
std::expected<void, ModelError> validate_text_letter_spacing(float value);

}  // namespace velmora::models
