#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "velmora/models/project.hpp"
#include "velmora/render/motion_blur_sampling.hpp"

namespace velmora::render::motion_blur {
namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::Easing;
using models::Keyframe;
using models::Param;

constexpr Rational kFps{30, 1};
constexpr float kW = 1920.0F;
constexpr float kH = 1080.0F;

TimeRange range(std::int64_t start, std::int64_t duration) {
  return TimeRange{RationalTime{start, kFps}, RationalTime{duration, kFps}};
}

// A solid that slides right by one canvas width over 100 ticks from `start`.
Clip sliding_clip(std::int64_t start = 0) {
  Clip c(ClipId{1}, models::ClipSource::Generated{models::Generator::SolidColor{}}, range(start, 100));
  c.transform.position = Param<Vec2>::keyframed(
      {Keyframe<Vec2>{0, {0.0F, 0.0F}, Easing::linear(), {}}, Keyframe<Vec2>{100, {1.0F, 0.0F}, Easing::linear(), {}}});
  c.motion_blur = models::MotionBlur{true, 180.0F, 8};
  return c;
}

float canvas_x(float fraction) { return (fraction + 0.5F) * kW; }

TEST(SampleBlurPasses, PassCountIsClampedToTwoThroughSixteen) {
  const std::vector<std::pair<std::uint32_t, std::size_t>> cases = {{0, 2}, {1, 2}, {2, 2}, {8, 8}, {16, 16}, {32, 16}};
  Clip c = sliding_clip();
  for (const auto& [samples, passes] : cases) {
    c.motion_blur.samples = samples;
    EXPECT_EQ(sample_blur_passes(c, RationalTime{50, kFps}, {100, 100}, kW, kH).size(), passes) << samples;
  }
}

TEST(SampleBlurPasses, SubFramesSpanTheOpenShutterAroundTheFrame) {
  struct Case {
    float shutter;
    std::uint32_t samples;
    std::vector<double> ticks;  // sub-frame times
  };
  const std::vector<Case> cases = {
      {180.0F, 2, {49.75, 50.25}},
      {360.0F, 2, {49.5, 50.5}},
      {360.0F, 3, {49.5, 50.0, 50.5}},
      {720.0F, 5, {49.0, 49.5, 50.0, 50.5, 51.0}},
  };
  for (const Case& k : cases) {
    Clip c = sliding_clip();
    c.motion_blur.shutter_deg = k.shutter;
    c.motion_blur.samples = k.samples;
    const std::vector<SceneBlurPass> passes = sample_blur_passes(c, RationalTime{50, kFps}, {100, 50}, kW, kH);
    ASSERT_EQ(passes.size(), k.ticks.size());
    for (std::size_t i = 0; i < passes.size(); ++i) {
      EXPECT_FLOAT_EQ(passes[i].position.x, canvas_x(static_cast<float>(k.ticks[i] / 100.0))) << k.shutter << " " << i;
      EXPECT_EQ(passes[i].position.y, 540.0F);
      EXPECT_EQ(passes[i].size, (Vec2{100.0F, 50.0F}));
      EXPECT_EQ(passes[i].rotation, 0.0F);
      EXPECT_EQ(passes[i].opacity, 1.0F);
    }
  }
}

TEST(SampleBlurPasses, SubFramesClampIntoTheClip) {
  Clip c = sliding_clip(/*start=*/200);
  c.motion_blur = models::MotionBlur{true, 360.0F, 4};  // offsets -0.5, -1/6, 1/6, 0.5
  const std::vector<SceneBlurPass> first = sample_blur_passes(c, RationalTime{200, kFps}, {10, 10}, kW, kH);
  ASSERT_EQ(first.size(), 4U);
  EXPECT_EQ(first[0], first[1]) << "both before the clip: its first tick";
  EXPECT_EQ(first[0].position.x, canvas_x(0.0F));
  EXPECT_GT(first[2].position.x, first[1].position.x);

  const std::vector<SceneBlurPass> last = sample_blur_passes(c, RationalTime{299, kFps}, {10, 10}, kW, kH);
  EXPECT_EQ(last[2], last[3]) << "both past the clip: its last tick";
}

TEST(SampleBlurPasses, NothingWithoutKeyframedMotionOrWithTheShutterClosed) {
  Clip still(ClipId{1}, models::ClipSource::Generated{models::Generator::SolidColor{}}, range(0, 100));
  still.motion_blur = models::MotionBlur{true, 360.0F, 8};
  still.animation_in = models::AnimationRef{"spin_in"};  // look animations alone do not blur
  EXPECT_TRUE(sample_blur_passes(still, RationalTime{3, kFps}, {10, 10}, kW, kH).empty());

  Clip off = sliding_clip();
  off.motion_blur.enabled = false;
  EXPECT_TRUE(sample_blur_passes(off, RationalTime{50, kFps}, {10, 10}, kW, kH).empty());
  for (const float shutter : {0.0F, -90.0F, std::nanf("")}) {
    Clip closed = sliding_clip();
    closed.motion_blur.shutter_deg = shutter;
    EXPECT_TRUE(sample_blur_passes(closed, RationalTime{50, kFps}, {10, 10}, kW, kH).empty()) << shutter;
  }
}

TEST(SampleBlurPasses, EachSubFrameAppliesItsOwnScaleRotationAndOpacity) {
  Clip c(ClipId{1}, models::ClipSource::Generated{models::Generator::SolidColor{}}, range(0, 100));
  c.motion_blur = models::MotionBlur{true, 360.0F, 2};
  c.transform.scale =
      Param<models::Scale2>::keyframed({Keyframe<models::Scale2>{0, {1.0F, 1.0F}, Easing::linear(), {}},
                                        Keyframe<models::Scale2>{10, {3.0F, 1.0F}, Easing::linear(), {}}});
  c.transform.rotation = Param<float>::keyframed(
      {Keyframe<float>{0, 0.0F, Easing::linear(), {}}, Keyframe<float>{10, 180.0F, Easing::linear(), {}}});
  c.transform.opacity = Param<float>::keyframed(
      {Keyframe<float>{0, 0.0F, Easing::linear(), {}}, Keyframe<float>{10, 2.0F, Easing::linear(), {}}});
  // At tick 5 the layer is drawn 200 x 100 at scale (2, 1): (100, 100) at scale 1.
  const std::vector<SceneBlurPass> p = sample_blur_passes(c, RationalTime{5, kFps}, {200.0F, 100.0F}, kW, kH);
  ASSERT_EQ(p.size(), 2U);
  EXPECT_FLOAT_EQ(p[0].size.x, 190.0F);  // scale 1.9 at tick 4.5
  EXPECT_FLOAT_EQ(p[1].size.x, 210.0F);  // 2.1 at 5.5
  EXPECT_EQ(p[0].size.y, 100.0F);
  EXPECT_FLOAT_EQ(p[0].rotation, 81.0F * 0.017453292F);
  EXPECT_FLOAT_EQ(p[1].rotation, 99.0F * 0.017453292F);
  EXPECT_FLOAT_EQ(p[0].opacity, 0.9F);
  EXPECT_EQ(p[1].opacity, 1.0F);  // 1.1, clamped
}

TEST(SampleBlurPasses, ALayerScaledToNothingDoesNotDivideByZero) {
  Clip c = sliding_clip();
  c.transform.scale =
      Param<models::Scale2>::keyframed({Keyframe<models::Scale2>{0, {0.0F, 0.0F}, Easing::linear(), {}},
                                        Keyframe<models::Scale2>{100, {1.0F, 1.0F}, Easing::linear(), {}}});
  c.motion_blur.shutter_deg = 360.0F;
  c.motion_blur.samples = 2;
  const std::vector<SceneBlurPass> p = sample_blur_passes(c, RationalTime{0, kFps}, {0.0F, 0.0F}, kW, kH);
  ASSERT_EQ(p.size(), 2U);
  for (const SceneBlurPass& pass : p) {
    EXPECT_TRUE(std::isfinite(pass.size.x) && std::isfinite(pass.size.y));
    EXPECT_EQ(pass.size, (Vec2{0.0F, 0.0F}));
  }
}

TEST(LayerPlacementsFromBlurPasses, TurnAnchorPositionsIntoQuadCentres) {
  struct Case {
    Vec2 anchor;
    float rotation;
    Vec2 centre;
  };
  const float half_turn = std::numbers::pi_v<float> / 2.0F;
  const std::vector<Case> cases = {
      {{0.5F, 0.5F}, 1.0F, {300.0F, 200.0F}},
      {{0.0F, 0.0F}, 0.0F, {350.0F, 225.0F}},
      {{0.0F, 0.0F}, half_turn, {275.0F, 250.0F}},
  };
  for (const Case& k : cases) {
    const SceneBlurPass pass{{300.0F, 200.0F}, {100.0F, 50.0F}, k.rotation, 0.25F};
    const std::vector<compositor::LayerPlacement> out = layer_placements_from_blur_passes({&pass, 1}, k.anchor);
    ASSERT_EQ(out.size(), 1U);
    EXPECT_NEAR(out[0].center_x, k.centre.x, 1e-3F);
    EXPECT_NEAR(out[0].center_y, k.centre.y, 1e-3F);
    EXPECT_EQ(out[0].width, 100.0F);
    EXPECT_EQ(out[0].height, 50.0F);
    EXPECT_EQ(out[0].rotation, k.rotation);
    EXPECT_EQ(out[0].opacity, 0.25F);
  }
}

class BlurProjectFixture : public ::testing::Test {
 protected:
  models::Project project;
  ClipId sliding{};

