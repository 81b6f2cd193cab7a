// Compositor construction, canvas and readback, frame sinks, and the frame
// steps that need no offscreen pass.

#include <gtest/gtest.h>

#include <numbers>

#include "compositor_fixture.hpp"
#include "shaders.hpp"

namespace velmora::compositor::testing {
namespace {

TEST(CompositorErrorDisplay, EveryVariantHasItsText) {
  EXPECT_EQ(CompositorError::invalid_dimensions(0, 720).message(), "invalid canvas dimensions: 0x720");
  EXPECT_EQ(CompositorError::no_adapter("none").message(), "no GPU adapter available: none");
  EXPECT_EQ(CompositorError::request_device("refused").message(), "failed to request GPU device: refused");
  EXPECT_EQ(CompositorError::unsupported_format("x").message(), "unsupported frame format: x");
  EXPECT_EQ(CompositorError::malformed_frame("y").message(), "malformed frame: y");
  EXPECT_EQ(CompositorError::buffer_map().message(), "GPU buffer map failed");
  const gpu::GpuError oom{gpu::GpuError::Kind::OutOfMemory, "out of memory"};
  EXPECT_EQ(CompositorError::gpu(oom).message(), "GPU operation failed: out of memory");
  EXPECT_EQ(CompositorError::gpu(oom).kind(), CompositorError::Kind::Gpu);
}

TEST_F(CompositorTest, PipelinesLayoutsAndSamplerCarryTheirLabels) {
  const std::array<std::pair<const char*, const char*>, kPipelineCount> labels = {{
      {"velmora.yuv", "velmora.yuv.bgl"},
      {"velmora.yuv_fx", "velmora.yuv_fx.bgl"},
      {"velmora.rgba", "velmora.rgba.bgl"},
      {"velmora.rgba_fx", "velmora.rgba_fx.bgl"},
      {"velmora.solid", "velmora.solid.bgl"},
      {"velmora.sdf", "velmora.sdf.bgl"},
      {"velmora.glyphs", "velmora.glyphs.bgl"},
  }};
  const std::array<std::size_t, kPipelineCount> entry_counts = {5, 6, 3, 4, 1, 1, 3};
  for (std::size_t i = 0; i < kPipelineCount; ++i) {
    const auto kind = static_cast<PipelineKind>(i);
    EXPECT_EQ(compositor().pipeline(kind).label(), labels[i].first);
    EXPECT_EQ(compositor().bind_group_layout(kind).label(), labels[i].second);
    EXPECT_EQ(compositor().bind_group_layout(kind).entries().size(), entry_counts[i]) << labels[i].second;
  }
  const auto& s = compositor().sampler().descriptor();
  EXPECT_EQ(compositor().sampler().label(), "velmora.sampler");
  EXPECT_EQ(s.address_mode_u, gpu::AddressMode::ClampToEdge);
  EXPECT_EQ(s.address_mode_v, gpu::AddressMode::ClampToEdge);
  EXPECT_EQ(s.address_mode_w, gpu::AddressMode::ClampToEdge);
  EXPECT_EQ(s.mag_filter, gpu::FilterMode::Linear);
  EXPECT_EQ(s.min_filter, gpu::FilterMode::Linear);
  EXPECT_EQ(s.mipmap_filter, gpu::FilterMode::Nearest);
  EXPECT_EQ(s.lod_max_clamp, 32.0F);
  EXPECT_EQ(s.anisotropy_clamp, 1);
}

TEST_F(CompositorTest, TwoCompositorsOnOneContextShareNoCache) {
  auto second = Compositor::create(ctx());
  ASSERT_TRUE(second) << second.error().message();
  CompositeLayer glyphs;
  glyphs.content = content::Glyphs{std::make_shared<const std::vector<core::RgbaImage>>(
                                       std::vector<core::RgbaImage>{*solid_image(2, 2, {255, 0, 0, 255})}),
                                   {GlyphInstance{4, 4, 2, 2, 0, 0, 1}},
                                   7};
  glyphs.placement = {4, 4, 8, 8, 0, 1};
  ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyphs));
  EXPECT_EQ(compositor().glyph_atlas_cache_len(), 1U);
  EXPECT_EQ(second->glyph_atlas_cache_len(), 0U);
  EXPECT_FALSE(second->target_cache().has_value());
  EXPECT_EQ(second->lut_cache_len(), 0U);
}

