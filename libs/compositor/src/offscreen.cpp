#include "velmora/compositor/offscreen.hpp"

#include <utility>

namespace velmora::compositor {

namespace {
constexpr std::array<const char*, 3> kLabels = {"velmora.offscreen.a", "velmora.offscreen.b", "velmora.offscreen.c"};
}

gpu::GpuResult<OffscreenPool> OffscreenPool::ensure(const gpu::Device& device, std::uint32_t width,
                                                    std::uint32_t height) {
  OffscreenPool pool;
  pool.width = width;
  pool.height = height;
  for (std::size_t i = 0; i < 3; ++i) {
    auto texture = device.create_texture({
        .label = kLabels[i],
        .size = {width, height, 1},
        .mip_level_count = 1,
        .sample_count = 1,
        .dimension = gpu::TextureDimension::D2,
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc |
                 gpu::TextureUsage::CopyDst,
    });
    if (!texture) return std::unexpected(std::move(texture.error()));
    pool.targets[i].view = texture->create_view();
    pool.targets[i].texture = std::move(*texture);
  }
  return pool;
}

std::optional<std::size_t> OffscreenPool::index_of(const gpu::TextureView& view) const {
  if (!view) return std::nullopt;
  const auto texture = view.texture();
  for (std::size_t i = 0; i < 3; ++i) {
    if (targets[i].texture == texture) return i;
  }
  return std::nullopt;
}

gpu::GpuResult<bool> ensure_offscreen_pool(std::optional<OffscreenPool>& pool, const gpu::Device& device,
                                           std::uint32_t width, std::uint32_t height) {
  if (pool && pool->has_size(width, height)) return false;
  auto fresh = OffscreenPool::ensure(device, width, height);
  if (!fresh) return std::unexpected(std::move(fresh.error()));
  pool = std::move(*fresh);
  return true;
}

}  // namespace velmora::compositor
