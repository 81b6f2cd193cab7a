// Live overrides, transform commits, keyframes, looks, effects and
// transitions through the worker loop.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "clip_fixture.hpp"
#include "worker/overrides.hpp"
#include "worker/render.hpp"

namespace velmora::worker {
namespace {
using core::log::Capture;
using core::log::Level;
using models::ClipParam;
using models::LookParam;
using models::ParamValue;
using testing::ClipHarness;
using testing::ClipProject;
using testing::text_of;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr const char* kOverrides = "velmora_desktop::preview_worker::overrides";
constexpr const char* kLook = "velmora_desktop::preview_worker::clip_look";
constexpr const char* kEffects = "velmora_desktop::preview_worker::effects";

// NaN for a keyframed parameter, so a comparison with it fails.
float constant_of(const models::Param<float>& p) {
  const float* value = p.constant_value();
  return value != nullptr ? *value : std::numeric_limits<float>::quiet_NaN();
}

// Requests hold move-only parts, so table rows keep a way to make one.
template <class M>
std::function<WorkerMsg()> make(M m) {
  return [m] { return WorkerMsg(M(m)); };
}

// ---- live overrides ----

TEST(SanitizeAdjustments, ClampsEachChannelToItsRangeAndDropsKeyframes) {
  models::ColorAdjustments in;
  in.brightness = models::Param<float>::constant(-3.0F);
  in.contrast = models::Param<float>::constant(kInf);
  in.saturation = models::Param<float>::constant(kNaN);
  in.exposure = models::Param<float>::keyframed({{0, 0.25F, {}, {}}, {30, 0.75F, {}, {}}});
  in.hue = models::Param<float>::constant(2.0F);
  in.sharpness = models::Param<float>::constant(-3.0F);
  in.vignette = models::Param<float>::constant(0.4F);
  const models::ColorAdjustments out = sanitize_adjustments(in);
  struct Case {
    const models::Param<float>& channel;
    float value;
  };
  const std::vector<Case> cases{{out.brightness, -1.0F}, {out.contrast, 0.0F}, {out.saturation, 0.0F},
                                {out.exposure, 0.25F},   {out.hue, 1.0F},      {out.sharpness, 0.0F},
                                {out.vignette, 0.4F},    {out.tint, 0.0F}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(cases[i].channel.is_constant()) << i;
    EXPECT_EQ(constant_of(cases[i].channel), cases[i].value) << i;
  }
}

TEST(LookOverride, FilterKeyAndIntensityAreSettled) {
  struct Case {
    std::string key;
    float intensity;
    std::optional<std::string> id;
    float stored;
  };
  const std::vector<Case> cases{
      {"vivid", 1.7F, "vivid", 1.0F}, {" warm\t", -0.2F, "warm", 0.0F}, {"mono", kNaN, "mono", 0.0F},
      {"mono", kInf, "mono", 0.0F},   {"  ", 0.5F, std::nullopt, 0.0F}, {"\u3000noir\u00A0", 0.5F, "noir", 0.5F},
      {"", 0.5F, std::nullopt, 0.0F},
  };
  for (const Case& k : cases) {
    ClipProject p;
    ClipHarness h(p);
    models::ColorAdjustments adjust;
    adjust.brightness = models::Param<float>::constant(-3.0F);
    h.run(msg::LookOverride{"9", k.key, k.intensity, adjust, 0});
    const auto& look = h.engine().look_override();
    ASSERT_TRUE(look) << k.key;
    EXPECT_EQ(look->clip, models::ClipId(9));  // not checked against the project
    EXPECT_EQ(constant_of(look->adjust.brightness), -1.0F);
    ASSERT_EQ(look->filter.has_value(), k.id.has_value()) << k.key;
    if (k.id) {
      EXPECT_EQ(look->filter->id, *k.id);
      EXPECT_EQ(constant_of(look->filter->intensity), k.stored) << k.key;
    }
  }
  ClipProject p;
  ClipHarness h(p);
  Capture capture;
  h.run(msg::LookOverride{"-9", "vivid", 1.0F, {}, 0});
  EXPECT_FALSE(h.engine().look_override());
  EXPECT_TRUE(capture.contains(Level::Error, kOverrides, "look override ignored: unparsable clip id"));
}

// A committed edit of a look parameter must end the look preview, or the
// preview would hide the edit and its undo for good.
TEST(LookOverride, CommittedLookParameterEditsDropTheOverride) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  const ClipParam brightness = ClipParam::look(LookParam::AdjustBrightness);
  const auto s = text_of(v);
  const std::vector<std::function<WorkerMsg()>> edits{
      [&]() -> WorkerMsg {
        return msg::SetParamConstant{s, brightness, ParamValue::scalar(0.3F)};
      },
      [&]() -> WorkerMsg {
        return msg::SetParamKeyframe{s,           brightness, 10, ParamValue::scalar(0.3F), models::Easing::linear(),
                                     std::nullopt};
      },
      [&]() -> WorkerMsg {
        return msg::RemoveParamKeyframe{s, brightness, 10};
      },
      [&]() -> WorkerMsg {
        return msg::MoveParamKeyframe{
            s, brightness, 10, 12, ParamValue::scalar(0.3F), models::Easing::linear(), std::nullopt};
      },
      [&]() -> WorkerMsg {
        return msg::ApplyEasingPreset{s, brightness, 10, 0};
      },
  };

