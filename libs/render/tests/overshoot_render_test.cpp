// Easing presets store keyframes past a look, mask or style value's range;
// the frame at the overshoot is drawn as if the value sat on the range's
// bound.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "renderer_fixture.hpp"
#include "velmora/models/project.hpp"

namespace velmora::render::testing {
namespace {

using models::ClipParam;
using models::LookParam;
using models::Param;
using models::PiecewiseEasingPreset;
using models::StyleParam;

// Elastic-out's first inner row: 1.25 of the way, at 0.3 of 47 ticks.
constexpr std::int64_t kElasticPeak = 14;
constexpr std::int64_t kLastTick = 47;

Param<float> rising(float from, float to) {
  return Param<float>::keyframed(
      {{0, from, models::Easing::linear(), std::nullopt}, {kLastTick, to, models::Easing::linear(), std::nullopt}});
}

// A 64 x 36 picture: from the key green on the left to yellow on the right,
// so a chroma key's tolerance decides how far the keyed band reaches.
core::RgbaImage green_to_yellow() {
  core::RgbaImage picture = core::RgbaImage::transparent(64, 36);
  for (std::uint32_t y = 0; y < 36; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const std::size_t i = (std::size_t{y} * 64 + x) * 4;
      picture.pixels[i] = static_cast<std::uint8_t>(x * 4);
      picture.pixels[i + 1] = 255;
      picture.pixels[i + 2] = static_cast<std::uint8_t>(y * 3);
      picture.pixels[i + 3] = 255;
    }
  }
  return picture;
}

// One overshooting parameter: how the clip holds it keyed, the address the
// preset is applied to, and the constant it is drawn as at the peak.
struct Overshoot {
  const char* what;
  ClipParam param;
  std::function<void(models::Clip&)> keyed;
  std::function<void(models::Clip&, float)> constant;
  float bound;
  float visible;  // a value inside the range that draws differently
};

class OvershootRenderTest : public RendererTest {
 protected:
  // A picture filling the canvas's middle for the whole clip of 48 ticks.
  models::ClipId add_picture(const core::RgbaImage& picture) {
    const std::filesystem::path file = dir / "picture.png";
    EXPECT_TRUE(write_png(file, picture));
    const models::MediaId m = media(file.string(), picture.width, picture.height, true, Rational{1000, 1});
    return media_clip(track(models::TrackKind::Video), m, Rational{1000, 1}, 5000).id;
  }

  core::RgbaImage draw(const models::Project& p, std::int64_t tick) {
    auto image = renderer->render_frame_fit(p, RationalTime{tick, kFps}, 160, 90);
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().message());
    return image ? std::move(*image) : core::RgbaImage{};
  }

  // Applies elastic-out to each parameter and compares the frame at the
  // overshoot with the frame where each holds its bound as a constant.
  void expect_drawn_at_bounds(models::ClipId id, const std::vector<Overshoot>& rows) {
    models::Clip& clip = *project.timeline.clip_mut(id);
    for (const Overshoot& r : rows) r.keyed(clip);
    for (const Overshoot& r : rows) {
      ASSERT_TRUE(project.apply_easing_preset(id, r.param, RationalTime{0, kFps}, PiecewiseEasingPreset::ElasticOut))
          << r.what;
    }
    const core::RgbaImage overshoot = draw(project, kElasticPeak);

    models::Project at_bounds = project;
    for (const Overshoot& r : rows) r.constant(*at_bounds.timeline.clip_mut(id), r.bound);
    const core::RgbaImage bounded = draw(at_bounds, kElasticPeak);
    ASSERT_EQ(overshoot.width, 160U);
    EXPECT_TRUE(overshoot.pixels == bounded.pixels);

    // Each value shows in the frame, so the equality above is not a given.
    for (const Overshoot& r : rows) {
      models::Project inside = at_bounds;
      r.constant(*inside.timeline.clip_mut(id), r.visible);
      EXPECT_FALSE(draw(inside, kElasticPeak).pixels == bounded.pixels) << r.what;
    }
  }
};

TEST_F(OvershootRenderTest, LookValuesAreDrawnAtTheirBound) {
  const models::ClipId id = add_picture(green_to_yellow());
  project.timeline.clip_mut(id)->chroma_key = models::ChromaKey({0, 255, 0});
  expect_drawn_at_bounds(id, {
                                 {"chroma strength", ClipParam::look(LookParam::ChromaStrength),
                                  [](models::Clip& c) { c.chroma_key->strength = rising(0.0F, 1.0F); },
                                  [](models::Clip& c, float v) { c.chroma_key->strength.set_constant(v); }, 1.0F, 0.6F},
                                 {"chroma shadow", ClipParam::look(LookParam::ChromaShadow),
                                  [](models::Clip& c) { c.chroma_key->shadow = rising(1.0F, 0.0F); },
                                  [](models::Clip& c, float v) { c.chroma_key->shadow.set_constant(v); }, 0.0F, 0.5F},
                                 {"brightness", ClipParam::look(LookParam::AdjustBrightness),
                                  [](models::Clip& c) { c.adjust.brightness = rising(-1.0F, 1.0F); },
                                  [](models::Clip& c, float v) { c.adjust.brightness.set_constant(v); }, 1.0F, 0.0F},
                             });
}

TEST_F(OvershootRenderTest, MaskValuesAreDrawnAtTheirBound) {
  const models::ClipId id = add_picture(filled(64, 36, {255, 0, 0, 255}));
  models::Mask mask(models::MaskKind::Rectangle);
  mask.size.set_constant({0.6F, 0.6F});
  project.timeline.clip_mut(id)->mask = mask;
  expect_drawn_at_bounds(id, {
                                 {"feather", ClipParam::look(LookParam::MaskFeather),
                                  [](models::Clip& c) { c.mask->feather = rising(0.0F, 1.0F); },
                                  [](models::Clip& c, float v) { c.mask->feather.set_constant(v); }, 1.0F, 0.5F},
                                 {"roundness", ClipParam::look(LookParam::MaskRoundness),
                                  [](models::Clip& c) { c.mask->roundness = rising(0.0F, 1.0F); },
                                  [](models::Clip& c, float v) { c.mask->roundness.set_constant(v); }, 1.0F, 0.0F},
                             });
}

TEST_F(OvershootRenderTest, StyleValuesAreDrawnAtTheirBound) {
  // A small red square on the blue canvas, its glow faint enough that the
  // intensity shows.
  core::RgbaImage picture = core::RgbaImage::transparent(64, 36);
  for (std::uint32_t y = 12; y < 24; ++y) {
    for (std::uint32_t x = 26; x < 38; ++x) {
      const std::size_t i = (std::size_t{y} * 64 + x) * 4;
      picture.pixels[i] = 255;
      picture.pixels[i + 3] = 255;
    }
  }
  const models::ClipId id = add_picture(picture);
  project.timeline.clip_mut(id)->styles.glow = models::LayerGlow{
      Param<models::Rgba>::constant({255, 255, 255, 40}), Param<float>::constant(60.0F), Param<float>::constant(1.0F)};
  expect_drawn_at_bounds(
      id,
      {
          {"glow intensity", ClipParam::style(StyleParam::GlowIntensity),
           [](models::Clip& c) { c.styles.glow->intensity = rising(0.0F, models::kMaxGlowIntensity); },
           [](models::Clip& c, float v) { c.styles.glow->intensity.set_constant(v); }, models::kMaxGlowIntensity, 2.0F},
      });
}

}  // namespace
}  // namespace velmora::render::testing
