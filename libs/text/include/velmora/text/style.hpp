#pragma once
// The flat text style of the text renderer: every length already in output pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmora::text {

// Four bytes of straight RGBA: red, green, blue, alpha.
using Rgba = std::array<std::uint8_t, 4>;

// Packs a colour into 32 bits with red in the lowest byte and alpha in the highest.
constexpr std::uint32_t pack_rgba(Rgba c) noexcept {
  return std::uint32_t{c[0]} | (std::uint32_t{c[1]} << 8U) | (std::uint32_t{c[2]} << 16U) |
         (std::uint32_t{c[3]} << 24U);
}

constexpr Rgba unpack_rgba(std::uint32_t c) noexcept {
  return {static_cast<std::uint8_t>(c & 0xFFU), static_cast<std::uint8_t>((c >> 8U) & 0xFFU),
          static_cast<std::uint8_t>((c >> 16U) & 0xFFU), static_cast<std::uint8_t>(c >> 24U)};
}

// Which font family to ask the font matcher for.
struct FontFamily {
  struct SansSerif {
    friend bool operator==(SansSerif, SansSerif) = default;
  };
  struct Serif {
    friend bool operator==(Serif, Serif) = default;
  };
  struct Monospace {
    friend bool operator==(Monospace, Monospace) = default;
  };
  struct Named {
    std::string name;
    friend bool operator==(const Named&, const Named&) = default;
  };

  std::variant<SansSerif, Serif, Monospace, Named> kind;

  FontFamily() = default;  // the generic sans-serif family
  FontFamily(SansSerif v) : kind(v) {}          // NOLINT(google-explicit-constructor)
  FontFamily(Serif v) : kind(v) {}              // NOLINT(google-explicit-constructor)
  FontFamily(Monospace v) : kind(v) {}          // NOLINT(google-explicit-constructor)
  FontFamily(Named v) : kind(std::move(v)) {}   // NOLINT(google-explicit-constructor)

  static FontFamily named(std::string name) { return FontFamily(Named{std::move(name)}); }

  friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

// Horizontal alignment values of TextStyle::align.
inline constexpr std::uint8_t kAlignLeft = 0;
inline constexpr std::uint8_t kAlignCenter = 1;
inline constexpr std::uint8_t kAlignRight = 2;

// Vertical alignment values of TextStyle::align_v (carried for the caller only).
inline constexpr std::uint8_t kAlignTop = 0;
inline constexpr std::uint8_t kAlignMiddle = 1;
inline constexpr std::uint8_t kAlignBottom = 2;

struct TextShadow {
  Rgba color{0, 0, 0, 255};
  float blur = 0.0F;      // fraction 0..1 of the font size
  float distance = 0.0F;  // pixels along the 45 degree diagonal (positive: right and down)
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct TextStroke {
  Rgba color{0, 0, 0, 255};
  float width = 0.0F;  // pixels
  friend bool operator==(const TextStroke&, const TextStroke&) = default;
};

struct TextBackground {
  Rgba color{0, 0, 0, 255};
  float radius = 0.0F;  // fraction 0..1 of half the box's shorter side
  friend bool operator==(const TextBackground&, const TextBackground&) = default;
};

struct TextStyle {
  FontFamily family;
  float size = 48.0F;         // font size, px
  float line_height = 58.0F;  // distance between baselines, px
  Rgba color{255, 255, 255, 255};
  float letter_spacing = 0.0F;  // extra advance after each character, px
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint8_t align = kAlignLeft;
  std::uint8_t align_v = kAlignTop;
  std::optional<float> wrap_width;  // absent: no wrapping
  std::optional<TextShadow> shadow;
  std::optional<TextStroke> stroke;
  std::optional<TextBackground> background;
  std::uint32_t min_padding = 0;  // lower bound of the painted margin, px

  // The same style with another family.
  [[nodiscard]] TextStyle with_family(FontFamily new_family) const;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace velmora::text
