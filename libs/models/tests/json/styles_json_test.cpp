#include "json/styles_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/param_json.hpp"
#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

using json_test::kMismatch;

std::string reread_styles(const char* text) { return json_test::reread(text, read_layer_styles, write_layer_styles); }

TEST(StylesJson, GlowOnlyLayout) {
  LayerStyles s;
  s.glow = LayerGlow{Param<Rgba>::constant({255, 255, 255, 255}), Param<float>::constant(8.0F),
                     Param<float>::constant(1.0F)};
  EXPECT_EQ(write_text(s, write_layer_styles, core::json::Layout::Pretty),
            "{\n"
            "  \"glow\": {\n"
            "    \"rgba\": [\n"
            "      255,\n"
            "      255,\n"
            "      255,\n"
            "      255\n"
            "    ],\n"
            "    \"radius\": 8.0,\n"
            "    \"intensity\": 1.0\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_text(LayerStyles{}, write_layer_styles, core::json::Layout::Pretty), "{}");
}

TEST(StylesJson, ReadForms) {
  const std::string kOutline = R"({"outline":{"rgba":[0,0,0,255],"width":2.0}})";
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {"[]", "{}"},
      {R"({"glow": null, "shadow": null, "outline": null, "background": null})", "{}"},
      {R"({"outline": {"rgba": [0, 0, 0, 255], "width": 2, "extra": [1]}})", kOutline},
      {R"([null, null, {"rgba": [0, 0, 0, 255], "width": 2}])", kOutline},
      {R"([null, null, [[0, 0, 0, 255], 2], null])", kOutline},
      {R"({"background": {"radius": 4, "padding": 8, "rgba": [1, 2, 3, 4]}})",
       R"({"background":{"rgba":[1,2,3,4],"padding":8.0,"radius":4.0}})"},
      {R"({"shadow": [[0, 0, 0, 128], [2, 3], 5]})",
       R"({"shadow":{"rgba":[0,0,0,128],"offset":[2.0,3.0],"blur":5.0}})"},
      {R"({"glow": {"rgba": [9, 9, 9, 9], "radius": 1, "intensity": {"kf": [[0, 1], [10, 2, "ease_in"]]}}})",
       R"({"glow":{"rgba":[9,9,9,9],"radius":1.0,"intensity":{"kf":[{"t":0,"v":1.0},{"t":10,"v":2.0,"e":"ease_in"}]}}})"},
      // Every block member is required, reported in member order.
      {R"({"shadow": {"rgba": [0, 0, 0, 255], "blur": 4}})", "missing field `offset`"},
      {R"({"shadow": {"offset": [1, 1]}})", "missing field `rgba`"},
      {R"({"glow": {"rgba": [0, 0, 0, 255], "radius": 1}})", "missing field `intensity`"},
      {R"({"background": {"rgba": [0, 0, 0, 255]}})", "missing field `padding`"},
      {R"([null, null, [[0, 0, 0, 255]]])", "invalid length 1, expected struct LayerOutline with 2 elements"},
      {R"([null, null, [[0, 0, 0, 255], 2, 3]])", "invalid length 3, expected fewer elements in array"},
      {R"([[[0, 0, 0, 255], [0, 0]]])", "invalid length 2, expected struct LayerShadow with 3 elements"},
      {"[null, null, null, null, null]", "invalid length 5, expected fewer elements in array"},
      {R"({"shadow": 5})", "invalid type: integer `5`, expected struct LayerShadow"},
      {R"({"background": "x"})", R"(invalid type: string "x", expected struct LayerBackground)"},
      {R"({"glow": false})", "invalid type: boolean `false`, expected struct LayerGlow"},
      {R"({"outline": {"rgba": [0, 0, 0, 256], "width": 1}})", kMismatch},
      // One broken block fails the whole record.
      {R"({"glow": {"rgba": [0, 0, 0, 0], "radius": 1, "intensity": 1}, "shadow": {}})", "missing field `rgba`"},
      {"null", "invalid type: null, expected struct LayerStyles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_styles(c.text), c.outcome);
  }
}

TEST(StylesJson, RoundTrip) {
  LayerStyles s;
  s.shadow =
      LayerShadow{Param<Rgba>::keyframed({{0, {0, 0, 0, 0}, {}, std::nullopt}, {9, {0, 0, 0, 200}, {}, std::nullopt}}),
                  Param<Vec2>::constant({4.0F, -4.0F}), Param<float>::constant(0.0F)};
  s.outline = LayerOutline{Param<Rgba>::constant({1, 2, 3, 4}), Param<float>::constant(2.5F)};
  s.background = LayerBackground{Param<Rgba>::constant({255, 0, 0, 255}), Param<float>::constant(12.0F),
                                 Param<float>::keyframed({})};
  json_test::expect_round_trip(s, read_layer_styles, write_layer_styles);
  s.glow = LayerGlow{Param<Rgba>::constant({0, 0, 0, 0}), Param<float>::constant(-0.0F), Param<float>::constant(4.0F)};
  json_test::expect_round_trip(s, read_layer_styles, write_layer_styles);
  json_test::expect_round_trip(LayerStyles{}, read_layer_styles, write_layer_styles);

  // Blocks are written whole, defaults included.
  EXPECT_EQ(write_text(*s.glow, write_layer_glow), R"({"rgba":[0,0,0,0],"radius":-0.0,"intensity":4.0})");
}

}  // namespace
}  // namespace velmora::models
