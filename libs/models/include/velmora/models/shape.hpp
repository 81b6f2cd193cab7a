#pragma once
// Vector shape geometry of a shape generator. Lengths and coordinates are
// reference px (pixels of a canvas 1080 pixels tall).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/models/error.hpp"
#include "velmora/models/param.hpp"
#include "velmora/models/values.hpp"

namespace velmora::models {

inline constexpr std::uint32_t kShapeMinSides = 3;
inline constexpr std::uint32_t kShapeMaxSides = 20;  // polygon sides and star points
inline constexpr float kShapeMaxSize = 8192.0F;      // width, height and corner radius
inline constexpr float kShapeMaxStrokeWidth = 512.0F;
inline constexpr float kShapePathMaxCoordinate = 8192.0F;

// One point of a free-form outline (core's, so the path rasteriser needs no model).
using core::ShapePathPoint;

// A free-form outline of cubic segments between consecutive points.
struct ShapePath {
  std::vector<ShapePathPoint> points;  // drawing order; at least 2
  bool closed = false;                 // a last segment joins the last point to the first

  // At least 2 points, then every coordinate (anchor, handle_in, handle_out;
  // x before y) finite with magnitude at most 8192.
  [[nodiscard]] std::expected<void, ModelError> validate() const;

  [[nodiscard]] std::string debug() const;
  friend bool operator==(const ShapePath&, const ShapePath&) = default;
};

// The outline of a shape.
struct ShapeStroke {
  Param<Rgba> rgba;
  Param<float> width;  // reference px, 0..=512

  [[nodiscard]] std::string debug() const;
  friend bool operator==(const ShapeStroke&, const ShapeStroke&) = default;
};

enum class ShapeKind : std::uint8_t { Rectangle, Ellipse, Polygon, Star, Line, Arrow, Heart, Path };

std::string_view debug_name(ShapeKind kind);

// The kind of vector shape drawn inside the generator's box.
struct Shape {
  struct Rectangle {
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
  };
  struct Ellipse {
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
  };
  struct Polygon {
    std::uint32_t sides = 0;  // a regular polygon, 3..=20
    friend bool operator==(const Polygon&, const Polygon&) = default;
  };
  struct Star {
    std::uint32_t points = 0;  // number of tips, 3..=20
    // Radius of the inner corners as a fraction of the tips' radius, 0..=1.
    Param<float> inner_ratio = Param<float>::constant(0.5F);
    friend bool operator==(const Star&, const Star&) = default;
  };
  struct Line {
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Arrow {
    friend bool operator==(const Arrow&, const Arrow&) = default;
  };
  struct Heart {
    friend bool operator==(const Heart&, const Heart&) = default;
  };
  struct Path {
    ShapePath path;
    friend bool operator==(const Path&, const Path&) = default;
  };
  using Variant = std::variant<Rectangle, Ellipse, Polygon, Star, Line, Arrow, Heart, Path>;

  Variant value;

  static Shape rectangle() { return {Rectangle{}}; }
  static Shape ellipse() { return {Ellipse{}}; }
  static Shape polygon(std::uint32_t sides) { return {Polygon{sides}}; }
  static Shape star(std::uint32_t points, Param<float> inner_ratio = Param<float>::constant(0.5F)) {
    return {Star{points, std::move(inner_ratio)}};
  }
  static Shape line() { return {Line{}}; }
  static Shape arrow() { return {Arrow{}}; }
  static Shape heart() { return {Heart{}}; }
  static Shape path(ShapePath path) { return {Path{std::move(path)}}; }

  [[nodiscard]] ShapeKind kind() const { return static_cast<ShapeKind>(value.index()); }
  template <typename V>
  [[nodiscard]] V* get_if() {
    return std::get_if<V>(&value);
  }
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value);
  }

  // "Rectangle", "Polygon { sides: 6 }", "Star { points: 5, inner_ratio: Constant(0.5) }",
  // "Path(ShapePath { points: [...], closed: true })".
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const Shape&, const Shape&) = default;
};

// Value checks shared by the validator and the shape setters.
// Finite, > 0 and <= 8192: "shape size must be positive and at most 8192 reference px".
std::expected<void, ModelError> validate_shape_dim(float value);
// Finite, 0..=8192: "corner radius must be in 0..=8192 reference px".
std::expected<void, ModelError> validate_corner_radius(float value);
// Finite, 0..=512: "stroke width must be in 0..=512 reference px".
std::expected<void, ModelError> validate_stroke_width(float value);
// Finite, 0..=1: "star inner_ratio must be in 0..=1".
std::expected<void, ModelError> validate_inner_ratio(float value);

}  // namespace velmora::models
