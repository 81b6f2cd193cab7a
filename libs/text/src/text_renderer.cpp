#include "velmora/text/text_renderer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "font_system.hpp"
#include "glyph_cache.hpp"
#include "layout.hpp"
#include "pixel.hpp"
#include "unicode.hpp"
#include "velmora/text/effects.hpp"

namespace velmora::text {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

bool same_family(const FontFamily& a, const FontFamily& b) { return a == b; }

bool same_opt(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || bits(*a) == bits(*b));
}

bool same_shadow(const std::optional<TextShadow>& a, const std::optional<TextShadow>& b) {
  return a.has_value() == b.has_value() &&
         (!a || (a->color == b->color && bits(a->blur) == bits(b->blur) && bits(a->distance) == bits(b->distance)));
}

bool same_stroke(const std::optional<TextStroke>& a, const std::optional<TextStroke>& b) {
  return a.has_value() == b.has_value() && (!a || (a->color == b->color && bits(a->width) == bits(b->width)));
}

bool same_background(const std::optional<TextBackground>& a, const std::optional<TextBackground>& b) {
  return a.has_value() == b.has_value() && (!a || (a->color == b->color && bits(a->radius) == bits(b->radius)));
}

struct Hasher {
  std::uint64_t h = 1469598103934665603ULL;
  void mix(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFFU;
      h *= 1099511628211ULL;
    }
  }
  void mix_bytes(std::string_view s) {
    for (const char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ULL;
    }
    mix(s.size());
  }
};

void hash_shape(Hasher& hs, const ShapeKey& k) {
  hs.mix_bytes(k.text);
  hs.mix(k.family.kind.index());
  if (const auto* named = std::get_if<FontFamily::Named>(&k.family.kind)) {
    hs.mix_bytes(named->name);
  }
  hs.mix(k.wrap_width ? (std::uint64_t{1} << 32U) | bits(*k.wrap_width) : 0);
  hs.mix(bits(k.size));
  hs.mix(bits(k.line_height));
  hs.mix(pack_rgba(k.color));
  hs.mix(bits(k.letter_spacing));
  hs.mix((k.bold ? 1U : 0U) | (k.italic ? 2U : 0U) | (std::uint64_t{k.align} << 8U));
}

// Largest font size and line height laid out; larger values are absurd for a
// video frame and would overflow glyph rasterisation.
constexpr float kMaxFontSize = 8192.0F;
constexpr float kMaxLineHeight = 65536.0F;

// A bounded, safe conversion of a size-like value: below 1 (or NaN) counts as 1.
float at_least_one(float v, float max) {
  if (!(v >= 1.0F)) {
    return 1.0F;
  }
  return std::min(v, max);
}

// Working record of shaping: one glyph of a pending cluster.
struct PendingGlyph {
  bool has_ink = false;
  std::int64_t ink_x = 0;
  std::int64_t ink_y = 0;
  std::uint32_t ink_w = 0;
  std::uint32_t ink_h = 0;
  detail::GlyphKey key;
};

struct InkBox {
  std::int64_t min_x = 0;
  std::int64_t min_y = 0;
  std::int64_t max_x = 0;
  std::int64_t max_y = 0;
};

// Working record of shaping: a cluster being gathered from consecutive glyphs.
struct PendingCluster {
  std::vector<PendingGlyph> glyphs;
  std::size_t run = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  std::optional<InkBox> ink;
  float pen_x = 0.0F;
  float line_top = 0.0F;
  float baseline = 0.0F;
};

}  // namespace

ShapeKey ShapeKey::from(std::string_view text, const TextStyle& style) {
  ShapeKey k;
  k.text = std::string(text);
  k.family = style.family;
  k.wrap_width = style.wrap_width;
  k.size = style.size;
  k.line_height = style.line_height;
  k.color = style.color;
  k.letter_spacing = style.letter_spacing;
  k.bold = style.bold;
  k.italic = style.italic;
  k.align = style.align;
  return k;
}

bool operator==(const ShapeKey& a, const ShapeKey& b) noexcept {
  return a.text == b.text && same_family(a.family, b.family) && same_opt(a.wrap_width, b.wrap_width) &&
         bits(a.size) == bits(b.size) && bits(a.line_height) == bits(b.line_height) && a.color == b.color &&
         bits(a.letter_spacing) == bits(b.letter_spacing) && a.bold == b.bold && a.italic == b.italic &&
         a.align == b.align;
}

RasterKey RasterKey::from(std::string_view text, const TextStyle& style) {
  RasterKey k;
  k.shape = ShapeKey::from(text, style);
  k.shadow = style.shadow;
  k.stroke = style.stroke;
  k.background = style.background;
  k.min_padding = style.min_padding;
  k.underline = style.underline;
  return k;
}

bool operator==(const RasterKey& a, const RasterKey& b) noexcept {
  return a.shape == b.shape && same_shadow(a.shadow, b.shadow) && same_stroke(a.stroke, b.stroke) &&
         same_background(a.background, b.background) && a.min_padding == b.min_padding && a.underline == b.underline;
}

