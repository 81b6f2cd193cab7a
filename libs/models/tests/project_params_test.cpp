#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "project_params_helpers.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/project_file.hpp"
#include "velmora/testing/temp_dir.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

const Generator::Shape& clip_shape(const Clip& c) {
  return std::get<Generator::Shape>(std::get<ClipSource::Generated>(c.content.value).generator.value);
}
const TextStyle& text_style(const Clip& c) {
  return std::get<Generator::Text>(std::get<ClipSource::Generated>(c.content.value).generator.value).style;
}
// The tangents of the first keyframe, or none.
std::optional<SpatialTangents> first_tangents(const Param<Vec2>& p) {
  const auto ks = p.keyframes();
  return ks.empty() ? std::nullopt : ks[0].tangents;
}

// Video 1: a video clip (10) at 10..30; Audio 2: a media clip (12) at 0..20;
// Text 3: a text clip (13) at 0..20; Sticker 4: a rectangle (14) at 0..20.
// The video clip carries a color_overlay and a glow effect, a filter, a mask,
// a chroma key and a shadow style; the LUT, the other styles and the text's
// stroke are absent.
class ParamEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = Project::create("params", k24);
    ASSERT_TRUE(created);
    p = std::move(*created);
    p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "V"));
    p.timeline.add_track(Track::make(TrackId(2), TrackKind::Audio, "A"));
    p.timeline.add_track(Track::make(TrackId(3), TrackKind::Text, "T"));
    p.timeline.add_track(Track::make(TrackId(4), TrackKind::Sticker, "S"));
    Clip v(video, ClipSource::Media{MediaId(1), span(0, 20)}, span(10, 20));
    v.effects = {EffectInstance::make("color_overlay"), EffectInstance::make("glow")};
    v.filter = Filter{"warm"};
    v.mask = Mask(MaskKind::Circle);
    v.chroma_key = ChromaKey({0, 255, 0});
    v.styles.shadow = LayerShadow{Param<Rgba>::constant({}), Param<Vec2>::constant({}), Param<float>::constant(2)};
    add(1, std::move(v));
    add(2, Clip(audio, ClipSource::Media{MediaId(1), span(0, 20)}, span(0, 20)));
    add(3, Clip(text, ClipSource::Generated{Generator::Text{"hi", {}}}, span(0, 20)));
    add(4, Clip(shape, ClipSource::Generated{Generator::Shape{Shape::rectangle()}}, span(0, 20)));
  }

  void add(std::uint64_t track, Clip clip) { ASSERT_TRUE(p.timeline.add_clip(TrackId(track), std::move(clip))); }
  const Clip& clip(ClipId id) const { return *p.timeline.clip(id); }
  Clip& mut(ClipId id) { return *p.timeline.clip_mut(id); }

  Project p;
  const ClipId video{10}, audio{12}, text{13}, shape{14}, missing{999};
};

using V = ParamValue;
using CP = ClipParam;

TEST_F(ParamEditTest, KeyframeTickLiesOnTheClipsOwnFrames) {
  EXPECT_EQ(p.keyframe_tick(video, at(10)), 0);
  EXPECT_EQ(p.keyframe_tick(video, at(29)), 19);
  EXPECT_EQ(message_of(p.keyframe_tick(video, at(30))),
            "invalid parameter: keyframe position 30 is outside clip ClipId#10");
  EXPECT_EQ(message_of(p.keyframe_tick(video, at(9))),
            "invalid parameter: keyframe position 9 is outside clip ClipId#10");
  EXPECT_EQ(message_of(p.keyframe_tick(missing, core::RationalTime{10, {48, 2}})),
            "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 48, den: 2 }");
  EXPECT_EQ(message_of(p.keyframe_tick(missing, at(10))), "unknown clip: ClipId#999");
  // A clip placed at another rate (only as read from a file) is refused.
  p.timeline.add_track(Track::make(TrackId(5), TrackKind::Video, "V2"));
  add(5, Clip(ClipId(20), ClipSource::Media{MediaId(1), span(0, 5)}, {{0, {30, 1}}, {5, {30, 1}}}));
  EXPECT_EQ(message_of(p.keyframe_tick(ClipId(20), at(1))),
            "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }");
  // A clip at the end of the tick range does not wrap.
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
  p.timeline.add_track(Track::make(TrackId(6), TrackKind::Video, "V3"));
  add(6, Clip(ClipId(21), ClipSource::Media{MediaId(1), span(0, 5)}, span(big - 2, 10)));
  EXPECT_EQ(p.keyframe_tick(ClipId(21), at(big)), 2);
}

struct ConstantCase {
  const char* name;
  ClipId clip;
  ClipParam param;
  ParamValue value;
  std::function<bool(const Clip&)> stored;
};

