#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/styles.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

template <typename T>
Param<T> k(T v) {
  return Param<T>::constant(v);
}

constexpr Rgba kBlack{0, 0, 0, 255};

LayerStyles all_blocks() {
  LayerStyles s;
  s.shadow = LayerShadow{k(kBlack), k(Vec2{4.0F, 4.0F}), k(6.0F)};
  s.glow = LayerGlow{k(Rgba{255, 255, 0, 255}), k(12.0F), k(1.0F)};
  s.outline = LayerOutline{k(kBlack), k(2.0F)};
  s.background = LayerBackground{k(Rgba{0, 0, 0, 128}), k(8.0F), k(4.0F)};
  return s;
}

TEST(LayerStyles, ValidateBlocksInOrder) {
  struct Case {
    const char* what;
    std::function<void(LayerStyles&)> edit;
    std::string expected;
  };
  const Case cases[] = {
      {"no blocks", [](LayerStyles& s) { s = {}; }, ""},
      {"every block", [](LayerStyles&) {}, ""},
      {"glow intensity 4", [](LayerStyles& s) { s.glow->intensity = k(4.0F); }, ""},
      {"glow intensity 4.5", [](LayerStyles& s) { s.glow->intensity = k(4.5F); },
       "layer glow intensity = 4.5 out of range [0, 4]"},
      {"offset keyframe NaN",
       [](LayerStyles& s) {
         s.shadow->offset = keyed<Vec2>({{0, {0, 0}}, {5, {kNaN, 0}}});
       },
       "layer shadow offset = [NaN, 0] must be finite"},
      {"blur -0", [](LayerStyles& s) { s.shadow->blur = k(-0.0F); }, ""},
      {"blur -1", [](LayerStyles& s) { s.shadow->blur = k(-1.0F); }, "layer shadow blur = -1 must be finite and >= 0"},
      {"glow before outline",
       [](LayerStyles& s) {
         s.outline->width = k(-2.0F);
         s.glow->radius = k(kInf);
       },
       "layer glow radius = inf must be finite and >= 0"},
      {"radius before intensity",
       [](LayerStyles& s) {
         s.glow->intensity = k(9.0F);
         s.glow->radius = k(-1.0F);
       },
       "layer glow radius = -1 must be finite and >= 0"},
      {"outline width", [](LayerStyles& s) { s.outline->width = k(-2.0F); },
       "layer outline width = -2 must be finite and >= 0"},
      {"background padding", [](LayerStyles& s) { s.background->padding = k(kNaN); },
       "layer background padding = NaN must be finite and >= 0"},
      // An easing preset's overshoot leaves keyframes past the ranges; only
      // values that are not finite are refused there.
      {"keyframes past the ranges",
       [](LayerStyles& s) {
         s.shadow->blur = keyed<float>({{0, 10.0F}, {9, -1.0F}});
         s.glow->intensity = keyed<float>({{0, 0.0F}, {9, 4.4F}});
         s.glow->radius = keyed<float>({{0, 2.0F}, {9, -0.25F}});
         s.outline->width = keyed<float>({{0, 2.0F}, {9, -0.5F}});
         s.background->padding = keyed<float>({{0, 8.0F}, {9, -2.0F}});
         s.background->radius = keyed<float>({{0, 1.0F}, {9, -0.5F}});
       },
       ""},
      {"background radius keyframe not finite",
       [](LayerStyles& s) {
         s.background->radius = keyed<float>({{0, -1.0F}, {9, kNaN}});
       },
       "layer background radius = NaN must be finite and >= 0"},
      {"glow intensity keyframe not finite",
       [](LayerStyles& s) {
         s.glow->intensity = keyed<float>({{0, 5.0F}, {9, kInf}});
       },
       "layer glow intensity = inf out of range [0, 4]"},
      {"colour shape before offset",
       [](LayerStyles& s) {
         s.shadow->offset = k(Vec2{kInf, 0});
         s.shadow->rgba = keyed<Rgba>({});
       },
       "keyframed param with no keyframes"},
      {"offset shape before its values",
       [](LayerStyles& s) {
         s.shadow->offset = keyed<Vec2>({{5, {kNaN, 0}}, {5, {0, 0}}});
       },
       "keyframes must be strictly sorted by tick"},
  };
  for (const auto& c : cases) {
    LayerStyles s = all_blocks();
    c.edit(s);
    EXPECT_EQ(error_of(s.validate()), c.expected.empty() ? "" : "invalid parameter: " + c.expected) << c.what;
  }
}