  for (const auto& edit : edits) {
    ClipHarness h(p);
    const models::Project original = h.engine().project();
    models::ColorAdjustments bright;
    bright.brightness = models::Param<float>::constant(1.0F);
    h.run(msg::LookOverride{s, "", 0.0F, bright, 0});
    ASSERT_TRUE(live_override_active(h.engine()));
    h.run(edit());
    EXPECT_FALSE(h.engine().look_override()) << edit().name();
    EXPECT_FALSE(live_override_active(h.engine()));
    h.run(msg::Undo{});
    EXPECT_EQ(h.engine().project(), original) << edit().name();
  }
}

TEST(StylesOverride, StyleParameterEditsEndThePreviewEvenWhenIgnored) {
  ClipProject p;
  const std::string clip = text_of(p.place(p.main, 0, 30));
  ClipHarness h(p);
  h.run(msg::StylesOverride{clip, "style_glow_radius", 4.0F, 0.0F, false, 0});
  ASSERT_TRUE(h.engine().styles_override());
  Capture capture;
  h.run(msg::SetParamConstant{"four", ClipParam::style(models::StyleParam::ShadowColor),
                              ParamValue::color({1, 2, 3, 255})});
  EXPECT_FALSE(h.engine().styles_override());
  EXPECT_TRUE(capture.contains(Level::Error, kOverrides, "set-param-constant ignored: unparsable clip id"));
  h.run(msg::StylesOverride{clip, "style_glow_radius", 4.0F, 0.0F, false, 0});
  ASSERT_TRUE(h.engine().styles_override());
  h.run(msg::SetLayerStyles{"x", "glow", true});
  EXPECT_FALSE(h.engine().styles_override());
  h.run(msg::LookOverride{"4", "", 0.0F, {}, 0});
  h.run(msg::SetClipFilter{"x", "vivid", 1.0F});
  EXPECT_FALSE(h.engine().look_override());
  EXPECT_EQ(h.published(), 0U);
}

TEST(TrimUnicodeSpace, StripsAsciiAndUnicodeSpaceAtBothEnds) {
  struct Case {
    std::string in, out;
  };
  for (const Case& k : std::vector<Case>{{" a b ", "a b"},
                                         {"\u2003\u00A0x\u3000", "x"},
                                         {"\u200B", "\u200B"},  // zero width space is not white space
                                         {"\t\n", ""},
                                         {"\u00C3\u00A0", "\u00C3"}}) {
    EXPECT_EQ(trim_unicode_space(k.in), k.out) << k.in;
  }
}

// ---- transform commits and fit ----

TEST(SetTransform, ConstantClipsAreReplacedAndKeyframedOnesKeyedAtThePlayhead) {
  ClipProject p;
  const auto plain = p.place(p.main, 0, 60);
  const auto keyed = p.place(p.overlay, 30, 60);
  p.project.timeline.clip_mut(keyed)->transform.opacity =
      models::Param<float>::keyframed({{0, 1.0F, {}, {}}, {50, 0.0F, {}, {}}});
  ClipHarness h(p);
  models::ClipTransform t;
  t.position = {0.25F, -0.1F};
  t.opacity = 0.5F;
  Capture capture;
  h.run(msg::SetClipTransform{text_of(plain), t, 20});
  EXPECT_EQ(h.clip(plain).transform.sample_at(0), t);
  EXPECT_EQ(h.ui->keyframe_epoch, 0);
  EXPECT_TRUE(capture.contains(Level::Info, kOverrides, "set clip transform"));

  h.run(msg::SetClipTransform{text_of(keyed), t, 10});  // before the clip: its first frame
  const auto keys = h.clip(keyed).transform.opacity.keyframes();
  ASSERT_EQ(keys.size(), 2U);
  EXPECT_EQ(keys[0].value, 0.5F);
  EXPECT_EQ(h.ui->keyframe_epoch, 1);
  EXPECT_EQ(h.published(), 2U);

  const models::Project before = h.engine().project();
  t.opacity = 1.5F;
  h.run(msg::SetClipTransform{text_of(plain), t, 20});
  const auto failed =
      capture.find([](const core::log::Event& e) { return e.message.starts_with("set transform failed"); });
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.published(), 3U);  // published all the same
}

