#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model_test_support.hpp"
#include "velmora/models/generator.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

ParamValue scalar(float v) { return ParamValue::scalar(v); }
ParamValue color_value(Rgba c) { return ParamValue::color(c); }

// ---------------------------------------------------------------- shapes

Generator stroked_star() {
  Generator::Shape s{.shape = Shape::star(5)};
  s.stroke = ShapeStroke{Param<Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(2.0F)};
  return s;
}

Generator plain_rectangle() { return Generator::Shape{.shape = Shape::rectangle()}; }

const Generator::Shape& shape_of(const Generator& g) { return as<Generator::Shape>(g); }

TEST(ShapeParams, RefusalsInCheckOrder) {
  const std::string not_shape = "invalid parameter: shape parameters apply only to shape generator clips";
  const std::string not_star = "invalid parameter: inner_ratio applies only to star shapes";
  const std::string no_stroke = "invalid parameter: shape has no stroke — set one via SetGenerator first";
  const std::string want_scalar = "invalid parameter: expected a scalar value";
  const std::string want_color = "invalid parameter: expected a color value";
  const std::string size = "invalid parameter: shape size must be positive and at most 8192 reference px";
  struct Row {
    Generator g;
    ShapeParam param;
    ParamValue value;
    std::string expected;
  };
  const Row rows[] = {
      {Generator::Text{}, ShapeParam::Width, scalar(10), not_shape},
      {Generator::Lottie{"a", 1, 1}, ShapeParam::Fill, color_value({}), not_shape},
      {plain_rectangle(), ShapeParam::InnerRatio, color_value({}), not_star},  // before the kind
      {plain_rectangle(), ShapeParam::StrokeColor, scalar(1), no_stroke},
      {plain_rectangle(), ShapeParam::StrokeWidth, color_value({}), no_stroke},
      {plain_rectangle(), ShapeParam::Fill, scalar(1), want_color},
      {plain_rectangle(), ShapeParam::Width, color_value({}), want_scalar},
      {plain_rectangle(), ShapeParam::Height, ParamValue::vec2({1, 1}), want_scalar},
      {plain_rectangle(), ShapeParam::CornerRadius, ParamValue::rect({}), want_scalar},
      {stroked_star(), ShapeParam::StrokeColor, scalar(1), want_color},
      {plain_rectangle(), ShapeParam::Width, scalar(0), size},
      {plain_rectangle(), ShapeParam::Height, scalar(kNaN), size},
      {plain_rectangle(), ShapeParam::Height, scalar(8192.5F), size},
      {plain_rectangle(), ShapeParam::CornerRadius, scalar(-1),
       "invalid parameter: corner radius must be in 0..=8192 reference px"},
      {stroked_star(), ShapeParam::InnerRatio, scalar(1.5F), "invalid parameter: star inner_ratio must be in 0..=1"},
      {stroked_star(), ShapeParam::StrokeWidth, scalar(512.5F),
       "invalid parameter: stroke width must be in 0..=512 reference px"},
      {stroked_star(), ShapeParam::StrokeWidth, scalar(512), "ok"},
      {stroked_star(), ShapeParam::InnerRatio, scalar(1), "ok"},
      {plain_rectangle(), ShapeParam::Width, scalar(8192), "ok"},
      {plain_rectangle(), ShapeParam::CornerRadius, scalar(8192), "ok"},
      {plain_rectangle(), ShapeParam::Fill, color_value({1, 2, 3, 4}), "ok"},
  };
  for (const Row& r : rows) {
    const std::string what = debug_name(r.param).data() + std::string(" = ") + r.value.debug() + " on " + r.g.debug();
    Generator constant = r.g;
    EXPECT_EQ(message_of(constant.set_shape_param_constant(r.param, r.value)), r.expected) << what;
    Generator keyed = r.g;
    EXPECT_EQ(message_of(keyed.set_shape_param_keyframe(r.param, 4, r.value, Easing::ease_in())), r.expected) << what;
    if (r.expected != "ok") {
      EXPECT_EQ(constant, r.g) << what;
      EXPECT_EQ(keyed, r.g) << what;
    }
  }
}

