#include "json/generator_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;

using json_test::constant;
using json_test::parse;
using json_test::write_fails;

// Pretty text, or "write failed: " and the writer's message.
std::string pretty_generator(const Generator& g) {
  return json_test::write_text(g, write_generator, json::Layout::Pretty);
}

Generator read(std::string_view text) {
  auto g = read_generator(parse(text));
  EXPECT_TRUE(g.has_value()) << text << ": " << (g ? "" : g.error().message());
  return g ? std::move(*g) : Generator();
}

Generator::Shape full_shape() {
  Generator::Shape s;
  s.shape = Shape::star(6, constant(0.4F));
  s.rgba = Param<Rgba>::keyframed({Keyframe<Rgba>{0, Rgba{255, 0, 0, 255}, Easing::ease_in(), std::nullopt},
                                   Keyframe<Rgba>{10, Rgba{0, 0, 255, 128}, Easing::linear(), std::nullopt}});
  s.width = constant(100.25F);
  s.height = constant(8192);
  s.corner_radius = Param<float>::keyframed({Keyframe<float>{0, 0, Easing::linear(), std::nullopt}});
  s.stroke = ShapeStroke{Param<Rgba>::constant(Rgba{0, 0, 0, 255}), constant(2)};
  return s;
}

TEST(GeneratorJson, EveryVariantRoundTrips) {
  Generator::Text styled{"Hello\n\"world\" ✓", TextStyle{}};
  styled.style.bold = true;
  styled.style.stroke = TextStroke{Param<Rgba>::constant(Rgba{0, 0, 0, 255}), constant(3)};
  styled.style.effect_preset = "retro";
  Generator::Shape with_radius;
  with_radius.shape = Shape::path({{{{0, 0}, {0, 0}, {1, 1}}, {{50, 50}, {40, 50}, {50, 50}}}, true});
  with_radius.corner_radius = constant(12);
  const std::vector<Generator> generators{
      Generator::Text{},
      styled,
      Generator::SolidColor{Rgba{12, 34, 56, 78}},
      Generator::Shape{},
      full_shape(),
      with_radius,
      Generator::Sticker{},
      Generator::Sticker{"heart_pop"},
      Generator::Lottie{"anim/a.json", 512, 4294967295U},
      Generator::Effect{},
      Generator::Filter{},
      Generator::Adjustment{},
  };
  for (const Generator& g : generators) {
    SCOPED_TRACE(g.debug());
    json_test::expect_round_trip(g, read_generator, write_generator);
  }
}

TEST(GeneratorJson, WritesThePrettyLayout) {
  EXPECT_EQ(pretty_generator(Generator::Effect{}), "\"Effect\"");
  EXPECT_EQ(pretty_generator(Generator::Filter{}), "\"Filter\"");
  EXPECT_EQ(pretty_generator(Generator::Adjustment{}), "\"Adjustment\"");
  EXPECT_EQ(pretty_generator(Generator::Sticker{}), "{\n  \"Sticker\": {\n    \"asset\": \"\"\n  }\n}");
  EXPECT_EQ(pretty_generator(Generator::SolidColor{Rgba{1, 2, 3, 4}}),
            "{\n  \"SolidColor\": {\n    \"rgba\": [\n      1,\n      2,\n      3,\n      4\n    ]\n  }\n}");
  EXPECT_EQ(pretty_generator(Generator::Lottie{"a.json", 512, 256}),
            "{\n  \"Lottie\": {\n    \"path\": \"a.json\",\n    \"width\": 512,\n    \"height\": 256\n  }\n}");
  // A constant zero radius (negative zero too) and an absent stroke are left out.
  Generator::Shape s;
  s.corner_radius = constant(-0.0F);
  EXPECT_EQ(pretty_generator(s),
            "{\n"
            "  \"Shape\": {\n"
            "    \"shape\": \"Rectangle\",\n"
            "    \"rgba\": [\n      255,\n      255,\n      255,\n      255\n    ],\n"
            "    \"width\": 960.0,\n"
            "    \"height\": 540.0\n"
            "  }\n"
            "}");
  const std::string text = pretty_generator(Generator::Text{"Hi", TextStyle{}});
  EXPECT_TRUE(text.starts_with("{\n  \"Text\": {\n    \"content\": \"Hi\",\n    \"style\": {\n      \"font\": \"\",\n"))
      << text;
  EXPECT_TRUE(text.ends_with("      \"shadow\": null\n    }\n  }\n}")) << text;
}

