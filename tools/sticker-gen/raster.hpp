#pragma once
// A tiny antialiased rasteriser: shapes are signed distance functions in
// design units (a 256 x 256 square), painted per pixel with coverage taken
// from the distance at the pixel centre.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sticker_gen {

struct Vec {
  float x = 0;
  float y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec a) { return std::sqrt(dot(a, a)); }
inline Vec rotate(Vec a, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0F; }

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
};
inline Color hex(std::uint32_t rgb, float alpha = 1.0F) {
  return {static_cast<float>((rgb >> 16) & 0xFFU) / 255.0F, static_cast<float>((rgb >> 8) & 0xFFU) / 255.0F,
          static_cast<float>(rgb & 0xFFU) / 255.0F, alpha};
}
inline Color mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0F, 1.0F);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---- distance functions (negative inside) ----

inline float circle(Vec p, Vec c, float r) { return length(p - c) - r; }

// Ellipse with semi-axes (a, b) turned by `angle`; a close approximation that
// is exact on the boundary, which is all antialiasing needs.
inline float ellipse(Vec p, Vec c, float a, float b, float angle = 0) {
  const Vec q = rotate(p - c, -angle);
  const float k0 = length({q.x / a, q.y / b});
  const float k1 = length({q.x / (a * a), q.y / (b * b)});
  if (k1 == 0.0F) return -std::min(a, b);
  return k0 * (k0 - 1.0F) / k1;
}

inline float rounded_box(Vec p, Vec c, Vec half, float r) {
  const Vec q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  return length({std::max(q.x, 0.0F), std::max(q.y, 0.0F)}) + std::min(std::max(q.x, q.y), 0.0F) - r;
}

// Exact distance to a simple polygon; inside by the even-odd rule.
inline float polygon(Vec p, const std::vector<Vec>& pts) {
  float best = INFINITY;
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Vec a = pts[j];
    const Vec b = pts[i];
    const Vec e = b - a;
    const Vec w = p - a;
    const float t = std::clamp(dot(w, e) / dot(e, e), 0.0F, 1.0F);
    best = std::min(best, length(w - e * t));
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * e.x) inside = !inside;
  }
  return inside ? -best : best;
}

// A round-capped stroke along the arc of radius r around c from angle a0 to
// a1 (radians, y down, a0 < a1 within (-pi, pi]).
inline float arc_stroke(Vec p, Vec c, float r, float a0, float a1, float half_width) {
  const Vec q = p - c;
  const float angle = std::atan2(q.y, q.x);
  if (angle >= a0 && angle <= a1) return std::abs(length(q) - r) - half_width;
  const Vec e0 = c + Vec{std::cos(a0), std::sin(a0)} * r;
  const Vec e1 = c + Vec{std::cos(a1), std::sin(a1)} * r;
  return std::min(length(p - e0), length(p - e1)) - half_width;
}

// The points of a five-pointed star with one point up.
inline std::vector<Vec> star_points(Vec c, float outer, float inner, float x_scale = 1.0F) {
  std::vector<Vec> pts;
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    const float a = radians(-90.0F + 36.0F * static_cast<float>(i));
    pts.push_back({c.x + std::cos(a) * r * x_scale, c.y + std::sin(a) * r});
  }
  return pts;
}

// A square canvas of premultiplied colour, painted back to front.
class Canvas {
 public:
  explicit Canvas(int size) : size_(size), unit_(static_cast<float>(size) / 256.0F), px_(4 * size * size, 0.0F) {}

  [[nodiscard]] int size() const { return size_; }

  // Paints `paint(p)` over every pixel whose centre lies inside `sdf`.
  template <class Sdf, class Paint>
  void fill(Sdf sdf, Paint paint) {
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        const Vec p{(static_cast<float>(x) + 0.5F) / unit_, (static_cast<float>(y) + 0.5F) / unit_};
        const float coverage = std::clamp(0.5F - sdf(p) * unit_, 0.0F, 1.0F);
        if (coverage <= 0.0F) continue;
        const Color c = paint(p);
        const float a = c.a * coverage;
        float* d = &px_[4 * (static_cast<std::size_t>(y) * size_ + x)];
        d[0] = c.r * a + d[0] * (1.0F - a);
        d[1] = c.g * a + d[1] * (1.0F - a);
        d[2] = c.b * a + d[2] * (1.0F - a);
        d[3] = a + d[3] * (1.0F - a);
      }
    }
  }
  template <class Sdf>
  void fill(Sdf sdf, Color color) {
    fill(sdf, [color](Vec) { return color; });
  }

  // Fills `sdf` with `paint` inside an outline of `outline_width` straddling its edge.
  template <class Sdf, class Paint>
  void outlined(Sdf sdf, Paint paint, Color outline, float outline_width) {
    const float h = outline_width / 2.0F;
    fill([&](Vec p) { return sdf(p) - h; }, outline);
    fill([&](Vec p) { return sdf(p) + h; }, paint);
  }

  // Straight RGBA8, rows top to bottom; fully transparent pixels are black.
  [[nodiscard]] std::vector<std::uint8_t> rgba8() const {
    std::vector<std::uint8_t> out(px_.size());
    for (std::size_t i = 0; i < px_.size(); i += 4) {
      const float a = std::clamp(px_[i + 3], 0.0F, 1.0F);
      const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
      };
      out[i + 3] = byte(a);
      if (out[i + 3] == 0) continue;
      for (int c = 0; c < 3; ++c) out[i + c] = byte(px_[i + c] / a);
    }
    return out;
  }

 private:
  int size_;
  float unit_;  // pixels per design unit
  std::vector<float> px_;
};

// A vertical gradient between two colours over design rows y0..y1.
inline auto vertical(Color top, Color bottom, float y0, float y1) {
  return [=](Vec p) { return mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

}  // namespace sticker_gen
