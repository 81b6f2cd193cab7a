#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/project.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

// Video 1: a video clip (10) at 10..30 and a still (11) at 40..50; Audio 2:
// a media clip (12); Text 3: a text clip (13); Sticker 4: a shape (14).
class LookEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("look", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    p.add_media({MediaId(1), "/m/a.mp4", 1920, 1080, k24, {240, k24}, true, false});
    p.add_media({MediaId(2), "/m/still.png", 1920, 1080, k24, {1, k24}, false, true});
    p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    p.timeline.add_track(Track::make(TrackId(3), TrackKind::Text, "T"));
    p.timeline.add_track(Track::make(TrackId(4), TrackKind::Sticker, "S"));
    add(1, Clip(video, ClipSource::Media{MediaId(1), span(0, 20)}, span(10, 20)));
    add(1, Clip(still, ClipSource::Media{MediaId(2), span(0, 1)}, span(40, 10)));
    add(2, Clip(audio, ClipSource::Media{MediaId(1), span(0, 20)}, span(0, 20)));
    add(3, Clip(text, ClipSource::Generated{Generator::Text{"hi", {}}}, span(0, 20)));
    add(4, Clip(shape, ClipSource::Generated{Generator::Shape{Shape::rectangle()}}, span(0, 20)));
  }

  void add(std::uint64_t track, Clip clip) { ASSERT_TRUE(p.timeline.add_clip(TrackId(track), std::move(clip))); }
  const Clip& clip(ClipId id) const { return *p.timeline.clip(id); }

  Project p;
  const ClipId video{10}, still{11}, audio{12}, text{13}, shape{14}, missing{999};
};

struct LookSetter {
  const char* name;
  std::function<std::expected<void, ModelError>(Project&, ClipId)> apply;
  const char* media_only;  // the "{} requires a media-backed clip" wording, or null
};

std::vector<LookSetter> look_setters() {
  return {
      {"crop",
       [](Project& p, ClipId c) {
         return p.set_clip_crop(c, {0.1F, 0.1F, 0.5F, 0.5F}, true, false, {});
       },
       nullptr},
      {"lut", [](Project& p, ClipId c) { return p.set_clip_lut(c, Lut{"/l.cube"}); }, nullptr},
      {"blend", [](Project& p, ClipId c) { return p.set_blend_mode(c, BlendMode::Screen); }, nullptr},
      {"filter", [](Project& p, ClipId c) { return p.set_clip_filter(c, Filter{"warm"}); }, nullptr},
      {"blur",
       [](Project& p, ClipId c) {
         return p.set_motion_blur(c, {true, 360.0F, 16});
       },
       nullptr},
      {"styles",
       [](Project& p, ClipId c) {
         LayerStyles s;
         s.outline = LayerOutline{Param<Rgba>::constant({1, 2, 3, 255}), Param<float>::constant(2.0F)};
         return p.set_layer_styles(c, s);
       },
       nullptr},
      {"animation",
       [](Project& p, ClipId c) {
         return p.set_clip_animation(c, Project::AnimationSlot::In, AnimationRef{"fade_in"});
       },
       nullptr},
      {"adjust",
       [](Project& p, ClipId c) {
         ColorAdjustments a;
         a.contrast = Param<float>::constant(0.3F);
         return p.set_clip_adjustments(c, a);
       },
       nullptr},
      {"mask", [](Project& p, ClipId c) { return p.set_clip_mask(c, Mask(MaskKind::Circle)); }, "a mask"},
      {"stabilize", [](Project& p, ClipId c) { return p.set_clip_stabilize(c, StabilizeLevel::Smooth); },
       "stabilization"},
      {"chroma",
       [](Project& p, ClipId c) {
         return p.set_clip_chroma_key(c, ChromaKey({0, 255, 0}));
       },
       "chroma key"},
  };
}

