#include "velmora/text/effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "effects_internal.hpp"

namespace velmora::text::effects {
namespace {

constexpr float kLimit = 4096.0F;

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// clamp(v, lo, hi), or `fallback` when v is not finite.
float clamp_finite(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? clampf(v, lo, hi) : fallback;
}

float underline_room(const TextStyle& style) {
  return style.underline ? clamp_finite(0.18F * style.size, 0.0F, kLimit, 0.0F) : 0.0F;
}

float stroke_width(const TextStyle& style) {
  return (style.stroke && std::isfinite(style.stroke->width)) ? clampf(style.stroke->width, 0.0F, kLimit) : 0.0F;
}

float shadow_blur(const TextStyle& style) {
  const float b = clamp_finite(style.shadow->blur, 0.0F, 1.0F, 0.0F);
  const float s = clamp_finite(style.size, 0.0F, kLimit, 0.0F);
  return b * s;
}

float background_padding(float size) {
  const float v = 0.18F * size;
  if (!std::isfinite(v)) {
    return 2.0F;
  }
  return std::max(clampf(v, 0.0F, kLimit), 2.0F);
}

// std::round for values >= 0: adding 0.5 in double is exact for any f32 below 2^29.
float round_nonneg(float v) { return static_cast<float>(std::floor(static_cast<double>(v) + 0.5)); }

std::uint8_t* px(std::vector<std::uint8_t>& canvas, std::size_t w, std::size_t x, std::size_t y) {
  return &canvas[(y * w + x) * 4];
}

void put(std::uint8_t* pixel, Rgba color) {
  if (color[3] == 255) {
    std::copy(color.begin(), color.end(), pixel);
  } else {
    over_straight(std::span<std::uint8_t, 4>(pixel, 4), pack_rgba(color));
  }
}

// Canvas position of a cluster's top-left corner, or nothing when it is not finite.
std::optional<std::pair<std::int64_t, std::int64_t>> cluster_origin(const ClusterBox& c, std::uint32_t p) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::abs(c.x) > 1e15F || std::abs(c.y) > 1e15F) {
    return std::nullopt;
  }
  return std::make_pair(std::int64_t{p} + std::llround(c.x), std::int64_t{p} + std::llround(c.y));
}

bool usable_image(const core::RgbaImage& img) {
  return img.width != 0 && img.height != 0 && img.pixels.size() == std::size_t{img.width} * img.height * 4;
}

// Visits the canvas pixels a cluster covers: f(canvas index, cluster pixel pointer).
template <typename F>
void for_cluster_pixels(const ClusterBox& c, std::uint32_t p, std::size_t w, std::size_t h, F&& f) {
  if (!usable_image(c.image)) {
    return;
  }
  const auto origin = cluster_origin(c, p);
  if (!origin) {
    return;
  }
  const auto [ox, oy] = *origin;
  for (std::uint32_t j = 0; j < c.image.height; ++j) {
    const std::int64_t y = oy + j;
    if (y < 0 || y >= static_cast<std::int64_t>(h)) {
      continue;
    }
    for (std::uint32_t i = 0; i < c.image.width; ++i) {
      const std::int64_t x = ox + i;
      if (x < 0 || x >= static_cast<std::int64_t>(w)) {
        continue;
      }
      f(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x),
        &c.image.pixels[(std::size_t{j} * c.image.width + i) * 4]);
    }
  }
}