TEST(KeyframeCommitEpoch, WrapsFromTheLargestToTheSmallest) {
  struct Case {
    std::int32_t in, out;
  };
  for (const Case k : {Case{0, 1}, Case{-1, 0},
                       Case{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}}) {
    EXPECT_EQ(next_keyframe_commit_epoch(k.in), k.out);
  }
  ClipProject p;
  const auto keyed = p.place(p.main, 0, 60);
  p.project.timeline.clip_mut(keyed)->crop =
      models::Param<models::CropRect>::keyframed({{0, {0, 0, 1, 1}, {}, {}}, {30, {0.1F, 0.1F, 0.5F, 0.5F}, {}, {}}});
  ClipHarness h(p);
  h.ui->keyframe_epoch = std::numeric_limits<std::int32_t>::max();
  h.run(msg::SetClipCrop{text_of(keyed), {0.0F, 0.0F, 0.5F, 0.5F}, 90, false, true});
  EXPECT_EQ(h.ui->keyframe_epoch, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(h.clip(keyed).crop.keyframes().size(), 3U);  // keyed at its last frame
  EXPECT_TRUE(h.clip(keyed).flip_v);
  h.ui->fail = true;
  Capture capture;
  h.run(msg::SetClipCrop{text_of(keyed), {0.0F, 0.0F, 0.6F, 0.6F}, 10, false, false});
  EXPECT_TRUE(capture.first("failed to bump keyframe commit epoch: event loop is not running"));
}

TEST(FitClip, FitCentresAndFillScalesByTheAspectRatio) {
  struct Case {
    bool fill;
    bool portrait;      // else a text clip with half its width cropped
    float media_width;  // 0: a media record reporting no width
    std::optional<float> scale;  // nothing: refused as degenerate
  };
  const std::vector<Case> cases{
      {true, true, 1080, 3.1604938F},
      {false, true, 1080, 1.0F},
      {true, false, 0, 2.0F},
      {true, true, 0, std::nullopt},
  };
  for (const Case& k : cases) {
    ClipProject p;
    models::ClipId clip;
    if (k.portrait) {
      p.project.media_source_mut(p.portrait)->width = static_cast<std::uint32_t>(k.media_width);
      clip = p.place(p.overlay, 0, 60, p.portrait);
    } else {
      clip = p.place_text(0, 60);
      p.project.timeline.clip_mut(clip)->crop = models::Param<models::CropRect>::constant({0.0F, 0.0F, 0.5F, 1.0F});
    }
    p.project.timeline.clip_mut(clip)->transform.position = models::Param<core::Vec2>::constant({0.3F, 0.3F});
    ClipHarness h(p);
    Capture capture;
    h.run(msg::FitClip{text_of(clip), 5, k.fill});
    const models::ClipTransform t = h.clip(clip).transform.sample_at(0);
    if (!k.scale) {
      EXPECT_TRUE(capture.contains(Level::Error, kOverrides, "fit/fill ignored: unknown clip or degenerate content"));
      EXPECT_EQ(t.position, (core::Vec2{0.3F, 0.3F}));
      continue;
    }
    EXPECT_EQ(t.position, (core::Vec2{0.0F, 0.0F}));
    EXPECT_NEAR(t.scale.x, *k.scale, 1e-5F);
    EXPECT_EQ(t.scale.x, t.scale.y);
    EXPECT_EQ(h.undo_steps(), 1U);
  }
}

// ---- keyframes ----

struct KeyedClip {
  ClipProject p;
  models::ClipId clip;
  KeyedClip() {
    clip = p.place(p.main, 100, 60);
    auto& t = p.project.timeline.clip_mut(clip)->transform;
    t.position = models::Param<core::Vec2>::keyframed(
        {{0, {0, 0}, {}, {}},
         {10, {0.2F, 0.1F}, models::Easing::ease_in(), models::SpatialTangents{{0.1F, 0}, {-0.1F, 0}}}});
    t.opacity = models::Param<float>::keyframed({{10, 0.5F, models::Easing::ease_out(), {}}, {40, 1.0F, {}, {}}});
    t.anchor_point = models::Param<core::Vec2>::keyframed({{10, {0.5F, 0.5F}, {}, {}}});
    t.scale = models::Param<core::Scale2>::keyframed({{10, {1.5F, 1.5F}, {}, {}}, {20, {1.0F, 2.0F}, {}, {}}});
  }
};

TEST(KeyframesAt, ListsTransformKeyframesInPropertyOrder) {
  KeyedClip k;
  const auto& t = k.p.project.clip(k.clip)->transform;
  const auto at10 = keyframes_at(t, 10);
  ASSERT_EQ(at10.size(), 3U);  // the anchor point is left out
  EXPECT_EQ(at10[0].param, ClipParam::position());
  EXPECT_EQ(at10[0].value, ParamValue::vec2({0.2F, 0.1F}));
  EXPECT_EQ(at10[1].param, ClipParam::scale());
  EXPECT_EQ(at10[1].value, ParamValue::scalar(1.5F));  // uniform
  EXPECT_EQ(at10[2].param, ClipParam::opacity());
  EXPECT_EQ(at10[2].easing, models::Easing::ease_out());
  const auto at20 = keyframes_at(t, 20);
  ASSERT_EQ(at20.size(), 1U);
  EXPECT_EQ(at20[0].value, ParamValue::vec2({1.0F, 2.0F}));
  EXPECT_TRUE(keyframes_at(t, 11).empty());
}

TEST(RetimeKeyframes, MovesEveryPropertyInOneStepAndDropsTangents) {
  KeyedClip k;
  ClipHarness h(k.p);
  const models::Project before = h.engine().project();
  Capture capture;
  h.run(msg::RetimeKeyframes{text_of(k.clip), 110, 110});
  EXPECT_TRUE(capture.find([](const core::log::Event& e) { return e.target == kOverrides; }).empty());
  h.run(msg::RetimeKeyframes{text_of(k.clip), 110, 125});
  const auto& t = h.clip(k.clip).transform;
  ASSERT_TRUE(t.position.keyframe_at(25));
  EXPECT_FALSE(t.position.keyframe_at(25)->tangents);
  EXPECT_FALSE(t.position.keyframe_at(10));
  EXPECT_TRUE(t.opacity.keyframe_at(25));
  EXPECT_TRUE(t.anchor_point.keyframe_at(10));  // not retimed
  EXPECT_EQ(h.undo_steps(), 1U);
  EXPECT_TRUE(capture.contains(Level::Info, kOverrides, "retimed keyframes"));
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);

  // Outside the clip: the first set fails and everything stays put.
  const std::size_t published = h.published();
  h.run(msg::RetimeKeyframes{text_of(k.clip), 110, 400});
  EXPECT_EQ(h.engine().project(), before);
  EXPECT_EQ(h.published(), published);
  EXPECT_TRUE(
      capture.find([](const core::log::Event& e) { return e.message.starts_with("retime keyframes failed setting: "); })
          .size() == 1U);
}