TEST(ShapeParams, SettersWriteTheAddressedField) {
  Generator g = stroked_star();
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::Width, scalar(300)));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::Height, scalar(200)));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::CornerRadius, scalar(12)));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::InnerRatio, scalar(0.25F)));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::Fill, color_value({10, 20, 30, 40})));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::StrokeColor, color_value({5, 6, 7, 8})));
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::StrokeWidth, scalar(9)));
  const auto& s = shape_of(g);
  EXPECT_EQ(s.width, Param<float>::constant(300));
  EXPECT_EQ(s.height, Param<float>::constant(200));
  EXPECT_EQ(s.corner_radius, Param<float>::constant(12));
  EXPECT_EQ(as<Shape::Star>(s.shape).inner_ratio, Param<float>::constant(0.25F));
  EXPECT_EQ(s.rgba, Param<Rgba>::constant({10, 20, 30, 40}));
  EXPECT_EQ(s.stroke->rgba, Param<Rgba>::constant({5, 6, 7, 8}));
  EXPECT_EQ(s.stroke->width, Param<float>::constant(9));
  EXPECT_TRUE(g.validate());
}

TEST(ShapeParams, KeyframesSetReplaceAndRemove) {
  Generator g = stroked_star();
  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::Width, 10, scalar(100), Easing::ease_out()));
  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::Width, 0, scalar(50), Easing::linear()));
  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::Width, 10, scalar(150), Easing::hold()));
  const auto& width = shape_of(g).width;
  EXPECT_EQ(width, Param<float>::keyframed(
                       {{0, 50.0F, Easing::linear(), std::nullopt}, {10, 150.0F, Easing::hold(), std::nullopt}}));

  // A constant drops the keyframes.
  ASSERT_TRUE(g.set_shape_param_constant(ShapeParam::Width, scalar(70)));
  EXPECT_EQ(shape_of(g).width, Param<float>::constant(70));

  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::StrokeColor, -5, color_value({1, 1, 1, 1}), Easing::linear()));
  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::StrokeColor, 5, color_value({2, 2, 2, 2}), Easing::linear()));
  ASSERT_TRUE(g.remove_shape_param_keyframe(ShapeParam::StrokeColor, -5));
  // Removing the last keyframe leaves its value as the constant.
  ASSERT_TRUE(g.remove_shape_param_keyframe(ShapeParam::StrokeColor, 5));
  EXPECT_EQ(shape_of(g).stroke->rgba, Param<Rgba>::constant({2, 2, 2, 2}));
}

TEST(ShapeParams, RemoveRefusals) {
  Generator g = stroked_star();
  ASSERT_TRUE(g.set_shape_param_keyframe(ShapeParam::InnerRatio, 3, scalar(0.5F), Easing::linear()));
  const Generator before = g;
  EXPECT_EQ(message_of(g.remove_shape_param_keyframe(ShapeParam::CornerRadius, 12)),
            "invalid parameter: no CornerRadius keyframe at tick 12");
  EXPECT_EQ(message_of(g.remove_shape_param_keyframe(ShapeParam::InnerRatio, 4)),
            "invalid parameter: no InnerRatio keyframe at tick 4");
  EXPECT_EQ(message_of(g.remove_shape_param_keyframe(ShapeParam::Fill, -7)),
            "invalid parameter: no Fill keyframe at tick -7");
  EXPECT_EQ(g, before);
  Generator rect = plain_rectangle();
  EXPECT_EQ(message_of(rect.remove_shape_param_keyframe(ShapeParam::StrokeWidth, 0)),
            "invalid parameter: shape has no stroke — set one via SetGenerator first");
  Generator text = Generator::Text{};
  EXPECT_EQ(message_of(text.remove_shape_param_keyframe(ShapeParam::Width, 0)),
            "invalid parameter: shape parameters apply only to shape generator clips");
}

TEST(ShapeParams, KeyframeSetterChecksEasingFirst) {
  const std::string easing = message_of(kBadEasing.validate());
  ASSERT_NE(easing, "ok");
  for (Generator g : {Generator(Generator::Text{}), plain_rectangle()}) {
    const Generator before = g;
    EXPECT_EQ(message_of(g.set_shape_param_keyframe(ShapeParam::InnerRatio, 0, color_value({}), kBadEasing)), easing);
    EXPECT_EQ(g, before);
  }
}

// ---------------------------------------------------------------- text