  void SetUp() override {
    project.timeline = models::Timeline::make(kFps);
    project.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
    const models::TrackId stickers =
        project.timeline.add_track(models::Track::make(models::TrackId{1}, models::TrackKind::Sticker, "s"));
    Clip c = sliding_clip();
    c.id = ClipId{10};
    sliding = *project.timeline.add_clip(stickers, c);
  }
};

TEST_F(BlurProjectFixture, AttachFillsOnlyPixelSizedClipLayers) {
  Scene scene;
  scene.time = RationalTime{50, kFps};
  scene.width = 1920;
  scene.height = 1080;
  SceneLayer solid;
  solid.clip = sliding;
  solid.source = LayerSource::Solid{};
  solid.size = {100.0F, 100.0F};
  SceneLayer text = solid;
  text.source = LayerSource::Text{};
  text.size_mode = SizeMode::ContentScale;
  SceneLayer adjustment = solid;
  adjustment.source = LayerSource::Adjustment{};
  SceneLayer transition;
  transition.source = LayerSource::Transition{"crossfade", solid, solid, 0.5F};
  SceneLayer unknown = solid;
  unknown.clip = ClipId{999};
  SceneLayer no_clip = solid;
  no_clip.clip.reset();
  scene.layers = {solid, text, adjustment, transition, unknown, no_clip};

  attach_motion_blur_passes(project, scene);
  EXPECT_EQ(scene.layers[0].blur_passes,
            sample_blur_passes(*project.timeline.clip(sliding), scene.time, {100.0F, 100.0F}, 1920.0F, 1080.0F));
  EXPECT_EQ(scene.layers[0].blur_passes.size(), 8U);
  for (std::size_t i = 1; i < scene.layers.size(); ++i) EXPECT_TRUE(scene.layers[i].blur_passes.empty()) << i;
}

TEST_F(BlurProjectFixture, PlacementPassesUseTheDrawnSizeAndTheSceneCanvas) {
  Scene scene;
  scene.time = RationalTime{50, kFps};
  scene.width = 960;
  scene.height = 540;
  const compositor::LayerPlacement drawn{0.0F, 0.0F, 80.0F, 40.0F, 0.0F, 1.0F};
  const std::vector<compositor::LayerPlacement> out =
      blur_passes_for_placement(project, scene, sliding, drawn, {0.0F, 0.0F});
  const std::vector<SceneBlurPass> passes =
      sample_blur_passes(*project.timeline.clip(sliding), scene.time, {80.0F, 40.0F}, 960.0F, 540.0F);
  EXPECT_EQ(out, layer_placements_from_blur_passes(passes, {0.0F, 0.0F}));
  ASSERT_EQ(out.size(), 8U);
  EXPECT_FLOAT_EQ(out[0].center_x, (0.4975F + 0.5F) * 960.0F + 40.0F);  // the first sub-frame at tick 49.75
  EXPECT_TRUE(blur_passes_for_placement(project, scene, ClipId{999}, drawn, {0.5F, 0.5F}).empty());
}

}  // namespace
}  // namespace velmora::render::motion_blur