TEST_F(ParamEditTest, ConstantsReachTheRecordThatHoldsEachAddress) {
  const std::vector<ConstantCase> cases = {
      {"position", video, CP::position(), V::vec2({0.25F, -0.5F}),
       [](const Clip& c) {
         return c.transform.position == Param<Vec2>::constant({0.25F, -0.5F});
       }},
      {"anchor", video, CP::anchor_point(), V::vec2({0, 1}),
       [](const Clip& c) {
         return c.transform.anchor_point == Param<Vec2>::constant({0, 1});
       }},
      {"scale", video, CP::scale(), V::scalar(2),
       [](const Clip& c) {
         return c.transform.scale == Param<Scale2>::constant({2, 2});
       }},
      {"rotation", text, CP::rotation(), V::scalar(-720),
       [](const Clip& c) { return c.transform.rotation == Param<float>::constant(-720); }},
      {"opacity", shape, CP::opacity(), V::scalar(0),
       [](const Clip& c) { return c.transform.opacity == Param<float>::constant(0); }},
      {"crop", video, CP::crop(), V::rect({0.5F, 0.5F, 0.5F, 0.5F}),
       [](const Clip& c) {
         return c.crop == Param<CropRect>::constant({0.5F, 0.5F, 0.5F, 0.5F});
       }},
      {"volume on a video track", video, CP::volume(), V::scalar(10),
       [](const Clip& c) { return c.volume == Param<float>::constant(10); }},
      {"pan on an audio track", audio, CP::pan(), V::scalar(-1),
       [](const Clip& c) { return c.pan == Param<float>::constant(-1); }},
      {"effect colour", video, CP::effect(0, 0), V::color({1, 2, 3, 4}),
       [](const Clip& c) {
         return c.effects[0].color_params.at("color") == Param<Rgba>::constant({1, 2, 3, 4});
       }},
      {"effect vec2", video, CP::effect(0, 1), V::vec2({-1, 1}),
       [](const Clip& c) {
         return c.effects[0].vec2_params.at("offset") == Param<Vec2>::constant({-1, 1});
       }},
      {"effect scalar", video, CP::effect(1, 1), V::scalar(4),
       [](const Clip& c) { return c.effects[1].params.at("intensity") == Param<float>::constant(4); }},
      {"shape", shape, CP::shape(ShapeParam::Width), V::scalar(100),
       [](const Clip& c) { return clip_shape(c).width == Param<float>::constant(100); }},
      {"text", text, CP::text(TextParam::Fill), V::color({9, 9, 9, 9}),
       [](const Clip& c) {
         return text_style(c).fill == Param<Rgba>::constant({9, 9, 9, 9});
       }},
      {"filter", video, CP::look(LookParam::FilterIntensity), V::scalar(1),
       [](const Clip& c) { return c.filter->intensity == Param<float>::constant(1); }},
      {"brightness", video, CP::look(LookParam::AdjustBrightness), V::scalar(-0.5F),
       [](const Clip& c) { return c.adjust.brightness == Param<float>::constant(-0.5F); }},
      {"vignette", text, CP::look(LookParam::AdjustVignette), V::scalar(1),
       [](const Clip& c) { return c.adjust.vignette == Param<float>::constant(1); }},
      {"mask feather", video, CP::look(LookParam::MaskFeather), V::scalar(0.5F),
       [](const Clip& c) { return c.mask->feather == Param<float>::constant(0.5F); }},
      {"mask size", video, CP::look(LookParam::MaskSize), V::vec2({2, 3}),
       [](const Clip& c) {
         return c.mask->size == Param<Vec2>::constant({2, 3});
       }},
      {"chroma shadow", video, CP::look(LookParam::ChromaShadow), V::scalar(0.25F),
       [](const Clip& c) { return c.chroma_key->shadow == Param<float>::constant(0.25F); }},
      {"style offset", video, CP::style(StyleParam::ShadowOffset), V::vec2({3, 4}),
       [](const Clip& c) {
         return c.styles.shadow->offset == Param<Vec2>::constant({3, 4});
       }},
  };
  for (const ConstantCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_of(p.set_param_constant(c.clip, c.param, c.value)), "ok");
    EXPECT_TRUE(c.stored(clip(c.clip)));
  }
}

struct RefusalCase {
  ClipId clip;
  ClipParam param;
  ParamValue value;
  const char* expected;
};

