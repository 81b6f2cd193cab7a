#include "velmora/models/text_style.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

const std::string kSizeMsg = "invalid parameter: text size must be in 0.00000011920929..=4096";
const std::string kLetterMsg =
    "invalid parameter: text letter spacing must be finite and within -4096..=4096 reference px";
const std::string kLineMsg = "invalid parameter: text line spacing must be in 0.00000011920929..=100";

TEST(TextStyle, DefaultStyle) {
  const TextStyle s;
  EXPECT_EQ(s.font, "");
  EXPECT_EQ(s.size, Param<float>::constant(90.0F));
  EXPECT_FALSE(s.bold || s.italic || s.underline);
  EXPECT_EQ(s.text_case, TextCase::Normal);
  EXPECT_EQ(s.fill, Param<Rgba>::constant(Rgba{255, 255, 255, 255}));
  EXPECT_EQ(s.letter_spacing, Param<float>::constant(0.0F));
  EXPECT_EQ(s.line_spacing, Param<float>::constant(1.2F));
  EXPECT_EQ(s.align_h, TextAlignH::Center);
  EXPECT_EQ(s.align_v, TextAlignV::Middle);
  EXPECT_TRUE(s.wrap);
  EXPECT_FALSE(s.stroke || s.background || s.shadow || s.effect_preset);
  EXPECT_TRUE(s.validate());
}

TEST(TextStyle, ValueRanges) {
  const float above_4096 = std::nextafter(4096.0F, kInf);
  struct Row {
    const char* what;
    void (*edit)(TextStyle&, float);
    float value;
    std::string expected;
  };
  const auto size = [](TextStyle& s, float v) { s.size = Param<float>::constant(v); };
  const auto letter = [](TextStyle& s, float v) { s.letter_spacing = Param<float>::constant(v); };
  const auto line = [](TextStyle& s, float v) { s.line_spacing = Param<float>::constant(v); };
  const auto stroke = [](TextStyle& s, float v) { s.stroke = TextStroke{{}, Param<float>::constant(v)}; };
  const auto radius = [](TextStyle& s, float v) { s.background = TextBackground{{}, Param<float>::constant(v)}; };
  const auto blur = [](TextStyle& s, float v) { s.shadow = TextShadow{{}, Param<float>::constant(v), {}}; };
  const auto dist = [](TextStyle& s, float v) { s.shadow = TextShadow{{}, {}, Param<float>::constant(v)}; };
  const std::string stroke_msg = "invalid parameter: text stroke width must be in 0..=512";
  const std::string radius_msg = "invalid parameter: text background radius must be in 0..=1";
  const std::string blur_msg = "invalid parameter: text shadow blur must be in 0..=1";
  const std::string dist_msg = "invalid parameter: text shadow distance must be in 0..=4096";
  const Row rows[] = {
      {"size eps", size, 1.1920929e-7F, "ok"},
      {"size 4096", size, 4096.0F, "ok"},
      {"size 0", size, 0.0F, kSizeMsg},
      {"size below eps", size, std::nextafter(1.1920929e-7F, 0.0F), kSizeMsg},
      {"size above 4096", size, above_4096, kSizeMsg},
      {"size NaN", size, kNaN, kSizeMsg},
      {"letter -4096", letter, -4096.0F, "ok"},
      {"letter 4096", letter, 4096.0F, "ok"},
      {"letter above", letter, above_4096, kLetterMsg},
      {"letter NaN", letter, kNaN, kLetterMsg},
      {"letter inf", letter, kInf, kLetterMsg},
      {"letter -inf", letter, -kInf, kLetterMsg},
      {"line 100", line, 100.0F, "ok"},
      {"line 0", line, 0.0F, kLineMsg},
      {"line 101", line, 101.0F, kLineMsg},
      {"stroke 0", stroke, 0.0F, "ok"},
      {"stroke 512", stroke, 512.0F, "ok"},
      {"stroke 512.5", stroke, 512.5F, stroke_msg},
      {"stroke -0.5", stroke, -0.5F, stroke_msg},
      {"radius 0", radius, 0.0F, "ok"},
      {"radius 1", radius, 1.0F, "ok"},
      {"radius 1.01", radius, 1.01F, radius_msg},
      {"blur 0", blur, 0.0F, "ok"},
      {"blur 1", blur, 1.0F, "ok"},
      {"blur inf", blur, kInf, blur_msg},
      {"distance 0", dist, 0.0F, "ok"},
      {"distance 4096", dist, 4096.0F, "ok"},
      {"distance -1", dist, -1.0F, dist_msg},
  };
  for (const Row& r : rows) {
    TextStyle s;
    r.edit(s, r.value);
    EXPECT_EQ(message_of(s.validate()), r.expected) << r.what;
  }
}

TEST(TextStyle, EveryKeyframeValueIsChecked) {
  TextStyle s;
  s.size = keyed({{0, 90.0F}, {10, 5000.0F}});
  EXPECT_EQ(message_of(s.validate()), kSizeMsg);
}

