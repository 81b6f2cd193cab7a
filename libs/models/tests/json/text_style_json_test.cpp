#include "json/text_style_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;

using json_test::constant;
using json_test::expect_refusals;
using json_test::expect_round_trip;
using json_test::parse;
using json_test::pretty;
using json_test::write_fails;

Param<Rgba> color_param(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return Param<Rgba>::constant(Rgba{r, g, b, a});
}

// Every field away from its default, keyframes included.
TextStyle full_style() {
  TextStyle s;
  s.font = "DejaVu Sans \"Bold\" é";
  s.size = Param<float>::keyframed({Keyframe<float>{0, 40, Easing::hold(), std::nullopt},
                                    Keyframe<float>{12, 80.5F, Easing::bezier(0.25F, 0.1F, 0.25F, 1), std::nullopt}});
  s.bold = true;
  s.italic = true;
  s.underline = true;
  s.text_case = TextCase::Title;
  s.fill = Param<Rgba>::keyframed({Keyframe<Rgba>{-3, Rgba{1, 2, 3, 4}, Easing::linear(), std::nullopt}});
  s.letter_spacing = constant(-2.5F);
  s.line_spacing = constant(0.1F);
  s.align_h = TextAlignH::Right;
  s.align_v = TextAlignV::Bottom;
  s.wrap = false;
  s.stroke = TextStroke{color_param(0, 0, 0, 255), constant(3)};
  s.background = TextBackground{color_param(10, 20, 30, 128), constant(0.5F)};
  s.shadow = TextShadow{color_param(0, 0, 0, 200), constant(0.2F), constant(6)};
  s.effect_preset = "neon";
  return s;
}

TEST(TextStyleJson, StylesAndTreatmentsRoundTrip) {
  expect_round_trip(TextStyle{}, read_text_style, write_text_style);
  expect_round_trip(full_style(), read_text_style, write_text_style);
  TextStyle only_shadow;
  only_shadow.shadow = full_style().shadow;
  only_shadow.effect_preset = "";
  expect_round_trip(only_shadow, read_text_style, write_text_style);
  expect_round_trip(*full_style().stroke, read_text_stroke, write_text_stroke);
  expect_round_trip(*full_style().background, read_text_background, write_text_background);
  expect_round_trip(*full_style().shadow, read_text_shadow, write_text_shadow);
}

TEST(TextStyleJson, EnumerationsRoundTripByName) {
  for (TextCase c : {TextCase::Normal, TextCase::Upper, TextCase::Lower, TextCase::Title}) {
    expect_round_trip(c, read_text_case, write_text_case);
  }
  for (TextAlignH a : {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right}) {
    expect_round_trip(a, read_text_align_h, write_text_align_h);
  }
  for (TextAlignV a : {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom}) {
    expect_round_trip(a, read_text_align_v, write_text_align_v);
  }
  EXPECT_EQ(pretty(TextAlignH::Center, write_text_align_h), "\"Center\"");
  EXPECT_EQ(pretty(TextCase::Title, write_text_case), "\"Title\"");
  EXPECT_EQ(pretty(TextAlignV::Middle, write_text_align_v), "\"Middle\"");
}

TEST(TextStyleJson, DefaultStyleWritesFifteenMembers) {
  EXPECT_EQ(pretty(TextStyle{}, write_text_style),
            "{\n"
            "  \"font\": \"\",\n"
            "  \"size\": 90.0,\n"
            "  \"bold\": false,\n"
            "  \"italic\": false,\n"
            "  \"underline\": false,\n"
            "  \"case\": \"Normal\",\n"
            "  \"fill\": [\n    255,\n    255,\n    255,\n    255\n  ],\n"
            "  \"letter_spacing\": 0.0,\n"
            "  \"line_spacing\": 1.2,\n"
            "  \"align_h\": \"Center\",\n"
            "  \"align_v\": \"Middle\",\n"
            "  \"wrap\": true,\n"
            "  \"stroke\": null,\n"
            "  \"background\": null,\n"
            "  \"shadow\": null\n"
            "}");
}

TEST(TextStyleJson, TreatmentsWriteEveryMemberInOrder) {
  EXPECT_EQ(pretty(TextShadow{color_param(0, 0, 0, 255), constant(0.25F), constant(6)}, write_text_shadow),
            "{\n  \"rgba\": [\n    0,\n    0,\n    0,\n    255\n  ],\n  \"blur\": 0.25,\n  \"distance\": 6.0\n}");
  EXPECT_EQ(pretty(TextBackground{color_param(1, 2, 3, 4), constant(1)}, write_text_background),
            "{\n  \"rgba\": [\n    1,\n    2,\n    3,\n    4\n  ],\n  \"radius\": 1.0\n}");
  TextStyle s;
  s.effect_preset = "glow";
  const std::string text = pretty(s, write_text_style);
  EXPECT_TRUE(text.ends_with("  \"shadow\": null,\n  \"effect_preset\": \"glow\"\n}")) << text;
}

