// Layer styles: where shadow, glow and outline land, in which colour and
// coverage, the targets they use, and the background plate's geometry.

#include <gtest/gtest.h>

#include <limits>

#include "effect_pass_fixture.hpp"
#include "layer_style.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;
using testing::RecordedPass;

constexpr std::uint32_t kSize = 32;

// An opaque square covering [x0, x1) x [y0, y1).
Image square(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Px color = {255, 255, 255, 255}) {
  return Image::generated(kSize, kSize, [=](std::uint32_t x, std::uint32_t y) {
    return x >= x0 && x < x1 && y >= y0 && y < y1 ? color : Px{0, 0, 0, 0};
  });
}

TEST(StyleBlurPlanTest, IterationsAndRadiusFollowTheLength) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float length;
    StyleBlurPlan plan;
  };
  const Case cases[] = {
      {0.0F, {0, 0.0F}},   {0.3F, {0, 0.0F}},  {-5.0F, {0, 0.0F}},  {nan, {0, 0.0F}},    {0.5F, {1, 0.5F}},
      {16.0F, {1, 16.0F}}, {17.0F, {2, 8.5F}}, {20.0F, {2, 10.0F}}, {48.0F, {3, 16.0F}}, {100.0F, {3, 16.0F}},
  };
  for (const auto& c : cases) EXPECT_EQ(style_blur_plan(c.length), c.plan) << c.length;
}

TEST(BackgroundBoxTest, PaddedRoundedBoxOnALargerQuad) {
  const StyleBackground style{{10, 20, 30, 200}, 8.0F, 50.0F};
  const auto box = background_box(style, {100.0F, 40.0F});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->half_extents, (std::array<float, 2>{58.0F, 28.0F}));
  EXPECT_EQ(box->corner_radius, 28.0F);  // no larger than the shorter half-extent
  EXPECT_EQ(box->quad_size, (std::array<float, 2>{120.0F, 60.0F}));
  EXPECT_EQ(box->fill, style.color);
  EXPECT_EQ(background_box({{10, 20, 30, 200}, 0.0F, 6.0F}, {100.0F, 40.0F})->corner_radius, 6.0F);
  EXPECT_FALSE(background_box({{255, 255, 255, 0}, 8.0F, 4.0F}, {100.0F, 40.0F}));
}

TEST(PackRgbaTest, RedIsTheLowestByte) { EXPECT_EQ(pack_rgba({1, 2, 3, 4}), 0x04030201U); }

class LayerStyleTest : public testing::PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    if (IsSkipped()) return;
    styles_pool_ = must(OffscreenPool::ensure(device(), kSize, kSize));
  }

  struct Result {
    Image canvas;
    std::vector<RecordedPass> passes;
  };

  // Content in pool slot `slot`, the destination a canvas filled with `background`.
  Result draw(const Image& content, std::size_t slot, Px background,
              const std::function<void(gpu::CommandEncoder&, const gpu::TextureView&)>& record) {
    const auto canvas = texture_with(Image::filled(kSize, kSize, background), "velmora.canvas");
    put(styles_pool_.view(slot), content);
    auto e = encoder();
    record(e, canvas.create_view());
    auto passes = testing::recorded_passes(e);
    submit(e);
    return {read(canvas.create_view()), std::move(passes)};
  }

  Result styles(const Image& content, std::size_t slot, Px background, const std::optional<StyleShadow>& shadow,
                const std::optional<StyleGlow>& glow) {
    return draw(content, slot, background, [&](gpu::CommandEncoder& e, const gpu::TextureView& canvas) {
      must(composite_layer_styles(device(), e, registry(), styles_pool_, styles_pool_.view(slot), slot, canvas, shadow,
                                  glow, kSize, kSize));
    });
  }

  Result outline(const Image& content, std::size_t slot, Px background, const StyleOutline& style) {
    return draw(content, slot, background, [&](gpu::CommandEncoder& e, const gpu::TextureView& canvas) {
      must(composite_layer_outline(device(), e, registry(), styles_pool_, styles_pool_.view(slot), slot, canvas, style,
                                   kSize, kSize));
    });
  }

  OffscreenPool styles_pool_;
};

