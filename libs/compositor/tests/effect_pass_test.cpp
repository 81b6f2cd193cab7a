// Effect decisions, the pass registry, the effect chain's target sequence and
// the pixels of each effect pass.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect_pass.hpp"
#include "effect_pass_fixture.hpp"

namespace velmora::compositor {
namespace {

using testing::byte_of;
using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;
using testing::RecordedPass;

TEST(EffectDecisions, NoopAndCoverageFollowEachEffectsAmount) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* id;
    std::vector<float> params;
    bool noop;
  };
  const Case cases[] = {
      {"gaussian_blur", {}, true},
      {"gaussian_blur", {0.0F}, true},
      {"gaussian_blur", {-3.0F}, true},
      {"gaussian_blur", {nan}, true},
      {"gaussian_blur", {0.25F}, false},
      {"vignette", {}, true},
      {"vignette", {0.0F}, true},
      {"vignette", {0.5F}, false},
      {"pixelate", {}, true},
      {"pixelate", {1.0F}, true},
      {"pixelate", {1.5F}, false},
      {"color_overlay", {1, 0, 0, 1, 0, 0}, true},
      {"color_overlay", {1, 0, 0, 1, 0, 0, 0}, true},
      {"color_overlay", {1, 0, 0, 1, 0, 0, 0.5F}, false},
      {"duotone", {0, 0, 0, 1, 1, 1, 1, 1}, true},
      {"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 0}, true},
      {"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 0.3F}, false},
      {"sharpen", {}, true},
      {"sharpen", {0.0F}, true},
      {"sharpen", {0.1F}, false},
      {"glitch", {0.0F, 5.0F}, true},
      {"glitch", {0.2F, 0.0F}, false},
      {"chromatic_aberration", {0.0F}, true},
      {"chromatic_aberration", {nan}, true},
      {"chromatic_aberration", {0.4F}, false},
      {"grain", {0.0F, 3.0F}, true},
      {"grain", {0.3F}, false},
      {"zoom_blur", {0.0F}, true},
      {"zoom_blur", {0.5F}, false},
      {"glow", {0.7F}, true},
      {"glow", {0.7F, 0.0F}, true},
      {"glow", {1.0F, 1.0F}, true},
      {"glow", {nan, 1.0F}, true},
      {"glow", {0.0F, 0.8F}, false},
      {"glow", {0.99F, 4.0F}, false},
      {"mirror", {}, true},
      {"mirror", {nan}, true},
      {"mirror", {0.0F}, false},
      {"mirror", {3.0F}, false},
      {"no_such_effect", {5.0F}, true},
      {"Vignette", {0.5F}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(effect_is_noop(c.id, c.params), c.noop) << c.id << " with " << c.params.size() << " params";
  }
  for (const char* id : {"gaussian_blur", "vignette", "sharpen", "pixelate", "glitch", "chromatic_aberration", "grain",
                         "glow", "zoom_blur", "mirror", "color_overlay", "duotone"}) {
    EXPECT_FALSE(effect_coverage(id)) << id;
  }
  for (const char* id : {"x", "", "Glow", "motion_blur"}) EXPECT_TRUE(effect_coverage(id)) << id;
}

TEST(EffectDecisions, GlowBlurReachesASeventySecondOfTheHeightInAtMostEightTaps) {
  struct Case {
    std::uint32_t height;
    float taps;
    float spacing;
  };
  const Case cases[] = {{0, 1, 1},   {32, 1, 1},      {144, 2, 1},       {360, 5, 1},
                        {576, 8, 1}, {720, 8, 1.25F}, {1080, 8, 1.875F}, {2160, 8, 3.75F}};
  for (const auto& c : cases) {
    const auto blur = glow_blur(c.height);
    EXPECT_EQ(blur.taps, c.taps) << c.height;
    EXPECT_NEAR(blur.spacing, c.spacing, 1e-6) << c.height;
  }
}

TEST(EffectDecisions, EffectUniformsPadMissingAndDropExtraParameters) {
  std::vector<float> many(20);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<float>(i + 1);
  const auto u = EffectUniforms::make(1920, 0, many);
  EXPECT_EQ(u.texel_size, (std::array<float, 4>{1.0F / 1920.0F, 1.0F, 0.0F, 0.0F}));
  EXPECT_EQ(u.params[15], 16.0F);
  EXPECT_EQ(u.seed, (std::array<std::uint32_t, 4>{}));
  EXPECT_EQ(u.frame, (std::array<float, 4>{960.0F, 0.0F, 1.0F, 0.0F}));  // the canvas centre
  const auto few = EffectUniforms::make(4, 2, std::vector<float>{7.0F, 8.0F}, 0xdeadbeefU, EffectFrame{3, 1, 1.5F});
  EXPECT_EQ(few.seed, (std::array<std::uint32_t, 4>{0xdeadbeefU, 0, 0, 0}));
  EXPECT_EQ(few.frame, (std::array<float, 4>{3.0F, 1.0F, std::cos(1.5F), std::sin(1.5F)}));
  EXPECT_EQ(few.params[0], 7.0F);
  EXPECT_EQ(few.params[1], 8.0F);
  for (std::size_t i = 2; i < 16; ++i) EXPECT_EQ(few.params[i], 0.0F);
  EXPECT_EQ(few.texel_size[1], 0.5F);
}

class EffectPassTest : public testing::PassTest {
 protected:
  // Runs the chain from A holding `image`; returns the result's pixels.
  Image chain(const Image& image, const std::vector<PassInstance>& effects) {
    put(pool().a(), image);
    auto e = encoder();
    const auto out = must(run_effect_chain(device(), e, registry(), pool(), pool().a(), effects, kWidth, kHeight,
                                           EffectFrame::canvas(kWidth, kHeight)));
    submit(e);
    return read(out);
  }

  std::vector<RecordedPass> chain_targets(const gpu::TextureView& input, const std::vector<PassInstance>& effects,
                                          gpu::TextureView* result = nullptr) {
    auto e = encoder();
    auto out = must(run_effect_chain(device(), e, registry(), pool(), input, effects, kWidth, kHeight,
                                     EffectFrame::canvas(kWidth, kHeight)));
    auto passes = testing::recorded_passes(e);
    submit(e);  // a pass sampling its own target would fail here
    if (result != nullptr) *result = out;
    return passes;
  }
};

TEST_F(EffectPassTest, RegistryLabelsEveryObjectAndMapsEffectIds) {
  const auto& r = registry();
  EXPECT_EQ(r.sampler.label(), "velmora.effect.sampler");
  EXPECT_EQ(r.sampler.descriptor().mag_filter, gpu::FilterMode::Linear);
  EXPECT_EQ(r.sampler.descriptor().min_filter, gpu::FilterMode::Linear);
  EXPECT_EQ(r.sampler.descriptor().mipmap_filter, gpu::FilterMode::Nearest);
  EXPECT_EQ(r.sampler.descriptor().address_mode_u, gpu::AddressMode::ClampToEdge);
  EXPECT_EQ(r.sampler.descriptor().address_mode_w, gpu::AddressMode::ClampToEdge);

  const std::pair<const gpu::BindGroupLayout*, const char*> layouts[] = {
      {&r.effect_bgl, "velmora.effect.bgl"},
      {&r.transition_bgl, "velmora.transition.bgl"},
      {&r.blit_bgl, "velmora.blit.bgl"},
      {&r.lut_bgl, "velmora.lut.bgl"},
      {&r.blend_bgl, "velmora.blend.bgl"},
      {&r.offset_blit_bgl, "velmora.offset_blit.bgl"},
      {&r.accumulate_blit_bgl, "velmora.accumulate_blit.bgl"},
      {&r.harden_bgl, "velmora.harden.bgl"},
  };
  for (const auto& [layout, label] : layouts) EXPECT_EQ(layout->label(), label);
  EXPECT_EQ(r.lut_bgl.entries().size(), 5U);
  const auto& lut3d = std::get<gpu::TextureBindingLayout>(r.lut_bgl.entries()[2].type);
  EXPECT_EQ(lut3d.view_dimension, gpu::TextureViewDimension::D3);

  const std::pair<const gpu::RenderPipeline*, const char*> pipelines[] = {
      {&r.passthrough, "velmora.passthrough"},
      {&r.blur_h, "velmora.blur_h"},
      {&r.blur_v, "velmora.blur_v"},
      {&r.vignette, "velmora.vignette"},
      {&r.pixelate, "velmora.pixelate"},
      {&r.color_overlay, "velmora.color_overlay"},
      {&r.duotone, "velmora.duotone"},
      {&r.sharpen, "velmora.sharpen"},
      {&r.glitch, "velmora.glitch"},
      {&r.chromatic_aberration, "velmora.chromatic_aberration"},
      {&r.grain, "velmora.grain"},
      {&r.glow_bright, "velmora.glow_bright"},
      {&r.glow_add, "velmora.glow_add"},
      {&r.zoom_blur, "velmora.zoom_blur"},
      {&r.mirror, "velmora.mirror"},
      {&r.crossfade, "velmora.crossfade"},
      {&r.wipe, "velmora.wipe"},
      {&r.dip, "velmora.dip"},
      {&r.slide, "velmora.slide"},
      {&r.canvas_grade, "velmora.canvas_grade"},
      {&r.lut, "velmora.lut"},
      {&r.blit, "velmora.blit"},
      {&r.blit_replace, "velmora.blit_replace"},
      {&r.blend_composite, "velmora.blend_composite"},
      {&r.style_silhouette, "velmora.style_silhouette"},
      {&r.offset_blit, "velmora.offset_blit"},
      {&r.additive_blit, "velmora.additive_blit"},
      {&r.accumulate_blit, "velmora.accumulate_blit"},
      {&r.style_harden, "velmora.style_harden"},
  };
  for (const auto& [pipeline, label] : pipelines) EXPECT_EQ(pipeline->label(), label);

  EXPECT_EQ(r.effect_pipeline("gaussian_blur").label(), "velmora.blur_h");
  EXPECT_EQ(r.effect_pipeline("vignette").label(), "velmora.vignette");
  EXPECT_EQ(r.effect_pipeline("pixelate").label(), "velmora.pixelate");
  EXPECT_EQ(r.effect_pipeline("color_overlay").label(), "velmora.color_overlay");
  EXPECT_EQ(r.effect_pipeline("duotone").label(), "velmora.duotone");
  for (const char* id : {"sharpen", "glitch", "chromatic_aberration", "grain", "zoom_blur", "mirror"}) {
    EXPECT_EQ(r.effect_pipeline(id).label(), fmt::format("velmora.{}", id));
  }
  EXPECT_EQ(r.effect_pipeline("glow").label(), "velmora.glow_bright");
  EXPECT_EQ(r.effect_pipeline("").label(), "velmora.passthrough");
  EXPECT_EQ(r.effect_pipeline("Glow").label(), "velmora.passthrough");
}

TEST_F(EffectPassTest, ChainAlternatesTargetsAndRoutesBlursThroughC) {
  const PassInstance vignette{"vignette", {0.5F}};
  const PassInstance duotone{"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 1}};
  const PassInstance pixelate{"pixelate", {4.0F}};
  const PassInstance blur{"gaussian_blur", {3.0F}};
  const PassInstance glow{"glow", {0.5F, 1.0F}};
  const auto pass = [](const char* target) { return RecordedPass{"velmora.effect.pass", target}; };
  struct Case {
    const char* name;
    std::vector<PassInstance> effects;
    std::vector<RecordedPass> passes;
    std::size_t result;
  };
  const Case cases[] = {
      {"three effects",
       {vignette, duotone, pixelate},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.a"), pass("velmora.offscreen.b")},
       1},
      {"effect then blur",
       {vignette, blur},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.a"), pass("velmora.offscreen.c")},
       2},
      {"blur then effects",
       {blur, vignette, duotone},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.c"), pass("velmora.offscreen.a"),
        pass("velmora.offscreen.c")},
       2},
      {"blur after blur",
       {blur, blur},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.c"), pass("velmora.offscreen.b"),
        pass("velmora.offscreen.c")},
       2},
      {"no-ops are skipped",
       {PassInstance{"vignette", {0.0F}}, vignette, PassInstance{"glow", {1.0F, 1.0F}}, duotone},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.a")},
       0},
      {"glow keeps the image and adds into the last target",
       {glow},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.c"), pass("velmora.offscreen.b"),
        pass("velmora.offscreen.c")},
       2},
      {"glow from B",
       {vignette, glow, duotone},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.a"), pass("velmora.offscreen.c"),
        pass("velmora.offscreen.a"), pass("velmora.offscreen.c"), pass("velmora.offscreen.a")},
       0},
      {"glow from C",
       {blur, glow},
       {pass("velmora.offscreen.b"), pass("velmora.offscreen.c"), pass("velmora.offscreen.a"),
        pass("velmora.offscreen.b"), pass("velmora.offscreen.a"), pass("velmora.offscreen.b")},
       1},
  };
  for (const auto& c : cases) {
    gpu::TextureView out;
    EXPECT_EQ(chain_targets(pool().a(), c.effects, &out), c.passes) << c.name;
    EXPECT_EQ(pool().index_of(out), c.result) << c.name;
  }
}