TEST_F(CompositorTest, EmptyFrameIsTheBackgroundWithRowPaddingRemoved) {
  // 1 px (a 256-byte padded row), 3 px, and 67 px (268 bytes, padded to 512).
  const std::array<std::pair<std::uint32_t, std::uint32_t>, 3> sizes = {{{1, 1}, {3, 2}, {67, 5}}};
  for (const auto& [w, h] : sizes) {
    const auto image = must_render({w, h, {12, 34, 56, 78}}, {});
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.pixels.size(), std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        ASSERT_EQ(pixel_at(image, x, y), (Px{12, 34, 56, 78})) << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(CompositorTest, CanvasIsKeptForTheSameSizeAndRebuiltForAnother) {
  ASSERT_TRUE(render({8, 4, {0, 0, 0, 255}}, {}));
  const auto first = compositor().target_cache()->texture;
  EXPECT_EQ(first.label(), "velmora.canvas");
  ASSERT_TRUE(render({8, 4, {9, 9, 9, 255}}, {}));
  EXPECT_TRUE(compositor().target_cache()->texture == first);
  ASSERT_TRUE(render({4, 8, {0, 0, 0, 255}}, {}));
  EXPECT_FALSE(compositor().target_cache()->texture == first);
  EXPECT_EQ(compositor().target_cache()->texture.width(), 4U);
  EXPECT_EQ(compositor().target_cache()->texture.height(), 8U);
}

class CountingSink final : public FrameSink {
 public:
  explicit CountingSink(std::size_t give_short = 0) : give_short_(give_short) {}
  std::span<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height) override {
    ++calls;
    bytes.assign(std::size_t{width} * height * 4 - give_short_, 0);
    return bytes;
  }
  int calls = 0;
  std::vector<std::uint8_t> bytes;

 private:
  std::size_t give_short_;
};

TEST_F(CompositorTest, RefusedCanvasSizesDoNoWorkAndLeaveTheSinkAlone) {
  const auto limit = ctx().device.limits().max_texture_dimension_2d;
  const std::array<std::pair<std::uint32_t, std::uint32_t>, 3> sizes = {{{0, 720}, {1280, 0}, {limit + 1, 4}}};
  for (const auto& [w, h] : sizes) {
    CountingSink sink;
    auto done = compositor().render_compositor_layers_into(ctx(), {w, h, {0, 0, 0, 255}}, {}, sink);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), CompositorError::invalid_dimensions(w, h));
    EXPECT_EQ(sink.calls, 0);
    EXPECT_FALSE(compositor().target_cache().has_value());
  }
  EXPECT_EQ(CompositorError::invalid_dimensions(0, 720).message(), "invalid canvas dimensions: 0x720");
}

TEST_F(CompositorTest, SinksAreAskedOncePerFrameForExactlyTheFrame) {
  CountingSink sink;
  ASSERT_TRUE(compositor().render_compositor_layers_into(ctx(), {5, 3, {1, 2, 3, 4}}, {}, sink));
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(pixel_at(sink.bytes, 5, 4, 2), (Px{1, 2, 3, 4}));

  ImageSink image_sink;
  EXPECT_FALSE(image_sink.has_pixels());
  ASSERT_TRUE(compositor().render_compositor_layers_into(ctx(), {2, 2, {7, 7, 7, 7}}, {}, image_sink));
  ASSERT_TRUE(compositor().render_compositor_layers_into(ctx(), {3, 1, {9, 8, 7, 6}}, {}, image_sink));
  EXPECT_EQ(image_sink.width(), 3U);
  EXPECT_EQ(image_sink.height(), 1U);
  EXPECT_EQ(image_sink.bytes().size(), 12U);
  auto image = image_sink.take_image();
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel_at(*image, 2, 0), (Px{9, 8, 7, 6}));
  EXPECT_FALSE(image_sink.take_image());

  // The buffer handed out is zero-filled whatever the previous frame was.
  ImageSink fresh;
  auto span = fresh.pixels(2, 1);
  EXPECT_EQ(span.size(), 8U);
  span[0] = 200;
  EXPECT_EQ(fresh.pixels(2, 1)[0], 0);
}