TEST(TextStyle, CheckOrder) {
  // All keyframe structures come before any value.
  TextStyle s;
  s.size = Param<float>::constant(0.0F);
  s.line_spacing = keyed({{5, 1.0F}, {5, 1.0F}});
  EXPECT_EQ(message_of(s.validate()), "invalid parameter: keyframes must be strictly sorted by tick");

  // Values: size, then letter spacing, then line spacing.
  s = TextStyle{};
  s.letter_spacing = Param<float>::constant(kNaN);
  s.line_spacing = Param<float>::constant(0.0F);
  EXPECT_EQ(message_of(s.validate()), kLetterMsg);
  s.size = Param<float>::constant(-1.0F);
  EXPECT_EQ(message_of(s.validate()), kSizeMsg);

  // The base values come before the treatments, stroke before background
  // before shadow, and a shadow's shapes before its values.
  s = TextStyle{};
  s.stroke = TextStroke{{}, Param<float>::constant(-1.0F)};
  s.background = TextBackground{{}, Param<float>::constant(2.0F)};
  EXPECT_EQ(message_of(s.validate()), "invalid parameter: text stroke width must be in 0..=512");
  s.stroke.reset();
  EXPECT_EQ(message_of(s.validate()), "invalid parameter: text background radius must be in 0..=1");
  s.background.reset();
  s.shadow = TextShadow{{}, Param<float>::constant(2.0F), Param<float>::keyframed({})};
  EXPECT_EQ(message_of(s.validate()), "invalid parameter: keyframed param with no keyframes");
  s.shadow->distance = Param<float>::constant(-1.0F);
  EXPECT_EQ(message_of(s.validate()), "invalid parameter: text shadow blur must be in 0..=1");

  // An invalid easing inside a keyframe list is the easing's own refusal.
  s = TextStyle{};
  std::vector<Keyframe<Rgba>> fills = {{0, Rgba{}, Easing::bezier(kNaN, 0, 1, 1), std::nullopt}};
  s.fill = Param<Rgba>::keyframed(fills);
  EXPECT_EQ(message_of(s.validate()), message_of(Easing::bezier(kNaN, 0, 1, 1).validate()));
}

TEST(TextStyle, RangeHelpers) {
  EXPECT_TRUE(validate_text_range("x", 1.0F, 1.0F, 1.0F));
  EXPECT_EQ(message_of(validate_text_range("text size", 0.0F, 1.1920929e-7F, 4096.0F)), kSizeMsg);
  EXPECT_EQ(message_of(validate_text_range("ratio", kNaN, -kInf, kInf)),
            "invalid parameter: ratio must be in -inf..=inf");
  EXPECT_EQ(message_of(validate_text_letter_spacing(-4096.5F)), kLetterMsg);
}

TEST(TextStyle, CopiesAreDeep) {
  TextStyle a;
  a.font = "DejaVu Sans";
  a.size = keyed({{0, 40.0F}, {12, 80.0F}});
  a.shadow = TextShadow{Param<Rgba>::constant({1, 2, 3, 4}), keyed({{0, 0.5F}}), Param<float>::constant(3.0F)};
  a.effect_preset = "glow";
  TextStyle b = a;
  b.font[0] = 'X';
  b.size.set_keyframe(12, 10.0F, Easing::hold());
  b.shadow->blur.set_keyframe(0, 0.25F, Easing::linear());
  *b.effect_preset = "neon";
  EXPECT_EQ(a.font, "DejaVu Sans");
  EXPECT_EQ(a.size, keyed({{0, 40.0F}, {12, 80.0F}}));
  EXPECT_EQ(a.shadow->blur, keyed({{0, 0.5F}}));
  EXPECT_EQ(*a.effect_preset, "glow");
  EXPECT_NE(a, b);
}

TEST(TextStyle, DebugRendering) {
  TextStyle s;
  s.font = "Mono \"X\"";
  s.text_case = TextCase::Title;
  s.stroke = TextStroke{Param<Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(8.0F)};
  s.effect_preset = "outline";
  EXPECT_EQ(s.debug(),
            "TextStyle { font: \"Mono \\\"X\\\"\", size: Constant(90), bold: false, italic: false, underline: false, "
            "case: Title, fill: Constant(Rgba { r: 255, g: 255, b: 255, a: 255 }), letter_spacing: Constant(0), "
            "line_spacing: Constant(1.2), align_h: Center, align_v: Middle, wrap: true, "
            "stroke: Some(TextStroke { rgba: Constant(Rgba { r: 0, g: 0, b: 0, a: 255 }), width: Constant(8) }), "
            "background: None, shadow: None, effect_preset: Some(\"outline\") }");
  EXPECT_EQ(debug_name(TextAlignV::Bottom), "Bottom");
  EXPECT_EQ(debug_name(TextAlignH::Left), "Left");
  EXPECT_EQ(debug_name(TextCase::Lower), "Lower");
}

}  // namespace
}  // namespace velmora::models