std::size_t ShapeKeyHash::operator()(const ShapeKey& key) const noexcept {
  Hasher hs;
  hash_shape(hs, key);
  return static_cast<std::size_t>(hs.h);
}

std::size_t RasterKeyHash::operator()(const RasterKey& key) const noexcept {
  Hasher hs;
  hash_shape(hs, key.shape);
  if (key.shadow) {
    hs.mix(1);
    hs.mix(pack_rgba(key.shadow->color));
    hs.mix(bits(key.shadow->blur));
    hs.mix(bits(key.shadow->distance));
  } else {
    hs.mix(0);
  }
  if (key.stroke) {
    hs.mix(1);
    hs.mix(pack_rgba(key.stroke->color));
    hs.mix(bits(key.stroke->width));
  } else {
    hs.mix(0);
  }
  if (key.background) {
    hs.mix(1);
    hs.mix(pack_rgba(key.background->color));
    hs.mix(bits(key.background->radius));
  } else {
    hs.mix(0);
  }
  hs.mix(key.min_padding);
  hs.mix(key.underline ? 1 : 0);
  return static_cast<std::size_t>(hs.h);
}

struct TextRenderer::Impl {
  detail::FontSystem fonts;
  detail::GlyphCache glyphs;
  std::unordered_map<ShapeKey, ShapedText, ShapeKeyHash> shape_cache;
  std::unordered_map<RasterKey, core::RgbaImage, RasterKeyHash> raster_cache;

  ShapedText shape_uncached(std::string_view text, const TextStyle& style);
};