void paint_background(std::vector<std::uint8_t>& canvas, std::size_t w, std::size_t h, std::uint32_t p,
                      const ShapedText& shaped, const TextStyle& style) {
  const TextBackground& bg = *style.background;
  const float pb = background_padding(style.size);
  const auto pf = static_cast<float>(p);
  const float x0 = pf - pb;
  const float y0 = pf - pb;
  const float x1 = pf + static_cast<float>(shaped.width) + pb;
  const float y1 = pf + static_cast<float>(shaped.height) + pb;
  if (!(x1 > x0) || !(y1 > y0)) {
    return;
  }
  const float cx = (x0 + x1) * 0.5F;
  const float cy = (y0 + y1) * 0.5F;
  const float hx = (x1 - x0) * 0.5F;
  const float hy = (y1 - y0) * 0.5F;
  const float radius = clamp_finite(bg.radius, 0.0F, 1.0F, 0.0F);
  const float r = std::min(2.0F * hx, 2.0F * hy) * 0.5F * radius;
  const auto row0 = static_cast<std::int64_t>(std::max(std::floor(y0), 0.0F));
  const auto row1 = std::min(static_cast<std::int64_t>(std::ceil(y1)), static_cast<std::int64_t>(h));
  const auto col0 = static_cast<std::int64_t>(std::max(std::floor(x0), 0.0F));
  const auto col1 = std::min(static_cast<std::int64_t>(std::ceil(x1)), static_cast<std::int64_t>(w));
  const auto alpha = static_cast<float>(bg.color[3]);
  for (std::int64_t y = row0; y < row1; ++y) {
    for (std::int64_t x = col0; x < col1; ++x) {
      const float qx = std::abs(static_cast<float>(x) + 0.5F - cx) - hx + r;
      const float qy = std::abs(static_cast<float>(y) + 0.5F - cy) - hy + r;
      const float mx = std::max(qx, 0.0F);
      const float my = std::max(qy, 0.0F);
      const float d = std::min(std::max(qx, qy), 0.0F) + std::sqrt(mx * mx + my * my) - r;
      const float coverage = clampf(0.5F - d, 0.0F, 1.0F);
      if (!(coverage > 0.0F)) {
        continue;
      }
      const float a = std::min(round_nonneg(coverage * alpha), 255.0F);
      if (a == 0.0F) {
        continue;
      }
      const Rgba c{bg.color[0], bg.color[1], bg.color[2], static_cast<std::uint8_t>(a)};
      over_straight(
          std::span<std::uint8_t, 4>(px(canvas, w, static_cast<std::size_t>(x), static_cast<std::size_t>(y)), 4),
          pack_rgba(c));
    }
  }
}

// Running maximum of each row over [x - h, x + h], clipped to the row (van
// Herk / Gil-Werman blocks; mask bytes are never negative, so zero padding
// stands in for clipping). Rows marked empty come out as zeros.
void row_running_max(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, std::size_t w,
                     std::size_t rows, std::size_t h, const std::vector<bool>& empty_row,
                     std::vector<std::uint8_t>& scratch) {
  const std::size_t k = 2 * h + 1;
  const std::size_t padded = w + 2 * h;
  const std::size_t blocks = (padded + k - 1) / k;
  const std::size_t len = blocks * k;
  scratch.assign(3 * len, 0);
  std::uint8_t* line = scratch.data();
  std::uint8_t* prefix = line + len;
  std::uint8_t* suffix = prefix + len;
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* d = &dst[y * w];
    if (empty_row[y]) {
      std::fill(d, d + w, std::uint8_t{0});
      continue;
    }
    std::copy(&src[y * w], &src[y * w] + w, line + h);
    for (std::size_t b = 0; b < len; b += k) {
      prefix[b] = line[b];
      for (std::size_t i = 1; i < k; ++i) {
        prefix[b + i] = std::max(prefix[b + i - 1], line[b + i]);
      }
      suffix[b + k - 1] = line[b + k - 1];
      for (std::size_t i = k - 1; i-- > 0;) {
        suffix[b + i] = std::max(suffix[b + i + 1], line[b + i]);
      }
    }
    // Window of x in the padded line: [x, x + 2h].
    for (std::size_t x = 0; x < w; ++x) {
      d[x] = std::max(suffix[x], prefix[x + 2 * h]);
    }
  }
}

}  // namespace

namespace detail {

std::vector<std::uint8_t> dilate_mask(const std::vector<std::uint8_t>& mask, std::size_t w, std::size_t h, float r) {
  std::vector<std::uint8_t> out(w * h, 0);
  if (w == 0 || h == 0) {
    return out;
  }
  std::vector<std::uint8_t> rowmax(w * h, 0);
  std::vector<std::uint8_t> scratch;
  std::vector<bool> empty_row(h, true);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = &mask[y * w];
    empty_row[y] = std::all_of(row, row + w, [](std::uint8_t v) { return v == 0; });
  }
  const auto m = static_cast<std::int64_t>(std::ceil(r));
  const float rr = r * r;
  std::optional<std::size_t> last_h;
  for (std::int64_t dy = 0; dy <= m; ++dy) {
    const auto dyf = static_cast<float>(dy);
    if (dyf * dyf > rr) {
      break;
    }
    const auto half = std::min(static_cast<std::size_t>(std::floor(std::sqrt(rr - dyf * dyf))), w);
    if (last_h != half) {
      row_running_max(mask, rowmax, w, h, half, empty_row, scratch);
      last_h = half;
    }
    const auto udy = static_cast<std::size_t>(dy);
    const auto combine = [&](std::size_t dst_row, std::size_t src_row) {
      if (empty_row[src_row]) {
        return;
      }
      std::uint8_t* d = &out[dst_row * w];
      const std::uint8_t* s = &rowmax[src_row * w];
      for (std::size_t x = 0; x < w; ++x) {
        d[x] = std::max(d[x], s[x]);
      }
    };
    for (std::size_t y = 0; y < h; ++y) {
      if (y + udy < h) {
        combine(y, y + udy);
      }
      if (udy > 0 && y >= udy) {
        combine(y, y - udy);
      }
    }
  }
  return out;
}

}  // namespace detail

