#include "pixel.hpp"

#include <algorithm>
#include <cmath>

#include "velmora/text/shaped_text.hpp"

namespace velmora::text {

void over_straight(std::span<std::uint8_t, 4> pixel, std::uint32_t color) noexcept {
  const Rgba c = unpack_rgba(color);
  if (c[3] == 255) {
    std::copy(c.begin(), c.end(), pixel.begin());
    return;
  }
  if (c[3] == 0) {
    return;
  }
  const float sa = static_cast<float>(c[3]) / 255.0F;
  const float da = static_cast<float>(pixel[3]) / 255.0F;
  const float one_minus = 1.0F - sa;
  const float out_a = sa + da * one_minus;
  const auto to_byte = [](float v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0F, 255.0F));
  };
  for (int k = 0; k < 3; ++k) {
    const float src = static_cast<float>(c[static_cast<std::size_t>(k)]) / 255.0F * sa;
    const float dst = static_cast<float>(pixel[static_cast<std::size_t>(k)]) / 255.0F * da * one_minus;
    pixel[static_cast<std::size_t>(k)] = to_byte((src + dst) / out_a * 255.0F);
  }
  pixel[3] = to_byte(out_a * 255.0F);
}

namespace detail {

void composite_glyph(core::RgbaImage& dst, std::int64_t ox, std::int64_t oy, const GlyphImage& glyph,
                     Rgba color) {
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
        case GlyphContent::Mask:
          coverage = s[0];
          break;
        case GlyphContent::SubpixelMask:
          coverage = (unsigned{s[0]} + s[1] + s[2]) / 3U;
          break;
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
