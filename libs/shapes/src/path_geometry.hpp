#pragma once
// The outline of a shape path in canvas pixels, and its exact bounds.

#include <optional>
#include <span>
#include <vector>

#include "velmora/core/values.hpp"

namespace velmora::shapes::path::detail {

struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A straight segment when !cubic (c1 and c2 unused), else a cubic Bezier.
struct Segment {
  bool cubic = false;
  Point c1;
  Point c2;
  Point to;
};

struct Outline {
  Point start;
  std::vector<Segment> segments;
  bool closed = false;
};

// Points scaled by f (in f32, as the model stores them). A segment is straight
// when the leaving handle and the arriving handle both equal their anchors,
// else cubic through them; a closed outline joins the last point back to the
// first by the same rule. Needs at least 2 points.
[[nodiscard]] Outline build_outline(std::span<const core::ShapePathPoint> points, bool closed, float f);

struct Bounds {
  float left = 0.0F;
  float top = 0.0F;
  float right = 0.0F;
  float bottom = 0.0F;
};

// The tight box of the drawn outline (curve extrema, not control points);
// nothing when any coordinate is not finite.
[[nodiscard]] std::optional<Bounds> outline_bounds(const Outline& outline);

}  // namespace velmora::shapes::path::detail