namespace {

struct LineSpan {
  std::size_t line = 0;
  float x0 = 0.0F;
  float x1 = 0.0F;
  float baseline = 0.0F;
};

std::vector<LineSpan> line_spans(std::span<const ClusterBox> clusters) {
  std::vector<LineSpan> spans;
  for (const ClusterBox& c : clusters) {
    if (c.image.width == 0) {
      continue;
    }
    const float right = c.x + static_cast<float>(c.image.width);
    // Clusters come sorted by line, so the last span is almost always the one.
    auto it = (!spans.empty() && spans.back().line == c.line)
                  ? spans.end() - 1
                  : std::find_if(spans.begin(), spans.end(), [&](const LineSpan& s) { return s.line == c.line; });
    if (it == spans.end()) {
      spans.push_back(LineSpan{c.line, c.x, right, c.baseline});
    } else {
      it->x0 = std::min(it->x0, c.x);
      it->x1 = std::max(it->x1, right);
      it->baseline = std::max(it->baseline, c.baseline);
    }
  }
  return spans;
}

}  // namespace

namespace detail {

float underline_offset(float font_size) { return clamp_finite(0.08F * font_size, 0.0F, kLimit, 0.0F); }

float underline_thickness(float font_size) {
  const float t = 0.06F * font_size;
  return std::isfinite(t) ? std::max(std::round(clampf(t, 0.0F, kLimit)), 1.0F) : 1.0F;
}

core::RgbaImage paint_with_bars(const ShapedText& shaped, const TextStyle& style, std::uint32_t p,
                                std::span<const UnderlineRect> bars, bool glyphs) {
  const std::uint64_t w64 = std::uint64_t{shaped.width} + 2ULL * p;
  const std::uint64_t h64 = std::uint64_t{shaped.height} + 2ULL * p;
  std::uint64_t bytes = 0;
  if (w64 > std::numeric_limits<std::uint32_t>::max() || h64 > std::numeric_limits<std::uint32_t>::max() ||
      __builtin_mul_overflow(w64, h64, &bytes) || __builtin_mul_overflow(bytes, 4ULL, &bytes) ||
      bytes > std::numeric_limits<std::size_t>::max() / 2) {
    return {};
  }
  const auto w = static_cast<std::size_t>(w64);
  const auto h = static_cast<std::size_t>(h64);
  core::RgbaImage out = core::RgbaImage::transparent(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  std::vector<std::uint8_t>& canvas = out.pixels;
  std::vector<std::uint8_t> mask(w * h, 0);

  const std::span<const ClusterBox> clusters =
      glyphs ? std::span<const ClusterBox>(shaped.clusters) : std::span<const ClusterBox>();
  for (const ClusterBox& c : clusters) {
    for_cluster_pixels(c, p, w, h,
                       [&](std::size_t at, const std::uint8_t* pix) { mask[at] = std::max(mask[at], pix[3]); });
  }
  const auto fill_bars = [&](auto&& f) {
    for (const UnderlineRect& r : bars) {
      for (std::size_t y = r.y0; y < std::min<std::size_t>(r.y1, h); ++y) {
        for (std::size_t x = r.x0; x < std::min<std::size_t>(r.x1, w); ++x) {
          f(y * w + x);
        }
      }
    }
  };
  fill_bars([&](std::size_t at) { mask[at] = 255; });

  if (style.background && style.background->color[3] != 0) {
    paint_background(canvas, w, h, p, shaped, style);
  }

  std::optional<std::vector<std::uint8_t>> dilated;
  if (style.stroke && std::isfinite(style.stroke->width)) {
    const float r = clampf(style.stroke->width, 0.0F, kLimit);
    if (r > 0.0F) {
      dilated = dilate_mask(mask, w, h, r);
    }
  }

  if (style.shadow && style.shadow->color[3] != 0) {
    const std::vector<std::uint8_t>& silhouette = dilated ? *dilated : mask;
    const float b = std::min(shadow_blur(style), kLimit);
    const float dist = style.shadow->distance;
    const auto d =
        std::isfinite(dist)
            ? static_cast<std::int32_t>(std::round(clampf(dist, -kLimit, kLimit) / std::numbers::sqrt2_v<float>))
            : 0;
    if (b > 0.5F) {
      const auto radius = static_cast<std::uint32_t>(std::max(std::round(b), 1.0F));
      std::vector<std::uint8_t> work = silhouette;
      std::vector<std::uint8_t> tmp(w * h, 0);
      for (int iteration = 0; iteration < 2; ++iteration) {
        box_blur_pass(work, tmp, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), radius, true);
        box_blur_pass(tmp, work, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), radius, false);
      }
      blit_tinted(canvas, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), work, d, d,
                  style.shadow->color);
    } else {
      blit_tinted(canvas, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), silhouette, d, d,
                  style.shadow->color);
    }
  }

  if (dilated) {
    blit_tinted(canvas, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), *dilated, 0, 0,
                style.stroke->color);
  }

  for (const ClusterBox& c : clusters) {
    for_cluster_pixels(c, p, w, h, [&](std::size_t at, const std::uint8_t* pix) {
      if (pix[3] != 0) {
        put(&canvas[at * 4], Rgba{pix[0], pix[1], pix[2], pix[3]});
      }
    });
  }

  if (style.color[3] != 0) {
    fill_bars([&](std::size_t at) { put(&canvas[at * 4], style.color); });
  }
  return out;
}

}  // namespace detail

