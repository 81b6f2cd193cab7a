#pragma once
// Small builders shared by the text tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/text/shaped_text.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text::testing {

inline core::RgbaImage solid_image(std::uint32_t w, std::uint32_t h, Rgba c) {
  core::RgbaImage img = core::RgbaImage::transparent(w, h);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      img.pixels[i + k] = c[k];
    }
  }
  return img;
}

inline ClusterBox cluster(core::RgbaImage image, float x, float y, std::size_t line = 0, float baseline = 0.0F,
                          std::size_t start = 0, std::size_t end = 1) {
  ClusterBox c;
  c.image = std::move(image);
  c.x = x;
  c.y = y;
  c.line = line;
  c.baseline = baseline;
  c.start = start;
  c.end = end;
  return c;
}

inline Rgba pixel_at(const core::RgbaImage& img, std::int64_t x, std::int64_t y) {
  const std::size_t at = (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
  return {img.pixels[at], img.pixels[at + 1], img.pixels[at + 2], img.pixels[at + 3]};
}

inline void set_pixel(core::RgbaImage& img, std::int64_t x, std::int64_t y, Rgba c) {
  const std::size_t at = (static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4;
  for (std::size_t k = 0; k < 4; ++k) {
    img.pixels[at + k] = c[k];
  }
}

// Draws clusters onto a canvas with their top-left at (pad + round(x), pad + round(y)).
inline void compose(core::RgbaImage& canvas, const std::vector<ClusterBox>& clusters, std::int64_t pad) {
  for (const ClusterBox& c : clusters) {
    const std::int64_t ox = pad + std::llround(c.x);
    const std::int64_t oy = pad + std::llround(c.y);
    for (std::uint32_t j = 0; j < c.image.height; ++j) {
      for (std::uint32_t i = 0; i < c.image.width; ++i) {
        const std::int64_t x = ox + i;
        const std::int64_t y = oy + j;
        if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
          continue;
        }
        const Rgba p = pixel_at(c.image, i, j);
        if (p[3] == 0) {
          continue;
        }
        const std::size_t at = (static_cast<std::size_t>(y) * canvas.width + static_cast<std::size_t>(x)) * 4;
        over_straight(std::span<std::uint8_t, 4>(&canvas.pixels[at], 4), pack_rgba(p));
      }
    }
  }
}

inline bool all_transparent(const core::RgbaImage& img) {
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
    if (img.pixels[i] != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace velmora::text::testing
