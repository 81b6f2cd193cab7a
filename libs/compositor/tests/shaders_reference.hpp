#pragma once
// The layer shaders' math on the CPU, written from the formulas, for pixel
// comparisons.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmora::compositor::testing::ref {

struct V2 {
  float x = 0;
  float y = 0;
};
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(dot(a, a)); }

inline float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0F, 1.0F);
  return t * t * (3.0F - 2.0F * t);
}

using C3 = std::array<float, 3>;

inline float luma(const C3& c) { return 0.2126F * c[0] + 0.7152F * c[1] + 0.0722F * c[2]; }

// grade: adj0 = brightness, contrast, saturation, enabled; adj1 = exposure,
// temperature, tint, hue; adj2 = highlights, shadows, sharpness, vignette.
inline C3 grade(C3 c, std::array<float, 4> a0, std::array<float, 4> a1, std::array<float, 4> a2) {
  if (a0[3] < 0.5F) return c;
  for (auto& v : c) v *= std::exp2(2.0F * a1[0]);
  c[0] += 0.25F * a1[1];
  c[2] -= 0.25F * a1[1];
  c[1] += 0.25F * a1[2];
  for (auto& v : c) v = (v + 0.25F * a0[0] - 0.5F) * (1.0F + a0[1]) + 0.5F;
  float l = luma(c);
  for (auto& v : c) v = l + (v - l) * (1.0F + a0[2]);
  if (std::abs(a1[3]) > 1e-6F) {
    const float y = 0.299F * c[0] + 0.587F * c[1] + 0.114F * c[2];
    const float i = 0.596F * c[0] - 0.274F * c[1] - 0.322F * c[2];
    const float q = 0.211F * c[0] - 0.523F * c[1] + 0.312F * c[2];
    const float angle = -a1[3] * 3.14159265F / 6.0F;
    const float i2 = i * std::cos(angle) - q * std::sin(angle);
    const float q2 = i * std::sin(angle) + q * std::cos(angle);
    c = {y + 0.956F * i2 + 0.621F * q2, y - 0.272F * i2 - 0.647F * q2, y - 1.106F * i2 + 1.703F * q2};
  }
  l = luma(c);
  if (std::abs(a2[0]) > 1e-6F) {
    const float w = smoothstep(0.5F, 1.0F, l);
    for (auto& v : c) v += 0.35F * a2[0] * w * (a2[0] >= 0 ? 1.0F - v : v);
  }
  if (std::abs(a2[1]) > 1e-6F) {
    const float w = 1.0F - smoothstep(0.0F, 0.5F, l);
    for (auto& v : c) v += 0.35F * a2[1] * w * (a2[1] >= 0 ? 1.0F - v : v);
  }
  for (auto& v : c) v = std::clamp(v, 0.0F, 1.0F);
  return c;
}

inline C3 yuv_to_rgb(float y, float cb, float cr, float kr, float kb, bool full) {
  float l = 0;
  float b = 0;
  float r = 0;
  if (full) {
    l = y;
    b = cb - 128.0F / 255.0F;
    r = cr - 128.0F / 255.0F;
  } else {
    l = (y - 16.0F / 255.0F) * 255.0F / 219.0F;
    b = (cb - 128.0F / 255.0F) * 255.0F / 224.0F;
    r = (cr - 128.0F / 255.0F) * 255.0F / 224.0F;
  }
  const float kg = 1.0F - kr - kb;
  C3 out = {l + 2.0F * (1.0F - kr) * r, l - (2.0F * (1.0F - kr) * kr / kg) * r - (2.0F * (1.0F - kb) * kb / kg) * b,
            l + 2.0F * (1.0F - kb) * b};
  for (auto& v : out) v = std::clamp(v, 0.0F, 1.0F);
  return out;
}

inline float round_box(V2 p, V2 b, float r) {
  const V2 q = {std::abs(p.x) - b.x + r, std::abs(p.y) - b.y + r};
  return len({std::max(q.x, 0.0F), std::max(q.y, 0.0F)}) + std::min(std::max(q.x, q.y), 0.0F) - r;
}

inline float ellipse(V2 p, V2 r) {
  const V2 rr = {std::max(r.x, 0.001F), std::max(r.y, 0.001F)};
  const float k1 = len({p.x / rr.x, p.y / rr.y});
  if (k1 < 1e-6F) return -std::min(rr.x, rr.y);
  const float k2 = len({p.x / (rr.x * rr.x), p.y / (rr.y * rr.y)});
  return k1 * (k1 - 1.0F) / k2;
}