TEST(LayerStyles, AccessorsCheckKindThenBlock) {
  LayerStyles none;
  LayerStyles s = all_blocks();
  EXPECT_EQ(style_scalar_mut(none, StyleParam::ShadowColor).error().message(),
            "invalid parameter: style parameter ShadowColor is not a scalar");
  EXPECT_EQ(style_vec2_mut(none, StyleParam::ShadowBlur).error().message(),
            "invalid parameter: style parameter ShadowBlur is not a vec2");
  EXPECT_EQ(style_color_mut(s, StyleParam::GlowRadius).error().message(),
            "invalid parameter: style parameter GlowRadius is not a color");
  EXPECT_EQ(style_scalar_mut(none, StyleParam::BackgroundPadding).error().message(),
            "invalid parameter: clip has no background layer style");
  EXPECT_EQ(style_vec2_mut(none, StyleParam::ShadowOffset).error().message(),
            "invalid parameter: clip has no shadow layer style");

  struct Scalar {
    StyleParam param;
    Param<float>* field;
  };
  const Scalar scalars[] = {
      {StyleParam::ShadowBlur, &s.shadow->blur},
      {StyleParam::GlowRadius, &s.glow->radius},
      {StyleParam::GlowIntensity, &s.glow->intensity},
      {StyleParam::OutlineWidth, &s.outline->width},
      {StyleParam::BackgroundPadding, &s.background->padding},
      {StyleParam::BackgroundRadius, &s.background->radius},
  };
  for (const auto& c : scalars) EXPECT_EQ(style_scalar_mut(s, c.param).value(), c.field) << debug_name(c.param);
  EXPECT_EQ(style_color_mut(s, StyleParam::ShadowColor).value(), &s.shadow->rgba);
  EXPECT_EQ(style_color_mut(s, StyleParam::GlowColor).value(), &s.glow->rgba);
  EXPECT_EQ(style_color_mut(s, StyleParam::OutlineColor).value(), &s.outline->rgba);
  EXPECT_EQ(style_color_mut(s, StyleParam::BackgroundColor).value(), &s.background->rgba);
  EXPECT_EQ(style_vec2_mut(s, StyleParam::ShadowOffset).value(), &s.shadow->offset);
}

// Kind and range come before the block's presence; both setters agree.
TEST(LayerStyles, SettersCheckKindThenRangeThenBlock) {
  struct Case {
    bool blocks;
    StyleParam param;
    ParamValue value;
    std::string expected;
  };
  const Case cases[] = {
      {false, StyleParam::OutlineWidth, ParamValue::scalar(2.0F), "clip has no outline layer style"},
      {false, StyleParam::OutlineWidth, ParamValue::scalar(-2.0F), "style parameter OutlineWidth = -2 is out of range"},
      {true, StyleParam::ShadowColor, ParamValue::scalar(1.0F), "expected a color value"},
      {false, StyleParam::GlowIntensity, ParamValue::vec2({}), "expected a scalar value"},
      {true, StyleParam::GlowIntensity, ParamValue::scalar(4.5F),
       "style parameter GlowIntensity = 4.5 is out of range"},
      {true, StyleParam::BackgroundRadius, ParamValue::scalar(kNaN),
       "style parameter BackgroundRadius = NaN is out of range"},
      {true, StyleParam::ShadowOffset, ParamValue::scalar(1.0F), "expected a vec2 value"},
      {false, StyleParam::ShadowOffset, ParamValue::vec2({kInf, 0}),
       "style parameter ShadowOffset = [inf, 0] must be finite"},
      {false, StyleParam::ShadowOffset, ParamValue::vec2({1, 2}), "clip has no shadow layer style"},
      {false, StyleParam::BackgroundColor, ParamValue::color(kBlack), "clip has no background layer style"},
      {true, StyleParam::GlowIntensity, ParamValue::scalar(4.0F), ""},
      {true, StyleParam::ShadowBlur, ParamValue::scalar(-0.0F), ""},
      {true, StyleParam::ShadowOffset, ParamValue::vec2({-3, 7}), ""},
      {true, StyleParam::OutlineColor, ParamValue::color({1, 2, 3, 4}), ""},
  };
  for (const auto& c : cases) {
    for (bool keyframe : {false, true}) {
      LayerStyles s = c.blocks ? all_blocks() : LayerStyles{};
      const LayerStyles before = s;
      const auto r = keyframe ? set_style_param_keyframe(s, c.param, 9, c.value, Easing::ease_out())
                              : set_style_param_constant(s, c.param, c.value);
      const std::string where = fmt::format("{} {} keyframe={}", debug_name(c.param), c.value.debug(), keyframe);
      if (!c.expected.empty()) {
        EXPECT_EQ(error_of(r), "invalid parameter: " + c.expected) << where;
        EXPECT_EQ(s, before) << where;
        continue;
      }
      ASSERT_TRUE(r) << where << ": " << error_of(r);
      if (const float* v = c.value.as_scalar()) {
        const Param<float>& p = *style_scalar_mut(s, c.param).value();
        EXPECT_EQ(p.sample(9), *v) << where;
        EXPECT_EQ(p.is_constant(), !keyframe) << where;
      } else if (const Vec2* v2 = c.value.as_vec2()) {
        const Param<Vec2>& p = *style_vec2_mut(s, c.param).value();
        EXPECT_EQ(p.sample(9), *v2) << where;
        EXPECT_EQ(p.is_constant(), !keyframe) << where;
      } else {
        const Param<Rgba>& p = *style_color_mut(s, c.param).value();
        EXPECT_EQ(p.sample(9), *c.value.as_color()) << where;
        EXPECT_EQ(p.is_constant(), !keyframe) << where;
      }
    }
  }
}

