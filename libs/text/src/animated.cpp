#include "velmora/text/animated.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "effects_internal.hpp"
#include "velmora/text/effects.hpp"

namespace velmora::text {
namespace {

// The part of its line's underline that travels with one cluster: from the
// cluster's left edge to the next inked cluster's left edge (the line's right
// end for the last one), in block coordinates.
struct Segment {
  float x0 = 0.0F;
  float x1 = 0.0F;
  float baseline = 0.0F;
};

std::vector<std::optional<Segment>> underline_segments(const std::vector<ClusterBox>& clusters) {
  std::vector<std::optional<Segment>> out(clusters.size());
  // Inked clusters by line, lines in order of first appearance.
  std::vector<std::size_t> line_order;
  std::unordered_map<std::size_t, std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (clusters[i].image.width == 0) {
      continue;
    }
    auto [it, fresh] = members.try_emplace(clusters[i].line);
    if (fresh) {
      line_order.push_back(clusters[i].line);
    }
    it->second.push_back(i);
  }
  for (const std::size_t line : line_order) {
    std::vector<std::size_t>& m = members[line];
    float right = -std::numeric_limits<float>::infinity();
    float baseline = -std::numeric_limits<float>::infinity();
    for (const std::size_t i : m) {
      right = std::max(right, clusters[i].x + static_cast<float>(clusters[i].image.width));
      baseline = std::max(baseline, clusters[i].baseline);
    }
    std::stable_sort(m.begin(), m.end(), [&](std::size_t a, std::size_t b) { return clusters[a].x < clusters[b].x; });
    for (std::size_t k = 0; k < m.size(); ++k) {
      const float x0 = clusters[m[k]].x;
      const float x1 = k + 1 < m.size() ? clusters[m[k + 1]].x : right;
      out[m[k]] = Segment{x0, x1, baseline};
    }
  }
  return out;
}

bool has_visible_pixel(const core::RgbaImage& img) {
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
    if (img.pixels[i] != 0) {
      return true;
    }
  }
  return false;
}

// Paints one cluster with the glyph style, its underline segment (if any)
// inside its own image, so that it moves with the cluster.
ClusterBox paint_cluster(const ClusterBox& c, const TextStyle& glyph_style, std::uint32_t pad,
                         const std::optional<Segment>& segment, float font_size) {
  const auto w = static_cast<std::int64_t>(c.image.width);
  const auto h = static_cast<std::int64_t>(c.image.height);
  // Extent of the cluster image grown to hold the segment, in cluster pixels.
  std::int64_t ex0 = 0;
  std::int64_t ey0 = 0;
  std::int64_t ex1 = w;
  std::int64_t ey1 = h;
  std::optional<std::array<std::int64_t, 4>> bar;  // left, top, right, bottom
  if (segment && std::isfinite(segment->x0) && std::isfinite(segment->x1) && std::isfinite(segment->baseline)) {
    const float o = effects::detail::underline_offset(font_size);
    const float t = effects::detail::underline_thickness(font_size);
    const float left = std::floor(segment->x0 - c.x);
    const float right = std::ceil(segment->x1 - c.x);
    const float top = std::round(segment->baseline - c.y + o);
    constexpr float kReach = 1 << 20;  // far beyond any sane cluster
    if (left < right && std::abs(left) < kReach && std::abs(right) < kReach && std::abs(top) < kReach) {
      bar = std::array<std::int64_t, 4>{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top),
                                        static_cast<std::int64_t>(right), static_cast<std::int64_t>(top + t)};
      ex0 = std::min(ex0, (*bar)[0]);
      ey0 = std::min(ey0, (*bar)[1]);
      ex1 = std::max(ex1, (*bar)[2]);
      ey1 = std::max(ey1, (*bar)[3]);
    }
  }
  ShapedText one;
  one.width = static_cast<std::uint32_t>(ex1 - ex0);
  one.height = static_cast<std::uint32_t>(ey1 - ey0);
  ClusterBox inner;
  inner.start = c.start;
  inner.end = c.end;
  inner.line = 0;
  inner.x = static_cast<float>(-ex0);
  inner.y = static_cast<float>(-ey0);
  inner.baseline = c.baseline - c.y - static_cast<float>(ey0);
  inner.image = c.image;
  one.clusters.push_back(std::move(inner));

  std::vector<effects::UnderlineRect> bars;
  if (bar) {
    const std::int64_t p = pad;
    bars.push_back(effects::UnderlineRect{
        static_cast<std::uint32_t>((*bar)[0] - ex0 + p), static_cast<std::uint32_t>((*bar)[1] - ey0 + p),
        static_cast<std::uint32_t>((*bar)[2] - ex0 + p), static_cast<std::uint32_t>((*bar)[3] - ey0 + p)});
  }
  ClusterBox out;
  out.image = effects::detail::paint_with_bars(one, glyph_style, pad, bars);
  out.start = c.start;
  out.end = c.end;
  out.line = c.line;
  out.baseline = c.baseline;
  out.x = c.x + static_cast<float>(ex0) - static_cast<float>(pad);
  out.y = c.y + static_cast<float>(ey0) - static_cast<float>(pad);
  return out;
}

}  // namespace

AnimatedText paint_animated(const ShapedText& shaped, const TextStyle& style) {
  AnimatedText out;
  if (shaped.width == 0 || shaped.height == 0) {
    return out;
  }
  out.width = shaped.width;
  out.height = shaped.height;

  const bool treated = style.shadow || style.stroke || style.underline;
  if (!treated) {
    out.clusters = shaped.clusters;
  } else {
    TextStyle glyph_style = style;
    glyph_style.background.reset();
    glyph_style.min_padding = 0;
    glyph_style.underline = false;
    const std::uint32_t pad = effects::effect_padding(glyph_style);
    std::vector<std::optional<Segment>> segments(shaped.clusters.size());
    if (style.underline) {
      segments = underline_segments(shaped.clusters);
    }
    out.clusters.reserve(shaped.clusters.size());
    for (std::size_t i = 0; i < shaped.clusters.size(); ++i) {
      const ClusterBox& c = shaped.clusters[i];
      const bool inked = c.image.width != 0 && c.image.height != 0;
      if (!inked || (pad == 0 && !style.underline)) {
        out.clusters.push_back(c);
      } else {
        out.clusters.push_back(paint_cluster(c, glyph_style, pad, segments[i], style.size));
      }
    }
  }

  if (style.background) {
    TextStyle backdrop_style = style;
    backdrop_style.stroke.reset();
    backdrop_style.shadow.reset();
    backdrop_style.color[3] = 0;
    // Cluster images carry their own colour, so a transparent text colour alone
    // would not keep the glyphs out: the backdrop is painted without them.
    const std::uint32_t q = effects::effect_padding(backdrop_style);
    core::RgbaImage backdrop = effects::detail::paint_with_bars(shaped, backdrop_style, q, {}, false);
    if (has_visible_pixel(backdrop)) {
      out.backdrop = std::move(backdrop);
      const auto qf = static_cast<float>(q);
      out.backdrop_offset_x = -qf;
      out.backdrop_offset_y = -qf;
    }
  }
  return out;
}

}  // namespace velmora::text
