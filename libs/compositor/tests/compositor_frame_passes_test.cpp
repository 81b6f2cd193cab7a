// Whole frames through the compositor whose layers need the offscreen
// passes: effect chains, canvas grades, LUTs, blend modes, layer styles,
// transitions and motion blur, each read back and checked against its
// formula.

#include <gtest/gtest.h>

#include <functional>

#include "blend_reference.hpp"
#include "compositor_fixture.hpp"
#include "shaders_reference.hpp"

namespace velmora::compositor::testing {
namespace {

constexpr Rgba8 kBlack{0, 0, 0, 255};

std::shared_ptr<const core::RgbaImage> image_of(std::uint32_t w, std::uint32_t h,
                                                const std::function<Rgba8(std::uint32_t, std::uint32_t)>& f) {
  auto image = core::RgbaImage::transparent(w, h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto c = f(x, y);
      std::copy(c.begin(), c.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * w + x) * 4));
    }
  }
  return std::make_shared<const core::RgbaImage>(std::move(image));
}

LayerPlacement covering(std::uint32_t w, std::uint32_t h) {
  return {static_cast<float>(w) / 2.0F,
          static_cast<float>(h) / 2.0F,
          static_cast<float>(w),
          static_cast<float>(h),
          0.0F,
          1.0F};
}

// A cube whose every entry maps through `f` (red varies fastest).
std::shared_ptr<const CubeLut> cube_of(std::uint32_t n,
                                       const std::function<std::array<float, 3>(float, float, float)>& f) {
  CubeLut lut;
  lut.size = n;
  const auto step = [n](std::uint32_t i) { return static_cast<float>(i) / static_cast<float>(n - 1); };
  for (std::uint32_t b = 0; b < n; ++b) {
    for (std::uint32_t g = 0; g < n; ++g) {
      for (std::uint32_t r = 0; r < n; ++r) {
        const auto out = f(step(r), step(g), step(b));
        lut.data.insert(lut.data.end(), out.begin(), out.end());
      }
    }
  }
  return std::make_shared<const CubeLut>(std::move(lut));
}

::testing::AssertionResult near(const Px& actual, const Px& expected, int tolerance) {
  if (max_diff(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << show(actual) << " is not within " << tolerance << " of " << show(expected);
}

Px unit_px(const std::array<double, 4>& c) { return {to_byte(c[0]), to_byte(c[1]), to_byte(c[2]), to_byte(c[3])}; }

// One box-blur pass along x (dx = 1) or y of a single-channel byte image, as
// the blur shaders do it: 2n + 1 taps at texel centres, clamped to the edge,
// stored as bytes.
std::vector<int> box_pass(const std::vector<int>& in, int w, int h, int n, bool along_x) {
  std::vector<int> out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int i = -n; i <= n; ++i) {
        const int sx = along_x ? std::clamp(x + i, 0, w - 1) : x;
        const int sy = along_x ? y : std::clamp(y + i, 0, h - 1);
        sum += in[static_cast<std::size_t>(sy * w + sx)];
      }
      out[static_cast<std::size_t>(y * w + x)] = to_byte(sum / 255.0 / (2 * n + 1));
    }
  }
  return out;
}

// Coverage bytes of an axis-aligned rectangle [x0, x1) x [y0, y1).
std::vector<int> rect_mask(int w, int h, int x0, int y0, int x1, int y1) {
  std::vector<int> m(static_cast<std::size_t>(w * h), 0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) m[static_cast<std::size_t>(y * w + x)] = 255;
  }
  return m;
}

using FramePassesEndToEnd = CompositorTest;