TEST(LayerStyles, KeyframeEdits) {
  LayerStyles s = all_blocks();
  const Easing bad = Easing::bezier(0.5F, kNaN, 0.5F, 1.0F);
  const LayerStyles before = s;
  // The easing is refused before the value or the block is looked at.
  EXPECT_EQ(set_style_param_keyframe(s, StyleParam::GlowIntensity, 0, ParamValue::color({}), bad).error(),
            bad.validate().error());
  LayerStyles none;
  EXPECT_EQ(set_style_param_keyframe(none, StyleParam::OutlineWidth, 0, ParamValue::scalar(-1.0F), bad).error(),
            bad.validate().error());
  EXPECT_EQ(s, before);

  ASSERT_TRUE(set_style_param_keyframe(s, StyleParam::ShadowBlur, 30, ParamValue::scalar(3.0F), {}));
  ASSERT_TRUE(set_style_param_keyframe(s, StyleParam::ShadowBlur, 10, ParamValue::scalar(1.0F), {}));
  ASSERT_TRUE(set_style_param_keyframe(s, StyleParam::ShadowBlur, 30, ParamValue::scalar(5.0F), Easing::hold()));
  EXPECT_EQ(s.shadow->blur, (Param<float>::keyframed({{10, 1.0F, Easing::linear(), std::nullopt},
                                                      {30, 5.0F, Easing::hold(), std::nullopt}})));
  ASSERT_TRUE(set_style_param_constant(s, StyleParam::ShadowBlur, ParamValue::scalar(2.0F)));
  EXPECT_EQ(s.shadow->blur, k(2.0F));
}

TEST(LayerStyles, RemoveKeyframe) {
  LayerStyles none;
  EXPECT_EQ(error_of(remove_style_param_keyframe(none, StyleParam::GlowRadius, 12)),
            "invalid parameter: clip has no glow layer style");
  EXPECT_EQ(error_of(remove_style_param_keyframe(none, StyleParam::ShadowOffset, 12)),
            "invalid parameter: clip has no shadow layer style");
  EXPECT_EQ(error_of(remove_style_param_keyframe(none, StyleParam::BackgroundColor, 12)),
            "invalid parameter: clip has no background layer style");

  LayerStyles s = all_blocks();
  EXPECT_EQ(error_of(remove_style_param_keyframe(s, StyleParam::GlowRadius, 12)),
            "invalid parameter: no GlowRadius keyframe at tick 12");
  s.outline->rgba = keyed<Rgba>({{0, kBlack}, {12, Rgba{255, 255, 255, 255}}});
  s.shadow->offset = keyed<Vec2>({{-5, {1, 1}}});
  const LayerStyles before = s;
  EXPECT_EQ(error_of(remove_style_param_keyframe(s, StyleParam::OutlineColor, 6)),
            "invalid parameter: no OutlineColor keyframe at tick 6");
  EXPECT_EQ(s, before);
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::OutlineColor, 12));
  EXPECT_EQ(s.outline->rgba.keyframes().size(), 1U);
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::ShadowOffset, -5));
  EXPECT_EQ(s.shadow->offset, k(Vec2{1, 1}));
}