TEST_F(ParamEditTest, ConstantRefusalsInCheckOrder) {
  const std::vector<RefusalCase> cases = {
      // Crop, volume and pan test the value before the clip.
      {missing, CP::crop(), V::scalar(1), "invalid parameter: expected a rect value"},
      {missing, CP::crop(), V::rect({0, 0, 2, 1}), "invalid parameter: crop: kept region must lie inside the frame"},
      {audio, CP::crop(), V::rect({}), "track TrackId#2 (Audio) cannot hold this clip"},
      {missing, CP::volume(), V::vec2({}), "invalid parameter: expected a scalar value"},
      {missing, CP::volume(), V::scalar(10.5F), "invalid parameter: volume must be between 0 and 10"},
      {missing, CP::volume(), V::scalar(NAN), "invalid parameter: volume must be between 0 and 10"},
      {missing, CP::pan(), V::scalar(1.5F), "invalid parameter: pan must be between -1 and 1"},
      {missing, CP::pan(), V::scalar(0), "unknown clip: ClipId#999"},
      {text, CP::volume(), V::scalar(1), "invalid parameter: audio parameters require a media-backed clip"},
      // Every other address tests the clip first.
      {missing, CP::opacity(), V::scalar(5), "unknown clip: ClipId#999"},
      {audio, CP::position(), V::vec2({}), "track TrackId#2 (Audio) cannot hold this clip"},
      {audio, CP::look(LookParam::AdjustHue), V::scalar(0), "track TrackId#2 (Audio) cannot hold this clip"},
      {video, CP::speed(), V::scalar(2), "invalid parameter: parameter is not a clip transform property"},
      {video, CP::position(), V::scalar(1), "invalid parameter: expected a vec2 value"},
      {video, CP::scale(), V::color({}), "invalid parameter: expected a scalar or vec2 scale value"},
      {video, CP::scale(), V::vec2({1, 0}), "invalid transform: scale must be positive"},
      {video, CP::opacity(), V::scalar(1.5F), "invalid transform: opacity must be in 0..=1"},
      {video, CP::shape(ShapeParam::Width), V::scalar(10),
       "invalid parameter: shape parameters apply only to generated clips"},
      {video, CP::text(TextParam::Size), V::scalar(10),
       "invalid parameter: shape parameters apply only to generated clips"},
      {text, CP::shape(ShapeParam::Width), V::scalar(10),
       "invalid parameter: shape parameters apply only to shape generator clips"},
      {text, CP::text(TextParam::StrokeWidth), V::scalar(1),
       "invalid parameter: text has no stroke — set one via SetGenerator first"},
      // Look values: kind, then range, then presence.
      {text, CP::look(LookParam::FilterIntensity), V::vec2({}), "invalid parameter: expected a scalar value"},
      {text, CP::look(LookParam::FilterIntensity), V::scalar(2),
       "invalid parameter: look parameter FilterIntensity = 2 is out of range"},
      {text, CP::look(LookParam::FilterIntensity), V::scalar(0.5F),
       "invalid parameter: filter is not enabled on this clip"},
      {video, CP::look(LookParam::LutIntensity), V::scalar(0.5F), "invalid parameter: LUT is not enabled on this clip"},
      {text, CP::look(LookParam::ChromaStrength), V::scalar(0.5F),
       "invalid parameter: chroma key is not enabled on this clip"},
      {video, CP::look(LookParam::AdjustSharpness), V::scalar(-0.5F),
       "invalid parameter: look parameter AdjustSharpness = -0.5 is out of range"},
      {video, CP::look(LookParam::AdjustTint), V::scalar(NAN),
       "invalid parameter: look parameter AdjustTint = NaN is out of range"},
      {text, CP::look(LookParam::MaskFeather), V::scalar(0.5F), "invalid parameter: clip has no mask"},
      {text, CP::look(LookParam::MaskCenter), V::vec2({11, 0}),
       "invalid parameter: mask center = [11, 0] must be finite and within ±10"},
      {video, CP::style(StyleParam::GlowRadius), V::scalar(1), "invalid parameter: clip has no glow layer style"},
      {video, CP::style(StyleParam::ShadowBlur), V::scalar(-1),
       "invalid parameter: style parameter ShadowBlur = -1 is out of range"},
      {video, CP::effect(2, 0), V::scalar(0), "invalid parameter: effect index 2 out of range"},
      {text, CP::effect(0, 0), V::scalar(0), "invalid parameter: effect index 0 out of range"},
      {video, CP::effect(0, 0), V::scalar(0), "invalid parameter: expected a color value"},
      {video, CP::effect(0, 2), V::scalar(2), "invalid parameter: amount = 2 out of range [0, 1]"},
      {video, CP::effect(0, 3), V::scalar(0), "invalid parameter: effect 'color_overlay' has no parameter at index 3"},
  };
  const Project before = p;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(message_of(p.set_param_constant(c.clip, c.param, c.value)), c.expected);
  }
  EXPECT_EQ(p, before);
}

TEST_F(ParamEditTest, KeyframeRefusalsInCheckOrder) {
  const Easing bad = Easing::bezier(2, 0, 0.5F, 1);
  const char* bad_easing = "invalid parameter: bezier easing x control points must be in 0..=1";
  const Project before = p;
  // Crop, volume and pan test the easing, then the value, before the clip.
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::crop(), at(0), V::rect({}), bad)), bad_easing);
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::pan(), at(0), V::scalar(2), bad)), bad_easing);
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::pan(), at(0), V::scalar(2), {})),
            "invalid parameter: pan must be between -1 and 1");
  // Crop tests its target before the time.
  EXPECT_EQ(message_of(p.set_param_keyframe(audio, CP::crop(), at(99), V::rect({}), {})),
            "track TrackId#2 (Audio) cannot hold this clip");
  EXPECT_EQ(message_of(p.set_param_keyframe(video, CP::crop(), at(30), V::rect({}), {})),
            "invalid parameter: keyframe position 30 is outside clip ClipId#10");
  EXPECT_EQ(message_of(p.set_param_keyframe(text, CP::volume(), at(99), V::scalar(1), {})),
            "invalid parameter: audio parameters require a media-backed clip");
  // Other addresses: clip, time, then the owner (which checks the easing).
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::opacity(), at(0), V::scalar(1), bad)),
            "unknown clip: ClipId#999");
  EXPECT_EQ(message_of(p.set_param_keyframe(video, CP::opacity(), at(5), V::scalar(1), bad)),
            "invalid parameter: keyframe position 5 is outside clip ClipId#10");
  EXPECT_EQ(message_of(p.set_param_keyframe(video, CP::opacity(), at(15), V::scalar(2), bad)), bad_easing);
  EXPECT_EQ(message_of(p.set_param_keyframe(video, CP::look(LookParam::AdjustHue), at(15), V::scalar(2), bad)),
            bad_easing);
  EXPECT_EQ(message_of(p.set_param_keyframe(video, CP::speed(), at(15), V::scalar(2), {})),
            "invalid parameter: parameter is not a clip transform property");
  // Tangents are tested before anything else, the clip included.
  const SpatialTangents wild{{0, 5}, {0, 0}};
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::anchor_point(), at(0), V::vec2({}), {}, SpatialTangents{})),
            "invalid parameter: spatial tangents are only supported on position");
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::position(), at(0), V::vec2({}), {}, wild)),
            "invalid parameter: spatial tangent component 5 must be finite and within ±4.0");
  EXPECT_EQ(p, before);
}

struct KeyframeCase {
  const char* name;
  ClipId clip;
  ClipParam param;
  ParamValue value;
  std::function<std::size_t(const Clip&)> keyframes;  // of the addressed parameter
  const char* missing_removal;                      // removing at timeline 17 (tick 7)
};