TEST(KeyframeEdits, RefusalsAndIgnoredRequestsPublishNothing) {
  KeyedClip k;
  const auto s = text_of(k.clip);
  struct Case {
    std::function<WorkerMsg()> message;
    std::string line;
  };
  const std::vector<Case> cases{
      {make(msg::RetimeKeyframes{s, 111, 120}), "retime-keyframes ignored: no keyframes at tick"},
      {make(msg::RetimeKeyframes{"404", 111, 120}), "retime-keyframes ignored: clip not on the timeline"},
      {make(msg::RemoveKeyframesAt{s, 105}), "remove-keyframes ignored: no keyframes at tick"},
      {make(msg::SetParamKeyframeTangents{s, 140, {}}), "set-param-keyframe-tangents: no keyframe"},
      {make(msg::SetParamKeyframeTangents{"404", 140, {}}), "set-param-keyframe-tangents ignored: unknown clip"},
      {make(msg::SetParamKeyframe{s, ClipParam::opacity(), 10, ParamValue::scalar(1), {}, {}}),
       "set param keyframe failed: invalid parameter: keyframe position 10 is outside clip " + k.clip.display()},
      {make(msg::ApplyEasingPreset{s, ClipParam::opacity(), 110, 7}), "apply-easing-preset ignored: unknown preset"},
      {make(msg::MoveParamKeyframe{s, ClipParam::rotation(), 110, 120, ParamValue::scalar(1), {}, {}}),
       "move-param-keyframe remove failed: "},
  };
  for (const Case& c : cases) {
    ClipHarness h(k.p);
    const models::Project before = h.engine().project();
    Capture capture;
    h.run(c.message());
    const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
    ASSERT_EQ(errors.size(), 1U) << c.line;
    EXPECT_TRUE(errors[0].message.starts_with(c.line)) << errors[0].message;
    EXPECT_EQ(h.engine().project(), before);
    EXPECT_EQ(h.published(), 0U);
    EXPECT_EQ(h.undo_steps(), 0U);
  }
}

