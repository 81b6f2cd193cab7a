#include "velmora/models/shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include "model_test_support.hpp"

namespace velmora::models {
namespace {

using namespace model_test;

TEST(ShapeValueChecks, Ranges) {
  using Validator = std::expected<void, ModelError> (*)(float);
  const std::string size = "invalid parameter: shape size must be positive and at most 8192 reference px";
  const std::string corner = "invalid parameter: corner radius must be in 0..=8192 reference px";
  const std::string stroke = "invalid parameter: stroke width must be in 0..=512 reference px";
  const std::string ratio = "invalid parameter: star inner_ratio must be in 0..=1";
  struct Row {
    Validator check;
    float value;
    std::string expected;
  };
  const Row rows[] = {
      {validate_shape_dim, 8192.0F, "ok"},     {validate_shape_dim, std::numeric_limits<float>::denorm_min(), "ok"},
      {validate_shape_dim, 0.0F, size},        {validate_shape_dim, -0.0F, size},
      {validate_shape_dim, -3.0F, size},       {validate_shape_dim, std::nextafter(8192.0F, kInf), size},
      {validate_shape_dim, kInf, size},        {validate_shape_dim, kNaN, size},
      {validate_corner_radius, 0.0F, "ok"},    {validate_corner_radius, 8192.0F, "ok"},
      {validate_corner_radius, -0.5F, corner}, {validate_corner_radius, kNaN, corner},
      {validate_stroke_width, 512.0F, "ok"},   {validate_stroke_width, 0.0F, "ok"},
      {validate_stroke_width, 512.5F, stroke}, {validate_stroke_width, -kInf, stroke},
      {validate_inner_ratio, 0.0F, "ok"},      {validate_inner_ratio, 1.0F, "ok"},
      {validate_inner_ratio, 1.5F, ratio},     {validate_inner_ratio, kNaN, ratio},
  };
  for (const Row& r : rows) EXPECT_EQ(message_of(r.check(r.value)), r.expected) << r.value;
}

TEST(ShapePath, Validate) {
  const std::string coord = "invalid parameter: shape path coordinate out of range (|v| <= 8192)";
  ShapePath path;
  EXPECT_EQ(message_of(path.validate()), "invalid parameter: shape path needs at least 2 points");
  path.points = {corner_point(0, 0)};
  EXPECT_EQ(message_of(path.validate()), "invalid parameter: shape path needs at least 2 points");
  path.points.push_back(corner_point(8192.0F, -8192.0F));
  EXPECT_TRUE(path.validate());
  path.closed = true;
  EXPECT_TRUE(path.validate());

  // Each of the six coordinates of a point is checked.
  for (int field = 0; field < 6; ++field) {
    for (const float bad : {8193.0F, -8193.0F, kNaN, kInf}) {
      ShapePath p = path;
      ShapePathPoint& pt = p.points[1];
      float* slots[] = {&pt.anchor.x,    &pt.anchor.y,     &pt.handle_in.x,
                        &pt.handle_in.y, &pt.handle_out.x, &pt.handle_out.y};
      *slots[field] = bad;
      EXPECT_EQ(message_of(p.validate()), coord) << field << ' ' << bad;
    }
  }
}

TEST(Shape, KindsAndDebug) {
  struct Row {
    Shape shape;
    ShapeKind kind;
    const char* text;
  };
  const Row rows[] = {
      {Shape::rectangle(), ShapeKind::Rectangle, "Rectangle"},
      {Shape::ellipse(), ShapeKind::Ellipse, "Ellipse"},
      {Shape::polygon(6), ShapeKind::Polygon, "Polygon { sides: 6 }"},
      {Shape::star(5), ShapeKind::Star, "Star { points: 5, inner_ratio: Constant(0.5) }"},
      {Shape::line(), ShapeKind::Line, "Line"},
      {Shape::arrow(), ShapeKind::Arrow, "Arrow"},
      {Shape::heart(), ShapeKind::Heart, "Heart"},
      {Shape::path({{corner_point(1, 2)}, true}), ShapeKind::Path,
       "Path(ShapePath { points: [ShapePathPoint { anchor: Vec2 { x: 1, y: 2 }, handle_in: Vec2 { x: 1, y: 2 }, "
       "handle_out: Vec2 { x: 1, y: 2 } }], closed: true })"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.shape.kind(), r.kind) << r.text;
    EXPECT_EQ(r.shape.debug(), r.text);
  }
  EXPECT_EQ(debug_name(ShapeKind::Heart), "Heart");
}

}  // namespace
}  // namespace velmora::models
