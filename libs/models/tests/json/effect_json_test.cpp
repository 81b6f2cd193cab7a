#include "json/effect_json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/param_json.hpp"
#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

using json_test::kMismatch;

std::string reread_effect(const char* text) {
  return json_test::reread(text, read_effect_instance, write_effect_instance);
}

TEST(EffectJson, Layout) {
  EffectInstance e = EffectInstance::make("gaussian_blur");
  EXPECT_EQ(write_text(e, write_effect_instance, core::json::Layout::Pretty),
            "{\n  \"effect_id\": \"gaussian_blur\"\n}");
  e.params.emplace("radius", Param<float>::constant(12.0F));
  EXPECT_EQ(write_text(e, write_effect_instance, core::json::Layout::Pretty),
            "{\n"
            "  \"effect_id\": \"gaussian_blur\",\n"
            "  \"params\": [\n"
            "    [\n"
            "      \"radius\",\n"
            "      12.0\n"
            "    ]\n"
            "  ]\n"
            "}");
}

TEST(EffectJson, ReadForms) {
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"effect_id": "gaussian_blur"})", R"({"effect_id":"gaussian_blur"})"},
      {R"({"effect_id": "x", "params": [], "color_params": [], "vec2_params": []})", R"({"effect_id":"x"})"},
      // Pairs come back sorted by the key's bytes; a repeated key keeps the later pair.
      {R"({"effect_id": "duotone", "color_params": [["shadow_color", [0, 0, 0, 255]], ["highlight_color", [255, 255, 255, 255]]]})",
       R"({"effect_id":"duotone","color_params":[["highlight_color",[255,255,255,255]],["shadow_color",[0,0,0,255]]]})"},
      {R"({"effect_id": "x", "params": [["b", 1], ["B", 2], ["ab", 3], ["a", 4], ["é", 5], ["b", 6]]})",
       R"({"effect_id":"x","params":[["B",2.0],["a",4.0],["ab",3.0],["b",6.0],["é",5.0]]})"},
      {R"({"effect_id": "x", "vec2_params": [["center", {"kf": [[0, [0, 0]], [5, [1, 1]]]}]]})",
       R"({"effect_id":"x","vec2_params":[["center",{"kf":[{"t":0,"v":[0.0,0.0]},{"t":5,"v":[1.0,1.0]}]}]]})"},
      // Keys are not compared with the catalogue, nor with the map's kind.
      {R"({"effect_id": "gaussian_blur", "color_params": [["radius", [1, 2, 3, 4]]]})",
       R"({"effect_id":"gaussian_blur","color_params":[["radius",[1,2,3,4]]]})"},
      {R"(["blur", [["radius", 3]]])", R"({"effect_id":"blur","params":[["radius",3.0]]})"},
      {R"(["blur", [], [], [], []])", "invalid length 5, expected fewer elements in array"},
      {R"({"params": []})", "missing field `effect_id`"},
      {R"({"effect_id": "x", "params": null})", "invalid type: null, expected a sequence"},
      {R"({"effect_id": "x", "params": {"radius": 1}})", "invalid type: map, expected a sequence"},
      {R"({"effect_id": "x", "params": [5]})", "invalid type: integer `5`, expected a tuple of size 2"},
      {R"({"effect_id": "x", "params": [[]]})", "invalid length 0, expected a tuple of size 2"},
      {R"({"effect_id": "x", "params": [["radius"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"effect_id": "x", "params": [["radius", 1, 2]]})", "invalid length 3, expected fewer elements in array"},
      {R"({"effect_id": "x", "params": [[1, 0.5]]})", "invalid type: integer `1`, expected a string"},
      {R"({"effect_id": "x", "params": [["radius", "x"]]})", kMismatch},
      {R"({"effect_id": "x", "color_params": [["c", [0, 0, 0]]]})", kMismatch},
      {R"({"effect_id": "x", "vec2_params": [["c", 1]]})", kMismatch},
      {"null", "invalid type: null, expected struct EffectInstance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_effect(c.text), c.outcome);
  }
}

TEST(EffectJson, RoundTrip) {
  EffectInstance e = EffectInstance::make("duotone");
  e.params.emplace("amount",
                   Param<float>::keyframed({{0, 0.0F, Easing::ease_in(), std::nullopt}, {10, 1.0F, {}, std::nullopt}}));
  e.params.emplace("Amount", Param<float>::constant(-0.0F));
  e.color_params.emplace("shadow_color", Param<Rgba>::constant({0, 0, 64, 255}));
  e.color_params.emplace("highlight_color", Param<Rgba>::keyframed({}));
  e.vec2_params.emplace("center", Param<Vec2>::constant({0.5F, 0.5F}));
  json_test::expect_round_trip(e, read_effect_instance, write_effect_instance);
  json_test::expect_round_trip(EffectInstance::make(""), read_effect_instance, write_effect_instance);
}

}  // namespace
}  // namespace velmora::models
