#include "json/transform_json.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/param_json.hpp"
#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

using json_test::parse;
using json_test::write_text;

using json_test::kMismatch;

std::string reread_transform(const char* text) { return json_test::reread(text, read_transform, write_transform); }

TEST(TransformJson, IdentityLayout) {
  const AnimatedTransform identity;
  EXPECT_EQ(write_text(identity, write_transform, core::json::Layout::Pretty),
            "{\n"
            "  \"position\": [\n"
            "    0.0,\n"
            "    0.0\n"
            "  ],\n"
            "  \"scale\": 1.0,\n"
            "  \"rotation\": 0.0,\n"
            "  \"opacity\": 1.0\n"
            "}");
  auto back = read_transform(parse("{}"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, identity);
}

TEST(TransformJson, ReadForms) {
  const std::string kIdentityRest = R"("scale":1.0,"rotation":0.0,"opacity":1.0})";
  struct Case {
    const char* text;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"opacity": 0.5, "unknown": {"deep": [1]}})",
       R"({"position":[0.0,0.0],"scale":1.0,"rotation":0.0,"opacity":0.5})"},
      {R"({"anchor_point": [0.5, 0.5]})", R"({"position":[0.0,0.0],)" + kIdentityRest},
      {R"({"anchor_point": [0, 1], "scale": [1, 2], "rotation": -90})",
       R"({"position":[0.0,0.0],"anchor_point":[0.0,1.0],"scale":[1.0,2.0],"rotation":-90.0,"opacity":1.0})"},
      {R"({"position": {"kf": [[0, [0, 0]], [10, [0.5, 0], "ease_in", [[0, -0.2]]]]}})",
       R"({"position":{"kf":[{"t":0,"v":[0.0,0.0]},{"t":10,"v":[0.5,0.0],"e":"ease_in","s":{"o":[0.0,-0.2]}}]},)" +
           kIdentityRest},
      {"[[1, 2]]", R"({"position":[1.0,2.0],)" + kIdentityRest},
      {"[]", R"({"position":[0.0,0.0],)" + kIdentityRest},
      {R"([[0, 0], [0.5, 0.5], 1, 0, 1])", R"({"position":[0.0,0.0],)" + kIdentityRest},
      {R"([[0, 0], [0.5, 0.5], 1, 0, 1, 5])", "invalid length 6, expected fewer elements in array"},
      {R"({"opacity": null})", kMismatch},
      {R"({"scale": {"x": 1, "y": 2}})", kMismatch},
      {R"({"position": [1]})", kMismatch},
      {"null", "invalid type: null, expected struct AnimatedTransform"},
      {R"("identity")", R"(invalid type: string "identity", expected struct AnimatedTransform)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reread_transform(c.text), c.outcome);
  }
}

TEST(TransformJson, AnchorPointLeftOutOnlyAsTheDefaultConstant) {
  struct Case {
    Param<Vec2> anchor;
    bool written;
  };
  const Case cases[] = {
      {Param<Vec2>::constant({0.5F, 0.5F}), false},
      {Param<Vec2>::constant({0.5F, 0.25F}), true},
      // Keyframed is always written, even at the default value throughout.
      {Param<Vec2>::keyframed({{0, {0.5F, 0.5F}, Easing::linear(), std::nullopt}}), true},
  };
  for (const Case& c : cases) {
    AnimatedTransform t;
    t.anchor_point = c.anchor;
    const std::string text = write_text(t, write_transform);
    EXPECT_EQ(text.find("anchor_point") != std::string::npos, c.written) << text;
    json_test::expect_round_trip(t, read_transform, write_transform);
  }
  // A component that is no number never equals 0.5, so it is written, and
  // the writer refuses it.
  AnimatedTransform t;
  t.anchor_point = Param<Vec2>::constant({std::numeric_limits<float>::quiet_NaN(), 0.5F});
  EXPECT_EQ(write_text(t, write_transform),
            "write failed: cannot write the non-finite number NaN as JSON (at $.anchor_point[0])");
}

TEST(TransformJson, RoundTrip) {
  AnimatedTransform t;
  t.position = Param<Vec2>::keyframed({{-4, {0.1F, -0.2F}, Easing::ease_in_out(), SpatialTangents{{1, 0}, {0, 1}}},
                                       {20, {0.3F, 0.4F}, Easing::linear(), std::nullopt}});
  t.scale = Param<Scale2>::constant({1.5F, 0.5F});
  t.rotation = Param<float>::keyframed({{0, 0.0F, Easing::hold(), std::nullopt}, {5, 720.0F, {}, std::nullopt}});
  t.opacity = Param<float>::constant(0.25F);
  json_test::expect_round_trip(t, read_transform, write_transform);
  json_test::expect_round_trip(AnimatedTransform{}, read_transform, write_transform);
}

}  // namespace
}  // namespace velmora::models