TEST_F(LookEditTest, EveryLookSetterFollowsTheTargetRules) {
  for (const LookSetter& s : look_setters()) {
    SCOPED_TRACE(s.name);
    const Project before = p;
    EXPECT_EQ(message_of(s.apply(p, missing)), "unknown clip: ClipId#999");
    EXPECT_EQ(message_of(s.apply(p, audio)), "track TrackId#2 (Audio) cannot hold this clip");
    EXPECT_EQ(p, before);
    if (s.media_only != nullptr) {
      // Generated content is refused, on its own kind of track too.
      const std::string refusal = fmt::format("invalid parameter: {} requires a media-backed clip", s.media_only);
      EXPECT_EQ(message_of(s.apply(p, text)), refusal);
      EXPECT_EQ(message_of(s.apply(p, shape)), refusal);
      EXPECT_EQ(p, before);
    } else {
      EXPECT_EQ(message_of(s.apply(p, text)), "ok");
      EXPECT_EQ(message_of(s.apply(p, shape)), "ok");
      EXPECT_NE(p, before);
    }
    EXPECT_EQ(message_of(s.apply(p, video)), "ok");
  }
}

TEST_F(LookEditTest, ClearingAMediaOnlyRecordOnAGeneratedClipIsRefusedToo) {
  EXPECT_EQ(message_of(p.set_clip_mask(text, std::nullopt)), "invalid parameter: a mask requires a media-backed clip");
  EXPECT_EQ(message_of(p.set_clip_stabilize(shape, std::nullopt)),
            "invalid parameter: stabilization requires a media-backed clip");
  EXPECT_EQ(message_of(p.set_clip_chroma_key(text, std::nullopt)),
            "invalid parameter: chroma key requires a media-backed clip");
}

TEST_F(LookEditTest, RecordsAreCheckedBeforeOrAfterTheClipAsEachSetterSays) {
  // Record first: a bad record on an unknown clip reports the record.
  Mask bad_mask(MaskKind::Circle);
  bad_mask.feather = Param<float>::constant(2.0F);
  ChromaKey bad_key({0, 0, 0});
  bad_key.shadow = Param<float>::constant(-1.0F);
  ColorAdjustments bad_adjust;
  bad_adjust.sharpness = Param<float>::constant(-0.5F);
  EXPECT_EQ(message_of(p.set_clip_lut(missing, Lut{"  \t"})), "invalid parameter: empty LUT path");
  EXPECT_EQ(message_of(p.set_clip_mask(missing, bad_mask)), "invalid parameter: mask feather = 2 out of range [0, 1]");
  EXPECT_EQ(message_of(p.set_clip_filter(missing, Filter{"Vivid"})), "invalid parameter: unknown filter 'Vivid'");
  EXPECT_EQ(message_of(p.set_clip_chroma_key(missing, bad_key)),
            "invalid parameter: chroma shadow = -1 out of range [0, 1]");
  EXPECT_EQ(message_of(p.set_clip_crop(missing, {0.5F, 0.0F, 0.6F, 1.0F}, false, false, {})),
            "invalid parameter: crop: kept region must lie inside the frame");
  EXPECT_EQ(message_of(p.set_clip_adjustments(missing, bad_adjust)),
            "invalid parameter: sharpness = -0.5 out of range [0, 1]");
  // Clip first.
  LayerStyles bad_styles;
  bad_styles.glow = LayerGlow{Param<Rgba>::constant({}), Param<float>::constant(-1.0F), Param<float>::constant(1.0F)};
  EXPECT_EQ(message_of(p.set_motion_blur(missing, {false, 1000.0F, 0})), "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.set_layer_styles(missing, bad_styles)), "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.set_clip_animation(missing, Project::AnimationSlot::In, AnimationRef{"nope"})),
            "unknown clip: ClipId#999");
  // And a bad record on a good clip changes nothing.
  const Project before = p;
  EXPECT_NE(message_of(p.set_layer_styles(video, bad_styles)), "ok");
  EXPECT_NE(message_of(p.set_clip_mask(video, bad_mask)), "ok");
  EXPECT_EQ(p, before);
}