Generator text_with(bool stroke, bool shadow, bool background) {
  Generator::Text t{"hello", {}};
  if (stroke) t.style.stroke = TextStroke{Param<Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(2.0F)};
  if (shadow) {
    t.style.shadow =
        TextShadow{Param<Rgba>::constant({0, 0, 0, 128}), Param<float>::constant(0.1F), Param<float>::constant(4.0F)};
  }
  if (background)
    t.style.background = TextBackground{Param<Rgba>::constant({9, 9, 9, 9}), Param<float>::constant(0.5F)};
  return t;
}

const TextStyle& style_of(const Generator& g) { return as<Generator::Text>(g).style; }

TEST(TextParams, RulesAndRefusals) {
  const float eps = 1.1920929e-7F;
  const std::string size = "invalid parameter: text size must be in 0.00000011920929..=4096";
  const std::string want_scalar = "invalid parameter: expected a scalar value";
  const std::string want_color = "invalid parameter: expected a color value";
  const Generator bare = text_with(false, false, false);
  const Generator full = text_with(true, true, true);
  struct Row {
    const Generator& g;
    TextParam param;
    ParamValue value;
    std::string expected;
  };
  const Row rows[] = {
      {bare, TextParam::Size, scalar(0), size},
      {bare, TextParam::Size, scalar(eps), "ok"},
      {bare, TextParam::Size, scalar(std::nextafter(eps, 0.0F)), size},
      {bare, TextParam::Size, scalar(4096), "ok"},
      {bare, TextParam::Size, scalar(std::nextafter(4096.0F, kInf)), size},
      {bare, TextParam::Size, color_value({}), want_scalar},
      {bare, TextParam::Fill, scalar(1), want_color},
      {bare, TextParam::Fill, ParamValue::vec2({}), want_color},
      {bare, TextParam::LetterSpacing, scalar(-4096), "ok"},
      {bare, TextParam::LetterSpacing, scalar(-kInf),
       "invalid parameter: text letter spacing must be finite and within -4096..=4096 reference px"},
      {bare, TextParam::LineSpacing, scalar(100), "ok"},
      {bare, TextParam::LineSpacing, scalar(0),
       "invalid parameter: text line spacing must be in 0.00000011920929..=100"},
      {bare, TextParam::StrokeWidth, color_value({}),
       "invalid parameter: text has no stroke — set one via SetGenerator first"},
      {bare, TextParam::StrokeColor, scalar(1),
       "invalid parameter: text has no stroke — set one via SetGenerator first"},
      {bare, TextParam::ShadowBlur, scalar(0.5F),
       "invalid parameter: text has no shadow — set one via SetGenerator first"},
      {bare, TextParam::ShadowDistance, scalar(1),
       "invalid parameter: text has no shadow — set one via SetGenerator first"},
      {bare, TextParam::ShadowColor, color_value({}),
       "invalid parameter: text has no shadow — set one via SetGenerator first"},
      {bare, TextParam::BackgroundColor, color_value({}),
       "invalid parameter: text has no background — set one via SetGenerator first"},
      {bare, TextParam::BackgroundRadius, scalar(0),
       "invalid parameter: text has no background — set one via SetGenerator first"},
      {full, TextParam::StrokeWidth, scalar(512), "ok"},
      {full, TextParam::StrokeWidth, scalar(-0.5F), "invalid parameter: text stroke width must be in 0..=512"},
      {full, TextParam::StrokeColor, ParamValue::rect({}), want_color},
      {full, TextParam::ShadowBlur, scalar(1), "ok"},
      {full, TextParam::ShadowBlur, scalar(kNaN), "invalid parameter: text shadow blur must be in 0..=1"},
      {full, TextParam::ShadowDistance, scalar(4096), "ok"},
      {full, TextParam::ShadowDistance, scalar(4097), "invalid parameter: text shadow distance must be in 0..=4096"},
      {full, TextParam::ShadowColor, color_value({1, 2, 3, 4}), "ok"},
      {full, TextParam::BackgroundColor, scalar(0), want_color},
      {full, TextParam::BackgroundRadius, scalar(1), "ok"},
      {full, TextParam::BackgroundRadius, scalar(1.5F), "invalid parameter: text background radius must be in 0..=1"},
      {Generator::SolidColor{}, TextParam::Size, scalar(10),
       "invalid parameter: text parameters apply only to text generator clips"},
  };
  for (const Row& r : rows) {
    const std::string what = std::string(debug_name(r.param)) + " = " + r.value.debug();
    Generator constant = r.g;
    EXPECT_EQ(message_of(constant.set_text_param_constant(r.param, r.value)), r.expected) << what;
    Generator keyed = r.g;
    EXPECT_EQ(message_of(keyed.set_text_param_keyframe(r.param, -2, r.value, Easing::ease_in_out())), r.expected)
        << what;
    if (r.expected == "ok") {
      // A value a setter accepts never fails validation.
      EXPECT_TRUE(constant.validate()) << what;
      EXPECT_TRUE(keyed.validate()) << what;
    } else {
      EXPECT_EQ(constant, r.g) << what;
      EXPECT_EQ(keyed, r.g) << what;
    }
  }
}