TEST_F(LayerStyleTest, HardShadowIsTheSilhouetteShiftedByItsOffset) {
  // The content touches the left and top edges; the band the offset uncovers
  // there stays free of shadow.
  const auto content = square(0, 0, 10, 12);
  const StyleShadow shadow{4.0F, 3.0F, {0, 0, 128, 255}, 0.3F};
  const auto [canvas, passes] = styles(content, 0, {255, 255, 255, 255}, shadow, std::nullopt);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const bool shaded = x >= 4 && x < 14 && y >= 3 && y < 15;
      EXPECT_EQ(canvas.at(x, y), (shaded ? Px{0, 0, 128, 255} : Px{255, 255, 255, 255})) << x << "," << y;
    }
  }
  const std::vector<RecordedPass> expected = {{"velmora.style.silhouette.pass", "velmora.offscreen.b"},
                                              {"velmora.style.offset.pass", "velmora.canvas"}};
  EXPECT_EQ(passes, expected);
}

TEST_F(LayerStyleTest, ShadowMovesUpWithANegativeOffsetAndKeepsItsColourAlpha) {
  const auto content = square(8, 8, 16, 16);
  const StyleShadow shadow{-2.0F, -5.0F, {0, 0, 0, 128}, 0.0F};
  const auto result = styles(content, 0, {255, 255, 255, 255}, shadow, std::nullopt);
  // Half-transparent black over white.
  EXPECT_TRUE(px_near(result.canvas.at(6, 3), {127, 127, 127, 255}, 1)) << testing::show(result.canvas.at(6, 3));
  EXPECT_TRUE(px_near(result.canvas.at(13, 10), {127, 127, 127, 255}, 1));
  EXPECT_EQ(result.canvas.at(14, 11), (Px{255, 255, 255, 255}));
  EXPECT_EQ(result.canvas.at(5, 3), (Px{255, 255, 255, 255}));
  EXPECT_EQ(result.canvas.at(6, 2), (Px{255, 255, 255, 255}));
}

TEST_F(LayerStyleTest, BlurredShadowUsesTheOtherTwoTargets) {
  // Content in C: silhouette in A, blur scratch in B; blur 20 is two
  // iterations of radius 10.
  const auto content = square(8, 8, 24, 24);
  const StyleShadow shadow{0.0F, 0.0F, {0, 0, 0, 255}, 20.0F};
  const auto [canvas, passes] = styles(content, 2, {255, 255, 255, 255}, shadow, std::nullopt);
  const std::vector<RecordedPass> expected = {
      {"velmora.style.silhouette.pass", "velmora.offscreen.a"}, {"velmora.effect.pass", "velmora.offscreen.b"},
      {"velmora.effect.pass", "velmora.offscreen.a"},           {"velmora.effect.pass", "velmora.offscreen.b"},
      {"velmora.effect.pass", "velmora.offscreen.a"},           {"velmora.style.offset.pass", "velmora.canvas"},
  };
  EXPECT_EQ(passes, expected);
  // Soft: darkest in the middle, fading outwards past the content's edge.
  EXPECT_LT(canvas.at(16, 16)[0], canvas.at(9, 16)[0]);
  EXPECT_LT(canvas.at(9, 16)[0], canvas.at(5, 16)[0]);
  EXPECT_LT(canvas.at(5, 16)[0], 255);
}

TEST_F(LayerStyleTest, GlowAddsTheTintedSilhouetteAroundAndUnderTheLayer) {
  const auto content = square(8, 8, 24, 24);
  const StyleGlow glow{{100, 0, 0, 255}, 2.0F, 1.0F};
  const auto [canvas, passes] = styles(content, 1, {50, 50, 50, 255}, std::nullopt, glow);
  // Inside: all of the glow colour added; one pixel out: 2 of 5 taps on each
  // axis (0.4 along a straight edge); three pixels out: nothing.
  EXPECT_TRUE(px_near(canvas.at(16, 16), {150, 50, 50, 255}, 1)) << testing::show(canvas.at(16, 16));
  EXPECT_TRUE(px_near(canvas.at(24, 16), {90, 50, 50, 255}, 1)) << testing::show(canvas.at(24, 16));
  EXPECT_TRUE(px_near(canvas.at(16, 7), {90, 50, 50, 255}, 1)) << testing::show(canvas.at(16, 7));
  EXPECT_EQ(canvas.at(26, 16), (Px{50, 50, 50, 255}));
  ASSERT_EQ(passes.size(), 4U);
  EXPECT_EQ(passes.front(), (RecordedPass{"velmora.style.silhouette.pass", "velmora.offscreen.c"}));
  EXPECT_EQ(passes[1], (RecordedPass{"velmora.effect.pass", "velmora.offscreen.a"}));
  EXPECT_EQ(passes.back(), (RecordedPass{"velmora.style.additive.pass", "velmora.canvas"}));
}