inline float polygon(V2 p, const std::vector<V2>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0F;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const V2 e = v[j] - v[i];
    const V2 w = p - v[i];
    const float t = std::clamp(dot(w, e) / dot(e, e), 0.0F, 1.0F);
    const V2 b = {w.x - e.x * t, w.y - e.y * t};
    d = std::min(d, dot(b, b));
    const bool c1 = p.y >= v[i].y;
    const bool c2 = p.y < v[j].y;
    const bool c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

inline float star(V2 p, float points, float inner, V2 half, float rho) {
  const float n = std::floor(std::clamp(points, 3.0F, 20.0F));
  const float f = std::clamp(inner, 0.05F, 1.0F);
  const float hx = std::max(half.x - rho, 0.5F);
  const float hy = std::max(half.y - rho, 0.5F);
  std::vector<V2> v;
  for (int k = 0; k < static_cast<int>(2 * n); ++k) {
    const float angle = -1.5707963F + static_cast<float>(k) * 3.14159265F / n;
    const float radius = k % 2 == 0 ? 1.0F : f;
    v.push_back({std::cos(angle) * radius * hx, std::sin(angle) * radius * hy});
  }
  return polygon(p, v) - rho;
}

inline float heart(V2 p, V2 half) {
  const float lobe = 0.35355338F;
  const float sx = half.x / (0.25F + lobe);
  const float sy = half.y / ((0.75F + lobe) * 0.5F);
  const float hx = std::abs(p.x / sx);
  const float hy = (half.y - p.y) / sy;
  float u = 0;
  if (hx + hy > 1.0F) {
    u = len({hx - 0.25F, hy - 0.75F}) - lobe;
  } else {
    const float a = dot({hx, hy - 1.0F}, {hx, hy - 1.0F});
    const float m = std::max(0.5F * (hx + hy), 0.0F);
    const float b = dot({hx - m, hy - m}, {hx - m, hy - m});
    u = std::sqrt(std::min(a, b));
    if (hx < hy) u = -u;
  }
  return u * std::min(sx, sy);
}

inline float capsule(V2 p, V2 half) {
  const float r = std::min(half.x, half.y);
  const float straight = std::max(half.x - r, 0.0F);
  const float qx = std::max(std::abs(p.x) - straight, 0.0F);
  return std::sqrt(qx * qx + p.y * p.y) - r;
}

inline float arrow(V2 p, V2 half) {
  const float hx = half.x;
  const float hy = half.y;
  const float head = std::min(hx, hy);
  const float shaft = 0.4F * hy;
  return polygon(p, {{hx, 0},
                     {hx - head, -hy},
                     {hx - head, -shaft},
                     {-hx, -shaft},
                     {-hx, shaft},
                     {hx - head, shaft},
                     {hx - head, hy}});
}

struct Mask {
  float kind = 0;
  float feather = 0;
  bool invert = false;
  V2 center{0, 0};
  V2 size{1, 1};
  float rotation = 0;
  float roundness = 0;
};

inline float mask_alpha(V2 local, V2 half, const Mask& m) {
  V2 p = {local.x - m.center.x * 2.0F * half.x, local.y - m.center.y * 2.0F * half.y};
  const float c = std::cos(-m.rotation);
  const float s = std::sin(-m.rotation);
  p = {c * p.x - s * p.y, s * p.x + c * p.y};
  p = {p.x / std::max(m.size.x, 0.001F), p.y / std::max(m.size.y, 0.001F)};
  const float aa = 1.0F + m.feather * std::min(half.x, half.y);
  const int kind = static_cast<int>(std::floor(m.kind + 0.5F));
  float d = 0;
  switch (kind) {
    case 0: d = -p.x; break;
    case 1: d = p.x; break;
    case 2: d = ellipse(p, half); break;
    case 3: d = round_box(p, half, m.roundness * 0.5F * std::min(half.x, half.y)); break;
    case 4: d = heart(p, half); break;
    default: d = star(p, 5.0F, 0.5F, half, 0.0F); break;
  }
  float a = std::clamp(0.5F - d / (2.0F * aa), 0.0F, 1.0F);
  if (m.invert) a = 1.0F - a;
  return a;
}

inline float chroma_keep(const C3& rgb, const C3& key, float strength, float shadow) {
  const float dist = std::sqrt((rgb[0] - key[0]) * (rgb[0] - key[0]) + (rgb[1] - key[1]) * (rgb[1] - key[1]) +
                               (rgb[2] - key[2]) * (rgb[2] - key[2]));
  const float tol = std::max(0.35F * strength, 1e-4F);
  float keyed = 1.0F - smoothstep(tol, tol + 0.08F, dist);
  keyed *= 1.0F - shadow * (1.0F - luma(rgb));
  return 1.0F - keyed;
}

}  // namespace velmora::compositor::testing::ref