TEST_F(CompositorTest, ASinkGivingTooFewBytesIsAnErrorNotAnOverrun) {
  CountingSink sink(4);
  auto done = compositor().render_compositor_layers_into(ctx(), {4, 4, {0, 0, 0, 255}}, {}, sink);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "malformed frame: frame sink gave 60 bytes for a 4x4 frame");
}

// Straight-alpha "over" of the solid and shape pipelines on an opaque canvas.
Px straight_over(std::array<double, 3> src, double alpha, Px dst) {
  Px out{};
  for (std::size_t c = 0; c < 3; ++c) out[c] = to_byte(src[c] * alpha + dst[c] / 255.0 * (1.0 - alpha));
  out[3] = to_byte(alpha + dst[3] / 255.0 * (1.0 - alpha));
  return out;
}

TEST_F(CompositorTest, SolidLayersBlendStraightAlphaInOrder) {
  const auto bottom = solid_layer({200, 100, 50, 255}, {8, 8, 8, 8, 0, 1});
  const auto top = solid_layer({0, 0, 255, 128}, {10, 10, 8, 8, 0, 0.5F});
  const auto image =
      must_render({16, 16, {20, 40, 60, 255}}, {compositor_layer::Layer{bottom}, compositor_layer::Layer{top}});
  // Bottom square covers 4..12, top square 6..14.
  EXPECT_EQ(pixel_at(image, 1, 1), (Px{20, 40, 60, 255}));
  EXPECT_EQ(pixel_at(image, 4, 4), (Px{200, 100, 50, 255}));
  const double a = 128.0 / 255.0 * 0.5;
  EXPECT_LE(max_diff(pixel_at(image, 13, 13), straight_over({0, 0, 1}, a, {20, 40, 60, 255})), 1);
  EXPECT_LE(max_diff(pixel_at(image, 7, 7), straight_over({0, 0, 1}, a, {200, 100, 50, 255})), 1);
  EXPECT_EQ(pixel_at(image, 14, 14), (Px{20, 40, 60, 255}));
}