TEST_F(ParamEditTest, KeyframesAreSetAndRemovedThroughEveryFamily) {
  const auto count = [](const auto& param) { return param.keyframes().size(); };
  const std::vector<KeyframeCase> cases = {
      {"crop", video, CP::crop(), V::rect({}), [&](const Clip& c) { return count(c.crop); },
       "invalid parameter: no crop keyframe at 17 to remove"},
      {"volume", video, CP::volume(), V::scalar(2), [&](const Clip& c) { return count(c.volume); },
       "invalid parameter: no volume keyframe at 17 to remove"},
      {"pan", video, CP::pan(), V::scalar(1), [&](const Clip& c) { return count(c.pan); },
       "invalid parameter: no pan keyframe at 17 to remove"},
      {"scale", video, CP::scale(), V::vec2({1, 2}), [&](const Clip& c) { return count(c.transform.scale); },
       "invalid parameter: no Scale keyframe at tick 7"},
      {"effect", video, CP::effect(1, 0), V::scalar(0.5F),
       [&](const Clip& c) {
         const auto& stored = c.effects[1].params;
         return stored.contains("threshold") ? count(stored.at("threshold")) : 0;
       },
       "invalid parameter: no keyframe at tick 7 on glow.threshold"},
      {"filter", video, CP::look(LookParam::FilterIntensity), V::scalar(0.5F),
       [&](const Clip& c) { return count(c.filter->intensity); },
       "invalid parameter: no FilterIntensity keyframe at 17 to remove"},
      {"mask", video, CP::look(LookParam::MaskCenter), V::vec2({1, 1}),
       [&](const Clip& c) { return count(c.mask->center); }, "invalid parameter: no MaskCenter keyframe at tick 7"},
      {"style", video, CP::style(StyleParam::ShadowColor), V::color({1, 1, 1, 1}),
       [&](const Clip& c) { return count(c.styles.shadow->rgba); },
       "invalid parameter: no ShadowColor keyframe at tick 7"},
  };
  for (const KeyframeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(message_of(p.set_param_keyframe(c.clip, c.param, at(15), c.value, Easing::ease_in())), "ok");
    ASSERT_EQ(message_of(p.set_param_keyframe(c.clip, c.param, at(29), c.value, Easing::ease_in())), "ok");
    EXPECT_EQ(c.keyframes(clip(c.clip)), 2U);
    const Project keyed_state = p;
    EXPECT_EQ(message_of(p.remove_param_keyframe(c.clip, c.param, at(17))), c.missing_removal);
    EXPECT_EQ(p, keyed_state);
    ASSERT_EQ(message_of(p.remove_param_keyframe(c.clip, c.param, at(15))), "ok");
    ASSERT_EQ(message_of(p.remove_param_keyframe(c.clip, c.param, at(29))), "ok");
    EXPECT_EQ(c.keyframes(clip(c.clip)), 0U);  // constant at the last value
  }
  // Generated content: shape and text keyframes (clips at 0..20).
  ASSERT_EQ(message_of(p.set_param_keyframe(shape, CP::shape(ShapeParam::Height), at(3), V::scalar(50), {})), "ok");
  EXPECT_EQ(message_of(p.remove_param_keyframe(shape, CP::shape(ShapeParam::Height), at(4))),
            "invalid parameter: no Height keyframe at tick 4");
  ASSERT_EQ(message_of(p.set_param_keyframe(text, CP::text(TextParam::LetterSpacing), at(3), V::scalar(5), {})), "ok");
  EXPECT_EQ(text_style(clip(text)).letter_spacing.keyframes().size(), 1U);
  ASSERT_EQ(message_of(p.remove_param_keyframe(text, CP::text(TextParam::LetterSpacing), at(3))), "ok");
  EXPECT_EQ(message_of(p.remove_param_keyframe(audio, CP::style(StyleParam::GlowRadius), at(3))),
            "track TrackId#2 (Audio) cannot hold this clip");
  EXPECT_EQ(message_of(p.remove_param_keyframe(text, CP::volume(), at(3))),
            "invalid parameter: audio parameters require a media-backed clip");
  EXPECT_EQ(message_of(p.remove_param_keyframe(video, CP::speed(), at(15))),
            "invalid parameter: parameter is not a clip transform property");
}

TEST_F(ParamEditTest, ConstantAndKeyframeReplaceEachOther) {
  // A keyframe on a constant leaves that one keyframe; the old constant goes.
  ASSERT_EQ(message_of(p.set_param_keyframe(video, CP::opacity(), at(14), V::scalar(0.5F), Easing::hold())), "ok");
  EXPECT_EQ(clip(video).transform.opacity, Param<float>::keyframed({{4, 0.5F, Easing::hold(), std::nullopt}}));
  // The same tick again replaces value and easing.
  ASSERT_EQ(message_of(p.set_param_keyframe(video, CP::opacity(), at(14), V::scalar(0.25F), {})), "ok");
  EXPECT_EQ(clip(video).transform.opacity, Param<float>::keyframed({{4, 0.25F, {}, std::nullopt}}));
  // Removing the only keyframe freezes it as a constant.
  ASSERT_EQ(message_of(p.remove_param_keyframe(video, CP::opacity(), at(14))), "ok");
  EXPECT_EQ(clip(video).transform.opacity, Param<float>::constant(0.25F));
  // A constant drops every keyframe.
  mut(video).adjust.hue = keyed<float>({{0, 0.1F}, {5, 0.2F}});
  ASSERT_EQ(message_of(p.set_param_constant(video, CP::look(LookParam::AdjustHue), V::scalar(0.3F))), "ok");
  EXPECT_EQ(clip(video).adjust.hue, Param<float>::constant(0.3F));
}

