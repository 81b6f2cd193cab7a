#include "velmora/models/shape.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "velmora/core/format.hpp"

namespace velmora::models {

namespace {

constexpr std::array<std::string_view, 8> kShapeKindNames = {"Rectangle", "Ellipse", "Polygon", "Star",
                                                             "Line",      "Arrow",   "Heart",   "Path"};

std::string shape_f32(float v) { return core::format_f32(v); }

// NaN fails every comparison, so it fails every range.
bool within(float v, float min, float max) { return std::isfinite(v) && v >= min && v <= max; }

}  // namespace

std::string_view debug_name(ShapeKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kShapeKindNames.size() ? kShapeKindNames[i] : std::string_view("?");
}

std::expected<void, ModelError> validate_shape_dim(float value) {
  if (within(value, 0.0F, kShapeMaxSize) && value > 0.0F) return {};
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("shape size must be positive and at most {} reference px", shape_f32(kShapeMaxSize))));
}

std::expected<void, ModelError> validate_corner_radius(float value) {
  if (within(value, 0.0F, kShapeMaxSize)) return {};
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("corner radius must be in 0..={} reference px", shape_f32(kShapeMaxSize))));
}

std::expected<void, ModelError> validate_stroke_width(float value) {
  if (within(value, 0.0F, kShapeMaxStrokeWidth)) return {};
  return std::unexpected(ModelError::invalid_parameter(
      fmt::format("stroke width must be in 0..={} reference px", shape_f32(kShapeMaxStrokeWidth))));
}

std::expected<void, ModelError> validate_inner_ratio(float value) {
  if (within(value, 0.0F, 1.0F)) return {};
  return std::unexpected(ModelError::invalid_parameter(fmt::format("{} must be in 0..=1", "star inner_ratio")));
}

std::expected<void, ModelError> ShapePath::validate() const {
  if (points.size() < 2) return std::unexpected(ModelError::invalid_parameter("shape path needs at least 2 points"));
  for (const ShapePathPoint& p : points) {
    for (const float v : {p.anchor.x, p.anchor.y, p.handle_in.x, p.handle_in.y, p.handle_out.x, p.handle_out.y}) {
      if (!within(v, -kShapePathMaxCoordinate, kShapePathMaxCoordinate)) {
        return std::unexpected(ModelError::invalid_parameter(
            fmt::format("shape path coordinate out of range (|v| <= {})", shape_f32(kShapePathMaxCoordinate))));
      }
    }
  }
  return {};
}

std::string ShapePath::debug() const {
  std::string list;
  for (const ShapePathPoint& p : points) {
    if (!list.empty()) list += ", ";
    list += p.debug();
  }
  return fmt::format("ShapePath {{ points: [{}], closed: {} }}", list, closed);
}

std::string ShapeStroke::debug() const {
  return fmt::format("ShapeStroke {{ rgba: {}, width: {} }}", rgba.debug(), width.debug());
}

std::string Shape::debug() const {
  if (const Polygon* p = get_if<Polygon>()) return fmt::format("Polygon {{ sides: {} }}", p->sides);
  if (const Star* s = get_if<Star>()) {
    return fmt::format("Star {{ points: {}, inner_ratio: {} }}", s->points, s->inner_ratio.debug());
  }
  if (const Path* p = get_if<Path>()) return fmt::format("Path({})", p->path.debug());
  return std::string(debug_name(kind()));
}

}  // namespace velmora::models
