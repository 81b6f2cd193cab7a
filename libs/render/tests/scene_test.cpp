#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "velmora/render/scene.hpp"

namespace velmora::render {
namespace {

SceneLayer solid_layer(Vec2 position, Vec2 size) {
  SceneLayer layer;
  layer.source = LayerSource::Solid{Rgba{10, 20, 30, 255}};
  layer.position = position;
  layer.size = size;
  return layer;
}

Scene hd_scene() {
  Scene scene;
  scene.width = 1920;
  scene.height = 1080;
  scene.background = Rgba{0, 0, 0, 255};
  scene.layers.push_back(solid_layer({960.0F, 540.0F}, {1920.0F, 1080.0F}));
  return scene;
}

TEST(Scene, ScaleRejectsFactorsThatAreNotFiniteAndPositive) {
  for (const float f : {0.0F, -0.5F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()}) {
    Scene scene = hd_scene();
    scene.scale(f);
    EXPECT_EQ(scene, hd_scene()) << f;
  }
}

TEST(Scene, ScaleRoundsTheCanvasHalfAwayFromZeroAndKeepsItAtLeastOnePixel) {
  struct Case {
    std::uint32_t w, h;
    float f;
    std::uint32_t want_w, want_h;
  };
  const std::vector<Case> cases = {
      {1920, 1080, 0.5F, 960, 540},   {1920, 1081, 0.5F, 960, 541},           {1920, 1080, 1e-9F, 1, 1},
      {1920, 1080, 2.0F, 3840, 2160}, {4000000000U, 3, 4.0F, UINT32_MAX, 12},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.width = c.w;
    scene.height = c.h;
    scene.scale(c.f);
    EXPECT_EQ(scene.width, c.want_w) << c.w << "x" << c.h << " * " << c.f;
    EXPECT_EQ(scene.height, c.want_h) << c.w << "x" << c.h << " * " << c.f;
  }
}

TEST(Scene, ScaleMultipliesGeometryButNotLookOrContentScaleMeaning) {
  Scene scene = hd_scene();
  SceneLayer& solid = scene.layers.front();
  solid.blur_passes = {SceneBlurPass{{100.0F, 50.0F}, {40.0F, 20.0F}, 0.5F, 0.25F}};
  solid.mask = LayerMask{models::MaskKind::Circle, 0.2F, {0.1F, 0.1F}, {0.5F, 0.5F}, 0.3F, 0.4F, false};
  solid.rotation = 0.7F;
  solid.opacity = 0.6F;

  SceneLayer text;
  text::TextStyle style;
  style.size = 48.0F;
  text.source = LayerSource::Text{"hi", std::nullopt, style};
  text.size_mode = SizeMode::ContentScale;
  text.size = {2.0F, 1.0F};
  text.position = {200.0F, 100.0F};
  scene.layers.push_back(text);

  scene.scale(0.5F);
  const SceneLayer& s = scene.layers[0];
  EXPECT_EQ(s.position, (Vec2{480.0F, 270.0F}));
  EXPECT_EQ(s.size, (Vec2{960.0F, 540.0F}));
  EXPECT_EQ(s.blur_passes.front(), (SceneBlurPass{{50.0F, 25.0F}, {20.0F, 10.0F}, 0.5F, 0.25F}));
  EXPECT_EQ(s.mask, (LayerMask{models::MaskKind::Circle, 0.2F, {0.1F, 0.1F}, {0.5F, 0.5F}, 0.3F, 0.4F, false}));
  EXPECT_EQ(s.rotation, 0.7F);
  EXPECT_EQ(s.opacity, 0.6F);

  const SceneLayer& t = scene.layers[1];
  EXPECT_EQ(t.position, (Vec2{100.0F, 50.0F}));
  EXPECT_EQ(t.size, (Vec2{1.0F, 0.5F}));
  EXPECT_EQ(t.source.get_if<LayerSource::Text>()->style.size, 48.0F);
}

TEST(Scene, ScaleShrinksShapeMarginStrokeAndCornerRadiusWithTheQuad) {
  Scene scene = hd_scene();
  SceneLayer shape = solid_layer({100.0F, 100.0F}, {214.0F, 114.0F});
  shape.source = LayerSource::Shape{
      1, Rgba{1, 2, 3, 4}, 10.0F, shapes::SdfParams::rounded_rectangle(20.0F), Rgba{5, 6, 7, 8}, 7.0F};
  scene.layers = {shape};
  SceneLayer unstroked = shape;
  unstroked.source =
      LayerSource::Shape{0, Rgba{1, 2, 3, 4}, 10.0F, shapes::SdfParams::star(5, 0.5F, 4.0F), Rgba{5, 6, 7, 8}, 7.0F};
  scene.layers.push_back(unstroked);

  scene.scale(0.5F);
  const auto* a = scene.layers[0].source.get_if<LayerSource::Shape>();
  EXPECT_EQ(scene.layers[0].size, (Vec2{107.0F, 57.0F}));
  EXPECT_EQ(a->margin, 3.5F);
  EXPECT_EQ(a->stroke_width, 5.0F);
  EXPECT_EQ(a->sdf.corner_radius(), 10.0F);
  const auto* b = scene.layers[1].source.get_if<LayerSource::Shape>();
  EXPECT_EQ(b->stroke_width, 10.0F);  // not drawn, so not scaled
  EXPECT_EQ(b->sdf.corner_radius(), 2.0F);
}

TEST(Scene, ScaleShrinksStyleLengthsButNotGlowIntensity) {
  Scene scene = hd_scene();
  scene.layers.front().styles =
      ResolvedStyles{StyleShadow{{20.0F, -10.0F}, Rgba{}, 8.0F}, StyleGlow{Rgba{}, 12.0F, 1.5F},
                     StyleOutline{Rgba{}, 4.0F}, StyleBackground{Rgba{}, 6.0F, 2.0F}};
  scene.scale(0.5F);
  EXPECT_EQ(scene.layers.front().styles,
            (ResolvedStyles{StyleShadow{{10.0F, -5.0F}, Rgba{}, 4.0F}, StyleGlow{Rgba{}, 6.0F, 1.5F},
                            StyleOutline{Rgba{}, 2.0F}, StyleBackground{Rgba{}, 3.0F, 1.0F}}));
}

TEST(Scene, ScaleDrawsAPathSmallerThroughItsReferenceScaleOnly) {
  Scene scene = hd_scene();
  SceneLayer path;
  path.source = LayerSource::Path{{}, true, 1, Rgba{}, 6.0F, Rgba{}, 2.0F};
  path.size_mode = SizeMode::ContentScale;
  path.size = {1.5F, 1.0F};
  path.position = {300.0F, 200.0F};
  scene.layers = {path};
  scene.scale(0.25F);
  const SceneLayer& p = scene.layers.front();
  EXPECT_EQ(p.size, (Vec2{1.5F, 1.0F}));
  EXPECT_EQ(p.position, (Vec2{75.0F, 50.0F}));
  const auto* src = p.source.get_if<LayerSource::Path>();
  EXPECT_EQ(src->reference_scale, 0.5F);
  EXPECT_EQ(src->stroke_width, 6.0F);  // reference px: follows reference_scale
}

TEST(Scene, ScaleAndFitReachBothSidesOfATransition) {
  Scene scene = hd_scene();
  SceneLayer left = solid_layer({100.0F, 200.0F}, {400.0F, 300.0F});
  SceneLayer right = solid_layer({800.0F, 600.0F}, {200.0F, 100.0F});
  SceneLayer tr = solid_layer({960.0F, 540.0F}, {1920.0F, 1080.0F});
  tr.source = LayerSource::Transition{"crossfade", left, right, 0.5F};
  scene.layers = {tr};

  Scene copy = scene;
  scene.scale(0.5F);
  const SceneLayer& t = scene.layers.front();
  EXPECT_EQ(t.position, (Vec2{480.0F, 270.0F}));
  EXPECT_EQ(t.size, (Vec2{960.0F, 540.0F}));
  const auto* src = t.source.get_if<LayerSource::Transition>();
  EXPECT_EQ(src->outgoing->position, (Vec2{50.0F, 100.0F}));
  EXPECT_EQ(src->outgoing->size, (Vec2{200.0F, 150.0F}));
  EXPECT_EQ(src->incoming->position, (Vec2{400.0F, 300.0F}));
  EXPECT_EQ(src->incoming->size, (Vec2{100.0F, 50.0F}));
  EXPECT_EQ(src->progress, 0.5F);

  // The copy made before is a deep one.
  EXPECT_EQ(copy.layers.front().source.get_if<LayerSource::Transition>()->outgoing->position, (Vec2{100.0F, 200.0F}));

  copy.fit_into(1920, 1280);  // s = 1, letterboxed by 100 px above and below
  const auto* fitted = copy.layers.front().source.get_if<LayerSource::Transition>();
  EXPECT_EQ(copy.layers.front().position, (Vec2{960.0F, 640.0F}));
  EXPECT_EQ(fitted->outgoing->position, (Vec2{100.0F, 300.0F}));
  EXPECT_EQ(fitted->incoming->position, (Vec2{800.0F, 700.0F}));
}

TEST(Scene, FitIntoCentresTheScaledCanvasInTheTarget) {
  Scene scene = hd_scene();
  scene.layers.front().blur_passes = {SceneBlurPass{{0.0F, 0.0F}, {10.0F, 10.0F}, 0.0F, 1.0F}};
  scene.fit_into(1000, 1000);
  const float s = 1000.0F / 1920.0F;
  EXPECT_EQ(scene.width, 1000U);
  EXPECT_EQ(scene.height, 1000U);
  const SceneLayer& l = scene.layers.front();
  EXPECT_NEAR(l.position.x, 960.0F * s, 1e-3F);
  EXPECT_NEAR(l.position.y, 540.0F * s + 218.75F, 1e-3F);
  EXPECT_NEAR(l.blur_passes.front().position.x, 0.0F, 1e-3F);  // not moved sideways
  EXPECT_NEAR(l.blur_passes.front().position.y, 218.75F, 1e-3F);
  EXPECT_NEAR(l.size.x, 1000.0F, 1e-3F);
}

TEST(Scene, FitIntoWithAZeroDimensionChangesNothing) {
  for (const auto& [tw, th, w, h] : std::vector<std::array<std::uint32_t, 4>>{
           {0, 1000, 1920, 1080}, {1000, 0, 1920, 1080}, {1000, 1000, 0, 1080}, {1000, 1000, 1920, 0}}) {
    Scene scene = hd_scene();
    scene.width = w;
    scene.height = h;
    const Scene before = scene;
    scene.fit_into(tw, th);
    EXPECT_EQ(scene, before);
  }
}

TEST(SceneLayer, QuadCenterTurnsTheAnchorOffset) {
  const float pi = std::numbers::pi_v<float>;
  SceneLayer layer;
  layer.position = {300.0F, 200.0F};
  for (const float r : {0.0F, 1.0F, pi / 2.0F, -2.5F}) {
    layer.anchor = {0.5F, 0.5F};
    layer.rotation = r;
    EXPECT_EQ(layer.quad_center({100.0F, 50.0F}), layer.position) << r;
  }
  layer.anchor = {0.0F, 0.0F};
  layer.rotation = 0.0F;
  EXPECT_EQ(layer.quad_center({100.0F, 50.0F}), (Vec2{350.0F, 225.0F}));
  layer.rotation = pi / 2.0F;
  const Vec2 c = layer.quad_center({100.0F, 50.0F});
  EXPECT_NEAR(c.x, 275.0F, 1e-4F);
  EXPECT_NEAR(c.y, 250.0F, 1e-4F);
  layer.anchor = {1.0F, 0.5F};
  layer.rotation = pi;
  const Vec2 d = layer.quad_center({100.0F, 50.0F});
  EXPECT_NEAR(d.x, 350.0F, 1e-4F);
  EXPECT_NEAR(d.y, 200.0F, 1e-4F);
}

TEST(ColorGrade, ChannelsRoundTripInOrder) {
  const std::array<float, 11> c = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F, 0.25F, 0.75F};
  const ColorGrade g = ColorGrade::from_channels(c);
  EXPECT_EQ(g.brightness, 0.1F);
  EXPECT_EQ(g.hue, 0.7F);
  EXPECT_EQ(g.shadows, 0.9F);
  EXPECT_EQ(g.vignette, 0.75F);
  EXPECT_EQ(g.channels(), c);
}

}  // namespace
}  // namespace velmora::render