TEST_F(ParamEditTest, PositionTangentsFollowTheCall) {
  const SpatialTangents t1{{1, 0}, {0, -1}};
  const SpatialTangents t2{{-4, 4}, {0, 0}};
  ASSERT_EQ(message_of(p.set_param_keyframe(video, CP::position(), at(10), V::vec2({0, 0}), {}, t1)), "ok");
  EXPECT_EQ(first_tangents(clip(video).transform.position), t1);
  ASSERT_EQ(message_of(p.set_param_keyframe(video, CP::position(), at(10), V::vec2({1, 0}), {}, t2)), "ok");
  EXPECT_EQ(first_tangents(clip(video).transform.position), t2);
  ASSERT_EQ(message_of(p.set_param_keyframe(video, CP::position(), at(10), V::vec2({1, 0}), {})), "ok");
  EXPECT_FALSE(first_tangents(clip(video).transform.position));
}

TEST_F(ParamEditTest, EasingPresetRefusalsInCheckOrder) {
  const auto preset = PiecewiseEasingPreset::BounceOut;
  const core::RationalTime odd_rate{10, {48, 2}};
  const char* rate = "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 48, den: 2 }";
  const Project before = p;
  // Crop and colours before anything else.
  EXPECT_EQ(message_of(p.apply_easing_preset(missing, CP::crop(), odd_rate, preset)),
            "invalid parameter: easing presets are not supported on crop (no safe extrapolation)");
  for (const ClipParam& colour :
       {CP::shape(ShapeParam::StrokeColor), CP::text(TextParam::BackgroundColor), CP::style(StyleParam::GlowColor)}) {
    EXPECT_EQ(message_of(p.apply_easing_preset(missing, colour, odd_rate, preset)),
              "invalid parameter: easing presets are not supported on color parameters");
  }
  // Then the time, before the target: an unknown clip at another rate
  // reports the rate.
  EXPECT_EQ(message_of(p.apply_easing_preset(missing, CP::opacity(), odd_rate, preset)), rate);
  EXPECT_EQ(message_of(p.apply_easing_preset(missing, CP::speed(), odd_rate, preset)), rate);
  EXPECT_EQ(message_of(p.set_param_keyframe(missing, CP::opacity(), odd_rate, V::scalar(1), {})),
            "unknown clip: ClipId#999");
  for (const ClipParam& other :
       {CP::speed(), CP::effect(0, 2), CP::shape(ShapeParam::Width), CP::text(TextParam::Size)}) {
    EXPECT_EQ(message_of(p.apply_easing_preset(video, other, at(10), preset)),
              "invalid parameter: easing presets are not supported on this parameter");
  }
  EXPECT_EQ(message_of(p.apply_easing_preset(audio, CP::opacity(), at(0), preset)),
            "track TrackId#2 (Audio) cannot hold this clip");
  EXPECT_EQ(message_of(p.apply_easing_preset(text, CP::pan(), at(0), preset)),
            "invalid parameter: audio parameters require a media-backed clip");
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::rotation(), at(10), preset)),
            "invalid parameter: easing preset requires a keyframed parameter");
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::style(StyleParam::GlowRadius), at(10), preset)),
            "invalid parameter: clip has no glow layer style");
  EXPECT_EQ(message_of(p.apply_easing_preset(text, CP::look(LookParam::MaskSize), at(0), preset)),
            "invalid parameter: clip has no mask");
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::look(LookParam::LutIntensity), at(10), preset)),
            "invalid parameter: LUT is not enabled on this clip");
  EXPECT_EQ(p, before);
}

TEST_F(ParamEditTest, EasingPresetsExpandASegment) {
  const auto bounce = PiecewiseEasingPreset::BounceOut;
  mut(video).transform.rotation = keyed<float>({{0, 0.0F}, {19, 90.0F}});
  mut(video).volume = keyed<float>({{0, 1.0F}, {7, 2.0F}, {19, 0.0F}});
  mut(video).adjust.hue = keyed<float>({{0, -1.0F}, {19, 0.5F}});
  mut(video).mask->center = keyed<Vec2>({{0, {0, 0}}, {19, {1, 1}}});
  mut(video).styles.shadow->offset = keyed<Vec2>({{0, {0, 0}}, {19, {10, 10}}});

  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::rotation(), at(10), bounce)), "ok");
  const auto rot = clip(video).transform.rotation.keyframes();
  ASSERT_EQ(rot.size(), 8U);  // one per row of the preset
  EXPECT_EQ(rot.front().tick, 0);
  EXPECT_EQ(rot.front().value, 0.0F);
  EXPECT_EQ(rot.back().tick, 19);
  EXPECT_EQ(rot.back().value, 90.0F);

  // A segment of 7 ticks or fewer stays; the last keyframe has no segment.
  const Param<float> volume = clip(video).volume;
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(10), bounce)), "ok");
  EXPECT_EQ(clip(video).volume, volume);
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(29), bounce)),
            "invalid parameter: easing preset requires a following keyframe on the segment");
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(11), bounce)),
            "invalid parameter: no keyframe at tick 1 for easing preset");
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(17), bounce)), "ok");
  EXPECT_EQ(clip(video).volume.keyframes().size(), 9U);

  for (const ClipParam& param :
       {CP::look(LookParam::AdjustHue), CP::look(LookParam::MaskCenter), CP::style(StyleParam::ShadowOffset)}) {
    SCOPED_TRACE(param.debug());
    ASSERT_EQ(message_of(p.apply_easing_preset(video, param, at(10), PiecewiseEasingPreset::BackOut)), "ok");
  }
  EXPECT_EQ(clip(video).adjust.hue.keyframes().size(), 3U);
  EXPECT_EQ(clip(video).mask->center.keyframes().size(), 3U);
  EXPECT_EQ(clip(video).styles.shadow->offset.keyframes().size(), 3U);
}

