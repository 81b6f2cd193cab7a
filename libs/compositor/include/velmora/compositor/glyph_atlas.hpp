#pragma once
// Glyph layers: the glyph bitmaps of one text packed into a square atlas
// texture (cached between frames by key), and the per-instance record of the
// glyphs pipeline.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "velmora/compositor/error.hpp"
#include "velmora/compositor/gpu.hpp"
#include "velmora/core/image.hpp"

namespace velmora::compositor {

// Atlas sides start here and double up to the largest allowed.
inline constexpr std::uint32_t kAtlasStartSide = 1024;
inline constexpr std::uint32_t kAtlasMaxSide = 4096;
// More cached atlases than this empty the cache before the next one.
inline constexpr std::size_t kAtlasCacheCapacity = 32;

using AtlasRect = std::array<float, 4>;  // u0, v0, u1, v1 in 0..1

// The packed atlas in memory: side x side premultiplied RGBA8, one rectangle
// per bitmap in bitmap order ((0, 0, 0, 0) for an empty bitmap).
struct AtlasPixels {
  std::uint32_t side = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<AtlasRect> rects;
};

// Shelf-packs the bitmaps at sides 1024, 2048, ... up to
// min(max_texture_dimension, 4096), each glyph ringed by transparent pixels.
std::expected<AtlasPixels, CompositorError> pack_atlas_pixels(std::span<const core::RgbaImage> bitmaps,
                                                              std::uint32_t max_texture_dimension);

struct CachedAtlas {
  gpu::Texture texture;
  gpu::TextureView view;
  std::vector<AtlasRect> rects;
  std::size_t bitmap_count = 0;
};

// pack_atlas_pixels, then the texture "velmora.glyphs.atlas" holding it.
std::expected<CachedAtlas, CompositorError> pack_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                                       std::span<const core::RgbaImage> bitmaps);

// One instance of the glyphs pipeline's instance buffer (48 bytes).
struct GlyphInstanceGpu {
  float center_x = 0.0F;
  float center_y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
  float rotation = 0.0F;
  float opacity = 0.0F;
  float pad0 = 0.0F;
  float pad1 = 0.0F;
  AtlasRect uv_rect{};
};
static_assert(sizeof(GlyphInstanceGpu) == 48);

}  // namespace velmora::compositor