TEST(KeyframeEdits, MoveKeepsTheCarriedTangentsAndRemoveAtTickIsOneStep) {
  KeyedClip k;
  ClipHarness h(k.p);
  const models::SpatialTangents tangents{{0.2F, 0}, {-0.2F, 0}};
  h.run(msg::MoveParamKeyframe{text_of(k.clip), ClipParam::position(), 110, 130, ParamValue::vec2({0.2F, 0.1F}),
                               models::Easing::ease_in(), tangents});
  ASSERT_TRUE(h.clip(k.clip).transform.position.keyframe_at(30));
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->tangents, tangents);
  h.run(msg::SetParamKeyframeTangents{text_of(k.clip), 130, models::SpatialTangents{{0.3F, 0}, {-0.3F, 0}}});
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->value, (core::Vec2{0.2F, 0.1F}));
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->tangents->out_t, (core::Vec2{0.3F, 0}));
  // No tangents: the keyframe's Bézier handles go, its value and easing stay.
  h.run(msg::SetParamKeyframeTangents{text_of(k.clip), 130, std::nullopt});
  ASSERT_TRUE(h.clip(k.clip).transform.position.keyframe_at(30));
  EXPECT_FALSE(h.clip(k.clip).transform.position.keyframe_at(30)->tangents);
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->value, (core::Vec2{0.2F, 0.1F}));
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->easing, models::Easing::ease_in());
  h.run(msg::Undo{});
  EXPECT_EQ(h.clip(k.clip).transform.position.keyframe_at(30)->tangents->out_t, (core::Vec2{0.3F, 0}));
  const models::Project before = h.engine().project();
  h.run(msg::RemoveKeyframesAt{text_of(k.clip), 110});  // scale and opacity remain there
  EXPECT_FALSE(h.clip(k.clip).transform.opacity.keyframe_at(10));
  EXPECT_FALSE(h.clip(k.clip).transform.scale.keyframe_at(10));
  h.run(msg::Undo{});
  EXPECT_EQ(h.engine().project(), before);
}