TEST(TextStyleJson, AbsentMembersTakeTheirDefaults) {
  for (std::string_view text : {"{}", "[]", R"({"Font": "x", "unknown": [1, 2]})",
                                R"({"stroke": null, "background": null, "shadow": null, "effect_preset": null})"}) {
    SCOPED_TRACE(text);
    auto s = read_text_style(parse(text));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(*s, TextStyle{}) << s->debug();
  }
  auto s = read_text_style(parse(R"({"wrap": false})"));
  ASSERT_TRUE(s.has_value());
  TextStyle expected;
  expected.wrap = false;
  EXPECT_EQ(*s, expected);

  s = read_text_style(parse(R"(["Serif", 40, true])"));
  ASSERT_TRUE(s.has_value());
  expected = TextStyle{};
  expected.font = "Serif";
  expected.size = constant(40);
  expected.bold = true;
  EXPECT_EQ(*s, expected);
}

TEST(TextStyleJson, ReadsAlternativeForms) {
  auto s = read_text_style(parse(
      R"({"align_h": {"Right": null}, "align_v": "Top", "case": {"Title": null}, "effect_preset": "no-such-preset",
          "stroke": [[0, 0, 0, 255], 2], "shadow": [[0, 0, 0, 255], 0.5, 3],
          "background": {"radius": 0.5, "rgba": [9, 9, 9, 9], "note": true}})"));
  ASSERT_TRUE(s.has_value()) << s.error().message();
  EXPECT_EQ(s->align_h, TextAlignH::Right);
  EXPECT_EQ(s->align_v, TextAlignV::Top);
  EXPECT_EQ(s->text_case, TextCase::Title);
  EXPECT_EQ(s->effect_preset, "no-such-preset");
  EXPECT_EQ(s->stroke, (TextStroke{color_param(0, 0, 0, 255), constant(2)}));
  EXPECT_EQ(s->shadow, (TextShadow{color_param(0, 0, 0, 255), constant(0.5F), constant(3)}));
  EXPECT_EQ(s->background, (TextBackground{color_param(9, 9, 9, 9), constant(0.5F)}));

  // The array form of all sixteen members.
  s = read_text_style(parse(R"(["", 90, false, false, false, "Normal", [255, 255, 255, 255], 0, 1.2,
                                "Center", "Middle", true, null, null, null, null])"));
  ASSERT_TRUE(s.has_value()) << s.error().message();
  EXPECT_EQ(*s, TextStyle{});
}

TEST(TextStyleJson, RefusesStylesWithTheirMessages) {
  expect_refusals(
      read_text_style,
      {
          {R"({"align_h": "center"})", "unknown variant `center`, expected one of `Left`, `Center`, `Right`"},
          {R"({"align_v": "middle"})", "unknown variant `middle`, expected one of `Top`, `Middle`, `Bottom`"},
          {R"({"case": "title"})", "unknown variant `title`, expected one of `Normal`, `Upper`, `Lower`, `Title`"},
          {R"({"align_h": {}})", "invalid value: map, expected map with a single key"},
          {R"({"align_h": {"Left": null, "Right": null}})", "invalid value: map, expected map with a single key"},
          {R"({"align_h": {"Left": 1}})", "invalid type: integer `1`, expected unit variant"},
          {R"({"align_v": 2})", "invalid type: integer `2`, expected string or map"},
          {R"({"case": null})", "invalid type: null, expected string or map"},
          {R"({"stroke": {"rgba": [0, 0, 0, 255]}})", "missing field `width`"},
          {R"({"shadow": {"rgba": [0, 0, 0, 255], "distance": 3}})", "missing field `blur`"},
          {R"({"shadow": {}})", "missing field `rgba`"},
          {R"({"background": {"rgba": [0, 0, 0, 255]}})", "missing field `radius`"},
          {R"({"stroke": [[0, 0, 0, 255]]})", "invalid length 1, expected struct TextStroke with 2 elements"},
          {R"({"background": []})", "invalid length 0, expected struct TextBackground with 2 elements"},
          {R"({"shadow": [[0, 0, 0, 255], 0.5]})", "invalid length 2, expected struct TextShadow with 3 elements"},
          {R"({"stroke": 5})", "invalid type: integer `5`, expected struct TextStroke"},
          {R"({"background": true})", "invalid type: boolean `true`, expected struct TextBackground"},
          {R"({"shadow": "soft"})", "invalid type: string \"soft\", expected struct TextShadow"},
          {R"({"effect_preset": 3})", "invalid type: integer `3`, expected a string"},
          {R"({"font": null})", "invalid type: null, expected a string"},
          {R"({"bold": 1})", "invalid type: integer `1`, expected a boolean"},
          {R"({"wrap": null})", "invalid type: null, expected a boolean"},
          {R"({"size": null})", "data did not match any variant of untagged enum Param"},
          {R"({"fill": [255, 255, 255, 256]})", "data did not match any variant of untagged enum Param"},
          {R"(5)", "invalid type: integer `5`, expected struct TextStyle"},
          {R"(["", 90, false, false, false, "Normal", [255, 255, 255, 255], 0, 1.2,
              "Center", "Middle", true, null, null, null, null, 0])",
           "invalid length 17, expected fewer elements in array"},
          // With several faults the smallest key is reported.
          {R"({"wrap": 0, "bold": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      });
}

TEST(TextStyleJson, ANonFiniteNumberFailsTheWrite) {
  TextStyle s;
  s.size = constant(std::nanf(""));
  EXPECT_TRUE(write_fails(pretty(s, write_text_style)));
  s = TextStyle{};
  s.shadow = TextShadow{color_param(0, 0, 0, 0), constant(0), constant(INFINITY)};
  EXPECT_TRUE(write_fails(pretty(s, write_text_style)));
}

}  // namespace
}  // namespace velmora::models
