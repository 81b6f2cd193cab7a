#pragma once
// Shaped text: one straight-alpha image per cluster, placed in a block tight around the ink.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "velmora/core/image.hpp"

namespace velmora::text {

struct ClusterBox {
  // The pixels of the cluster's ink box exactly; 0 x 0 for a cluster without ink.
  core::RgbaImage image;
  std::size_t start = 0;  // byte offset of the cluster's first character in the text
  std::size_t end = 0;    // byte offset one past its last character
  std::size_t line = 0;   // visual line, from 0 in layout order
  // Top-left of the image relative to the block origin; without ink, the pen
  // position of the first glyph and the top of the line.
  float x = 0.0F;
  float y = 0.0F;
  float baseline = 0.0F;  // y of the line's baseline relative to the block origin

  friend bool operator==(const ClusterBox&, const ClusterBox&) = default;
};

struct ShapedText {
  std::vector<ClusterBox> clusters;  // sorted by (line, start)
  std::uint32_t width = 0;           // of the union of all ink boxes
  std::uint32_t height = 0;

  friend bool operator==(const ShapedText&, const ShapedText&) = default;
};

// Composites one packed colour (red in the lowest byte, alpha in the highest)
// onto one straight-alpha RGBA pixel in place. A colour with alpha 0 leaves
// the pixel as it is.
void over_straight(std::span<std::uint8_t, 4> pixel, std::uint32_t color) noexcept;

}  // namespace velmora::text