TEST_F(LookEditTest, CropKeysOnlyAnAnimatedCrop) {
  const CropRect a{0.1F, 0.1F, 0.5F, 0.5F};
  // A constant crop stays constant even with a time.
  ASSERT_EQ(message_of(p.set_clip_crop(video, a, true, true, at(15))), "ok");
  EXPECT_EQ(clip(video).crop, Param<CropRect>::constant(a));
  EXPECT_TRUE(clip(video).flip_h);
  EXPECT_TRUE(clip(video).flip_v);

  // On a keyframed crop the time keys it, clamped into the clip.
  p.timeline.clip_mut(video)->crop = Param<CropRect>::keyframed({{5, CropRect{}, Easing::hold(), std::nullopt}});
  const CropRect b{0.2F, 0.0F, 0.5F, 1.0F};
  ASSERT_EQ(message_of(p.set_clip_crop(video, b, false, true, at(0))), "ok");     // before the clip
  ASSERT_EQ(message_of(p.set_clip_crop(video, b, false, true, at(500))), "ok");   // after it
  ASSERT_EQ(message_of(p.set_clip_crop(video, a, false, false, at(15))), "ok");  // tick 5, replaced
  const auto ks = clip(video).crop.keyframes();
  ASSERT_EQ(ks.size(), 3U);
  EXPECT_EQ(ks[0].tick, 0);
  EXPECT_EQ(ks[0].value, b);
  EXPECT_EQ(ks[0].easing, Easing::linear());
  EXPECT_EQ(ks[1].tick, 5);
  EXPECT_EQ(ks[1].value, a);
  EXPECT_EQ(ks[2].tick, 19);
  EXPECT_FALSE(clip(video).flip_h);

  // Without a time every keyframe goes.
  ASSERT_EQ(message_of(p.set_clip_crop(video, b, false, false, {})), "ok");
  EXPECT_EQ(clip(video).crop, Param<CropRect>::constant(b));
}

TEST_F(LookEditTest, CropRefusals) {
  const Project before = p;
  EXPECT_EQ(message_of(p.set_clip_crop(video, {0.0F, 0.0F, 0.005F, 1.0F}, false, false, {})),
            "invalid parameter: crop: kept region must be at least 0.01 per axis");
  EXPECT_EQ(message_of(p.set_clip_crop(video, {NAN, 0.0F, 1.0F, 1.0F}, false, false, {})),
            "invalid parameter: crop: non-finite component");
  // Rates compare field by field: 48/2 is not 24/1.
  EXPECT_EQ(message_of(p.set_clip_crop(video, {}, true, false, core::RationalTime{20, {48, 2}})),
            "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 48, den: 2 }");
  EXPECT_EQ(p, before);
}

TEST_F(LookEditTest, FilterIntensityIsCheckedValueByValue) {
  Filter f{"mono"};
  f.intensity = Param<float>::constant(1.5F);
  EXPECT_EQ(message_of(p.set_clip_filter(video, f)), "invalid parameter: filter intensity = 1.5 out of range [0, 1]");
  f.intensity = Param<float>::keyframed({{0, 0.5F, {}, std::nullopt}, {4, -kInf, {}, std::nullopt}});
  EXPECT_EQ(message_of(p.set_clip_filter(video, f)), "invalid parameter: filter intensity = -inf out of range [0, 1]");
  f.intensity = Param<float>::keyframed({{4, 0.5F, {}, std::nullopt}, {0, 0.6F, {}, std::nullopt}});
  EXPECT_EQ(message_of(p.set_clip_filter(video, f)), "invalid parameter: keyframes must be strictly sorted by tick");
  f.intensity = Param<float>::constant(1.0F);
  ASSERT_EQ(message_of(p.set_clip_filter(video, f)), "ok");
  EXPECT_EQ(clip(video).filter, f);
  ASSERT_EQ(message_of(p.set_clip_filter(video, std::nullopt)), "ok");
  EXPECT_FALSE(clip(video).filter);
}

