#pragma once
// The three canvas-sized scratch targets that every pass beyond a plain layer
// draw works between.

#include <array>
#include <cstdint>
#include <optional>

#include "velmora/compositor/gpu.hpp"

namespace velmora::compositor {

// One of the three canvas-sized offscreen targets A, B, C (premultiplied).
struct PoolTarget {
  gpu::Texture texture;
  gpu::TextureView view;
};

// Targets A, B and C ("velmora.offscreen.a", ".b", ".c"): width x height,
// Rgba8Unorm, usable as render target, for sampling and as copy source and
// destination. They hold premultiplied RGBA; their content is scratch that
// only lives for the pass sequence of one layer.
struct OffscreenPool {
  std::array<PoolTarget, 3> targets;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Always builds three new targets; the caller decides when (see
  // ensure_offscreen_pool).
  static gpu::GpuResult<OffscreenPool> ensure(const gpu::Device& device, std::uint32_t width, std::uint32_t height);

  // Target A, B or C by index 0, 1, 2 (taken modulo 3).
  [[nodiscard]] const PoolTarget& target(std::size_t index) const { return targets[index % 3]; }
  [[nodiscard]] const gpu::TextureView& view(std::size_t index) const { return targets[index % 3].view; }
  [[nodiscard]] const gpu::TextureView& a() const { return targets[0].view; }
  [[nodiscard]] const gpu::TextureView& b() const { return targets[1].view; }
  [[nodiscard]] const gpu::TextureView& c() const { return targets[2].view; }

  // 0, 1 or 2 when `view` shows one of the three targets.
  [[nodiscard]] std::optional<std::size_t> index_of(const gpu::TextureView& view) const;
  [[nodiscard]] bool has_size(std::uint32_t w, std::uint32_t h) const { return width == w && height == h; }
};

// Keeps `pool` when it was made for this size, else replaces it by a new one.
// Returns true when the targets were (re)built. On failure `pool` is unchanged.
gpu::GpuResult<bool> ensure_offscreen_pool(std::optional<OffscreenPool>& pool, const gpu::Device& device,
                                           std::uint32_t width, std::uint32_t height);

}  // namespace velmora::compositor
