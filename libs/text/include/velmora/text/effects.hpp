#pragma once
// Painting of a shaped text block with background, shadow, stroke, glyphs and
// underline into one straight-alpha image, with integer and f32 arithmetic only.

#include <cstdint>
#include <span>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/text/shaped_text.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text::effects {

// One underline bar in canvas pixels: x0 <= x < x1, y0 <= y < y1.
struct UnderlineRect {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
  friend bool operator==(const UnderlineRect&, const UnderlineRect&) = default;
};

// The painted canvas: the block grown by effect_padding on every side, block
// origin at (padding, padding). Expects a block of non-zero width and height.
core::RgbaImage paint(const ShapedText& shaped, const TextStyle& style);

// The margin added on each side, at most 4096.
std::uint32_t effect_padding(const TextStyle& style);

// The bars of every visual line, from its first to its last inked cluster.
std::vector<UnderlineRect> underline_rects(std::span<const ClusterBox> clusters, bool underline, std::uint32_t padding,
                                           std::uint32_t canvas_width, float font_size, std::uint32_t canvas_height);

// One box-blur pass over a one-byte-per-pixel buffer along rows (horizontal)
// or columns, edge values repeated. Does nothing when a buffer is too small.
void box_blur_pass(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::uint32_t width,
                   std::uint32_t height, std::uint32_t radius, bool horizontal);

// Composites the colour through the mask shifted by (dx, dy) onto the RGBA
// canvas. Does nothing when a buffer is too small for the given size.
void blit_tinted(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> mask, std::int32_t dx, std::int32_t dy, Rgba color);

}  // namespace velmora::text::effects