TEST_F(LookEditTest, MotionBlurBounds) {
  struct Case {
    MotionBlur blur;
    const char* expected;
  };
  const Case cases[] = {
      {{true, 720.0F, 2}, "ok"},
      {{true, 0.0F, 32}, "ok"},
      {{true, 720.0F, 1}, "invalid parameter: motion blur samples = 1 out of range [2, 32]"},
      {{true, 180.0F, 33}, "invalid parameter: motion blur samples = 33 out of range [2, 32]"},
      {{true, 720.5F, 8}, "invalid parameter: motion blur shutter_deg = 720.5 out of range [0, 720]"},
      {{true, NAN, 8}, "invalid parameter: motion blur shutter_deg = NaN out of range [0, 720]"},
      // Disabled blur is still checked.
      {{false, -1.0F, 8}, "invalid parameter: motion blur shutter_deg = -1 out of range [0, 720]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const MotionBlur old = clip(video).motion_blur;
    EXPECT_EQ(message_of(p.set_motion_blur(video, c.blur)), c.expected);
    EXPECT_EQ(clip(video).motion_blur, std::string(c.expected) == "ok" ? c.blur : old);
  }
}

TEST_F(LookEditTest, ComboAnimationsExcludeInAndOut) {
  using S = Project::AnimationSlot;
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::Combo, AnimationRef{"pulse"})), "ok");
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"fade_in"})), "ok");
  EXPECT_FALSE(clip(video).animation_combo);
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::Out, AnimationRef{"drop"})), "ok");
  // Clearing one slot leaves the others.
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::In, std::nullopt)), "ok");
  EXPECT_FALSE(clip(video).animation_in);
  ASSERT_TRUE(clip(video).animation_out);
  EXPECT_EQ(clip(video).animation_out->id, "drop");
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"zoom_in"})), "ok");
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::Combo, AnimationRef{"rock"})), "ok");
  EXPECT_FALSE(clip(video).animation_in);
  EXPECT_FALSE(clip(video).animation_out);
  EXPECT_EQ(clip(video).animation_combo->id, "rock");
  // Clearing the combo slot leaves the (empty) others.
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::Combo, std::nullopt)), "ok");
  EXPECT_FALSE(clip(video).animation_combo);
}

TEST_F(LookEditTest, AnimationRefusalsAndNormalisation) {
  using S = Project::AnimationSlot;
  const Project before = p;
  EXPECT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"Fade_in"})),
            "invalid parameter: unknown animation 'Fade_in'");
  EXPECT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"fade_out"})),
            "invalid parameter: animation 'fade_out' does not fit that slot");
  EXPECT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"char_typewriter"})),
            "invalid parameter: animation 'char_typewriter' is a text preset");
  EXPECT_EQ(message_of(p.set_clip_animation(shape, S::Combo, AnimationRef{"wave"})),
            "invalid parameter: animation 'wave' is a text preset");
  EXPECT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"fade_in", 5.0F})),
            "invalid parameter: animation speed 5 outside [0.25, 4]");
  EXPECT_EQ(message_of(p.set_clip_animation(text, S::In, AnimationRef{"char_fade_in", 1.0F, 1.0F, 2.5F})),
            "invalid parameter: animation stagger 2.5 outside [0, 2]");
  EXPECT_EQ(p, before);

  // Stagger is a text setting: stored as 1 elsewhere, whatever was given.
  ASSERT_EQ(message_of(p.set_clip_animation(video, S::In, AnimationRef{"fade_in", 2.0F, 0.5F, 99.0F})), "ok");
  EXPECT_EQ(clip(video).animation_in, (AnimationRef{"fade_in", 2.0F, 0.5F, 1.0F}));
  ASSERT_EQ(message_of(p.set_clip_animation(text, S::In, AnimationRef{"char_typewriter", 1.0F, 1.0F, 0.5F})), "ok");
  EXPECT_EQ(clip(text).animation_in, (AnimationRef{"char_typewriter", 1.0F, 1.0F, 0.5F}));
}