TEST_F(FramePassesEndToEnd, EffectChainRunsInOrderOnTheLayerImage) {
  constexpr std::uint32_t kW = 16;
  constexpr std::uint32_t kH = 8;
  // Columns of colour, the same down each column.
  const auto column = [](std::uint32_t x) {
    return Rgba8{static_cast<std::uint8_t>(16 * x), static_cast<std::uint8_t>(255 - 16 * x),
                 static_cast<std::uint8_t>((x * 40) % 256), 255};
  };
  auto layer =
      image_layer(image_of(kW, kH, [&](std::uint32_t x, std::uint32_t) { return column(x); }), covering(kW, kH));
  // Duotone black to white at full intensity (the 601 luma), then a blur of
  // radius 2; the pixelate of cell 1 in between costs nothing.
  layer.effects = {{"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 1}}, {"pixelate", {1}}, {"gaussian_blur", {2}}};
  const auto image = render_one(layer, kW, kH);

  std::vector<int> luma(kW);
  for (std::uint32_t x = 0; x < kW; ++x) {
    const auto c = column(x);
    luma[x] = to_byte((0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) / 255.0);
  }
  const auto blurred = box_pass(luma, kW, 1, 2, true);
  for (std::uint32_t x = 0; x < kW; ++x) {
    const int v = blurred[x];
    EXPECT_TRUE(near(pixel_at(image, x, 3), (Px{v, v, v, 255}), 1)) << x;
  }
}

TEST_F(FramePassesEndToEnd, AdjustmentGradesOnlyWhatLiesBelowIt) {
  const auto below = solid_layer({200, 100, 50, 255}, covering(8, 8));
  const auto above = solid_layer({30, 60, 90, 255}, {6, 4, 4, 8, 0, 1});
  ColorGrade grade;
  grade.brightness = 0.2F;
  grade.contrast = 0.3F;
  grade.saturation = -0.4F;
  const auto image = must_render({8, 8, kBlack},
                                 {compositor_layer::Layer{below}, compositor_layer::Adjustment{grade, {}, std::nullopt},
                                  compositor_layer::Layer{above}});
  const auto g = ref::grade({200 / 255.0F, 100 / 255.0F, 50 / 255.0F}, {0.2F, 0.3F, -0.4F, 1.0F}, {}, {});
  EXPECT_TRUE(near(pixel_at(image, 1, 4), unit_px({g[0], g[1], g[2], 1.0}), 1)) << show(pixel_at(image, 1, 4));
  EXPECT_EQ(pixel_at(image, 6, 4), (Px{30, 60, 90, 255}));
}

TEST_F(FramePassesEndToEnd, LutsLookUpLayersAndTheCanvas) {
  const auto invert = cube_of(2, [](float r, float g, float b) { return std::array<float, 3>{1 - r, 1 - g, 1 - b}; });
  const Rgba8 colour{200, 100, 50, 255};
  struct Case {
    const char* name;
    bool adjustment;
    float strength;
    Px expected;
  };
  const Case cases[] = {
      {"layer, full", false, 1.0F, {55, 155, 205, 255}},
      {"layer, half", false, 0.5F, {128, 128, 128, 255}},
      {"layer, beyond 1", false, 2.0F, {55, 155, 205, 255}},
      {"adjustment, full", true, 1.0F, {55, 155, 205, 255}},
  };
  for (const auto& c : cases) {
    auto layer = solid_layer(colour, covering(8, 8));
    std::vector<CompositorLayer> frame;
    if (c.adjustment) {
      frame = {compositor_layer::Layer{layer},
               compositor_layer::Adjustment{std::nullopt, {}, LutRef{"inv", invert, c.strength}}};
    } else {
      layer.with_lut(LutRef{"inv", invert, c.strength});
      frame = {compositor_layer::Layer{layer}};
    }
    const auto image = must_render({8, 8, kBlack}, frame);
    EXPECT_TRUE(near(pixel_at(image, 4, 4), c.expected, 2)) << c.name << " " << show(pixel_at(image, 4, 4));
  }
}

TEST_F(FramePassesEndToEnd, BlendModesCompositeOverWhatIsAlreadyThere) {
  const Rgba8 below_colour{60, 160, 220, 255};
  const Rgba8 layer_colour{200, 100, 40, 255};
  const float opacity = 0.6F;
  for (const std::uint8_t mode : {std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{8}, std::uint8_t{11}}) {
    const auto below = solid_layer(below_colour, covering(8, 8));
    auto layer = solid_layer(layer_colour, {4, 4, 4, 4, 0, opacity});
    layer.blend_mode = mode;
    const auto image = must_render({8, 8, kBlack}, {compositor_layer::Layer{below}, compositor_layer::Layer{layer}});
    // The layer's image as the offscreen target holds it: premultiplied bytes.
    const int a = to_byte(opacity);
    const Px src{to_byte(layer_colour[0] / 255.0 * opacity), to_byte(layer_colour[1] / 255.0 * opacity),
                 to_byte(layer_colour[2] / 255.0 * opacity), a};
    const Px dst{below_colour[0], below_colour[1], below_colour[2], 255};
    EXPECT_TRUE(near(pixel_at(image, 4, 4), unit_px(ref::composite(mode, dst, src)), 2))
        << "mode " << int{mode} << " " << show(pixel_at(image, 4, 4));
    EXPECT_EQ(pixel_at(image, 0, 0), dst) << "mode " << int{mode};
  }
}

class LayerStylesEndToEnd : public CompositorTest {
 protected:
  static constexpr int kSide = 16;
  // A red 4 x 4 square over [6, 10) on a black 16 x 16 canvas.
  static CompositeLayer square() { return solid_layer({255, 0, 0, 255}, {8, 8, 4, 4, 0, 1}); }
  core::RgbaImage styled(const CompositeLayer& layer) { return render_one(layer, kSide, kSide); }
  static bool in_square(int x, int y) { return x >= 6 && x < 10 && y >= 6 && y < 10; }
};

TEST_F(LayerStylesEndToEnd, ShadowLiesUnderTheLayerShiftedByItsOffset) {
  auto layer = square();
  layer.shadow = StyleShadow{3, 2, {255, 255, 255, 255}, 0.3F};
  const auto image = styled(layer);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool shadow = x >= 9 && x < 13 && y >= 8 && y < 12;
      const Px expected = in_square(x, y) ? Px{255, 0, 0, 255} : shadow ? Px{255, 255, 255, 255} : Px{0, 0, 0, 255};
      ASSERT_EQ(pixel_at(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), expected)
          << x << "," << y;
    }
  }
}