// ---- looks ----

TEST(ClipLook, FilterLutAndBlendModeRequestsAreSettledBeforeTheEngine) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  const auto s = text_of(v);
  struct Case {
    std::function<WorkerMsg()> message;
    const char* line;  // its first log line
    std::function<bool(const models::Clip&)> check;
  };
  const Case cases[] = {
      Case{make(msg::SetClipFilter{s, "  vivid \u2003", 1.7F}), "set clip filter",
           [](const models::Clip& c) {
             return c.filter && c.filter->id == "vivid" && constant_of(c.filter->intensity) == 1;
           }},
      Case{make(msg::SetClipFilter{s, "warm", kNaN}), "set clip filter",
           [](const models::Clip& c) { return c.filter && constant_of(c.filter->intensity) == 0; }},
      {make(msg::SetClipFilter{s, "   ", 0.5F}), "set clip filter", [](const models::Clip& c) { return !c.filter; }},
      Case{make(msg::SetClipFilter{s, "sepia", 0.5F}),
           "set clip filter failed: invalid parameter: unknown filter 'sepia'",
           [](const models::Clip& c) { return !c.filter; }},
      Case{make(msg::SetClipLut{s, "/l/a.cube", 2.0F}), "set clip LUT",
           [](const models::Clip& c) { return c.lut && constant_of(c.lut->intensity) == 1; }},
      {make(msg::SetClipLut{s, " ", 0.5F}), "set clip LUT failed: invalid parameter: empty LUT path",
       [](const models::Clip& c) { return !c.lut; }},
      Case{make(msg::SetBlendMode{s, "multiply"}), "set clip blend mode",
           [](const models::Clip& c) { return c.blend_mode == models::BlendMode::Multiply; }},
      Case{make(msg::SetBlendMode{s, "Multiply"}), "set-blend-mode ignored: unknown mode",
           [](const models::Clip& c) { return c.blend_mode == models::BlendMode::Normal; }},
      Case{make(msg::SetBlendMode{s, " multiply"}), "set-blend-mode ignored: unknown mode",
           [](const models::Clip& c) { return c.blend_mode == models::BlendMode::Normal; }},
      Case{make(msg::SetClipAnimation{s, "In", "fade_in"}), "set-clip-animation ignored: unknown slot",
           [](const models::Clip& c) { return !c.animation_in; }},
      Case{make(msg::SetMotionBlur{s, models::MotionBlur{true, 180.0F, 40}}),
           "set clip motion blur failed: invalid parameter: motion blur samples = 40 out of range [2, 32]",
           [](const models::Clip& c) { return !c.motion_blur.enabled; }},
  };
  for (const Case& k : cases) {
    ClipHarness h(p);
    Capture capture;
    h.run(k.message());
    const auto events = capture.find([](const core::log::Event& e) { return e.target == kLook; });
    ASSERT_FALSE(events.empty()) << k.line;
    EXPECT_EQ(events[0].message, k.line);
    EXPECT_EQ(events[0].target, kLook);
    EXPECT_TRUE(k.check(h.clip(v))) << k.line;
    const bool ok = events[0].level == Level::Info;
    EXPECT_EQ(h.published(), ok ? 1U : 0U) << k.line;
    EXPECT_EQ(h.undo_steps(), ok ? 1U : 0U) << k.line;
  }
}