TEST_F(EffectPassTest, ChainOfNoOpsReturnsTheInputWithoutAnyPass) {
  put(pool().a(), Image::filled(kWidth, kHeight, {10, 20, 30, 40}));
  gpu::TextureView out;
  const std::vector<PassInstance> effects = {
      {"grain", {0.0F, 1.0F}}, {"unknown", {}}, {"pixelate", {1.0F}}, {"vignette", {0.0F}}, {"gaussian_blur", {}}};
  EXPECT_TRUE(chain_targets(pool().a(), effects, &out).empty());
  EXPECT_EQ(pool().index_of(out), 0U);
  EXPECT_TRUE(px_near(read(out).at(3, 3), {10, 20, 30, 40}, 0));
}

TEST_F(EffectPassTest, ChainNeverDrawsIntoTheTargetItSamples) {
  // Started from B, the first effect's usual destination is the input itself.
  gpu::TextureView out;
  const auto passes = chain_targets(pool().b(), {{"vignette", {0.5F}}, {"gaussian_blur", {2.0F}}}, &out);
  ASSERT_EQ(passes.size(), 3U);
  EXPECT_NE(passes[0].target, "velmora.offscreen.b");
  EXPECT_EQ(pool().index_of(out), 2U);
}

TEST_F(EffectPassTest, BoxBlurAveragesTheTapsOnBothAxes) {
  const auto dot = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
    return x == 8 && y == 4 ? Px{255, 255, 255, 255} : Px{0, 0, 0, 0};
  });
  const auto out = chain(dot, {{"gaussian_blur", {1.0F}}});
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const bool inside = x >= 7 && x <= 9 && y >= 3 && y <= 5;
      // 255 / 3 after the first axis, then / 3 again.
      const int v = inside ? 28 : 0;
      EXPECT_TRUE(px_near(out.at(x, y), {v, v, v, v}, 1)) << x << "," << y;
    }
  }
}