TEST_F(LayerStylesEndToEnd, GlowAddsTheBlurredSilhouetteAroundTheLayer) {
  auto layer = square();
  layer.glow = StyleGlow{{0, 255, 0, 255}, 4.0F, 1.0F};
  const auto image = styled(layer);
  // Radius 4: one iteration of a 9-tap box blur along x, then along y.
  const auto glow =
      box_pass(box_pass(rect_mask(kSide, kSide, 6, 6, 10, 10), kSide, kSide, 4, true), kSide, kSide, 4, false);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Px expected =
          in_square(x, y) ? Px{255, 0, 0, 255} : Px{0, glow[static_cast<std::size_t>(y * kSide + x)], 0, 255};
      ASSERT_TRUE(near(pixel_at(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), expected, 1))
          << x << "," << y;
    }
  }
  EXPECT_GT(pixel_at(image, 5, 8)[1], 30);
}

TEST_F(LayerStylesEndToEnd, OutlineRingsTheLayerWithoutCoveringIt) {
  auto layer = square();
  layer.outline = StyleOutline{{0, 0, 255, 255}, 2.0F};
  const auto image = styled(layer);
  const auto mask = rect_mask(kSide, kSide, 6, 6, 10, 10);
  const auto blurred = box_pass(box_pass(mask, kSide, kSide, 2, true), kSide, kSide, 2, false);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const auto i = static_cast<std::size_t>(y * kSide + x);
      const double ring =
          ref::smoothstep(0.02F, 0.35F, static_cast<float>(blurred[i] / 255.0)) * (1.0 - mask[i] / 255.0);
      const Px expected = in_square(x, y) ? Px{255, 0, 0, 255} : Px{0, 0, to_byte(ring), 255};
      ASSERT_TRUE(near(pixel_at(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), expected, 2))
          << x << "," << y;
    }
  }
  EXPECT_GT(pixel_at(image, 5, 8)[2], 240);
}

