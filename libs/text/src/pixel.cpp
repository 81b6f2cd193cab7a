#include "pixel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "velmora/text/shaped_text.hpp"

namespace velmora::text {

namespace {

// k / 255 in f32 for every byte: the very values the division gives.
constexpr std::array<float, 256> make_unit_table() {
  std::array<float, 256> t{};
  for (std::size_t k = 0; k < 256; ++k) {
    t[k] = static_cast<float>(k) / 255.0F;
  }
  return t;
}
constexpr std::array<float, 256> kUnit = make_unit_table();

// round() with halves away from zero, clamped to a byte. Adding 0.5 in double
// is exact for any f32 below 256, so truncation gives the same result.
inline std::uint8_t round_to_byte(float v) {
  if (!(v > 0.0F)) {
    return 0;
  }
  if (v >= 255.0F) {
    return 255;
  }
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
}

}  // namespace

void over_straight(std::span<std::uint8_t, 4> pixel, std::uint32_t color) noexcept {
  const Rgba c = unpack_rgba(color);
  if (c[3] == 255) {
    std::copy(c.begin(), c.end(), pixel.begin());
    return;
  }
  if (c[3] == 0) {
    return;
  }
  if (pixel[3] == 0) {
    // Onto nothing the formula gives the colour back (tested for every byte pair).
    std::copy(c.begin(), c.end(), pixel.begin());
    return;
  }
  const float sa = kUnit[c[3]];
  const float da = kUnit[pixel[3]];
  const float one_minus = 1.0F - sa;
  const float out_a = sa + da * one_minus;
  for (std::size_t k = 0; k < 3; ++k) {
    const float src = kUnit[c[k]] * sa;
    const float dst = kUnit[pixel[k]] * da * one_minus;
    pixel[k] = round_to_byte((src + dst) / out_a * 255.0F);
  }
  pixel[3] = round_to_byte(out_a * 255.0F);
}

namespace detail {

void composite_glyph(core::RgbaImage& dst, std::int64_t ox, std::int64_t oy, const GlyphImage& glyph, Rgba color) {
  const unsigned alpha = color[3];
  const std::size_t bpp = glyph.content == GlyphContent::Mask ? 1 : 4;
  if (glyph.data.size() < std::size_t{glyph.width} * glyph.height * bpp) {
    return;
  }
  for (std::uint32_t j = 0; j < glyph.height; ++j) {
    const std::int64_t y = oy + j;
    if (y < 0 || y >= static_cast<std::int64_t>(dst.height)) {
      continue;
    }
    for (std::uint32_t i = 0; i < glyph.width; ++i) {
      const std::int64_t x = ox + i;
      if (x < 0 || x >= static_cast<std::int64_t>(dst.width)) {
        continue;
      }
      const std::uint8_t* s = &glyph.data[(std::size_t{j} * glyph.width + i) * bpp];
      unsigned coverage = 0;
      Rgba rgb = color;
      switch (glyph.content) {
        case GlyphContent::Mask: coverage = s[0]; break;
        case GlyphContent::SubpixelMask: coverage = (unsigned{s[0]} + s[1] + s[2]) / 3U; break;
        case GlyphContent::Color:
          coverage = s[3];
          rgb = {s[0], s[1], s[2], 0};
          break;
      }
      const unsigned p = coverage * alpha;
      if (p <= 127) {
        continue;
      }
      rgb[3] = static_cast<std::uint8_t>((p + 127U) / 255U);
      const std::size_t at = (static_cast<std::size_t>(y) * dst.width + static_cast<std::size_t>(x)) * 4;
      over_straight(std::span<std::uint8_t, 4>(&dst.pixels[at], 4), pack_rgba(rgb));
    }
  }
}

}  // namespace detail
}  // namespace velmora::text