TEST_F(EffectPassTest, BlurRadiusIsCappedAtSixteenTaps) {
  // A vertical line: the horizontal blur spreads it over 2n + 1 taps, and the
  // clamping sampler never brings the line itself back in twice.
  const auto line = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
    return x == 8 ? Px{255, 0, 0, 255} : Px{0, 0, 0, 0};
  });
  const auto capped = chain(line, {{"gaussian_blur", {40.0F}}});
  const auto sixteen = chain(line, {{"gaussian_blur", {16.0F}}});
  const int expected = byte_of(1.0 / 33.0);
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    EXPECT_TRUE(px_near(capped.at(x, 2), {expected, 0, 0, expected}, 1)) << x;
    EXPECT_EQ(capped.at(x, 2), sixteen.at(x, 2)) << x;
  }
  // A fractional radius below one leaves the image as it was.
  const auto tiny = chain(line, {{"gaussian_blur", {0.5F}}});
  EXPECT_EQ(tiny.bytes, line.bytes);
}

TEST_F(EffectPassTest, BlurTapsSpreadByTheSpacingParameter) {
  // The glow's blur: one tap each side, two texels out.
  const auto line = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
    return x == 8 ? Px{255, 255, 255, 255} : Px{0, 0, 0, 0};
  });
  put(pool().a(), line);
  auto e = encoder();
  must(draw_effect_pass(device(), e, registry(), registry().blur_h, pool().a(), pool().b(), kWidth, kHeight,
                        std::vector<float>{1.0F, 2.0F}));
  submit(e);
  const auto out = read(pool().b());
  for (std::uint32_t x = 0; x < kWidth; ++x) {
    const int v = x == 6 || x == 8 || x == 10 ? 85 : 0;
    EXPECT_TRUE(px_near(out.at(x, 3), {v, v, v, v}, 1)) << x;
  }
}

