// Shelf packing of glyph bitmaps into one premultiplied atlas texture.

#include "velmora/compositor/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace velmora::compositor {
namespace {

std::uint8_t premultiplied_channel(std::uint8_t c, std::uint8_t a) {
  const float v = std::round(static_cast<float>(c) * (static_cast<float>(a) / 255.0F));
  return static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F));
}

// One attempt at `side`: the rectangles, or nothing when the bitmaps do not
// fit and the atlas must grow.
std::expected<std::optional<std::vector<AtlasRect>>, CompositorError> try_pack(std::span<const core::RgbaImage> bitmaps,
                                                                               std::uint32_t side,
                                                                               std::vector<std::uint8_t>& pixels) {
  std::vector<AtlasRect> rects;
  rects.reserve(bitmaps.size());
  std::uint64_t x = 1;
  std::uint64_t y = 1;
  std::uint64_t shelf = 0;
  const std::uint64_t s = side;
  const float fs = static_cast<float>(side);
  for (const auto& b : bitmaps) {
    if (b.width == 0 || b.height == 0) {
      rects.push_back({0.0F, 0.0F, 0.0F, 0.0F});
      continue;
    }
    std::size_t area = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(b.width), static_cast<std::size_t>(b.height), &area) ||
        __builtin_mul_overflow(area, std::size_t{4}, &bytes)) {
      return std::unexpected(CompositorError::malformed_frame("glyph bitmap size overflow"));
    }
    if (b.pixels.size() < bytes) {
      return std::unexpected(CompositorError::malformed_frame(
          fmt::format("glyph bitmap: {} bytes < {}×{}×4", b.pixels.size(), b.width, b.height)));
    }
    const std::uint64_t w = b.width;
    const std::uint64_t h = b.height;
    if (s < w + 3 || s < h + 3) return std::optional<std::vector<AtlasRect>>{};
    bool new_shelf = false;
    if (x + w + 3 > s) {
      x = 1;
      y += shelf;
      new_shelf = true;
    }
    if (y + h + 3 > s) return std::optional<std::vector<AtlasRect>>{};
    const std::uint64_t px = x + 1;
    const std::uint64_t py = y + 1;
    for (std::uint64_t row = 0; row < h; ++row) {
      const std::uint8_t* src = b.pixels.data() + row * w * 4;
      std::uint8_t* dst = pixels.data() + ((py + row) * s + px) * 4;
      for (std::uint64_t col = 0; col < w; ++col) {
        const std::uint8_t a = src[col * 4 + 3];
        if (a == 255) {
          std::copy_n(src + col * 4, 4, dst + col * 4);
        } else if (a != 0) {
          for (std::size_t ch = 0; ch < 3; ++ch) dst[col * 4 + ch] = premultiplied_channel(src[col * 4 + ch], a);
          dst[col * 4 + 3] = a;
        }
      }
    }
    rects.push_back({static_cast<float>(px) / fs, static_cast<float>(py) / fs, static_cast<float>(px + w) / fs,
                     static_cast<float>(py + h) / fs});
    x += w + 2;
    shelf = new_shelf ? h + 2 : std::max(shelf, h + 2);
  }
  return std::optional<std::vector<AtlasRect>>{std::move(rects)};
}

}  // namespace

std::expected<AtlasPixels, CompositorError> pack_atlas_pixels(std::span<const core::RgbaImage> bitmaps,
                                                              std::uint32_t max_texture_dimension) {
  const std::uint32_t limit = std::min(max_texture_dimension, kAtlasMaxSide);
  std::uint32_t side = std::min(kAtlasStartSide, limit);
  AtlasPixels atlas;
  for (;;) {
    atlas.side = side;
    atlas.pixels.assign(std::size_t{side} * side * 4, 0);
    if (bitmaps.empty()) return atlas;
    auto packed = try_pack(bitmaps, side, atlas.pixels);
    if (!packed) return std::unexpected(packed.error());
    if (*packed) {
      atlas.rects = std::move(**packed);
      return atlas;
    }
    if (side >= limit) {
      return std::unexpected(
          CompositorError::malformed_frame(fmt::format("glyph atlas does not fit in {}×{}", limit, limit)));
    }
    side = std::min(limit, side * 2);
  }
}

std::expected<CachedAtlas, CompositorError> pack_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                                       std::span<const core::RgbaImage> bitmaps) {
  auto packed = pack_atlas_pixels(bitmaps, device.limits().max_texture_dimension_2d);
  if (!packed) return std::unexpected(packed.error());
  const std::uint32_t side = packed->side;
  auto texture = device.create_texture({"velmora.glyphs.atlas",
                                        {side, side, 1},
                                        1,
                                        1,
                                        gpu::TextureDimension::D2,
                                        gpu::TextureFormat::Rgba8Unorm,
                                        gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding});
  if (!texture) return std::unexpected(CompositorError::gpu(texture.error()));
  if (auto written = queue.write_texture({*texture}, packed->pixels, {0, 4 * side, side}, {side, side, 1}); !written) {
    return std::unexpected(CompositorError::gpu(written.error()));
  }
  CachedAtlas atlas;
  atlas.view = texture->create_view();
  atlas.texture = std::move(*texture);
  atlas.rects = std::move(packed->rects);
  atlas.bitmap_count = bitmaps.size();
  return atlas;
}

}  // namespace velmora::compositor
