#include "velmora/shapes/path.hpp"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "path_geometry.hpp"
#include "path_pixels.hpp"

namespace velmora::shapes::path {
namespace {

// Hash combining over raw bits, so the hash agrees with the bitwise key equality.
void mix(std::size_t& h, std::uint64_t v) {
  h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ULL + (h << 6U) + (h >> 2U);
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

std::uint32_t bits(core::Rgba c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8U) | (std::uint32_t{c.b} << 16U) | (std::uint32_t{c.a} << 24U);
}

bool same_bits(core::Vec2 a, core::Vec2 b) { return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y); }

bool same_bits(const core::ShapePathPoint& a, const core::ShapePathPoint& b) {
  return same_bits(a.anchor, b.anchor) && same_bits(a.handle_in, b.handle_in) && same_bits(a.handle_out, b.handle_out);
}

bool same_bits(const PathPaint& a, const PathPaint& b) {
  return a.stroke_present == b.stroke_present && a.stroke_color == b.stroke_color &&
         bits(a.stroke_width) == bits(b.stroke_width) && a.fill_present == b.fill_present &&
         a.fill_color == b.fill_color;
}

std::uint64_t image_bytes(const core::RgbaImage& image) { return image.pixels.size(); }

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

void set_source(cairo_t* cr, core::Rgba c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void trace(cairo_t* cr, const detail::Outline& o, double tx, double ty) {
  cairo_new_path(cr);
  cairo_move_to(cr, o.start.x + tx, o.start.y + ty);
  for (const detail::Segment& s : o.segments) {
    if (s.cubic) {
      cairo_curve_to(cr, s.c1.x + tx, s.c1.y + ty, s.c2.x + tx, s.c2.y + ty, s.to.x + tx, s.to.y + ty);
    } else {
      cairo_line_to(cr, s.to.x + tx, s.to.y + ty);
    }
  }
  if (o.closed) {
    cairo_close_path(cr);
  }
}

// A pixmap side from a float length: ceil, at least 1, clamped to u32; 0
// when the length is not a number.
std::uint64_t side_of(float length) {
  const float c = std::ceil(length);
  if (std::isnan(c)) {
    return 0;
  }
  if (c >= 4294967295.0F) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return c < 1.0F ? 1 : static_cast<std::uint64_t>(c);
}

}  // namespace

bool operator==(const PathKey& a, const PathKey& b) {
  return a.closed == b.closed && bits(a.scale) == bits(b.scale) && same_bits(a.paint, b.paint) &&
         std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                    [](const auto& p, const auto& q) { return same_bits(p, q); });
}

std::size_t PathKeyHash::operator()(const PathKey& key) const noexcept {
  std::size_t h = key.points.size();
  for (const core::ShapePathPoint& p : key.points) {
    mix(h, (std::uint64_t{bits(p.anchor.x)} << 32U) | bits(p.anchor.y));
    mix(h, (std::uint64_t{bits(p.handle_in.x)} << 32U) | bits(p.handle_in.y));
    mix(h, (std::uint64_t{bits(p.handle_out.x)} << 32U) | bits(p.handle_out.y));
  }
  mix(h, (std::uint64_t{key.closed} << 32U) | bits(key.scale));
  mix(h, (std::uint64_t{key.paint.stroke_present} << 32U) | bits(key.paint.stroke_color));
  mix(h, (std::uint64_t{key.paint.fill_present} << 32U) | bits(key.paint.fill_color));
  mix(h, bits(key.paint.stroke_width));
  return h;
}

core::RgbaImage PathRaster::rasterize(std::span<const core::ShapePathPoint> points, bool closed, const PathPaint& paint,
                                      float scale) {
  PathKey key{{points.begin(), points.end()}, closed, paint, scale};
  if (const auto hit = cache_.find(key); hit != cache_.end()) {
    return hit->second;
  }

  const float f = std::isfinite(scale) && scale > 0.0F ? scale : 1.0F;
  if (points.size() < 2) {
    return {};
  }
  const bool stroke = paint.stroke_present != 0;
  const float scaled_width = paint.stroke_width * f;
  const float stroke_px = scaled_width > 0.0F ? scaled_width : 0.0F;  // NaN counts as 0

  const detail::Outline outline = detail::build_outline(points, closed, f);
  const std::optional<detail::Bounds> bounds = detail::outline_bounds(outline);
  if (!bounds) {
    return {};
  }
  if (!paint.fill_present && !stroke) {
    return {};
  }

  const float margin = stroke ? stroke_px / 2.0F + 2.0F : 2.0F;
  const float bw = bounds->right - bounds->left;
  const float bh = bounds->bottom - bounds->top;
  const std::uint64_t w = side_of(bw + 2.0F * margin);
  const std::uint64_t h = side_of(bh + 2.0F * margin);
  // Size checks come before any allocation.
  if (w == 0 || h == 0 || w > kMaxPathSide || h > kMaxPathSide || w * h > kMaxPathPixels) {
    return {};
  }

  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return {};
  }
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    return {};
  }
  // Centre the path's box in the pixmap.
  const float tx = (static_cast<float>(w) - bw) / 2.0F - bounds->left;
  const float ty = (static_cast<float>(h) - bh) / 2.0F - bounds->top;
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
  trace(cr.get(), outline, tx, ty);

  if (closed && paint.fill_present) {
    set_source(cr.get(), paint.fill_color);
    cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr.get());
  }
  if (stroke && stroke_px > 0.0F) {
    set_source(cr.get(), paint.stroke_color);
    cairo_set_line_width(cr.get(), stroke_px);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr.get(), 4.0);
    cairo_set_dash(cr.get(), nullptr, 0, 0.0);
    cairo_stroke_preserve(cr.get());
  }
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    return {};
  }
  cairo_surface_flush(surface.get());

  core::RgbaImage image = detail::straight_from_argb32(cairo_image_surface_get_data(surface.get()),
                                                       cairo_image_surface_get_stride(surface.get()),
                                                       static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  store(std::move(key), image);
  return image;
}

void PathRaster::store(PathKey key, const core::RgbaImage& image) {
  const std::uint64_t bytes = image_bytes(image);
  if (cache_.size() >= kMaxCachedPaths || cached_bytes_ + bytes > kMaxCachedBytes) {
    cache_.clear();
    cached_bytes_ = 0;
  }
  cache_.emplace(std::move(key), image);
  cached_bytes_ += bytes;
}

}  // namespace velmora::shapes::path