TEST_F(CompositorTest, RotatedQuadTurnsClockwiseAboutItsCentre) {
  // A 20x4 bar turned by +90 degrees stands upright.
  const auto bar = solid_layer({255, 255, 255, 255}, {16, 16, 20, 4, std::numbers::pi_v<float> / 2, 1});
  const auto image = render_one(bar, 32, 32);
  EXPECT_EQ(pixel_at(image, 16, 8), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(image, 16, 24), (Px{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(image, 8, 16), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel_at(image, 24, 16), (Px{0, 0, 0, 255}));
  // 30 degrees: the bar's right end lies below the centre line (+y is down).
  const float t = std::numbers::pi_v<float> / 6;
  const auto tilted = render_one(solid_layer({255, 255, 255, 255}, {16, 16, 24, 2, t, 1}), 32, 32);
  const float ex = 16 + 10 * std::cos(t);
  const float ey = 16 + 10 * std::sin(t);
  EXPECT_EQ(pixel_at(tilted, static_cast<std::uint32_t>(ex), static_cast<std::uint32_t>(ey))[0], 255);
  EXPECT_EQ(pixel_at(tilted, static_cast<std::uint32_t>(ex), static_cast<std::uint32_t>(32 - ey))[0], 0);
}

TEST_F(CompositorTest, AnEmptyAdjustmentChangesNoByte) {
  const auto square = solid_layer({10, 200, 30, 140}, {5, 5, 6, 6, 0.3F, 0.7F});
  const auto before = must_render({10, 10, {50, 60, 70, 255}}, {compositor_layer::Layer{square}});
  const auto after =
      must_render({10, 10, {50, 60, 70, 255}}, {compositor_layer::Layer{square}, compositor_layer::Adjustment{}});
  EXPECT_EQ(before, after);
}

TEST_F(CompositorTest, AFailingLayerStopsTheFrameBeforeTheSink) {
  auto broken = image_layer(std::make_shared<const core::RgbaImage>(core::RgbaImage{{}, 0, 4}), {4, 4, 8, 8, 0, 1});
  const auto fine = solid_layer({255, 0, 0, 255}, {4, 4, 8, 8, 0, 1});
  CountingSink sink;
  auto done = compositor().render_compositor_layers_into(
      ctx(), {8, 8, {0, 0, 0, 255}},
      std::vector<CompositorLayer>{compositor_layer::Layer{fine}, compositor_layer::Layer{broken}}, sink);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message(), "malformed frame: rgba bitmap is 0x4");
  EXPECT_EQ(sink.calls, 0);
}

TEST_F(CompositorTest, BitmapUploadsLastWhileTheSameImageKeepsComingBack) {
  const auto red = solid_image(4, 4, {255, 0, 0, 255});
  const auto layer = image_layer(red, {4, 4, 8, 8, 0, 1});
  const auto texture_of = [&](const CompositeLayer& l) {
    auto built = compositor().build_layer(ctx(), 8, 8, l);
    if (!built) throw std::runtime_error(built.error().message());
    return built->textures.at(0);
  };
  render_one(layer, 8, 8);
  EXPECT_EQ(compositor().rgba_upload_cache_len(), 1U);
  const auto first = texture_of(layer);
  render_one(layer, 8, 8);
  EXPECT_TRUE(texture_of(layer) == first);

  // Another image object is another upload, even with the same pixels.
  const auto blue = image_layer(solid_image(4, 4, {0, 0, 255, 255}), {4, 4, 8, 8, 0, 1});
  EXPECT_EQ(pixel_at(render_one(blue, 8, 8), 4, 4), (Px{0, 0, 255, 255}));
  EXPECT_FALSE(texture_of(image_layer(solid_image(4, 4, {255, 0, 0, 255}), {4, 4, 8, 8, 0, 1})) == first);
  // A frame that did not draw the red image let its upload go.
  render_one(blue, 8, 8);
  EXPECT_EQ(compositor().rgba_upload_cache_len(), 1U);
  EXPECT_FALSE(texture_of(layer) == first);
  EXPECT_EQ(pixel_at(render_one(layer, 8, 8), 4, 4), (Px{255, 0, 0, 255}));
}

// An opaque bitmap at its own size on whole pixels is copied onto the canvas;
// the copy must land where the draw would, clipped at every edge, in layer
// order, and anything a shader would change must keep the draw.
TEST_F(CompositorTest, OpaqueBitmapsOnWholePixelsLandTexelForPixel) {
  constexpr std::uint32_t kW = 6;
  constexpr std::uint32_t kH = 5;
  auto pattern = core::RgbaImage::transparent(kW, kH);
  for (std::uint32_t i = 0; i < kW * kH; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 8);
    pattern.pixels[i * 4] = v;
    pattern.pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - v);
    pattern.pixels[i * 4 + 2] = static_cast<std::uint8_t>(i % 3 * 100);
    pattern.pixels[i * 4 + 3] = 255;
  }
  const auto image = std::make_shared<const core::RgbaImage>(pattern);
  const Rgba8 background{9, 19, 29, 255};
  const Px under{200, 100, 50, 255};
  struct Case {
    const char* name;
    int left;
    int top;
  };
  const Case cases[] = {
      {"inside", 3, 2}, {"off the top left", -2, -3}, {"off the bottom right", 7, 6}, {"off the canvas", 12, 1}};
  for (const Case& c : cases) {
    const float cx = static_cast<float>(c.left) + kW / 2.0F;
    const float cy = static_cast<float>(c.top) + kH / 2.0F;
    const auto layer = image_layer(image, {cx, cy, kW, kH, 0, 1});
    auto built = compositor().build_layer(ctx(), 10, 10, layer);
    ASSERT_TRUE(built) << built.error().message();
    EXPECT_TRUE(built->copy.has_value()) << c.name;
    // A square below (overwritten) and a translucent square above (blended).
    const auto below = solid_layer({200, 100, 50, 255}, {5, 5, 10, 10, 0, 1});
    const auto above = solid_layer({0, 0, 255, 255}, {1, 1, 2, 2, 0, 0.5F});
    const auto frame =
        must_render({10, 10, background},
                    {compositor_layer::Layer{below}, compositor_layer::Layer{layer}, compositor_layer::Layer{above}});
    for (std::uint32_t y = 0; y < 10; ++y) {
      for (std::uint32_t x = 0; x < 10; ++x) {
        const int ix = static_cast<int>(x) - c.left;
        const int iy = static_cast<int>(y) - c.top;
        Px expected = under;
        if (ix >= 0 && iy >= 0 && ix < static_cast<int>(kW) && iy < static_cast<int>(kH)) {
          expected = pixel_at(pattern, static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy));
        }
        if (x < 2 && y < 2) {
          EXPECT_LE(max_diff(pixel_at(frame, x, y), straight_over({0, 0, 1}, 0.5, expected)), 1)
              << c.name << " at " << x << "," << y;
        } else {
          EXPECT_EQ(pixel_at(frame, x, y), expected) << c.name << " at " << x << "," << y;
        }
      }
    }
  }

  // What a shader would change keeps the draw.
  auto translucent = pattern;
  translucent.pixels[3] = 254;
  auto graded = image_layer(image, {5, 5, kW, kH, 0, 1});
  graded.with_color_grade(ColorGrade{0.2F});
  auto masked = image_layer(image, {5, 5, kW, kH, 0, 1});
  masked.mask = LayerMask{};
  auto cropped = image_layer(image, {5, 5, kW, kH, 0, 1});
  cropped.uv_rect = {0.0F, 0.0F, 0.5F, 1.0F};
  const std::pair<const char*, CompositeLayer> drawn[] = {
      {"half a pixel off", image_layer(image, {5.5F, 5, kW, kH, 0, 1})},
      {"scaled", image_layer(image, {5, 5, kW * 2, kH, 0, 1})},
      {"rotated", image_layer(image, {5, 5, kW, kH, 0.01F, 1})},
      {"faded", image_layer(image, {5, 5, kW, kH, 0, 0.99F})},
      {"translucent texels", image_layer(std::make_shared<const core::RgbaImage>(translucent), {5, 5, kW, kH, 0, 1})},
      {"graded", graded},
      {"masked", masked},
      {"cropped", cropped},
  };
  for (const auto& [name, layer] : drawn) {
    auto built = compositor().build_layer(ctx(), 10, 10, layer);
    ASSERT_TRUE(built) << name << ": " << built.error().message();
    EXPECT_FALSE(built->copy.has_value()) << name;
  }
}