TEST_F(LookEditTest, StabilizationNeedsVideo) {
  const char* stills = "invalid parameter: stabilization requires video (stills have no motion)";
  EXPECT_EQ(message_of(p.set_clip_stabilize(still, StabilizeLevel::Recommended)), stills);
  EXPECT_EQ(message_of(p.set_clip_stabilize(still, std::nullopt)), stills);
  ASSERT_EQ(message_of(p.set_clip_stabilize(video, StabilizeLevel::MaxSmooth)), "ok");
  EXPECT_EQ(clip(video).stabilize, StabilizeLevel::MaxSmooth);
  ASSERT_EQ(message_of(p.set_clip_stabilize(video, std::nullopt)), "ok");
  EXPECT_FALSE(clip(video).stabilize);
  // A clip whose media record is missing is not refused for it.
  ASSERT_TRUE(
      p.timeline.add_clip(TrackId(1), Clip(ClipId(20), ClipSource::Media{MediaId(77), span(0, 5)}, span(60, 5))));
  EXPECT_EQ(message_of(p.set_clip_stabilize(ClipId(20), StabilizeLevel::Smooth)), "ok");
}

TEST_F(LookEditTest, WholeRecordsReplaceAndClear) {
  Lut lut{"/looks/teal.cube"};
  lut.intensity = Param<float>::keyframed({{0, 0.0F, {}, std::nullopt}, {10, 1.0F, {}, std::nullopt}});
  ASSERT_EQ(message_of(p.set_clip_lut(video, lut)), "ok");
  EXPECT_EQ(clip(video).lut, lut);
  ASSERT_EQ(message_of(p.set_clip_lut(video, std::nullopt)), "ok");
  EXPECT_FALSE(clip(video).lut);

  Mask m(MaskKind::Rectangle);
  m.roundness = Param<float>::constant(0.3F);
  ASSERT_EQ(message_of(p.set_clip_mask(video, m)), "ok");
  EXPECT_EQ(clip(video).mask, m);

  ChromaKey key({0, 255, 0});
  key.strength = Param<float>::constant(1.0F);
  ASSERT_EQ(message_of(p.set_clip_chroma_key(video, key)), "ok");
  EXPECT_EQ(clip(video).chroma_key, key);
  key.strength = Param<float>::constant(1.5F);
  EXPECT_EQ(message_of(p.set_clip_chroma_key(video, key)),
            "invalid parameter: chroma strength = 1.5 out of range [0, 1]");

  LayerStyles styles;
  styles.shadow = LayerShadow{Param<Rgba>::constant({}), Param<Vec2>::constant({2, 2}), Param<float>::constant(1)};
  ASSERT_EQ(message_of(p.set_layer_styles(video, styles)), "ok");
  ASSERT_EQ(message_of(p.set_layer_styles(video, LayerStyles{})), "ok");
  EXPECT_EQ(clip(video).styles, LayerStyles{});

  ColorAdjustments adjust;
  adjust.brightness = Param<float>::constant(-0.5F);
  adjust.vignette = Param<float>::constant(1.0F);
  ASSERT_EQ(message_of(p.set_clip_adjustments(video, adjust)), "ok");
  EXPECT_EQ(clip(video).adjust, adjust);
  EXPECT_EQ(message_of(p.set_blend_mode(video, BlendMode::Difference)), "ok");
  EXPECT_EQ(clip(video).blend_mode, BlendMode::Difference);
}

}  // namespace
}  // namespace velmora::models
