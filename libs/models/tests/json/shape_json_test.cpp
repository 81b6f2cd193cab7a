#include "json/shape_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/param_json_test_support.hpp"

namespace velmora::models {
namespace {

namespace json = core::json;

using json_test::expect_refusals;
using json_test::expect_round_trip;
using json_test::parse;
using json_test::pretty;
using json_test::write_fails;

Param<float> ramp(float from, float to) {
  return Param<float>::keyframed({Keyframe<float>{0, from, Easing::linear(), std::nullopt},
                                  Keyframe<float>{30, to, Easing::ease_out(), std::nullopt}});
}

ShapePathPoint point(float x, float y) { return {{x, y}, {x - 5.0F, y}, {x + 5.5F, y - 0.25F}}; }

ShapeStroke stroke() { return {Param<Rgba>::constant(Rgba{0, 0, 0, 255}), Param<float>::constant(4.0F)}; }

TEST(ShapeJson, EveryShapeRoundTrips) {
  const std::vector<Shape> shapes{
      Shape::rectangle(),
      Shape::ellipse(),
      Shape::polygon(6),
      Shape::polygon(0),
      Shape::star(5),
      Shape::star(std::numeric_limits<std::uint32_t>::max(), ramp(0.3F, 0.6F)),
      Shape::line(),
      Shape::arrow(),
      Shape::heart(),
      Shape::path({{point(0, 0), point(100.5F, -20), point(-8192, 8192)}, true}),
      Shape::path({{}, false}),
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.debug());
    expect_round_trip(s, read_shape, write_shape);
  }
}

TEST(ShapeJson, PathPointAndStrokeRoundTrip) {
  expect_round_trip(point(1.5F, -2), read_shape_path_point, write_shape_path_point);
  expect_round_trip(stroke(), read_shape_stroke, write_shape_stroke);
  expect_round_trip(ShapeStroke{Param<Rgba>::constant(Rgba{1, 2, 3, 4}), ramp(0, 12)}, read_shape_stroke,
                    write_shape_stroke);
}

TEST(ShapeJson, WritesThePrettyLayout) {
  EXPECT_EQ(pretty(Shape::heart(), write_shape), "\"Heart\"");
  EXPECT_EQ(pretty(Shape::polygon(6), write_shape), "{\n  \"Polygon\": {\n    \"sides\": 6\n  }\n}");
  // inner_ratio is written also at its default.
  EXPECT_EQ(pretty(Shape::star(5), write_shape),
            "{\n  \"Star\": {\n    \"points\": 5,\n    \"inner_ratio\": 0.5\n  }\n}");
  EXPECT_EQ(pretty(Shape::path({{{{1, 2}, {1, 2}, {3.5F, 2}}}, true}), write_shape),
            "{\n"
            "  \"Path\": {\n"
            "    \"points\": [\n"
            "      {\n"
            "        \"anchor\": [\n          1.0,\n          2.0\n        ],\n"
            "        \"handle_in\": [\n          1.0,\n          2.0\n        ],\n"
            "        \"handle_out\": [\n          3.5,\n          2.0\n        ]\n"
            "      }\n"
            "    ],\n"
            "    \"closed\": true\n"
            "  }\n"
            "}");
  EXPECT_EQ(pretty(ShapePath{}, write_shape_path), "{\n  \"points\": [],\n  \"closed\": false\n}");
  EXPECT_EQ(pretty(stroke(), write_shape_stroke),
            "{\n  \"rgba\": [\n    0,\n    0,\n    0,\n    255\n  ],\n  \"width\": 4.0\n}");
}

TEST(ShapeJson, ReadsEveryAcceptedForm) {
  const ShapePathPoint straight{{0, 0}, {0, 0}, {10, 0}};
  const struct {
    std::string_view text;
    Shape expected;
  } cases[] = {
      {R"("Heart")", Shape::heart()},
      {R"({"Heart": null})", Shape::heart()},
      {R"({"Rectangle": null})", Shape::rectangle()},
      {R"("Ellipse")", Shape::ellipse()},
      {R"("Line")", Shape::line()},
      {R"({"Arrow": null})", Shape::arrow()},
      {R"({"Polygon": {"sides": 6}})", Shape::polygon(6)},
      {R"({"Polygon": {"sides": 6, "note": 1}})", Shape::polygon(6)},
      // Limits are the validator's: any u32 reads.
      {R"({"Polygon": {"sides": 0}})", Shape::polygon(0)},
      {R"({"Polygon": {"sides": 4294967295}})", Shape::polygon(4294967295U)},
      {R"({"Star": {"points": 5}})", Shape::star(5)},
      {R"({"Star": {"inner_ratio": 0.25, "points": 7, "x": [1]}})", Shape::star(7, Param<float>::constant(0.25F))},
      {R"({"Star": {"points": 5, "inner_ratio": {"kf": [{"t": 0, "v": 0.3}, {"t": 30, "v": 0.6, "e": "ease_out"}]}}})",
       Shape::star(5, ramp(0.3F, 0.6F))},
      {R"({"Path": {"points": [], "closed": false}})", Shape::path({})},
      {R"({"Path": [[], true]})", Shape::path({{}, true})},
      {R"({"Path": {"closed": false, "points": [[[0, 0], [0, 0], [10, 0]]], "extra": null}})",
       Shape::path({{straight}, false})},
      {R"({"Path": [[{"anchor": [0, 0], "handle_in": [0.0, 0], "handle_out": [10, 0], "x": 1}], false]})",
       Shape::path({{straight}, false})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto s = read_shape(parse(c.text));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(*s, c.expected) << s->debug();
  }
}

TEST(ShapeJson, StrokeReadsFromObjectOrArray) {
  const ShapeStroke expected{Param<Rgba>::constant(Rgba{255, 255, 255, 255}), Param<float>::constant(4.0F)};
  for (std::string_view text : {R"([[255, 255, 255, 255], 4])", R"({"width": 4, "rgba": [255, 255, 255, 255]})"}) {
    auto s = read_shape_stroke(parse(text));
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(*s, expected);
  }
}

TEST(ShapeJson, RefusesShapesWithTheirMessages) {
  expect_refusals(
      read_shape,
      {
          {R"("heart")",
           "unknown variant `heart`, expected one of `Rectangle`, `Ellipse`, `Polygon`, `Star`, `Line`, `Arrow`, "
           "`Heart`, `Path`"},
          {R"({"Circle": null})",
           "unknown variant `Circle`, expected one of `Rectangle`, `Ellipse`, `Polygon`, `Star`, `Line`, `Arrow`, "
           "`Heart`, `Path`"},
          {R"({"Heart": {}})", "invalid type: map, expected unit variant"},
          {R"({"Heart": 0})", "invalid type: integer `0`, expected unit variant"},
          {R"({"Rectangle": null, "Ellipse": null})", "invalid value: map, expected map with a single key"},
          {R"({})", "invalid value: map, expected map with a single key"},
          {R"(5)", "invalid type: integer `5`, expected string or map"},
          {R"(null)", "invalid type: null, expected string or map"},
          {R"(["Heart"])", "invalid type: sequence, expected string or map"},
          {R"("Polygon")", "invalid type: unit variant, expected struct variant Shape::Polygon"},
          {R"("Star")", "invalid type: unit variant, expected struct variant Shape::Star"},
          {R"("Path")", "invalid type: unit variant, expected newtype variant Shape::Path"},
          {R"({"Polygon": [6]})", "invalid type: sequence, expected struct variant Shape::Polygon"},
          {R"({"Polygon": null})", "invalid type: null, expected struct variant Shape::Polygon"},
          {R"({"Polygon": {}})", "missing field `sides`"},
          {R"({"Polygon": {"sides": 6.0}})", "invalid type: floating point `6.0`, expected u32"},
          {R"({"Polygon": {"sides": -3}})", "invalid value: integer `-3`, expected u32"},
          {R"({"Polygon": {"sides": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
          {R"({"Star": [5]})", "invalid type: sequence, expected struct variant Shape::Star"},
          {R"({"Star": {"inner_ratio": 0.5}})", "missing field `points`"},
          {R"({"Star": {"points": 5, "inner_ratio": "0.5"}})", "data did not match any variant of untagged enum Param"},
          {R"({"Star": {"points": 5, "inner_ratio": null}})", "data did not match any variant of untagged enum Param"},
          {R"({"Path": null})", "invalid type: null, expected struct ShapePath"},
          {R"({"Path": {"points": []}})", "missing field `closed`"},
          {R"({"Path": {"closed": true}})", "missing field `points`"},
          {R"({"Path": {"points": {}, "closed": true}})", "invalid type: map, expected a sequence"},
          {R"({"Path": {"points": [], "closed": 1}})", "invalid type: integer `1`, expected a boolean"},
          {R"({"Path": [[]]})", "invalid length 1, expected struct ShapePath with 2 elements"},
          {R"({"Path": [[], true, 1]})", "invalid length 3, expected fewer elements in array"},
      });
}

TEST(ShapeJson, RefusesPointsAndStrokesWithTheirMessages) {
  expect_refusals(read_shape_path_point,
                  {
                      {R"([[0, 0], [0, 0]])", "invalid length 2, expected struct ShapePathPoint with 3 elements"},
                      {R"([[0, 0], [0, 0], [0, 0], [0, 0]])", "invalid length 4, expected fewer elements in array"},
                      {R"({"anchor": [0, 0], "handle_out": [0, 0]})", "missing field `handle_in`"},
                      {R"({"anchor": [0], "handle_in": [0, 0], "handle_out": [0, 0]})",
                       "invalid length 1, expected an array of length 2"},
                      {R"({"anchor": [0, "1"], "handle_in": [0, 0], "handle_out": [0, 0]})",
                       "invalid type: string \"1\", expected f32"},
                      {R"("point")", "invalid type: string \"point\", expected struct ShapePathPoint"},
                  });
  expect_refusals(
      read_shape_stroke,
      {
          {R"({"rgba": [255, 255, 255, 255]})", "missing field `width`"},
          {R"({"width": 4})", "missing field `rgba`"},
          {R"([[255, 255, 255, 255]])", "invalid length 1, expected struct ShapeStroke with 2 elements"},
          {R"({"rgba": [255, 255, 255], "width": 4})", "data did not match any variant of untagged enum Param"},
          {R"(5)", "invalid type: integer `5`, expected struct ShapeStroke"},
      });
}

TEST(ShapeJson, ANonFiniteNumberFailsTheWrite) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(write_fails(pretty(Shape::path({{{{0, nan}, {0, 0}, {0, 0}}}, false}), write_shape)));
  EXPECT_TRUE(write_fails(pretty(Shape::star(5, Param<float>::constant(inf)), write_shape)));
  EXPECT_TRUE(
      write_fails(pretty(ShapeStroke{Param<Rgba>::constant({}), Param<float>::constant(-inf)}, write_shape_stroke)));
}

}  // namespace
}  // namespace velmora::models