TEST(TextParams, EveryAddressReachesItsField) {
  Generator g = text_with(true, true, true);
  const Rgba c{11, 22, 33, 44};
  ASSERT_TRUE(g.set_text_param_constant(TextParam::Size, scalar(48)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::Fill, color_value(c)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::LetterSpacing, scalar(-3)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::LineSpacing, scalar(2)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::StrokeWidth, scalar(6)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::StrokeColor, color_value(c)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::ShadowBlur, scalar(0.75F)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::ShadowDistance, scalar(20)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::ShadowColor, color_value(c)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::BackgroundColor, color_value(c)));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::BackgroundRadius, scalar(0.125F)));
  const TextStyle& s = style_of(g);
  EXPECT_EQ(s.size, Param<float>::constant(48));
  EXPECT_EQ(s.fill, Param<Rgba>::constant(c));
  EXPECT_EQ(s.letter_spacing, Param<float>::constant(-3));
  EXPECT_EQ(s.line_spacing, Param<float>::constant(2));
  EXPECT_EQ(s.stroke->width, Param<float>::constant(6));
  EXPECT_EQ(s.stroke->rgba, Param<Rgba>::constant(c));
  EXPECT_EQ(s.shadow->blur, Param<float>::constant(0.75F));
  EXPECT_EQ(s.shadow->distance, Param<float>::constant(20));
  EXPECT_EQ(s.shadow->rgba, Param<Rgba>::constant(c));
  EXPECT_EQ(s.background->rgba, Param<Rgba>::constant(c));
  EXPECT_EQ(s.background->radius, Param<float>::constant(0.125F));
  EXPECT_EQ(as<Generator::Text>(g).content, "hello");
}

TEST(TextParams, KeyframesAndRemoval) {
  Generator g = text_with(false, false, false);
  ASSERT_TRUE(g.set_text_param_keyframe(TextParam::Size, 30, scalar(120), Easing::linear()));
  ASSERT_TRUE(g.set_text_param_keyframe(TextParam::Size, 0, scalar(60), Easing::ease_in()));
  ASSERT_TRUE(g.set_text_param_keyframe(TextParam::Size, 30, scalar(90), Easing::hold()));
  EXPECT_EQ(style_of(g).size, Param<float>::keyframed({{0, 60.0F, Easing::ease_in(), std::nullopt},
                                                       {30, 90.0F, Easing::hold(), std::nullopt}}));
  ASSERT_TRUE(g.set_text_param_constant(TextParam::Size, scalar(72)));
  EXPECT_EQ(style_of(g).size, Param<float>::constant(72));

  const Generator before = g;
  EXPECT_EQ(message_of(g.remove_text_param_keyframe(TextParam::Fill, 0)),
            "invalid parameter: no Fill keyframe at tick 0");
  EXPECT_EQ(message_of(g.remove_text_param_keyframe(TextParam::Fill, -3)),
            "invalid parameter: no Fill keyframe at tick -3");
  EXPECT_EQ(message_of(g.remove_text_param_keyframe(TextParam::ShadowColor, 0)),
            "invalid parameter: text has no shadow — set one via SetGenerator first");
  EXPECT_EQ(g, before);

  ASSERT_TRUE(g.set_text_param_keyframe(TextParam::LetterSpacing, 8, scalar(5), Easing::linear()));
  EXPECT_EQ(message_of(g.remove_text_param_keyframe(TextParam::LetterSpacing, 9)),
            "invalid parameter: no LetterSpacing keyframe at tick 9");
  ASSERT_TRUE(g.remove_text_param_keyframe(TextParam::LetterSpacing, 8));
  EXPECT_EQ(style_of(g).letter_spacing, Param<float>::constant(5));
}