TEST(GeneratorJson, WritesAKeyframedRadiusAndAStroke) {
  const std::string text = pretty_generator(full_shape());
  EXPECT_NE(text.find("\"corner_radius\": {\n      \"kf\": ["), std::string::npos) << text;
  EXPECT_NE(text.find("\"stroke\": {\n      \"rgba\": ["), std::string::npos) << text;
}

TEST(GeneratorJson, ReadsAcceptedFormsWithDefaults) {
  const struct {
    std::string_view text;
    Generator expected;
  } cases[] = {
      {R"("Effect")", Generator::Effect{}},
      {R"({"Effect": null})", Generator::Effect{}},
      {R"("Filter")", Generator::Filter{}},
      {R"({"Filter": null})", Generator::Filter{}},
      {R"("Adjustment")", Generator::Adjustment{}},
      {R"({"Adjustment": null})", Generator::Adjustment{}},
      {R"("Sticker")", Generator::Sticker{}},
      {R"({"Sticker": {}})", Generator::Sticker{}},
      {R"({"Sticker": {"asset": "no-such-sticker", "x": 1}})", Generator::Sticker{"no-such-sticker"}},
      {R"({"Text": {"content": "Hi"}})", Generator::Text{"Hi", TextStyle{}}},
      {R"({"Text": {"content": "", "style": {}, "extra": [1]}})", Generator::Text{}},
      {R"({"SolidColor": {"rgba": [0, 0, 0, 255]}})", Generator::SolidColor{Rgba{0, 0, 0, 255}}},
      {R"({"Shape": {"shape": "Rectangle"}})", Generator::Shape{}},
      {R"({"Shape": {"shape": "Rectangle", "stroke": null, "note": "x"}})", Generator::Shape{}},
      {R"({"Lottie": {"path": "", "width": 0, "height": 4294967295}})", Generator::Lottie{"", 0, 4294967295U}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read(c.text), c.expected);
  }
  Generator::Shape expected;
  expected.shape = Shape::polygon(5);
  expected.rgba = Param<Rgba>::constant(Rgba{1, 2, 3, 4});
  expected.width = constant(10);
  expected.height = constant(20);
  expected.corner_radius = constant(3);
  expected.stroke = ShapeStroke{Param<Rgba>::constant(Rgba{0, 0, 0, 255}), constant(4)};
  EXPECT_EQ(read(R"({"Shape": {"stroke": [[0, 0, 0, 255], 4], "corner_radius": 3, "height": 20, "width": 10,
                               "rgba": [1, 2, 3, 4], "shape": {"Polygon": {"sides": 5}}}})"),
            Generator(expected));
}

TEST(GeneratorJson, ShortFormsWriteBackInTheWrittenForm) {
  EXPECT_EQ(pretty_generator(read(R"({"Effect": null})")), "\"Effect\"");
  EXPECT_EQ(pretty_generator(read(R"("Sticker")")), "{\n  \"Sticker\": {\n    \"asset\": \"\"\n  }\n}");
}