TEST_F(LayerStyleTest, ShadowThenGlowInThatOrder) {
  const auto content = square(8, 8, 24, 24);
  const auto [canvas, passes] = styles(content, 0, {0, 0, 0, 255}, StyleShadow{2.0F, 2.0F, {0, 0, 255, 255}, 0.0F},
                                       StyleGlow{{0, 200, 0, 255}, 0.0F, 1.0F});
  ASSERT_EQ(passes.size(), 4U);
  EXPECT_EQ(passes[1].label, "velmora.style.offset.pass");
  EXPECT_EQ(passes[3].label, "velmora.style.additive.pass");
  // The glow is added on top of the shadow, which the glow's own coverage
  // does not hide (colour one + one).
  EXPECT_EQ(canvas.at(20, 20), (Px{0, 200, 255, 255}));
  EXPECT_EQ(canvas.at(25, 25), (Px{0, 0, 255, 255}));
  EXPECT_EQ(canvas.at(9, 9), (Px{0, 200, 0, 255}));
}

TEST_F(LayerStyleTest, GlowIntensityScalesTheSilhouetteAlphaUpToOne) {
  const auto half = square(0, 0, kSize, kSize, {64, 64, 64, 128});
  for (const auto& [gain, alpha] :
       {std::pair{3.0F, 255}, std::pair{1.0F, 128}, std::pair{0.0F, 0}, std::pair{-2.0F, 0}}) {
    put(styles_pool_.a(), half);
    auto e = encoder();
    must(run_silhouette(device(), e, registry(), styles_pool_.a(), styles_pool_.b(), pack_rgba({255, 128, 0, 255}),
                        gain));
    submit(e);
    const double a = alpha / 255.0;
    EXPECT_TRUE(px_near(read(styles_pool_.b()).at(4, 4), testing::bytes_of_unit({a, 128 / 255.0 * a, 0.0, a}), 1))
        << "gain " << gain;
  }
  // Intensity 0 adds nothing at all.
  const auto result =
      styles(square(8, 8, 24, 24), 0, {50, 60, 70, 255}, std::nullopt, StyleGlow{{255, 0, 0, 255}, 4.0F, 0.0F});
  EXPECT_EQ(result.canvas.bytes, Image::filled(kSize, kSize, {50, 60, 70, 255}).bytes);
}

TEST_F(LayerStyleTest, OutlineRingsTheContentFromOutside) {
  const auto content = square(8, 8, 24, 24);
  const auto [canvas, passes] = outline(content, 0, {0, 0, 0, 255}, StyleOutline{{0, 255, 0, 255}, 2.0F});
  const std::vector<RecordedPass> expected = {
      {"velmora.style.silhouette.pass", "velmora.offscreen.b"},
      {"velmora.effect.pass", "velmora.offscreen.c"},
      {"velmora.effect.pass", "velmora.offscreen.b"},
      {"velmora.style.harden.pass", "velmora.canvas"},
  };
  EXPECT_EQ(passes, expected);
  const auto smoothstep = [](double x) {
    const double t = std::clamp((x - 0.02) / (0.35 - 0.02), 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  // Along the middle row: nothing over the content, full green right outside,
  // a fading second pixel, nothing beyond.
  EXPECT_EQ(canvas.at(23, 16), (Px{0, 0, 0, 255}));
  EXPECT_EQ(canvas.at(16, 16), (Px{0, 0, 0, 255}));
  EXPECT_TRUE(px_near(canvas.at(24, 16), {0, 255, 0, 255}, 1)) << testing::show(canvas.at(24, 16));
  EXPECT_TRUE(px_near(canvas.at(25, 16), {0, testing::byte_of(smoothstep(0.2)), 0, 255}, 2))
      << testing::show(canvas.at(25, 16));
  EXPECT_EQ(canvas.at(26, 16), (Px{0, 0, 0, 255}));
  EXPECT_TRUE(px_near(canvas.at(7, 16), {0, 255, 0, 255}, 1));
  EXPECT_TRUE(px_near(canvas.at(16, 7), {0, 255, 0, 255}, 1));
}

TEST_F(LayerStyleTest, InvisibleOutlineRecordsNoPass) {
  const auto content = square(8, 8, 24, 24);
  for (const auto& style : {StyleOutline{{0, 255, 0, 0}, 4.0F}, StyleOutline{{0, 255, 0, 255}, 0.0F},
                            StyleOutline{{0, 255, 0, 255}, std::numeric_limits<float>::quiet_NaN()}}) {
    const auto result = outline(content, 1, {9, 9, 9, 255}, style);
    EXPECT_TRUE(result.passes.empty());
    EXPECT_EQ(result.canvas.bytes, Image::filled(kSize, kSize, {9, 9, 9, 255}).bytes);
  }
}

}  // namespace
}  // namespace velmora::compositor