// Back-out passes its end value by a tenth and elastic-out by a quarter: on
// transform and audio parameters the keyframes keep the overshoot, and
// sampling keeps the values in range.
TEST_F(ParamEditTest, OvershootingPresetsAreStoredAsComputedAndSampledInRange) {
  mut(video).transform.opacity = keyed<float>({{0, 0.0F}, {19, 1.0F}});
  mut(video).transform.scale = keyed<Scale2>({{0, {1, 1}}, {19, {0.1F, 0.1F}}});
  mut(video).volume = keyed<float>({{0, 1.0F}, {19, 0.0F}});
  const auto back = PiecewiseEasingPreset::BackOut;
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::opacity(), at(10), back)), "ok");
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::scale(), at(10), PiecewiseEasingPreset::ElasticOut)), "ok");
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(10), back)), "ok");

  // Back-out's middle row sits at 0.6 of the 19 ticks (11.4, so 11).
  const auto opacity = clip(video).transform.opacity.keyframes();
  ASSERT_EQ(opacity.size(), 3U);
  EXPECT_EQ(opacity[1].tick, 11);
  EXPECT_FLOAT_EQ(opacity[1].value, 1.1F);
  const auto volume = clip(video).volume.keyframes();
  ASSERT_EQ(volume.size(), 3U);
  EXPECT_FLOAT_EQ(volume[1].value, -0.1F);
  // Elastic-out's first inner row: 1.25 of the way from 1 to 0.1, at 0.3 of the span (5.7, so 6).
  const auto scale = clip(video).transform.scale.keyframes();
  ASSERT_EQ(scale.size(), 6U);
  EXPECT_EQ(scale[1].tick, 6);
  EXPECT_FLOAT_EQ(scale[1].value.x, -0.125F);

  const ClipTransform peak = clip(video).transform.sample(11);
  EXPECT_EQ(peak.opacity, 1.0F);
  EXPECT_EQ(clip(video).transform.sample(6).scale, (Scale2{kMinSampledScale, kMinSampledScale}));
  EXPECT_EQ(audio_gain_at(11, 20, clip(video).volume, 0, 0), 0.0F);
  // Between the keyframes the curve is followed where it lies in range.
  const float rising = clip(video).transform.sample(5).opacity;
  EXPECT_GT(rising, 0.0F);
  EXPECT_LT(rising, 1.0F);
  EXPECT_GT(audio_gain_at(3, 20, clip(video).volume, 0, 0), 0.0F);
  EXPECT_EQ(audio_gain_at(5, 20, keyed<float>({{0, 9.0F}, {10, 13.0F}}), 0, 0), kMaxVolume);
  EXPECT_TRUE(peak.validate());
}

// The reader takes overshooting keyframes back as they were written.
TEST_F(ParamEditTest, OvershootingPresetKeyframesSaveAndLoadBackIdentically) {
  mut(video).transform.opacity = keyed<float>({{0, 0.0F}, {19, 1.0F}});
  mut(video).transform.scale = keyed<Scale2>({{0, {1, 1}}, {19, {0.1F, 0.1F}}});
  mut(video).volume = keyed<float>({{0, 1.0F}, {19, 0.0F}});
  const auto elastic = PiecewiseEasingPreset::ElasticOut;
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::opacity(), at(10), elastic)), "ok");
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::scale(), at(10), elastic)), "ok");
  ASSERT_EQ(message_of(p.apply_easing_preset(video, CP::volume(), at(10), PiecewiseEasingPreset::BackOut)), "ok");

  const test_support::TempDir dir;
  const auto path = dir / "overshoot.velmora";
  ASSERT_TRUE(project_file::save_to_file(p, path));
  auto back = project_file::load_from_file(path);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, p);
  EXPECT_FLOAT_EQ(back->timeline.clip(video)->transform.opacity.keyframes()[1].value, 1.25F);
}

// An overshooting preset on a look, mask or style value: the segment from
// tick 0 to 19 of the video clip (at 10..30), and the keyframe the preset puts
// past the range (back-out at tick 11 by a tenth, elastic-out at tick 6 by a
// quarter).
struct OvershootCase {
  const char* what;
  ClipParam param;
  std::function<void(Clip&)> keyframe;
  PiecewiseEasingPreset preset;
  std::int64_t tick;
  std::function<float(const Clip&, std::int64_t)> value_at;
  float expected;
};

