// Catalogue effects reach every kind of layer the compositor draws: image and
// video layers and adjustment layers run the same effect chain.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compositor_fixture.hpp"

namespace velmora::compositor::testing {
namespace {

constexpr std::uint32_t kW = 16;
constexpr std::uint32_t kH = 8;
constexpr Rgba8 kBlack{0, 0, 0, 255};

LayerPlacement covering() {
  return {static_cast<float>(kW) / 2.0F,
          static_cast<float>(kH) / 2.0F,
          static_cast<float>(kW),
          static_cast<float>(kH),
          0.0F,
          1.0F};
}

// An opaque image whose every texel differs from its mirror images.
CompositeLayer picture_layer() {
  auto image = core::RgbaImage::transparent(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const auto i = (std::size_t{y} * kW + x) * 4;
      image.pixels[i] = static_cast<std::uint8_t>(15 * x);
      image.pixels[i + 1] = static_cast<std::uint8_t>(30 * y);
      image.pixels[i + 2] = static_cast<std::uint8_t>((x * y * 7) % 256);
      image.pixels[i + 3] = 255;
    }
  }
  return image_layer(std::make_shared<const core::RgbaImage>(std::move(image)), covering());
}

// A planar 4:2:0 frame whose luma climbs to the right and down, chroma neutral.
CompositeLayer video_layer() {
  VideoFrame f;
  f.coded_width = kW;
  f.coded_height = kH;
  f.visible = {0, 0, kW, kH};
  f.format = core::PixelFormat::Yuv420p;
  std::vector<std::uint8_t> luma;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) luma.push_back(static_cast<std::uint8_t>(20 + 10 * x + 3 * y));
  }
  const std::uint32_t cw = kW / 2;
  const std::uint32_t ch = kH / 2;
  f.storage = std::vector<FramePlane>{{std::move(luma), kW, kH},
                                      {std::vector<std::uint8_t>(std::size_t{cw} * ch, 128), cw, ch},
                                      {std::vector<std::uint8_t>(std::size_t{cw} * ch, 128), cw, ch}};
  CompositeLayer layer;
  layer.content = content::Yuv{std::make_shared<const VideoFrame>(std::move(f))};
  layer.placement = covering();
  return layer;
}

// `image` reflected as mirror mode `mode` reflects it.
core::RgbaImage mirrored(const core::RgbaImage& image, int mode) {
  core::RgbaImage out = image;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      std::uint32_t sx = x;
      std::uint32_t sy = y;
      if (mode == 0 && x >= kW / 2) sx = kW - 1 - x;
      if (mode == 1 && x < kW / 2) sx = kW - 1 - x;
      if (mode == 2 && y >= kH / 2) sy = kH - 1 - y;
      if (mode == 3 && y < kH / 2) sy = kH - 1 - y;
      const auto from = (std::size_t{sy} * kW + sx) * 4;
      const auto to = (std::size_t{y} * kW + x) * 4;
      std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  out.pixels.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

using EffectLayers = CompositorTest;

TEST_F(EffectLayers, MirrorRunsOnImageVideoAndAdjustmentLayers) {
  struct Source {
    const char* name;
    std::function<CompositeLayer()> make;
  };
  const Source sources[] = {{"image", picture_layer}, {"video", video_layer}};
  for (const auto& source : sources) {
    const CompositeLayer plain = source.make();
    const auto original = render_one(plain, kW, kH, kBlack);
    for (const int mode : {0, 1, 2, 3}) {
      const std::vector<PassInstance> mirror = {{"mirror", {static_cast<float>(mode)}}};
      CompositeLayer with_effect = source.make();
      with_effect.effects = mirror;
      const auto expected = mirrored(original, mode);
      EXPECT_EQ(render_one(with_effect, kW, kH, kBlack).pixels, expected.pixels) << source.name << " mode " << mode;
      const auto adjusted = must_render(
          {kW, kH, kBlack}, {compositor_layer::Layer{plain}, compositor_layer::Adjustment{std::nullopt, mirror, {}}});
      EXPECT_EQ(adjusted.pixels, expected.pixels) << source.name << " under an adjustment, mode " << mode;
    }
  }
}

TEST_F(EffectLayers, MirrorOfALayerReflectsAboutTheLayerNotTheCanvas) {
  // The picture in the right half of a canvas twice its width: mirrored, it
  // stays there, its left half reflected onto its right.
  CompositeLayer plain = picture_layer();
  plain.placement.center_x = 1.5F * kW;
  const auto original = render_one(plain, 2 * kW, kH, kBlack);
  CompositeLayer layer = plain;
  layer.effects = {{"mirror", {0.0F}}};
  const auto image = render_one(layer, 2 * kW, kH, kBlack);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < 2 * kW; ++x) {
      const std::uint32_t from = x >= kW + kW / 2 ? 3 * kW - 1 - x : x;
      EXPECT_EQ(pixel_at(image, x, y), pixel_at(original, from, y)) << x << "," << y;
    }
  }
}

TEST_F(EffectLayers, NoiseOfAFrameRendersTheSameTwice) {
  CompositeLayer layer = video_layer();
  layer.effects = {{"grain", {0.5F, 0.0F}, 77}, {"glitch", {0.8F, 2.0F}, 78}};
  const auto first = render_one(layer, kW, kH, kBlack);
  EXPECT_EQ(render_one(layer, kW, kH, kBlack).pixels, first.pixels);
  layer.effects[0].seed = 79;  // the next frame
  EXPECT_NE(render_one(layer, kW, kH, kBlack).pixels, first.pixels);
}

}  // namespace
}  // namespace velmora::compositor::testing
