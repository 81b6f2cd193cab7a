#include "json/shape_json.hpp"

#include <cstddef>
#include <utility>
#include <variant>

#include "json/param_json.hpp"
#include "velmora/core/overloaded.hpp"

namespace velmora::models {

namespace json = core::json;

namespace {

using core::Overloaded;

constexpr std::array<json::Field, 2> kShapePathFields{{{"points", true}, {"closed", true}}};
constexpr std::array<json::Field, 3> kShapePathPointFields{
    {{"anchor", true}, {"handle_in", true}, {"handle_out", true}}};
constexpr std::array<json::Field, 2> kShapeStrokeFields{{{"rgba", true}, {"width", true}}};
constexpr std::array<json::Field, 1> kPolygonFields{{{"sides", true}}};
constexpr std::array<json::Field, 2> kStarFields{{{"points", true}, {"inner_ratio", false}}};

// A payload that must be an object: the struct variants take no array form.
json::Result<void> expect_object(const json::Value& payload, std::string_view variant) {
  if (payload.is_object()) return {};
  return std::unexpected(json::invalid_type(payload, variant).at(payload));
}

json::Error needs_payload(const json::Value& v, std::string_view expected) {
  return json::invalid_type_described("unit variant", expected).at(v);
}

}  // namespace

void write_shape_path_point(json::Writer& w, const ShapePathPoint& point) {
  w.begin_object();
  w.key("anchor");
  write_vec2(w, point.anchor);
  w.key("handle_in");
  write_vec2(w, point.handle_in);
  w.key("handle_out");
  write_vec2(w, point.handle_out);
  w.end_object();
}

void write_shape_path(json::Writer& w, const ShapePath& path) {
  w.begin_object();
  w.key("points");
  w.begin_array();
  for (const ShapePathPoint& p : path.points) write_shape_path_point(w, p);
  w.end_array();
  w.key("closed");
  w.bool_value(path.closed);
  w.end_object();
}

void write_shape_stroke(json::Writer& w, const ShapeStroke& stroke) {
  w.begin_object();
  w.key("rgba");
  write_param(w, stroke.rgba);
  w.key("width");
  write_param(w, stroke.width);
  w.end_object();
}

void write_shape(json::Writer& w, const Shape& shape) {
  const std::string_view name = kShapeNames[shape.value.index()];
  std::visit(Overloaded{
                 [&](const Shape::Polygon& p) {
                   w.begin_object();
                   w.key(name);
                   w.begin_object();
                   w.key("sides");
                   w.uint_value(p.sides);
                   w.end_object();
                   w.end_object();
                 },
                 [&](const Shape::Star& s) {
                   w.begin_object();
                   w.key(name);
                   w.begin_object();
                   w.key("points");
                   w.uint_value(s.points);
                   w.key("inner_ratio");
                   write_param(w, s.inner_ratio);
                   w.end_object();
                   w.end_object();
                 },
                 [&](const Shape::Path& p) {
                   w.begin_object();
                   w.key(name);
                   write_shape_path(w, p.path);
                   w.end_object();
                 },
                 [&](const auto&) { w.string_value(name); },
             },
             shape.value);
}

json::Result<ShapePathPoint> read_shape_path_point(const json::Value& v) {
  ShapePathPoint point;
  auto r = json::read_record(v, "ShapePathPoint", kShapePathPointFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               switch (field) {
                                 case 0: return json::store(point.anchor, read_vec2(value));
                                 case 1: return json::store(point.handle_in, read_vec2(value));
                                 default: return json::store(point.handle_out, read_vec2(value));
                               }
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return point;
}

json::Result<ShapePath> read_shape_path(const json::Value& v) {
  ShapePath path;
  auto r = json::read_record(v, "ShapePath", kShapePathFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               if (field == 0)
                                 return json::store(path.points, json::read_seq(value, read_shape_path_point));
                               return json::store(path.closed, json::read_bool(value));
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return path;
}

json::Result<ShapeStroke> read_shape_stroke(const json::Value& v) {
  ShapeStroke stroke;
  auto r = json::read_record(v, "ShapeStroke", kShapeStrokeFields,
                             [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                               if (field == 0) return json::store(stroke.rgba, read_param<Rgba>(value));
                               return json::store(stroke.width, read_param<float>(value));
                             });
  if (!r) return std::unexpected(std::move(r.error()));
  return stroke;
}

json::Result<Shape> read_shape(const json::Value& v) {
  auto variant = json::read_variant(v, kShapeNames);
  if (!variant) return std::unexpected(std::move(variant.error()));
  const json::Value* payload = variant->payload;
  switch (static_cast<ShapeKind>(variant->index)) {
    case ShapeKind::Polygon: {
      constexpr std::string_view kVariant = "struct variant Shape::Polygon";
      if (payload == nullptr) return std::unexpected(needs_payload(v, kVariant));
      if (auto ok = expect_object(*payload, kVariant); !ok) return std::unexpected(std::move(ok.error()));
      Shape::Polygon polygon;
      auto r = json::read_record(*payload, kVariant, kPolygonFields,
                                 [&](std::size_t, const json::Value& value) -> json::Result<void> {
                                   return json::store(polygon.sides, json::read_u32(value));
                                 });
      if (!r) return std::unexpected(std::move(r.error()));
      return Shape{polygon};
    }
    case ShapeKind::Star: {
      constexpr std::string_view kVariant = "struct variant Shape::Star";
      if (payload == nullptr) return std::unexpected(needs_payload(v, kVariant));
      if (auto ok = expect_object(*payload, kVariant); !ok) return std::unexpected(std::move(ok.error()));
      Shape::Star star;
      auto r = json::read_record(*payload, kVariant, kStarFields,
                                 [&](std::size_t field, const json::Value& value) -> json::Result<void> {
                                   if (field == 0) return json::store(star.points, json::read_u32(value));
                                   return json::store(star.inner_ratio, read_param<float>(value));
                                 });
      if (!r) return std::unexpected(std::move(r.error()));
      return Shape{std::move(star)};
    }
    case ShapeKind::Path: {
      if (payload == nullptr) return std::unexpected(needs_payload(v, "newtype variant Shape::Path"));
      auto path = read_shape_path(*payload);
      if (!path) return std::unexpected(std::move(path.error()));
      return Shape::path(std::move(*path));
    }
    case ShapeKind::Rectangle:
    case ShapeKind::Ellipse:
    case ShapeKind::Line:
    case ShapeKind::Arrow:
    case ShapeKind::Heart: break;
  }
  if (payload != nullptr && !payload->is_null()) {
    return std::unexpected(json::invalid_type(*payload, "unit variant").at(*payload));
  }
  switch (static_cast<ShapeKind>(variant->index)) {
    case ShapeKind::Rectangle: return Shape::rectangle();
    case ShapeKind::Ellipse: return Shape::ellipse();
    case ShapeKind::Line: return Shape::line();
    case ShapeKind::Arrow: return Shape::arrow();
    case ShapeKind::Polygon:
    case ShapeKind::Star:
    case ShapeKind::Heart:
    case ShapeKind::Path: break;
  }
  return Shape::heart();
}

}  // namespace velmora::models