TEST_F(EffectPassTest, VignetteDarkensTowardsTheCorners) {
  const auto grey = Image::filled(kWidth, kHeight, {200, 160, 120, 255});
  const float amount = 0.8F;
  const auto out = chain(grey, {{"vignette", {amount}}});
  const auto smoothstep = [](double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
  };
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const double u = (x + 0.5) / kWidth - 0.5;
      const double v = (y + 0.5) / kHeight - 0.5;
      const double factor = 1.0 - amount * smoothstep(0.35, 1.0, std::hypot(u, v) * 1.41421356);
      const Px expected = {byte_of(200 / 255.0 * factor), byte_of(160 / 255.0 * factor), byte_of(120 / 255.0 * factor),
                           255};
      EXPECT_TRUE(px_near(out.at(x, y), expected, 1)) << x << "," << y;
    }
  }
  EXPECT_LT(out.at(0, 0)[0], 150);
  EXPECT_EQ(out.at(8, 4)[0], 200);
}

TEST_F(EffectPassTest, PixelateShowsTheSampleAtEachCellCentre) {
  // Channels linear in x and y, so the bilinear sample at a cell centre
  // (between texels 1 and 2 of the cell) is the value at 1.5.
  const auto ramp = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
    return Px{static_cast<int>(15 * x), static_cast<int>(30 * y), 90, 255};
  });
  const auto out = chain(ramp, {{"pixelate", {4.0F}}});
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const double cx = (x / 4) * 4 + 1.5;
      const double cy = (y / 4) * 4 + 1.5;
      const Px expected = {static_cast<int>(std::lround(15 * cx)), static_cast<int>(std::lround(30 * cy)), 90, 255};
      EXPECT_TRUE(px_near(out.at(x, y), expected, 1)) << x << "," << y;
    }
  }
}

