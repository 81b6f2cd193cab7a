#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "handoff.hpp"

namespace velmora::render::realize {
namespace {

using compositor::LayerPlacement;
using compositor::PassInstance;

ResolvedPass pass(std::string id, std::vector<float> params = {1.0F}) { return {std::move(id), std::move(params)}; }

TEST(PackEffects, KeepsKnownEffectsInOrderAndDropsTheRest) {
  struct Case {
    std::vector<ResolvedPass> in;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {{pass("sharpen"), pass("unknown_fx")}, {"sharpen"}},
      {{pass("unknown_fx")}, {}},
      {{pass("Vignette"), pass("duotone"), pass("gaussian_blur")}, {"duotone", "gaussian_blur"}},
  };
  for (const Case& c : cases) {
    const std::vector<PassInstance> got = effects::pack_effects(c.in).instances();
    std::vector<std::string> ids;
    for (const PassInstance& p : got) ids.push_back(p.effect_id);
    EXPECT_EQ(ids, c.kept);
  }
  const auto packed = effects::pack_effects(std::vector{pass("color_overlay", {1, 2, 3, 4, 5, 6, 7}),
                                                        ResolvedPass{"grain", {0.3F, 0.0F}, 0xfeedU}})
                          .instances();
  ASSERT_EQ(packed.size(), 2U);
  EXPECT_EQ(packed[0].params, (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(packed[1], (PassInstance{"grain", {0.3F, 0.0F}, 0xfeedU}));  // the noise seed goes along
}

Realized solid(std::size_t layer, std::vector<ResolvedPass> effects = {}) {
  Realized r{item::Solid{Rgba{1, 2, 3, 255}}, {}, layer};
  r.look.effects = std::move(effects);
  r.look.placement = LayerPlacement{10.0F, 20.0F, 30.0F, 40.0F, 0.0F, 1.0F};
  return r;
}

const compositor::CompositeLayer& layer_of(const FrameInput& input, std::size_t job) {
  return input.layers.at(std::get<job::Layer>(input.jobs.at(job)).index);
}

class HandOff : public ::testing::Test {
 protected:
  media_cache::MediaCaches caches;
  std::vector<std::vector<LayerPlacement>> samples = std::vector<std::vector<LayerPlacement>>(4);
};

TEST_F(HandOff, TransitionSidesKeepTheirOwnChainsAndLaterLayersTheirs) {
  std::vector<Realized> items;
  item::Transition transition{"crossfade", 0.25F, std::make_unique<Realized>(solid(0, {pass("vignette")})),
                              std::make_unique<Realized>(solid(0))};
  items.push_back(Realized{std::move(transition), {}, 0});
  items.push_back(solid(1, {pass("pixelate")}));

  const FrameInput input = build_frame_input(items, samples, caches, {});
  ASSERT_EQ(input.layers.size(), 3U);
  ASSERT_EQ(input.jobs.size(), 2U);
  const auto& tr = std::get<job::Transition>(input.jobs[0]);
  EXPECT_EQ(tr.kind, "crossfade");
  EXPECT_EQ(tr.progress, 0.25F);
  ASSERT_EQ(input.layers[tr.outgoing].effects.size(), 1U);
  EXPECT_EQ(input.layers[tr.outgoing].effects[0].effect_id, "vignette");
  EXPECT_TRUE(input.layers[tr.incoming].effects.empty());
  ASSERT_EQ(layer_of(input, 1).effects.size(), 1U);
  EXPECT_EQ(layer_of(input, 1).effects[0].effect_id, "pixelate");

  const auto list = input.compositor_layers(caches.luts);
  ASSERT_EQ(list.size(), 2U);
  const auto& mixed = std::get<compositor::compositor_layer::Transition>(list[0]);
  EXPECT_EQ(&mixed.outgoing.get(), &input.layers[tr.outgoing]);
  EXPECT_EQ(&mixed.incoming.get(), &input.layers[tr.incoming]);
}

TEST_F(HandOff, AdjustmentAppliesAfterTheLayersBelowIt) {
  std::vector<Realized> items;
  items.push_back(solid(0));
  items.push_back(solid(1));
  ColorGrade grade;
  grade.contrast = 0.5F;
  items.push_back(Realized{item::Adjustment{{pass("gaussian_blur")}, grade, std::nullopt}, {}, 2});

  const FrameInput input = build_frame_input(items, samples, caches, {});
  EXPECT_EQ(input.layers.size(), 2U);
  const auto list = input.compositor_layers(caches.luts);
  ASSERT_EQ(list.size(), 3U);
  EXPECT_TRUE(std::holds_alternative<compositor::compositor_layer::Layer>(list[0]));
  EXPECT_TRUE(std::holds_alternative<compositor::compositor_layer::Layer>(list[1]));
  const auto& adjustment = std::get<compositor::compositor_layer::Adjustment>(list[2]);
  ASSERT_TRUE(adjustment.grade.has_value());
  EXPECT_EQ(adjustment.grade->contrast, 0.5F);
  ASSERT_EQ(adjustment.effects.size(), 1U);
  EXPECT_EQ(adjustment.effects[0].effect_id, "gaussian_blur");
}

TEST_F(HandOff, GlyphBackdropDrawsFirstWithTheTextLook) {
  item::Glyphs glyphs;
  glyphs.bitmaps = std::make_shared<const std::vector<core::RgbaImage>>();
  glyphs.atlas_key = 42;
  glyphs.base = item::Glyphs::Base{std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(4, 4)),
                                   LayerPlacement{1.0F, 2.0F, 4.0F, 4.0F, 0.5F, 0.75F}};
  Realized text{std::move(glyphs), {}, 0};
  text.look.effects = {pass("vignette")};
  text.look.blend_mode = 5;
  text.look.mask = compositor::LayerMask{};
  samples[0] = {LayerPlacement{}};
  std::vector<Realized> items;
  items.push_back(std::move(text));

  const FrameInput input = build_frame_input(items, samples, caches, {});
  ASSERT_EQ(input.jobs.size(), 2U);
  const auto& base = layer_of(input, 0);
  EXPECT_TRUE(std::holds_alternative<compositor::content::Rgba>(base.content));
  EXPECT_EQ(base.placement, (LayerPlacement{1.0F, 2.0F, 4.0F, 4.0F, 0.5F, 0.75F}));
  EXPECT_EQ(base.blend_mode, 5);
  EXPECT_FALSE(base.mask.has_value());
  EXPECT_EQ(base.effects.size(), 1U);
  const auto& glyph_layer = layer_of(input, 1);
  EXPECT_TRUE(std::holds_alternative<compositor::content::Glyphs>(glyph_layer.content));
  EXPECT_TRUE(glyph_layer.mask.has_value());
  EXPECT_EQ(glyph_layer.effects.size(), 1U);
  EXPECT_TRUE(base.motion_blur_samples.empty() && glyph_layer.motion_blur_samples.empty());
}

TEST_F(HandOff, BlurSamplesComeFromTheSceneLayerOrTheSampler) {
  std::vector<Realized> items;
  items.push_back(solid(0));
  items.push_back(solid(2));  // layer 1 was skipped: samples still pair by scene layer
  items.push_back(solid(3));
  samples[0] = {LayerPlacement{5.0F}, LayerPlacement{6.0F}};
  samples[1] = {LayerPlacement{99.0F}};

  std::vector<std::size_t> asked;
  const BlurSampler sampler = [&asked](std::size_t index, const LayerPlacement& placement) {
    asked.push_back(index);
    return index == 2 ? std::vector<LayerPlacement>{placement, placement} : std::vector<LayerPlacement>{};
  };
  const FrameInput with = build_frame_input(items, samples, caches, sampler);
  EXPECT_EQ(with.layers[0].motion_blur_samples, samples[0]);
  EXPECT_EQ(with.layers[1].motion_blur_samples.size(), 2U);
  EXPECT_EQ(with.layers[1].motion_blur_samples[0], items[1].look.placement);
  EXPECT_TRUE(with.layers[2].motion_blur_samples.empty());
  EXPECT_EQ(asked, (std::vector<std::size_t>{2, 3}));

  // Without motion blur only the scene's own samples are attached.
  const FrameInput without = build_frame_input(items, samples, caches, {});
  EXPECT_EQ(without.layers[0].motion_blur_samples, samples[0]);
  EXPECT_TRUE(without.layers[1].motion_blur_samples.empty());
}

}  // namespace
}  // namespace velmora::render::realize