std::uint32_t effect_padding(const TextStyle& style) {
  const float u = underline_room(style);
  const float s = stroke_width(style);
  float g = std::max(std::min(static_cast<float>(style.min_padding), kLimit), u);
  if (s > 0.0F) {
    g = std::max(g, u + s + 1.0F);
  }
  if (style.shadow) {
    const float b = shadow_blur(style);
    float t = 0.0F;
    if (b > kLimit) {
      t = 8192.0F;
    } else if (b > 0.5F) {
      t = 2.0F * std::max(std::round(b), 1.0F);
    }
    const float dist = style.shadow->distance;
    const float d = std::isfinite(dist) ? std::min(std::abs(dist), kLimit) / std::numbers::sqrt2_v<float> : 0.0F;
    g = std::max(g, u + s + t + d + 1.0F);
  }
  if (style.background) {
    g = std::max(g, background_padding(style.size));
  }
  return static_cast<std::uint32_t>(std::ceil(std::min(g, kLimit)));
}

std::vector<UnderlineRect> underline_rects(std::span<const ClusterBox> clusters, bool underline, std::uint32_t padding,
                                           std::uint32_t canvas_width, float font_size, std::uint32_t canvas_height) {
  std::vector<UnderlineRect> out;
  if (!underline) {
    return out;
  }
  const float o = detail::underline_offset(font_size);
  const float t = detail::underline_thickness(font_size);
  const auto pf = static_cast<float>(padding);
  const auto wf = static_cast<float>(canvas_width);
  const auto hf = static_cast<float>(canvas_height);
  for (const LineSpan& s : line_spans(clusters)) {
    if (!std::isfinite(s.x0) || !std::isfinite(s.x1) || !std::isfinite(s.baseline)) {
      continue;
    }
    const float left = clampf(std::floor(s.x0 + pf), 0.0F, wf);
    const float right = clampf(std::ceil(s.x1 + pf), 0.0F, wf);
    const float top = clampf(std::round(s.baseline + o + pf), 0.0F, hf);
    const float bottom = clampf(top + t, 0.0F, hf);
    if (left < right && top < bottom) {
      out.push_back(UnderlineRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                  static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom)});
    }
  }
  return out;
}