ShapedText TextRenderer::Impl::shape_uncached(std::string_view text, const TextStyle& style) {
  if (text.size() > kMaxTextLayoutBytes) {
    // Cut on a character boundary; offsets of what stays are unchanged.
    std::size_t cut = kMaxTextLayoutBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
    text = text.substr(0, cut);
  }
  const float fs = at_least_one(style.size, kMaxFontSize);
  const float lh = at_least_one(style.line_height, kMaxLineHeight);
  detail::LayoutBuffer buffer(fonts, detail::Metrics{fs, lh});
  buffer.set_size(style.wrap_width, std::nullopt);

  float ls = std::isfinite(style.letter_spacing) ? std::clamp(style.letter_spacing, -4096.0F, 4096.0F) : 0.0F;
  detail::Attrs attrs;
  attrs.family = style.family;
  attrs.weight = style.bold ? 700 : 400;
  attrs.italic = style.italic;
  attrs.letter_spacing_em = ls / fs;
  detail::Align align = detail::Align::Left;
  if (style.align == kAlignCenter) {
    align = detail::Align::Center;
  } else if (style.align == kAlignRight) {
    align = detail::Align::Right;
  }
  buffer.set_text(text, attrs, align);

  // Without a wrap width, lines align against the widest one.
  if (!style.wrap_width && align != detail::Align::Left) {
    const auto& runs = buffer.layout_runs();
    float w = 0.0F;
    for (const auto& run : runs) {
      w = std::max(w, run.line_w);
    }
    if (w > 0.0F && runs.size() >= 2) {
      buffer.set_size(std::ceil(w) + 1.0F, std::nullopt);
    }
  }

  std::vector<std::size_t> line_starts;
  for (const auto& [a, b] : detail::split_paragraphs(text)) {
    line_starts.push_back(a);
  }

  std::vector<PendingCluster> pending;
  const auto& runs = buffer.layout_runs();
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const detail::LayoutRun& run = runs[k];
    const std::size_t para_offset = run.line_i < line_starts.size() ? line_starts[run.line_i] : 0;
    for (const detail::LayoutGlyph& glyph : run.glyphs) {
      const detail::PhysicalGlyph phys = glyph.physical(0.0F, 0.0F, 1.0F);
      PendingGlyph pg;
      pg.key = phys.key;
      if (const detail::GlyphImage* img = glyphs.get_image(fonts, phys.key);
          img != nullptr && img->width != 0 && img->height != 0) {
        pg.has_ink = true;
        pg.ink_x = std::int64_t{phys.x} + img->left;
        pg.ink_y = std::int64_t{phys.y} - img->top;
        pg.ink_w = img->width;
        pg.ink_h = img->height;
      }
      const std::size_t start = glyph.start + para_offset;
      const std::size_t end = glyph.end + para_offset;
      if (pending.empty() || pending.back().run != k || pending.back().start != start || pending.back().end != end) {
        PendingCluster c;
        c.run = k;
        c.start = start;
        c.end = end;
        c.pen_x = glyph.x;
        c.line_top = run.line_top;
        c.baseline = run.line_y;
        pending.push_back(std::move(c));
      }
      PendingCluster& c = pending.back();
      if (pg.has_ink) {
        const InkBox box{pg.ink_x, pg.ink_y, pg.ink_x + pg.ink_w, pg.ink_y + pg.ink_h};
        if (c.ink) {
          c.ink->min_x = std::min(c.ink->min_x, box.min_x);
          c.ink->min_y = std::min(c.ink->min_y, box.min_y);
          c.ink->max_x = std::max(c.ink->max_x, box.max_x);
          c.ink->max_y = std::max(c.ink->max_y, box.max_y);
        } else {
          c.ink = box;
        }
      }
      c.glyphs.push_back(pg);
    }
  }

  std::optional<InkBox> block;
  for (const PendingCluster& c : pending) {
    if (!c.ink) {
      continue;
    }
    if (!block) {
      block = *c.ink;
    } else {
      block->min_x = std::min(block->min_x, c.ink->min_x);
      block->min_y = std::min(block->min_y, c.ink->min_y);
      block->max_x = std::max(block->max_x, c.ink->max_x);
      block->max_y = std::max(block->max_y, c.ink->max_y);
    }
  }
  const std::int64_t origin_x = block ? block->min_x : 0;
  const std::int64_t origin_y = block ? block->min_y : 0;
  constexpr std::int64_t kMaxSide = kMaxTextSide;
  // A cluster starting past the capped block cannot be seen: it gets no image.
  const auto visible = [&](const PendingCluster& c) {
    if (c.ink) return c.ink->min_x - origin_x < kMaxSide && c.ink->min_y - origin_y < kMaxSide;
    return c.pen_x - static_cast<float>(origin_x) < static_cast<float>(kMaxSide) &&
           c.line_top - static_cast<float>(origin_y) < static_cast<float>(kMaxSide);
  };

  ShapedText out;
  if (block) {
    out.width = static_cast<std::uint32_t>(std::min(block->max_x - origin_x, kMaxSide));
    out.height = static_cast<std::uint32_t>(std::min(block->max_y - origin_y, kMaxSide));
  }
  for (const PendingCluster& c : pending) {
    if (!visible(c)) continue;
    ClusterBox box;
    box.start = c.start;
    box.end = c.end;
    box.line = c.run;
    box.baseline = c.baseline - static_cast<float>(origin_y);
    if (c.ink) {
      box.image = core::RgbaImage::transparent(static_cast<std::uint32_t>(c.ink->max_x - c.ink->min_x),
                                               static_cast<std::uint32_t>(c.ink->max_y - c.ink->min_y));
      for (const PendingGlyph& g : c.glyphs) {
        if (!g.has_ink) {
          continue;
        }
        if (const detail::GlyphImage* img = glyphs.get_image(fonts, g.key)) {
          detail::composite_glyph(box.image, g.ink_x - c.ink->min_x, g.ink_y - c.ink->min_y, *img, style.color);
        }
      }
      box.x = static_cast<float>(c.ink->min_x - origin_x);
      box.y = static_cast<float>(c.ink->min_y - origin_y);
    } else {
      box.x = c.pen_x - static_cast<float>(origin_x);
      box.y = c.line_top - static_cast<float>(origin_y);
    }
    out.clusters.push_back(std::move(box));
  }
  std::stable_sort(out.clusters.begin(), out.clusters.end(), [](const ClusterBox& a, const ClusterBox& b) {
    return a.line != b.line ? a.line < b.line : a.start < b.start;
  });
  return out;
}

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;
TextRenderer::TextRenderer(TextRenderer&&) noexcept = default;
TextRenderer& TextRenderer::operator=(TextRenderer&&) noexcept = default;

ShapedText TextRenderer::shape(std::string_view text, const TextStyle& style) {
  ShapeKey key = ShapeKey::from(text, style);
  if (const auto it = impl_->shape_cache.find(key); it != impl_->shape_cache.end()) {
    return it->second;
  }
  ShapedText result = impl_->shape_uncached(text, style);
  if (impl_->shape_cache.size() >= kCacheCapacity) {
    impl_->shape_cache.clear();
  }
  impl_->shape_cache.emplace(std::move(key), result);
  return result;
}

core::RgbaImage TextRenderer::rasterize(std::string_view text, const TextStyle& style) {
  RasterKey key = RasterKey::from(text, style);
  if (const auto it = impl_->raster_cache.find(key); it != impl_->raster_cache.end()) {
    return it->second;
  }
  const ShapedText shaped = shape(text, style);
  core::RgbaImage image;
  if (shaped.width != 0 && shaped.height != 0) {
    image = effects::paint(shaped, style);
  }
  if (impl_->raster_cache.size() >= kCacheCapacity) {
    impl_->raster_cache.clear();
  }
  impl_->raster_cache.emplace(std::move(key), image);
  return image;
}

std::size_t TextRenderer::shape_cache_len() const noexcept { return impl_->shape_cache.size(); }
std::size_t TextRenderer::raster_cache_len() const noexcept { return impl_->raster_cache.size(); }

}  // namespace velmora::text