TEST_F(LayerStylesEndToEnd, BackgroundBoxSitsUnderTheLayerGrownByItsPadding) {
  auto layer = square();
  layer.background = StyleBackground{{0, 0, 255, 255}, 2.0F, 0.0F};
  const auto image = styled(layer);
  EXPECT_EQ(pixel_at(image, 8, 8), (Px{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(image, 5, 8), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(image, 10, 10), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(image, 2, 8), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel_at(image, 8, 13), (Px{0, 0, 0, 255}));
}

TEST_F(FramePassesEndToEnd, CrossfadeMixesTheTwoSides) {
  const auto out = solid_layer({255, 0, 0, 255}, covering(8, 8));
  const auto in = solid_layer({0, 0, 255, 255}, covering(8, 8));
  struct Case {
    float progress;
    double red;  // the outgoing share
  };
  for (const auto& c : {Case{0.0F, 1.0}, Case{0.5F, 0.5}, Case{1.0F, 0.0}, Case{-0.5F, 1.0}, Case{1.5F, 0.0}}) {
    const auto image = must_render({8, 8, kBlack}, {compositor_layer::Transition{out, in, "crossfade", c.progress}});
    const auto p = pixel_at(image, 3, 5);
    EXPECT_LE(std::abs(p[0] - 255.0 * c.red), 1.0) << c.progress << " " << show(p);
    EXPECT_LE(std::abs(p[2] - 255.0 * (1.0 - c.red)), 1.0) << c.progress << " " << show(p);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(FramePassesEndToEnd, WipeLeftRevealsTheIncomingSideUpToTheCut) {
  const auto out = solid_layer({255, 0, 0, 255}, covering(16, 4));
  const auto in = solid_layer({0, 0, 255, 255}, covering(16, 4));
  for (const auto& [progress, last_incoming] : {std::pair{0.5F, 7}, std::pair{0.25F, 3}}) {
    const auto image = must_render({16, 4, kBlack}, {compositor_layer::Transition{out, in, "wipe_left", progress}});
    for (int x = 0; x < 16; ++x) {
      const Px expected = x <= last_incoming ? Px{0, 0, 255, 255} : Px{255, 0, 0, 255};
      EXPECT_EQ(pixel_at(image, static_cast<std::uint32_t>(x), 2), expected) << progress << " at " << x;
    }
  }
}

TEST_F(FramePassesEndToEnd, EveryKindIsDrawnOnTheFrameAsNamedAtItsMidpoint) {
  // Red out, blue in whose first column and first row are green, so the
  // frame shows which edge of the incoming image went where.
  constexpr std::uint32_t kW = 16;
  constexpr std::uint32_t kH = 8;
  const Px red{255, 0, 0, 255};
  const Px blue{0, 0, 255, 255};
  const Px green{0, 255, 0, 255};
  const auto out = solid_layer({255, 0, 0, 255}, covering(kW, kH));
  const auto in = image_layer(image_of(kW, kH,
                                       [](std::uint32_t x, std::uint32_t y) {
                                         return x == 0 || y == 0 ? Rgba8{0, 255, 0, 255} : Rgba8{0, 0, 255, 255};
                                       }),
                              covering(kW, kH));
  const auto incoming = [&](int x, int y) { return x == 0 || y == 0 ? green : blue; };
  struct Case {
    const char* kind;
    std::function<Px(int, int)> expected;
  };
  const Case cases[] = {
      {"crossfade",
       [&](int x, int y) {
         return x == 0 || y == 0 ? Px{128, 128, 0, 255} : Px{128, 0, 128, 255};
       }},
      {"dip_to_black",
       [](int, int) {
         return Px{0, 0, 0, 255};
       }},
      {"dip_to_white",
       [](int, int) {
         return Px{255, 255, 255, 255};
       }},
      {"wipe_left", [&](int x, int y) { return x < 8 ? incoming(x, y) : red; }},
      {"wipe_right", [&](int x, int y) { return x >= 8 ? incoming(x, y) : red; }},
      {"wipe_up", [&](int x, int y) { return y < 4 ? incoming(x, y) : red; }},
      {"wipe_down", [&](int x, int y) { return y >= 4 ? incoming(x, y) : red; }},
      {"slide", [&](int x, int y) { return x >= 8 ? incoming(x - 8, y) : red; }},
  };
  for (const auto& c : cases) {
    const auto image = must_render({kW, kH, kBlack}, {compositor_layer::Transition{out, in, c.kind, 0.5F}});
    for (int y = 0; y < static_cast<int>(kH); ++y) {
      for (int x = 0; x < static_cast<int>(kW); ++x) {
        ASSERT_TRUE(
            near(pixel_at(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)), c.expected(x, y), 1))
            << c.kind << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(FramePassesEndToEnd, OpaqueBitmapSidesGiveTheFrameOfThePooledPath) {
  // The red outgoing side as a bitmap over the whole canvas is mixed straight
  // onto it; as a solid it goes through the pool and the blit. Whatever lies
  // under the transition must not show through either way.
  constexpr std::uint32_t kW = 16;
  constexpr std::uint32_t kH = 8;
  const auto red_bitmap = image_layer(image_of(kW, kH,
                                               [](std::uint32_t, std::uint32_t) {
                                                 return Rgba8{255, 0, 0, 255};
                                               }),
                                      covering(kW, kH));
  const auto red_solid = solid_layer({255, 0, 0, 255}, covering(kW, kH));
  const auto in = image_layer(
      image_of(2, 2,
               [](std::uint32_t x, std::uint32_t y) {
                 return Rgba8{static_cast<std::uint8_t>(60 * x + 10), 200, static_cast<std::uint8_t>(90 * y + 30), 255};
               }),
      covering(kW, kH));
  const auto below = solid_layer({9, 99, 199, 255}, covering(kW, kH));
  for (const char* kind : {"crossfade", "dip_to_black", "dip_to_white", "wipe_left", "wipe_down", "slide"}) {
    for (const float progress : {0.2F, 0.5F, 0.7F}) {
      const auto frame = [&](const CompositeLayer& out) {
        return must_render({kW, kH, {40, 40, 40, 128}},
                           {compositor_layer::Layer{below}, compositor_layer::Transition{out, in, kind, progress}})
            .pixels;
      };
      EXPECT_EQ(frame(red_bitmap), frame(red_solid)) << kind << " at " << progress;
    }
  }
}

TEST_F(FramePassesEndToEnd, MotionBlurAveragesTheSamples) {
  auto layer = solid_layer({255, 255, 255, 255}, {8, 8, 4, 4, 0, 1});
  // Two samples, [5, 9) and [7, 11) across: each alone is half of the layer,
  // where they overlap the whole.
  layer.with_blur_passes({{7, 8, 4, 4, 0, 1}, {9, 8, 4, 4, 0, 1}});
  const auto image = render_one(layer, 16, 16);
  for (int x = 0; x < 16; ++x) {
    const bool first = x >= 5 && x < 9;
    const bool second = x >= 7 && x < 11;
    const int v = first && second ? 255 : (first || second) ? 128 : 0;
    EXPECT_TRUE(near(pixel_at(image, static_cast<std::uint32_t>(x), 8), (Px{v, v, v, 255}), 1)) << x;
  }
  EXPECT_EQ(pixel_at(image, 8, 3), (Px{0, 0, 0, 255}));
}

TEST_F(FramePassesEndToEnd, LutsEvictedFromTheCacheMidFrameStillReachTheirLayers) {
  // 40 layers of one pixel each with a LUT of its own that paints one grey;
  // the 33rd empties the cache, and the first LUT comes back at the end.
  constexpr std::uint32_t kLayers = 40;
  std::vector<std::shared_ptr<const CubeLut>> luts;
  std::vector<CompositeLayer> layers;
  for (std::uint32_t i = 0; i <= kLayers; ++i) {
    const std::uint32_t which = i % kLayers;
    if (i < kLayers) {
      const float grey = static_cast<float>(which * 6) / 255.0F;
      luts.push_back(cube_of(2 + which % 3, [grey](float, float, float) {
        return std::array<float, 3>{grey, grey, grey};
      }));
    }
    auto layer = solid_layer({1, 2, 3, 255}, {static_cast<float>(i) + 0.5F, 0.5F, 1, 1, 0, 1});
    layer.with_lut(LutRef{fmt::format("{}.cube", which), luts[which], 1.0F});
    layers.push_back(std::move(layer));
  }
  std::vector<CompositorLayer> frame;
  for (const auto& l : layers) frame.emplace_back(std::in_place_type<compositor_layer::Layer>, std::cref(l));
  const auto image = must_render({kLayers + 1, 1, kBlack}, frame);
  for (std::uint32_t i = 0; i <= kLayers; ++i) {
    const int v = static_cast<int>((i % kLayers) * 6);
    EXPECT_TRUE(near(pixel_at(image, i, 0), (Px{v, v, v, 255}), 1)) << i << " " << show(pixel_at(image, i, 0));
  }
  EXPECT_LE(compositor().lut_cache_len(), kLutCacheCapacity);
}

}  // namespace
}  // namespace velmora::compositor::testing
