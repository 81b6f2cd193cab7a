#pragma once
// The JSON form of a shape generator's geometry and outline.
//
//   Shape        "Rectangle", "Ellipse", "Line", "Arrow", "Heart",
//                {"Polygon": {"sides": n}},
//                {"Star": {"points": n, "inner_ratio": param}},
//                {"Path": path}
//   ShapePath    {"points": [point, ...], "closed": b}
//   point        {"anchor": [x, y], "handle_in": [x, y], "handle_out": [x, y]}
//   ShapeStroke  {"rgba": colour param, "width": param}
//
// Reading takes a plain shape also as a one-key object holding null
// ({"Heart": null}), and the path, point and stroke records also in their
// array form. Only the form is checked: side counts, point counts and
// coordinate limits are Generator::validate's business.

#include <array>
#include <string_view>

#include "velmora/core/json.hpp"
#include "velmora/models/shape.hpp"

namespace velmora::models {

// The shape names in kind order.
inline constexpr std::array<std::string_view, 8> kShapeNames{"Rectangle", "Ellipse", "Polygon", "Star",
                                                             "Line",      "Arrow",   "Heart",   "Path"};

void write_shape(core::json::Writer& w, const Shape& shape);
void write_shape_path(core::json::Writer& w, const ShapePath& path);
void write_shape_path_point(core::json::Writer& w, const ShapePathPoint& point);
void write_shape_stroke(core::json::Writer& w, const ShapeStroke& stroke);

// Failures besides read_variant's name and object-shape messages:
// "invalid type: {}, expected unit variant" for a plain shape holding a value;
// "invalid type: unit variant, expected struct variant Shape::Polygon" (or
// Shape::Star) and "invalid type: unit variant, expected newtype variant
// Shape::Path" for a bare name that needs its payload; "invalid type: {},
// expected struct variant Shape::Polygon" (or Shape::Star) for a payload that
// is no object; "missing field `sides`" / "missing field `points`".
core::json::Result<Shape> read_shape(const core::json::Value& v);
// "struct ShapePath": "points" and "closed" required.
core::json::Result<ShapePath> read_shape_path(const core::json::Value& v);
// "struct ShapePathPoint": all three positions required.
core::json::Result<ShapePathPoint> read_shape_path_point(const core::json::Value& v);
// "struct ShapeStroke": "rgba" and "width" required.
core::json::Result<ShapeStroke> read_shape_stroke(const core::json::Value& v);

}  // namespace velmora::models