TEST(TextParams, EasingIsCheckedFirstOnlyByTheKeyframeSetter) {
  const std::string easing = message_of(kBadEasing.validate());
  const std::string not_text = "invalid parameter: text parameters apply only to text generator clips";
  Generator solid = Generator::SolidColor{{1, 2, 3, 4}};
  EXPECT_EQ(message_of(solid.set_text_param_keyframe(TextParam::Size, 0, scalar(10), kBadEasing)), easing);
  EXPECT_EQ(message_of(solid.set_text_param_constant(TextParam::Size, scalar(10))), not_text);
  EXPECT_EQ(message_of(solid.remove_text_param_keyframe(TextParam::Size, 0)), not_text);
  Generator text = text_with(false, false, false);
  EXPECT_EQ(message_of(text.set_text_param_keyframe(TextParam::StrokeWidth, 0, color_value({}), kBadEasing)), easing);
}

TEST(TextParams, SettersLeaveThePresetAlone) {
  Generator::Text t = as<Generator::Text>(text_with(true, false, false));
  t.style.effect_preset = "neon";
  Generator g = t;
  ASSERT_TRUE(g.set_text_param_constant(TextParam::StrokeWidth, scalar(1)));
  EXPECT_EQ(style_of(g).effect_preset, "neon");
}

// ---------------------------------------------------------------- presets

TEST(TextPresets, ResolveReplacesAllThreeTreatments) {
  Generator::Text t = as<Generator::Text>(text_with(false, true, true));
  t.style.effect_preset = "outline";
  t.style.size = Param<float>::constant(33);
  Generator g = t;
  ASSERT_TRUE(g.resolve_presets());
  const TextStyle& s = style_of(g);
  ASSERT_TRUE(s.stroke);
  EXPECT_EQ(s.stroke->rgba, Param<Rgba>::constant({0, 0, 0, 255}));
  EXPECT_EQ(s.stroke->width, Param<float>::constant(8));
  EXPECT_FALSE(s.shadow);
  EXPECT_FALSE(s.background);
  EXPECT_EQ(s.effect_preset, "outline");
  EXPECT_EQ(s.size, Param<float>::constant(33));
  EXPECT_EQ(as<Generator::Text>(g).content, "hello");

  // Edits to the treatments are undone by the next resolution.
  ASSERT_TRUE(g.set_text_param_constant(TextParam::StrokeWidth, scalar(1)));
  const Generator resolved_again = [&] {
    Generator copy = g;
    EXPECT_TRUE(copy.resolve_presets());
    return copy;
  }();
  EXPECT_EQ(style_of(resolved_again).stroke->width, Param<float>::constant(8));
}

TEST(TextPresets, ShadowPresetRemovesAKeyframedStroke) {
  Generator g = text_with(true, false, false);
  ASSERT_TRUE(g.set_text_param_keyframe(TextParam::StrokeWidth, 4, scalar(3), Easing::linear()));
  as<Generator::Text>(g).style.effect_preset = "shadow";
  ASSERT_TRUE(g.resolve_presets());
  EXPECT_FALSE(style_of(g).stroke);
  ASSERT_TRUE(style_of(g).shadow);
  EXPECT_EQ(style_of(g).shadow->distance, Param<float>::constant(8));
}

TEST(TextPresets, UnknownIdChangesNothing) {
  for (const char* id : {"Neon", "neon ", ""}) {
    Generator::Text t = as<Generator::Text>(text_with(true, true, false));
    t.style.effect_preset = id;
    Generator g = t;
    const Generator before = g;
    EXPECT_EQ(message_of(g.resolve_presets()), std::string("invalid parameter: unknown text effect '") + id + "'");
    EXPECT_EQ(g, before);
  }
}

TEST(TextPresets, NothingToResolve) {
  for (Generator g : {text_with(true, true, true), Generator(Generator::Shape{.shape = Shape::heart()}),
                      Generator(Generator::Sticker{"nope"})}) {
    const Generator before = g;
    EXPECT_TRUE(g.resolve_presets());
    EXPECT_EQ(g, before);
  }
}

}  // namespace
}  // namespace velmora::models
