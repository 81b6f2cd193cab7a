#pragma once
// Shared fixture of the compositor tests: a headless context, a compositor,
// frames rendered into an ImageSink, and pixel helpers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "px.hpp"
#include "velmora/compositor/compositor.hpp"
#include "velmora/compositor/gpu_context.hpp"

namespace velmora::compositor::testing {

inline Px pixel_at(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const auto i = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

inline Px pixel_at(const std::vector<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const auto i = (std::size_t{y} * width + x) * 4;
  return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

inline int max_diff(const Px& a, const Px& b) {
  int d = 0;
  for (std::size_t i = 0; i < 4; ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// 0..1 to a byte, rounded.
inline int to_byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

inline std::shared_ptr<const core::RgbaImage> solid_image(std::uint32_t w, std::uint32_t h, Rgba8 color) {
  auto image = core::RgbaImage::transparent(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 4; ++c) image.pixels[i + c] = color[c];
  }
  return std::make_shared<const core::RgbaImage>(std::move(image));
}

inline CompositeLayer solid_layer(Rgba8 color, LayerPlacement placement) {
  CompositeLayer layer;
  layer.content = content::SolidColor{color};
  layer.placement = placement;
  return layer;
}

inline CompositeLayer image_layer(std::shared_ptr<const core::RgbaImage> image, LayerPlacement placement) {
  CompositeLayer layer;
  layer.content = content::Rgba{std::move(image)};
  layer.placement = placement;
  return layer;
}

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = gpu::GpuContext::new_headless_blocking();
    if (!created) GTEST_SKIP() << created.error().message();
    ctx_ = std::move(*created);
    auto compositor = Compositor::create(*ctx_);
    ASSERT_TRUE(compositor) << compositor.error().message();
    compositor_.emplace(std::move(*compositor));
  }

  Compositor& compositor() { return *compositor_; }
  const gpu::GpuContext& ctx() const { return *ctx_; }

  std::expected<core::RgbaImage, CompositorError> render(const Canvas& canvas,
                                                         const std::vector<CompositorLayer>& layers) {
    ImageSink sink;
    auto done = compositor().render_compositor_layers_into(ctx(), canvas, layers, sink);
    if (!done) return std::unexpected(done.error());
    auto image = sink.take_image();
    if (!image) throw std::runtime_error("the sink got no pixels");
    return std::move(*image);
  }

  core::RgbaImage must_render(const Canvas& canvas, const std::vector<CompositorLayer>& layers) {
    auto image = render(canvas, layers);
    if (!image) throw std::runtime_error(image.error().message());
    return std::move(*image);
  }

  // One layer over an opaque background.
  core::RgbaImage render_one(const CompositeLayer& layer, std::uint32_t w, std::uint32_t h,
                             Rgba8 background = {0, 0, 0, 255}) {
    return must_render({w, h, background}, {compositor_layer::Layer{layer}});
  }

  std::vector<std::uint8_t> read(const gpu::Texture& texture) {
    auto bytes = gpu::read_texture(ctx().device, texture);
    if (!bytes) throw std::runtime_error(bytes.error().message());
    return std::move(*bytes);
  }

  std::optional<gpu::GpuContext> ctx_;
  std::optional<Compositor> compositor_;
};

}  // namespace velmora::compositor::testing