// The last keyframe removed leaves a constant of what was drawn there, so a
// keyframe past the range (an easing preset's overshoot) leaves one the styles
// still validate with.
TEST(LayerStyles, RemovingTheLastKeyframeKeepsTheConstantInRange) {
  LayerStyles s = all_blocks();
  s.glow->intensity = keyed<float>({{0, 0.0F}, {6, 4.4F}});
  s.background->padding = keyed<float>({{6, -0.8F}});
  s.shadow->blur = keyed<float>({{6, 3.0F}});
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::GlowIntensity, 0));
  EXPECT_EQ(s.glow->intensity.keyframes().size(), 1U);
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::GlowIntensity, 6));
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::BackgroundPadding, 6));
  ASSERT_TRUE(remove_style_param_keyframe(s, StyleParam::ShadowBlur, 6));
  EXPECT_EQ(s.glow->intensity, k(kMaxGlowIntensity));
  EXPECT_EQ(s.background->padding, k(0.0F));
  EXPECT_EQ(s.shadow->blur, k(3.0F));
  EXPECT_TRUE(s.validate());
}

TEST(LayerStyles, SamplersKeepValuesInTheirRanges) {
  LayerStyles s = all_blocks();
  s.shadow->blur = keyed<float>({{0, 10.0F}, {10, -1.0F}});
  s.glow->radius = keyed<float>({{0, 0.0F}, {10, -2.0F}});
  s.glow->intensity = keyed<float>({{0, 0.0F}, {10, 5.0F}});
  s.outline->width = keyed<float>({{0, 2.0F}, {10, -0.5F}});
  s.background->padding = keyed<float>({{0, 8.0F}, {10, -2.0F}});
  s.background->radius = keyed<float>({{0, 4.0F}, {10, -0.5F}});
  EXPECT_EQ(s.shadow->blur_at(10.0), 0.0F);
  EXPECT_EQ(s.glow->radius_at(10.0), 0.0F);
  EXPECT_EQ(s.glow->intensity_at(10.0), kMaxGlowIntensity);
  EXPECT_EQ(s.outline->width_at(10.0), 0.0F);
  EXPECT_EQ(s.background->padding_at(10.0), 0.0F);
  EXPECT_EQ(s.background->radius_at(10.0), 0.0F);
  // Inside the ranges the curve is followed.
  EXPECT_FLOAT_EQ(s.shadow->blur_at(5.0), 4.5F);
  EXPECT_FLOAT_EQ(s.glow->intensity_at(4.0), 2.0F);
  EXPECT_FLOAT_EQ(s.outline->width_at(2.0), 1.5F);
  EXPECT_FLOAT_EQ(s.background->padding_at(5.0), 3.0F);
  EXPECT_FLOAT_EQ(s.background->radius_at(0.0), 4.0F);
  EXPECT_EQ(s.glow->radius_at(0.0), 0.0F);
}

TEST(LayerStyles, ShiftIsAllOrNothing) {
  LayerStyles s = all_blocks();
  s.shadow->blur = keyed<float>({{40, 1.0F}});
  s.background->rgba = keyed<Rgba>({{std::numeric_limits<std::int64_t>::max() - 3, kBlack}});
  const LayerStyles before = s;
  EXPECT_EQ(error_of(s.shift_ticks(4)), "time arithmetic overflow");
  EXPECT_EQ(s, before);
  ASSERT_TRUE(s.shift_ticks(-30));
  EXPECT_EQ(s.shadow->blur, keyed<float>({{10, 1.0F}}));
  LayerStyles empty;
  EXPECT_TRUE(empty.shift_ticks(std::numeric_limits<std::int64_t>::max()));
}

TEST(LayerStyles, DebugForm) {
  LayerStyles s;
  EXPECT_EQ(s.debug(), "LayerStyles { shadow: None, glow: None, outline: None, background: None }");
  s.outline = LayerOutline{k(kBlack), k(2.0F)};
  EXPECT_EQ(s.debug(),
            "LayerStyles { shadow: None, glow: None, outline: Some(LayerOutline { rgba: Constant(Rgba { r: 0, g: 0, "
            "b: 0, a: 255 }), width: Constant(2) }), background: None }");
}

}  // namespace
}  // namespace velmora::models