std::vector<OvershootCase> overshoot_cases() {
  const auto back = PiecewiseEasingPreset::BackOut;
  const auto elastic = PiecewiseEasingPreset::ElasticOut;
  const auto scalar_at = [](auto get) {
    return [get](const Clip& c, std::int64_t tick) { return get(c).keyframe_at(tick)->value; };
  };
  return {
      {"look: hue", CP::look(LookParam::AdjustHue),
       [](Clip& c) {
         c.adjust.hue = keyed<float>({{0, 0.0F}, {19, 1.0F}});
       },
       back, 11, scalar_at([](const Clip& c) -> const Param<float>& { return c.adjust.hue; }), 1.1F},
      {"look: filter intensity", CP::look(LookParam::FilterIntensity),
       [](Clip& c) {
         c.filter->intensity = keyed<float>({{0, 0.0F}, {19, 1.0F}});
       },
       elastic, 6, scalar_at([](const Clip& c) -> const Param<float>& { return c.filter->intensity; }), 1.25F},
      {"look: chroma strength", CP::look(LookParam::ChromaStrength),
       [](Clip& c) {
         c.chroma_key->strength = keyed<float>({{0, 1.0F}, {19, 0.0F}});
       },
       back, 11, scalar_at([](const Clip& c) -> const Param<float>& { return c.chroma_key->strength; }), -0.1F},
      {"mask: feather", CP::look(LookParam::MaskFeather),
       [](Clip& c) {
         c.mask->feather = keyed<float>({{0, 0.0F}, {19, 1.0F}});
       },
       elastic, 6, scalar_at([](const Clip& c) -> const Param<float>& { return c.mask->feather; }), 1.25F},
      {"mask: rotation", CP::look(LookParam::MaskRotation),
       [](Clip& c) {
         c.mask->rotation = keyed<float>({{0, 0.0F}, {19, 3600.0F}});
       },
       back, 11, scalar_at([](const Clip& c) -> const Param<float>& { return c.mask->rotation; }), 3960.0F},
      {"mask: size", CP::look(LookParam::MaskSize),
       [](Clip& c) {
         c.mask->size = keyed<Vec2>({{0, {1.0F, 1.0F}}, {19, {0.1F, 0.5F}}});
       },
       elastic, 6, [](const Clip& c, std::int64_t tick) { return c.mask->size.keyframe_at(tick)->value.x; }, -0.125F},
      {"style: shadow blur", CP::style(StyleParam::ShadowBlur),
       [](Clip& c) {
         c.styles.shadow->blur = keyed<float>({{0, 10.0F}, {19, 0.0F}});
       },
       back, 11, scalar_at([](const Clip& c) -> const Param<float>& { return c.styles.shadow->blur; }), -1.0F},
      {"style: glow intensity", CP::style(StyleParam::GlowIntensity),
       [](Clip& c) {
         c.styles.glow = LayerGlow{Param<Rgba>::constant({255, 255, 255, 255}), Param<float>::constant(4.0F),
                                   keyed<float>({{0, 0.0F}, {19, 4.0F}})};
       },
       back, 11, scalar_at([](const Clip& c) -> const Param<float>& { return c.styles.glow->intensity; }), 4.4F},
  };
}

// The whole-record setters of the clip's look, mask and styles, each given
// the record the clip holds.
std::string set_records_whole(Project& p, ClipId id) {
  const Clip c = *p.timeline.clip(id);
  for (const auto& r :
       {p.set_clip_adjustments(id, c.adjust), p.set_clip_filter(id, c.filter), p.set_clip_chroma_key(id, c.chroma_key),
        p.set_clip_mask(id, c.mask), p.set_layer_styles(id, c.styles)}) {
    if (!r) return r.error().message();
  }
  return "ok";
}

// The keyframes keep the overshoot, and the records holding them can still
// be set whole (the inspector's later look edits do so).
TEST_F(ParamEditTest, OvershootingPresetsOnLooksMasksAndStylesAreStoredAsComputed) {
  for (const OvershootCase& c : overshoot_cases()) {
    SCOPED_TRACE(c.what);
    c.keyframe(mut(video));
    ASSERT_EQ(message_of(p.apply_easing_preset(video, c.param, at(10), c.preset)), "ok");
    EXPECT_FLOAT_EQ(c.value_at(clip(video), c.tick), c.expected);
    const Project before = p;
    EXPECT_EQ(set_records_whole(p, video), "ok");
    EXPECT_EQ(p, before);
  }
  EXPECT_EQ(clip(video).mask->feather.keyframes().size(), 6U);
  // A bounce never passes its end values, and is stored as before.
  mut(video).adjust.tint = keyed<float>({{0, 0.0F}, {19, 1.0F}});
  const auto bounce = PiecewiseEasingPreset::BounceOut;
  EXPECT_EQ(message_of(p.apply_easing_preset(video, CP::look(LookParam::AdjustTint), at(10), bounce)), "ok");
  EXPECT_EQ(clip(video).adjust.tint.keyframes().size(), 8U);
  // A constant out of range is refused as before.
  Mask mask = *clip(video).mask;
  mask.feather.set_constant(1.25F);
  EXPECT_EQ(message_of(p.set_clip_mask(video, mask)), "invalid parameter: mask feather = 1.25 out of range [0, 1]");
}

// Removing the keyframes down to an overshoot, then that one, leaves a
// constant of what was drawn there, not one the record's setter would refuse.
TEST_F(ParamEditTest, RemovingKeyframesDownToAnOvershootKeepsTheConstantInRange) {
  for (const OvershootCase& c : overshoot_cases()) {
    SCOPED_TRACE(c.what);
    c.keyframe(mut(video));
    ASSERT_EQ(message_of(p.apply_easing_preset(video, c.param, at(10), c.preset)), "ok");
    for (const std::int64_t tick : {std::int64_t{0}, std::int64_t{19}, c.tick}) {
      ASSERT_EQ(message_of(p.remove_param_keyframe(video, c.param, at(10 + tick))), "ok");
    }
  }
  const Clip& c = clip(video);
  EXPECT_EQ(c.adjust.hue, Param<float>::constant(1.0F));
  EXPECT_EQ(c.filter->intensity.keyframes().size(), 3U);
  EXPECT_EQ(c.chroma_key->strength, Param<float>::constant(0.0F));
  EXPECT_EQ(c.styles.glow->intensity, Param<float>::constant(kMaxGlowIntensity));
  EXPECT_EQ(c.styles.shadow->blur, Param<float>::constant(0.0F));
  EXPECT_EQ(c.mask->rotation, Param<float>::constant(kMaskRotationLimit));
  EXPECT_EQ(set_records_whole(p, video), "ok");
  // Elastic-out puts four keyframes inside the segment: three stay keyed.
  EXPECT_EQ(c.mask->feather.keyframes().size(), 3U);
}