// An opaque bitmap scaled over the whole canvas is drawn once into a texture
// of the canvas size and copied while image and placement stay; every frame
// must still equal the layer drawn straight onto the canvas.
TEST_F(CompositorTest, OpaqueBitmapsCoveringTheCanvasAreDrawnOnceThenCopied) {
  constexpr std::uint32_t kW = 16;
  constexpr std::uint32_t kH = 12;
  auto pattern = core::RgbaImage::transparent(7, 5);
  for (std::uint32_t i = 0; i < 35; ++i) {
    pattern.pixels[i * 4] = static_cast<std::uint8_t>(i * 7);
    pattern.pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - i * 5);
    pattern.pixels[i * 4 + 2] = static_cast<std::uint8_t>(i % 4 * 80);
    pattern.pixels[i * 4 + 3] = 255;
  }
  const auto image = std::make_shared<const core::RgbaImage>(pattern);
  const Rgba8 background{9, 19, 29, 255};
  // The layer drawn by hand onto a canvas cleared to the background.
  const auto drawn_straight = [&](const CompositeLayer& layer) {
    auto canvas = ctx().device.create_texture({"velmora.test.canvas",
                                               {kW, kH, 1},
                                               1,
                                               1,
                                               gpu::TextureDimension::D2,
                                               gpu::TextureFormat::Rgba8Unorm,
                                               gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc});
    if (!canvas) throw std::runtime_error(canvas.error().message());
    auto built = compositor().build_layer(ctx(), kW, kH, layer);
    if (!built) throw std::runtime_error(built.error().message());
    auto encoder = ctx().device.create_command_encoder({"velmora.encoder"});
    {
      auto pass = encoder.begin_render_pass(
          {"velmora.pass",
           {{canvas->create_view(), gpu::Operations::clear({9 / 255.0, 19 / 255.0, 29 / 255.0, 1.0})}}});
      compositor().draw_layer(pass, *built);
    }
    auto commands = encoder.finish();
    if (!commands || !ctx().queue.submit(*commands)) throw std::runtime_error("submit failed");
    return read(*canvas);
  };
  const auto frame_of = [&](const CompositeLayer& layer) {
    return must_render({kW, kH, background}, {compositor_layer::Layer{layer}}).pixels;
  };

  const auto stretched = image_layer(image, {8, 6, 17.5F, 12.5F, 0, 1});
  auto built = compositor().build_layer(ctx(), kW, kH, stretched);
  ASSERT_TRUE(built) << built.error().message();
  ASSERT_TRUE(built->placed.has_value());
  const auto expected = drawn_straight(stretched);
  EXPECT_EQ(frame_of(stretched), expected) << "drawn into the cache";
  EXPECT_EQ(compositor().placed_bitmap_cache_len(), 1U);
  EXPECT_EQ(frame_of(stretched), expected) << "copied from the cache";

  // A new placement draws again; a frame without the image lets it go.
  const auto moved = image_layer(image, {7.5F, 6, 18, 14, 0, 1});
  EXPECT_EQ(frame_of(moved), drawn_straight(moved));
  EXPECT_EQ(compositor().placed_bitmap_cache_len(), 1U);
  frame_of(solid_layer({1, 2, 3, 255}, {8, 6, 4, 4, 0, 1}));
  EXPECT_EQ(compositor().placed_bitmap_cache_len(), 0U);

  // A transition's outgoing side is drawn into, then copied from, the same
  // kind of texture: at progress 0 a crossfade shows exactly that side.
  const auto other = solid_layer({250, 0, 0, 255}, {8, 6, 16, 12, 0, 1});
  const auto fading = [&] {
    return must_render({kW, kH, background}, {compositor_layer::Transition{stretched, other, "crossfade", 0.0F}})
        .pixels;
  };
  EXPECT_EQ(fading(), expected) << "drawn into the cache";
  EXPECT_EQ(compositor().placed_bitmap_cache_len(), 1U);
  EXPECT_EQ(fading(), expected) << "copied from the cache";

  // Anything that leaves a pixel uncovered or translucent is drawn each time.
  const std::pair<const char*, CompositeLayer> drawn[] = {
      {"short of the right edge", image_layer(image, {8, 6, 15, 13, 0, 1})},
      {"faded", image_layer(image, {8, 6, 18, 14, 0, 0.5F})},
      {"rotated", image_layer(image, {8, 6, 40, 40, 0.2F, 1})},
  };
  for (const auto& [name, layer] : drawn) {
    auto plain = compositor().build_layer(ctx(), kW, kH, layer);
    ASSERT_TRUE(plain) << name;
    EXPECT_FALSE(plain->placed.has_value()) << name;
  }
}

}  // namespace
}  // namespace velmora::compositor::testing
