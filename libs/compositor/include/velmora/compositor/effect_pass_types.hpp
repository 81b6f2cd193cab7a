#pragma once
// The records the passes take from a frame's layers: one effect of a layer,
// the layer styles, and one offscreen target.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// Straight RGBA, one byte per channel.
using Rgba8 = std::array<std::uint8_t, 4>;

// One effect of a layer as the compositor runs it: the catalogue effect id and
// its parameters flattened in catalogue order (a colour adds r, g, b, a in
// 0..1, a vec2 adds x, y).
struct PassInstance {
  std::string effect_id;
  std::vector<float> params;
  friend bool operator==(const PassInstance&, const PassInstance&) = default;
};

// Layer styles in canvas pixels; colours are straight RGBA.
struct StyleShadow {
  float offset_x = 0.0F;  // positive moves right
  float offset_y = 0.0F;  // positive moves down
  Rgba8 color{0, 0, 0, 255};
  float blur = 0.0F;
  friend bool operator==(const StyleShadow&, const StyleShadow&) = default;
};
struct StyleGlow {
  Rgba8 color{255, 255, 255, 255};
  float radius = 0.0F;
  float intensity = 1.0F;  // gain on the layer's alpha
  friend bool operator==(const StyleGlow&, const StyleGlow&) = default;
};
struct StyleOutline {
  Rgba8 color{0, 0, 0, 255};
  float width = 0.0F;
  friend bool operator==(const StyleOutline&, const StyleOutline&) = default;
};
struct StyleBackground {
  Rgba8 color{0, 0, 0, 255};
  float padding = 0.0F;
  float radius = 0.0F;
  friend bool operator==(const StyleBackground&, const StyleBackground&) = default;
};

// One of the three canvas-sized offscreen targets A, B, C (premultiplied).
struct PoolTarget {
  gpu::Texture texture;
  gpu::TextureView view;
};

}  // namespace velmora::compositor