namespace {

// One pass with window sums of type T (wide enough for 255 x (2r + 1) + r).
template <typename T>
void box_blur_lines(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::uint32_t width,
                    std::uint32_t height, std::uint32_t radius, bool horizontal) {
  const T r = radius;
  const T div = 2 * r + 1;
  // Exact integer division: quotients are below 256 and (x + 0.5) / div stays at
  // least 0.5 / div away from an integer, far beyond the rounding error of doubles.
  const double inv = 1.0 / static_cast<double>(div);
  const auto quotient = [inv](T x) { return static_cast<std::uint8_t>((static_cast<double>(x) + 0.5) * inv); };
  const auto ri = static_cast<std::int64_t>(r);
  if (horizontal) {
    const std::int64_t n = width;
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* s = &src[y * width];
      std::uint8_t* d = &dst[y * width];
      const T first = s[0];
      const T last = s[n - 1];
      // Sum over k = -r .. r with the edge values repeated, without walking r steps.
      const auto inside = static_cast<std::int64_t>(std::min<T>(r, static_cast<T>(n - 1)));
      T sum = (r + 1) * first + (r - static_cast<T>(inside)) * last;
      for (std::int64_t k = 1; k <= inside; ++k) {
        sum += s[k];
      }
      for (std::int64_t i = 0; i < n; ++i) {
        d[i] = quotient(sum + r);
        const std::int64_t out_k = i - ri;
        const std::int64_t in_k = i + ri + 1;
        sum -= out_k < 0 ? first : s[out_k];
        sum += in_k >= n ? last : s[in_k];
      }
    }
    return;
  }
  // Columns all at once, row by row, so memory is read in order.
  const std::size_t w = width;
  const std::int64_t n = height;
  std::vector<T> sums(w, 0);
  const auto row = [&](std::int64_t k) {
    return &src[static_cast<std::size_t>(std::clamp<std::int64_t>(k, 0, n - 1)) * w];
  };
  const auto inside = static_cast<std::int64_t>(std::min<T>(r, static_cast<T>(n - 1)));
  {
    const std::uint8_t* first = row(0);
    const std::uint8_t* last = row(n - 1);
    for (std::size_t x = 0; x < w; ++x) {
      sums[x] = (r + 1) * first[x] + (r - static_cast<T>(inside)) * last[x];
    }
    for (std::int64_t k = 1; k <= inside; ++k) {
      const std::uint8_t* s = row(k);
      for (std::size_t x = 0; x < w; ++x) {
        sums[x] += s[x];
      }
    }
  }
  T* __restrict acc = sums.data();
  for (std::int64_t i = 0; i < n; ++i) {
    std::uint8_t* __restrict d = &dst[static_cast<std::size_t>(i) * w];
    const std::uint8_t* __restrict leaving = row(i - ri);
    const std::uint8_t* __restrict entering = row(i + ri + 1);
    for (std::size_t x = 0; x < w; ++x) {
      d[x] = quotient(acc[x] + r);
    }
    for (std::size_t x = 0; x < w; ++x) {
      acc[x] = acc[x] - leaving[x] + entering[x];
    }
  }
}

}  // namespace

void box_blur_pass(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst, std::uint32_t width,
                   std::uint32_t height, std::uint32_t radius, bool horizontal) {
  const std::size_t area = std::size_t{width} * height;
  if (area == 0 || src.size() < area || dst.size() < area) {
    return;
  }
  if (radius < (1U << 22U)) {
    box_blur_lines<std::uint32_t>(src, dst, width, height, radius, horizontal);
  } else {
    box_blur_lines<std::uint64_t>(src, dst, width, height, radius, horizontal);
  }
}

void blit_tinted(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height,
                 std::span<const std::uint8_t> mask, std::int32_t dx, std::int32_t dy, Rgba color) {
  const std::size_t area = std::size_t{width} * height;
  if (color[3] == 0 || area == 0 || canvas.size() < area * 4 || mask.size() < area) {
    return;
  }
  const std::int64_t w = width;
  const std::int64_t h = height;
  const unsigned alpha = color[3];
  const std::int64_t y0 = std::max<std::int64_t>(0, dy);
  const std::int64_t y1 = std::min<std::int64_t>(h, h + dy);
  const std::int64_t x0 = std::max<std::int64_t>(0, dx);
  const std::int64_t x1 = std::min<std::int64_t>(w, w + dx);
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t sy = y - dy;
    for (std::int64_t x = x0; x < x1; ++x) {
      const unsigned c = mask[static_cast<std::size_t>(sy * w + (x - dx))];
      const unsigned prod = c * alpha;
      if (c == 0 || prod <= 127) {
        continue;
      }
      const Rgba tint{color[0], color[1], color[2], static_cast<std::uint8_t>((prod + 127) / 255)};
      over_straight(std::span<std::uint8_t, 4>(&canvas[static_cast<std::size_t>(y * w + x) * 4], 4), pack_rgba(tint));
    }
  }
}

core::RgbaImage paint(const ShapedText& shaped, const TextStyle& style) {
  const std::uint32_t p = effect_padding(style);
  const std::uint64_t w64 = std::uint64_t{shaped.width} + 2ULL * p;
  const std::uint64_t h64 = std::uint64_t{shaped.height} + 2ULL * p;
  std::vector<UnderlineRect> bars;
  if (style.underline && w64 <= std::numeric_limits<std::uint32_t>::max() &&
      h64 <= std::numeric_limits<std::uint32_t>::max()) {
    bars = underline_rects(shaped.clusters, true, p, static_cast<std::uint32_t>(w64), style.size,
                           static_cast<std::uint32_t>(h64));
  }
  return detail::paint_with_bars(shaped, style, p, bars);
}

}  // namespace velmora::text::effects