TEST(ClipLook, AdjustmentsArriveAsConstantsSampledAtTheFirstTick) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  ClipHarness h(p);
  models::ColorAdjustments adjust;
  adjust.contrast = models::Param<float>::keyframed({{0, 0.4F, {}, {}}, {30, -0.9F, {}, {}}});
  adjust.vignette = models::Param<float>::constant(-1.0F);
  h.run(msg::SetClipAdjust{text_of(v), adjust});
  EXPECT_EQ(h.clip(v).adjust, sanitize_adjustments(adjust));
  EXPECT_EQ(constant_of(h.clip(v).adjust.contrast), 0.4F);
}

TEST(ClipLook, SlotsAndCanvasIndexesMapByTable) {
  struct Slot {
    std::string_view text;
    std::optional<models::AnimationKind> kind;
  };
  for (const Slot& k : {Slot{"in", models::AnimationKind::In}, Slot{"out", models::AnimationKind::Out},
                        Slot{"combo", models::AnimationKind::Combo}, Slot{"loop", std::nullopt},
                        Slot{"In", std::nullopt}, Slot{"", std::nullopt}}) {
    EXPECT_EQ(animation_slot_from_text(k.text), k.kind) << k.text;
  }
  struct Aspect {
    std::int32_t index;
    std::string_view name;
  };
  for (const Aspect& k :
       {Aspect{0, "auto"}, Aspect{2, "9:16"}, Aspect{5, "21:9"}, Aspect{7, "auto"}, Aspect{-1, "auto"}}) {
    ClipProject p;
    ClipHarness h(p);
    Capture capture;
    h.run(msg::SetCanvas{k.index, {10, 20, 30}});
    EXPECT_EQ(canvas_aspect_name(h.engine().project().timeline.canvas.aspect), k.name) << k.index;
    EXPECT_EQ(testing::logged_field(capture, "set canvas settings", "aspect"), k.name);
  }
}

TEST(ClipLook, CropBumpsTheEpochOnlyForAKeyframedCrop) {
  ClipProject p;
  const auto plain = p.place(p.main, 0, 60);
  ClipHarness h(p);
  h.run(msg::SetClipCrop{text_of(plain), {0.1F, 0.1F, 0.5F, 0.5F}, 10, true, false});
  EXPECT_EQ(h.clip(plain).crop, models::Param<models::CropRect>::constant({0.1F, 0.1F, 0.5F, 0.5F}));
  h.run(msg::SetClipCrop{"8080", {0.1F, 0.1F, 0.5F, 0.5F}, 10, true, false});
  EXPECT_EQ(h.ui->keyframe_epoch, 0);
  EXPECT_EQ(h.published(), 1U);
}

// ---- effects and transitions ----