TEST_F(EffectPassTest, ColorOverlayMixesTheStraightColourAndKeepsCoverage) {
  // Straight (0.6, 0.2, 0.0) at alpha 0.8, premultiplied in the target.
  const auto image = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
    return x < 8 ? Px{122, 41, 0, 204} : Px{0, 0, 0, 0};
  });
  // Blue overlay of alpha 0.5 at amount 0.8 (t = 0.4), moved right by 4 pixels.
  const std::vector<float> params = {0.0F, 0.0F, 1.0F, 0.5F, 4.0F / kWidth, 0.0F, 0.8F};
  const auto out = chain(image, {{"color_overlay", params}});
  const double a = 204 / 255.0;
  const double t = 0.4;
  const Px expected =
      testing::bytes_of_unit({(122 / 255.0 / a) * (1 - t) * a, (41 / 255.0 / a) * (1 - t) * a, t * a, a});
  EXPECT_TRUE(px_near(out.at(2, 3), expected, 1)) << testing::show(out.at(2, 3));
  EXPECT_TRUE(px_near(out.at(11, 3), expected, 1)) << testing::show(out.at(11, 3));
  EXPECT_TRUE(px_near(out.at(12, 3), {0, 0, 0, 0}, 0));
}

TEST_F(EffectPassTest, DuotoneMapsLuminanceBetweenShadowAndHighlight) {
  const auto image = Image::generated(kWidth, kHeight, [](std::uint32_t x, std::uint32_t) {
    return x < 4 ? Px{0, 0, 0, 0} : x < 8 ? Px{153, 153, 153, 255} : Px{51, 102, 0, 128};
  });
  // Shadow red, highlight blue, intensity 0.75.
  const std::vector<float> params = {1, 0, 0, 1, 0, 0, 1, 1, 0.75F};
  const auto out = chain(image, {{"duotone", params}});
  const auto expect = [](std::array<double, 3> straight, double a) {
    const double l = std::clamp(0.299 * straight[0] + 0.587 * straight[1] + 0.114 * straight[2], 0.0, 1.0);
    const std::array<double, 3> duo = {1.0 - l, 0.0, l};
    std::array<double, 4> c{};
    for (std::size_t i = 0; i < 3; ++i) c[i] = (straight[i] + (duo[i] - straight[i]) * 0.75) * a;
    c[3] = a;
    return testing::bytes_of_unit(c);
  };
  EXPECT_TRUE(px_near(out.at(1, 1), {0, 0, 0, 0}, 0));
  EXPECT_TRUE(px_near(out.at(5, 1), expect({0.6, 0.6, 0.6}, 1.0), 1)) << testing::show(out.at(5, 1));
  const double a = 128 / 255.0;
  EXPECT_TRUE(px_near(out.at(12, 1), expect({51 / 255.0 / a, 102 / 255.0 / a, 0.0}, a), 1))
      << testing::show(out.at(12, 1));
}