// Reading checks the form only; the model's limits are the validator's.
TEST(GeneratorJson, ValuesOutsideTheModelReadAndAreLeftToValidate) {
  const struct {
    std::string_view text;
    std::string_view refusal;
  } cases[] = {
      {R"({"Shape": {"shape": {"Polygon": {"sides": 0}}}})", "invalid parameter: polygon sides must be in 3..=20"},
      {R"({"Lottie": {"path": "a.json", "width": 4294967295, "height": 4294967295}})",
       "invalid parameter: lottie intrinsic size must be at most 8192 reference px"},
      {R"({"Lottie": {"path": "a.json", "width": 0, "height": 10}})",
       "invalid parameter: lottie intrinsic size must be non-zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Generator g = read(c.text);
    auto ok = g.validate();
    ASSERT_FALSE(ok.has_value());
    EXPECT_EQ(ok.error().message(), c.refusal);
  }
}

TEST(GeneratorJson, RefusesWithItsMessages) {
  constexpr std::string_view kVariants =
      "expected one of `Text`, `SolidColor`, `Shape`, `Sticker`, `Lottie`, `Effect`, `Filter`, `Adjustment`";
  const auto unknown = [&](std::string_view name) { return fmt::format("unknown variant `{}`, {}", name, kVariants); };
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {R"("Text")", unknown("Text")},
      {R"("SolidColor")", unknown("SolidColor")},
      {R"("Shape")", unknown("Shape")},
      {R"("Lottie")", unknown("Lottie")},
      {R"("effect")", unknown("effect")},
      {R"({"Video": null})", unknown("Video")},
      {R"({})", "invalid type: map, expected enum"},
      {R"({"Effect": {}})", "invalid type: map, expected unit"},
      {R"({"Filter": 0})", "invalid type: integer `0`, expected unit"},
      {R"({"Adjustment": "x"})", "invalid type: string \"x\", expected unit"},
      {R"({"Text": {"content": "Hi", "style": {}}, "Effect": null})",
       "invalid length 2, expected fewer elements in map"},
      {R"({"Shape": {"shape": "Heart"}, "Text": {"content": "a"}})",
       "invalid length 2, expected fewer elements in map"},
      // The first member in key order is read before the count is looked at.
      {R"({"Shape": {}, "Text": {"content": "a"}})", "missing field `shape`"},
      {R"({"Text": null})", "invalid type: null, expected struct variant Tagged::Text"},
      {R"({"Text": ["Hi"]})", "invalid type: sequence, expected struct variant Tagged::Text"},
      {R"({"SolidColor": [[0, 0, 0, 0]]})", "invalid type: sequence, expected struct variant Tagged::SolidColor"},
      {R"({"Shape": "Rectangle"})", "invalid type: string \"Rectangle\", expected struct variant Tagged::Shape"},
      {R"({"Sticker": null})", "invalid type: null, expected struct variant Tagged::Sticker"},
      {R"({"Lottie": 1})", "invalid type: integer `1`, expected struct variant Tagged::Lottie"},
      {R"({"Text": {}})", "missing field `content`"},
      {R"({"Text": {"content": 5}})", "invalid type: integer `5`, expected a string"},
      {R"({"Text": {"content": "a", "style": {"align_h": "center"}}})",
       "unknown variant `center`, expected one of `Left`, `Center`, `Right`"},
      {R"({"SolidColor": {}})", "missing field `rgba`"},
      {R"({"SolidColor": {"rgba": [0, 0, 0]}})", "invalid length 3, expected an array of length 4"},
      {R"({"SolidColor": {"rgba": [0, 0, 0, 256]}})", "invalid value: integer `256`, expected u8"},
      {R"({"SolidColor": {"rgba": {"kf": []}}})", "invalid type: map, expected an array of length 4"},
      {R"({"Shape": {}})", "missing field `shape`"},
      {R"({"Shape": {"shape": "Rectangle", "width": "wide"}})",
       "data did not match any variant of untagged enum Param"},
      {R"({"Shape": {"shape": "Rectangle", "stroke": {"rgba": [0, 0, 0, 255]}}})", "missing field `width`"},
      {R"({"Sticker": {"asset": null}})", "invalid type: null, expected a string"},
      {R"({"Lottie": {}})", "missing field `path`"},
      {R"({"Lottie": {"path": "a.json"}})", "missing field `width`"},
      {R"({"Lottie": {"path": "a.json", "width": 512}})", "missing field `height`"},
      {R"({"Lottie": {"path": "a.json", "width": -1, "height": 1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"Lottie": {"path": "a.json", "width": 4294967296, "height": 1}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"Lottie": {"path": "a.json", "width": 512.0, "height": 1}})",
       "invalid type: floating point `512.0`, expected u32"},
      {R"(null)", "invalid type: null, expected a Generator variant (bare string or single-key map)"},
      {R"(true)", "invalid type: boolean `true`, expected a Generator variant (bare string or single-key map)"},
      {R"(3)", "invalid type: integer `3`, expected a Generator variant (bare string or single-key map)"},
      {R"(["Effect"])", "invalid type: sequence, expected a Generator variant (bare string or single-key map)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_generator(parse(c.text));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(GeneratorJson, ANonFiniteNumberFailsTheWrite) {
  Generator::Shape s;
  s.width = constant(INFINITY);
  EXPECT_TRUE(write_fails(pretty_generator(s)));
  Generator::Text t;
  t.style.letter_spacing = constant(std::nanf(""));
  EXPECT_TRUE(write_fails(pretty_generator(t)));
}

}  // namespace
}  // namespace velmora::models
