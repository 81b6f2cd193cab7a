#include "path_geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace velmora::shapes::path::detail {
namespace {

Point scaled(core::Vec2 v, float f) { return {static_cast<double>(v.x * f), static_cast<double>(v.y * f)}; }

Segment segment_between(const core::ShapePathPoint& from, const core::ShapePathPoint& to, float f) {
  Segment s;
  // Exact comparison on purpose: any handle moved off its anchor bends the segment.
  s.cubic = !(from.handle_out == from.anchor && to.handle_in == to.anchor);
  if (s.cubic) {
    s.c1 = scaled(from.handle_out, f);
    s.c2 = scaled(to.handle_in, f);
  }
  s.to = scaled(to.anchor, f);
  return s;
}

struct Extent {
  double lo = 0.0;
  double hi = 0.0;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

double cubic_at(double p0, double p1, double p2, double p3, double t) {
  const double u = 1.0 - t;
  return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// Adds the cubic's interior extrema on one axis: the roots in (0, 1) of its
// derivative a t^2 + b t + c.
void add_cubic_extrema(Extent& e, double p0, double p1, double p2, double p3) {
  const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
  const double b = 2.0 * (p0 - 2.0 * p1 + p2);
  const double c = p1 - p0;
  std::array<double, 2> roots{};
  std::size_t n = 0;
  const double scale = std::max({std::abs(a), std::abs(b), std::abs(c)});
  if (scale == 0.0) {
    return;
  }
  if (std::abs(a) <= scale * 1e-12) {
    if (b != 0.0) {
      roots[n++] = -c / b;
    }
  } else {
    const double disc = b * b - 4.0 * a * c;
    if (disc >= 0.0) {
      const double s = std::sqrt(disc);
      // The numerically stable pair of roots.
      const double q = -0.5 * (b + std::copysign(s, b));
      roots[n++] = q / a;
      if (q != 0.0) {
        roots[n++] = c / q;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (roots[i] > 0.0 && roots[i] < 1.0) {
      e.add(cubic_at(p0, p1, p2, p3, roots[i]));
    }
  }
}

}  // namespace

Outline build_outline(std::span<const core::ShapePathPoint> points, bool closed, float f) {
  Outline o;
  o.closed = closed;
  o.start = scaled(points.front().anchor, f);
  o.segments.reserve(points.size());
  for (std::size_t i = 1; i < points.size(); ++i) {
    o.segments.push_back(segment_between(points[i - 1], points[i], f));
  }
  if (closed) {
    o.segments.push_back(segment_between(points.back(), points.front(), f));
  }
  return o;
}

std::optional<Bounds> outline_bounds(const Outline& outline) {
  Extent ex{outline.start.x, outline.start.x};
  Extent ey{outline.start.y, outline.start.y};
  bool finite = std::isfinite(outline.start.x) && std::isfinite(outline.start.y);
  Point from = outline.start;
  for (const Segment& s : outline.segments) {
    finite = finite && std::isfinite(s.to.x) && std::isfinite(s.to.y);
    if (s.cubic) {
      finite =
          finite && std::isfinite(s.c1.x) && std::isfinite(s.c1.y) && std::isfinite(s.c2.x) && std::isfinite(s.c2.y);
    }
    if (!finite) {
      return std::nullopt;
    }
    ex.add(s.to.x);
    ey.add(s.to.y);
    if (s.cubic) {
      add_cubic_extrema(ex, from.x, s.c1.x, s.c2.x, s.to.x);
      add_cubic_extrema(ey, from.y, s.c1.y, s.c2.y, s.to.y);
    }
    from = s.to;
  }
  if (!finite) {
    return std::nullopt;
  }
  const Bounds b{static_cast<float>(ex.lo), static_cast<float>(ey.lo), static_cast<float>(ex.hi),
                 static_cast<float>(ey.hi)};
  // Coordinates beyond the f32 range overflow here.
  if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom)) {
    return std::nullopt;
  }
  return b;
}

}  // namespace velmora::shapes::path::detail