TEST(Effects, ParameterKeysResolveInCatalogueOrderAndTheValueKindPicksTheCommand) {
  ClipProject p;
  const auto v = p.place(p.main, 0, 60);
  auto& c = *p.project.timeline.clip_mut(v);
  c.effects.push_back(models::EffectInstance::make("color_overlay"));
  c.effects.push_back(models::EffectInstance::make("gaussian_blur"));
  const auto s = text_of(v);
  struct Case {
    std::uint32_t index;
    std::string key;
    ParamValue value;
    const char* line;
  };
  const std::vector<Case> cases{
      {0, "color", ParamValue::color({9, 8, 7, 255}), "set effect param"},
      {0, "amount", ParamValue::scalar(0.5F), "set effect param"},
      {0, "color", ParamValue::scalar(0.5F), "set effect param failed: "},
      {0, "Color", ParamValue::color({9, 8, 7, 255}), "set-effect-param ignored: unknown param"},
      {1, "radius", ParamValue::scalar(65.0F),
       "set effect param failed: invalid parameter: radius = 65 out of range [0, 64]"},
      {2, "radius", ParamValue::scalar(1.0F), "set-effect-param ignored: unknown param"},
      {std::numeric_limits<std::uint32_t>::max(), "radius", ParamValue::scalar(1.0F),
       "set-effect-param ignored: unknown param"},
  };
  for (const Case& k : cases) {
    ClipHarness h(p);
    Capture capture;
    h.run(msg::SetEffectParam{s, k.index, k.key, k.value});
    const auto events = capture.find([](const core::log::Event& e) { return e.target == kEffects; });
    ASSERT_EQ(events.size(), 1U) << k.key;
    EXPECT_TRUE(events[0].message.starts_with(k.line)) << events[0].message;
    EXPECT_EQ(events[0].target, kEffects);
    EXPECT_EQ(events[0].field("index"), std::to_string(k.index));
  }
  ClipHarness h(p);
  h.run(msg::SetEffectParam{s, 0, "color", ParamValue::color({9, 8, 7, 255})});
  EXPECT_EQ(h.clip(v).effects[0].color_params.at("color"), models::Param<core::Rgba>::constant({9, 8, 7, 255}));
  h.run(msg::AddEffect{s, "gaussian_blur"});
  h.run(msg::RemoveEffect{s, 0});
  ASSERT_EQ(h.clip(v).effects.size(), 2U);
  EXPECT_EQ(h.clip(v).effects[0].effect_id, "gaussian_blur");
  Capture capture;
  h.run(msg::RemoveEffect{s, std::numeric_limits<std::uint32_t>::max()});
  const auto refused = capture.find([](const core::log::Event& e) { return e.target == kEffects; });
  ASSERT_EQ(refused.size(), 1U);
  EXPECT_EQ(refused[0].message, "remove effect failed: invalid parameter: effect index 4294967295 out of range");
  EXPECT_EQ(refused[0].field("index"), "4294967295");
}

TEST(Transitions, AddingAgainReplacesAndDurationsStayPositive) {
  ClipProject p;
  const auto a = p.place(p.main, 0, 60);
  const auto b = p.place(p.main, 60, 60);
  const auto music = p.place(p.music, 0, 30);
  p.place(p.music, 30, 30);
  ClipHarness h(p);
  h.run(msg::AddTransition{text_of(a), "wipe_left"});
  h.run(msg::AddTransition{text_of(a), "slide"});
  const auto& list = h.engine().project().timeline.track(p.main)->transitions;
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0].transition_id, "slide");
  EXPECT_EQ(list[0].duration, 24);
  h.run(msg::SetTransition{text_of(a), -5});
  EXPECT_EQ(h.engine().project().timeline.track(p.main)->transitions[0].duration, 1);
  Capture capture;
  h.run(msg::AddTransition{text_of(b), "slide"});
  h.run(msg::RemoveTransition{text_of(b)});
  h.run(msg::AddTransition{text_of(music), "crossfade"});
  const auto errors = capture.find([](const core::log::Event& e) { return e.level == Level::Error; });
  ASSERT_EQ(errors.size(), 3U);
  EXPECT_EQ(errors[0].message, "add transition failed: invalid parameter: clip has no abutting clip to its right");
  EXPECT_EQ(errors[1].message,
            "remove transition failed: invalid parameter: clip has no transition at its right junction");
  EXPECT_TRUE(
      errors[2].message.starts_with("add transition failed: invalid parameter: transitions aren't supported on"));
  EXPECT_EQ(h.published(), 3U);
}

}  // namespace
}  // namespace velmora::worker