// The reader takes overshooting keyframes back as they were written, family
// by family.
TEST_F(ParamEditTest, OvershootingLookMaskAndStyleKeyframesSaveAndLoadBackIdentically) {
  const test_support::TempDir dir;
  const Project fresh = p;
  for (const OvershootCase& c : overshoot_cases()) {
    SCOPED_TRACE(c.what);
    p = fresh;
    c.keyframe(mut(video));
    ASSERT_EQ(message_of(p.apply_easing_preset(video, c.param, at(10), c.preset)), "ok");
    const auto path = dir / "overshoot.velmora";
    ASSERT_TRUE(project_file::save_to_file(p, path));
    auto back = project_file::load_from_file(path);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, p);
    EXPECT_FLOAT_EQ(c.value_at(*back->timeline.clip(video), c.tick), c.expected);
  }
}

// Keyframes that are not finite never load, whatever the family.
TEST_F(ParamEditTest, NonFiniteLookMaskAndStyleKeyframesAreRefusedOnLoad) {
  mut(video).adjust.hue = keyed<float>({{0, 0.0F}, {19, 0.625F}});
  mut(video).mask->feather = keyed<float>({{0, 0.0F}, {19, 0.375F}});
  mut(video).styles.shadow->blur = keyed<float>({{0, 0.0F}, {19, 0.4375F}});
  const auto saved = project_file::to_text(p);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(project_file::from_text(*saved));
  for (const char* written : {"0.625", "0.375", "0.4375"}) {
    for (const char* bad : {"NaN", "Infinity", "-1e39"}) {
      SCOPED_TRACE(fmt::format("{} as {}", written, bad));
      std::string damaged = *saved;
      const std::size_t at = damaged.find(written);
      ASSERT_NE(at, std::string::npos);
      damaged.replace(at, std::string_view(written).size(), bad);
      const auto loaded = project_file::from_text(damaged);
      ASSERT_FALSE(loaded);
      EXPECT_TRUE(loaded.error().message().starts_with("invalid project file: ")) << loaded.error().message();
    }
  }
}

TEST_F(ParamEditTest, SetTransformWritesConstantsOrKeysAtAClampedTick) {
  ClipTransform t;
  t.position = {0.1F, 0.2F};
  t.rotation = 45.0F;
  t.opacity = 0.5F;
  mut(video).transform.rotation = keyed<float>({{5, 0.0F}});
  // With a time: constants take the value, keyframed properties get a key.
  ASSERT_EQ(message_of(p.set_transform(video, t, at(0))), "ok");  // before the clip: tick 0
  ASSERT_EQ(message_of(p.set_transform(video, t, at(99))), "ok");  // after it: tick 19
  EXPECT_EQ(clip(video).transform.position, Param<Vec2>::constant({0.1F, 0.2F}));
  EXPECT_EQ(clip(video).transform.opacity, Param<float>::constant(0.5F));
  EXPECT_EQ(clip(video).transform.rotation, keyed<float>({{0, 45.0F}, {5, 0.0F}, {19, 45.0F}}));
  // Without one, every keyframe goes.
  ASSERT_EQ(message_of(p.set_transform(video, t, std::nullopt)), "ok");
  EXPECT_EQ(clip(video).transform.rotation, Param<float>::constant(45.0F));

  const Project before = p;
  ClipTransform bad = t;
  bad.scale = {0, 1};
  EXPECT_EQ(message_of(p.set_transform(missing, bad, {})), "invalid transform: scale must be positive");
  bad = t;
  bad.opacity = 2;
  EXPECT_EQ(message_of(p.set_transform(missing, bad, {})), "invalid transform: opacity must be in 0..=1");
  EXPECT_EQ(message_of(p.set_transform(audio, t, {})), "track TrackId#2 (Audio) cannot hold this clip");
  EXPECT_EQ(message_of(p.set_transform(video, t, core::RationalTime{0, {30, 1}})),
            "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }");
  EXPECT_EQ(p, before);
}

TEST(ParamEditHelpers, LookRoutingRefusesMaskAddresses) {
  EXPECT_EQ(message_of(params::validate_look_value(LookParam::MaskRotation, 0)),
            "invalid parameter: look parameter MaskRotation is routed through the mask param helpers");
  EXPECT_EQ(message_of(params::validate_look_value(LookParam::AdjustHue, -1)), "ok");
  EXPECT_EQ(message_of(params::validate_look_value(LookParam::ChromaShadow, -0.01F)),
            "invalid parameter: look parameter ChromaShadow = -0.01 is out of range");
  Clip c(ClipId(1), ClipSource::Media{MediaId(1), span(0, 5)}, span(0, 5));
  EXPECT_EQ(message_of(params::look_param_mut(c, LookParam::MaskSize)),
            "invalid parameter: look parameter MaskSize is routed through the mask param helpers");
  EXPECT_EQ(params::look_param_mut(c, LookParam::AdjustShadows).value(), &c.adjust.shadows);
  std::optional<Mask> mask = Mask(MaskKind::Star);
  EXPECT_EQ(
      message_of(params::apply_mask_easing_preset(mask, LookParam::FilterIntensity, 0, PiecewiseEasingPreset::BackOut)),
      "invalid parameter: look parameter FilterIntensity is not a mask geometry param");
  EXPECT_EQ(message_of(helpers::scalar_param(ParamValue::rect({}))), "invalid parameter: expected a scalar value");
}

}  // namespace
}  // namespace velmora::models