TEST_F(EffectPassTest, EffectPassClearsItsTargetFirst) {
  put(pool().b(), Image::filled(kWidth, kHeight, {255, 255, 255, 255}));
  put(pool().a(), Image::filled(kWidth, kHeight, {0, 0, 0, 0}));
  auto e = encoder();
  must(draw_effect_pass(device(), e, registry(), registry().passthrough, pool().a(), pool().b(), kWidth, kHeight, {}));
  EXPECT_EQ(testing::recorded_passes(e), (std::vector<RecordedPass>{{"velmora.effect.pass", "velmora.offscreen.b"}}));
  submit(e);
  EXPECT_TRUE(px_near(read(pool().b()).at(5, 5), {0, 0, 0, 0}, 0));
}

TEST_F(EffectPassTest, UploadIsNotOvertakenByQueuedWorkOnTheSameTexture) {
  // A chain is submitted and never read back, its first pass drawing into A;
  // the next frame refills A at once. The refill must see none of the earlier
  // work (Mesa's software rasteriser let it through now and then).
  for (int round = 0; round < 200; ++round) {
    put(pool().b(), Image::filled(kWidth, kHeight, {200, 0, 0, 255}));
    (void)chain_targets(pool().b(), {{"vignette", {0.5F}}, {"gaussian_blur", {2.0F}}});
    const Px fresh{0, round % 200, 100, 255};
    put(pool().a(), Image::filled(kWidth, kHeight, fresh));
    auto e = encoder();
    must(
        draw_effect_pass(device(), e, registry(), registry().passthrough, pool().a(), pool().b(), kWidth, kHeight, {}));
    submit(e);
    const Image out = read(pool().b());
    ASSERT_TRUE(px_near(out.at(0, 0), fresh, 0)) << "round " << round;
    ASSERT_TRUE(px_near(out.at(kWidth - 1, kHeight - 1), fresh, 0)) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora::compositor
