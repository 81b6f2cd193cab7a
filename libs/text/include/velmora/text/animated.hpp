#pragma once
// The pieces of per-cluster animated text: every cluster with its own stroke,
// shadow and underline segment, and the still background as a backdrop.

#include <cstdint>
#include <optional>
#include <vector>

#include "velmora/core/image.hpp"
#include "velmora/text/shaped_text.hpp"
#include "velmora/text/style.hpp"

namespace velmora::text {

struct AnimatedText {
  std::vector<ClusterBox> clusters;         // one per shaped cluster, same order
  std::optional<core::RgbaImage> backdrop;  // absent when nothing in it is visible
  std::uint32_t width = 0;                  // of the shaped block
  std::uint32_t height = 0;
  float backdrop_offset_x = 0.0F;  // top-left of the backdrop relative to the block origin
  float backdrop_offset_y = 0.0F;

  friend bool operator==(const AnimatedText&, const AnimatedText&) = default;
};

// Paints the pieces from scratch; stateless and applies no motion.
AnimatedText paint_animated(const ShapedText& shaped, const TextStyle& style);

}  // namespace velmora::text
