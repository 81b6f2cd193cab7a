#include "glyph_cache.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include FT_OUTLINE_H
#include FT_BITMAP_H

namespace velmora::text::detail {
namespace {

constexpr std::uint64_t kMaxGlyphPixels = std::uint64_t{1} << 26U;  // 8192 x 8192

// Address of row r (top = 0) of a FreeType bitmap, whatever its flow.
const unsigned char* bitmap_row(const FT_Bitmap& bm, unsigned r) {
  const auto pitch = static_cast<std::ptrdiff_t>(bm.pitch);
  if (pitch >= 0) {
    return bm.buffer + static_cast<std::ptrdiff_t>(r) * pitch;
  }
  return bm.buffer + static_cast<std::ptrdiff_t>(bm.rows - 1 - r) * (-pitch);
}

std::uint8_t unpremultiply(unsigned c, unsigned a) {
  if (a == 0) {
    return 0;
  }
  return static_cast<std::uint8_t>(std::min(255U, (c * 255U + a / 2U) / a));
}

// Converts the slot's bitmap; nothing for empty or unsupported pixel modes.
std::optional<GlyphImage> convert_bitmap(const FT_GlyphSlot slot) {
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.buffer == nullptr) {
    return std::nullopt;
  }
  if (std::uint64_t{bm.width} * bm.rows > kMaxGlyphPixels) {
    return std::nullopt;
  }
  GlyphImage img;
  img.left = slot->bitmap_left;
  img.top = slot->bitmap_top;
  img.width = bm.width;
  img.height = bm.rows;
  const std::size_t n = std::size_t{bm.width} * bm.rows;
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_GRAY: {
      img.content = GlyphContent::Mask;
      img.data.resize(n);
      const unsigned grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (unsigned c = 0; c < bm.width; ++c) {
          img.data[std::size_t{r} * bm.width + c] =
              grays == 255 ? src[c] : static_cast<std::uint8_t>(std::min(255U, src[c] * 255U / grays));
        }
      }
      return img;
    }
    case FT_PIXEL_MODE_MONO: {
      img.content = GlyphContent::Mask;
      img.data.resize(n);
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (unsigned c = 0; c < bm.width; ++c) {
          const bool on = ((src[c >> 3U] >> (7U - (c & 7U))) & 1U) != 0;
          img.data[std::size_t{r} * bm.width + c] = on ? 255 : 0;
        }
      }
      return img;
    }
    case FT_PIXEL_MODE_BGRA: {
      // FreeType's colour bitmaps are premultiplied BGRA; ours are straight RGBA.
      img.content = GlyphContent::Color;
      img.data.resize(n * 4);
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* src = bitmap_row(bm, r);
        for (unsigned c = 0; c < bm.width; ++c) {
          const unsigned char* s = src + std::size_t{c} * 4;
          std::uint8_t* d = &img.data[(std::size_t{r} * bm.width + c) * 4];
          const unsigned a = s[3];
          d[0] = unpremultiply(s[2], a);
          d[1] = unpremultiply(s[1], a);
          d[2] = unpremultiply(s[0], a);
          d[3] = static_cast<std::uint8_t>(a);
        }
      }
      return img;
    }
    default: return std::nullopt;
  }
}

// Resamples a straight-RGBA colour glyph by `scale` (fixed-size colour strikes).
// Averages premultiplied colour over each target pixel's footprint when
// shrinking and interpolates bilinearly when growing.
GlyphImage scale_color(const GlyphImage& src, double scale) {
  GlyphImage out;
  out.content = GlyphContent::Color;
  out.width = static_cast<std::uint32_t>(std::max(1.0, std::round(src.width * scale)));
  out.height = static_cast<std::uint32_t>(std::max(1.0, std::round(src.height * scale)));
  out.left = static_cast<std::int32_t>(std::lround(src.left * scale));
  out.top = static_cast<std::int32_t>(std::lround(src.top * scale));
  out.data.assign(std::size_t{out.width} * out.height * 4, 0);
  const double sx = static_cast<double>(src.width) / out.width;
  const double sy = static_cast<double>(src.height) / out.height;
  const auto premul = [&](std::uint32_t x, std::uint32_t y, double acc[4], double w) {
    const std::uint8_t* p = &src.data[(std::size_t{y} * src.width + x) * 4];
    const double a = p[3] / 255.0;
    acc[0] += p[0] * a * w;
    acc[1] += p[1] * a * w;
    acc[2] += p[2] * a * w;
    acc[3] += p[3] * w;
  };
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      double acc[4] = {0, 0, 0, 0};
      double total = 0.0;
      if (sx >= 1.0 && sy >= 1.0) {
        const double x0 = x * sx;
        const double x1 = x0 + sx;
        const double y0 = y * sy;
        const double y1 = y0 + sy;
        for (auto yy = static_cast<std::uint32_t>(y0); yy < src.height && yy < y1; ++yy) {
          const double wy = std::min<double>(yy + 1, y1) - std::max<double>(yy, y0);
          for (auto xx = static_cast<std::uint32_t>(x0); xx < src.width && xx < x1; ++xx) {
            const double wx = std::min<double>(xx + 1, x1) - std::max<double>(xx, x0);
            premul(xx, yy, acc, wx * wy);
            total += wx * wy;
          }
        }
      } else {
        const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(src.width - 1));
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(src.height - 1));
        const auto ix = static_cast<std::uint32_t>(fx);
        const auto iy = static_cast<std::uint32_t>(fy);
        const std::uint32_t jx = std::min(ix + 1, src.width - 1);
        const std::uint32_t jy = std::min(iy + 1, src.height - 1);
        const double tx = fx - ix;
        const double ty = fy - iy;
        premul(ix, iy, acc, (1 - tx) * (1 - ty));
        premul(jx, iy, acc, tx * (1 - ty));
        premul(ix, jy, acc, (1 - tx) * ty);
        premul(jx, jy, acc, tx * ty);
        total = 1.0;
      }
      if (total <= 0.0) {
        continue;
      }
      const double a = acc[3] / total;
      std::uint8_t* d = &out.data[(std::size_t{y} * out.width + x) * 4];
      d[3] = static_cast<std::uint8_t>(std::clamp(std::round(a), 0.0, 255.0));
      if (d[3] != 0) {
        for (int c = 0; c < 3; ++c) {
          d[c] = static_cast<std::uint8_t>(std::clamp(std::round(acc[c] / total / (a / 255.0)), 0.0, 255.0));
        }
      }
    }
  }
  return out;
}

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
  std::uint64_t h = 1469598103934665603ULL;
  const auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  mix(k.font.face);
  mix((k.font.embolden ? 1U : 0U) | (k.font.oblique ? 2U : 0U));
  mix(k.glyph_id);
  mix(k.size_bits);
  mix((std::uint64_t{k.bin_x} << 8U) | k.bin_y);
  return static_cast<std::size_t>(h);
}

std::optional<GlyphImage> render_glyph(FontSystem& fonts, const GlyphKey& key) {
  FT_Face face = fonts.ft_face(key.font.face);
  if (face == nullptr) {
    return std::nullopt;
  }
  const float size = std::bit_cast<float>(key.size_bits);
  if (!std::isfinite(size) || size <= 0.0F) {
    return std::nullopt;
  }
  if (FT_IS_SCALABLE(face)) {
    const long char_size = std::lround(static_cast<double>(size) * 64.0);
    if (FT_Set_Char_Size(face, 0, std::max(char_size, 1L), 72, 72) != 0) {
      return std::nullopt;
    }
    FT_Int32 flags = FT_LOAD_NO_HINTING;
    flags |= FT_HAS_COLOR(face) ? FT_LOAD_COLOR : FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, key.glyph_id, flags) != 0) {
      return std::nullopt;
    }
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (key.font.oblique) {
        FT_Matrix shear{0x10000L, 0x0366AL, 0, 0x10000L};  // about 12 degrees
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (key.font.embolden) {
        const FT_Pos strength = std::lround(static_cast<double>(size) * 64.0 / 24.0);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
      }
      FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(key.bin_x) * 16, -static_cast<FT_Pos>(key.bin_y) * 16);
      FT_BBox box;
      FT_Outline_Get_CBox(&slot->outline, &box);
      const double w = static_cast<double>(box.xMax - box.xMin) / 64.0;
      const double h = static_cast<double>(box.yMax - box.yMin) / 64.0;
      if (w * h > static_cast<double>(kMaxGlyphPixels)) {
        return std::nullopt;
      }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
      return std::nullopt;
    }
    return convert_bitmap(slot);
  }
  // Colour bitmap strikes of fixed sizes: take the nearest strike at or above
  // the size (else the largest) and scale it.
  if (face->num_fixed_sizes <= 0) {
    return std::nullopt;
  }
  int best = 0;
  for (int i = 1; i < face->num_fixed_sizes; ++i) {
    const FT_Pos want = std::lround(static_cast<double>(size) * 64.0);
    const FT_Pos bi = face->available_sizes[best].y_ppem;
    const FT_Pos ci = face->available_sizes[i].y_ppem;
    const bool best_fits = bi >= want;
    const bool cand_fits = ci >= want;
    if ((cand_fits && (!best_fits || ci < bi)) || (!cand_fits && !best_fits && ci > bi)) {
      best = i;
    }
  }
  if (FT_Select_Size(face, best) != 0 || FT_Load_Glyph(face, key.glyph_id, FT_LOAD_COLOR) != 0) {
    return std::nullopt;
  }
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return std::nullopt;
  }
  auto img = convert_bitmap(face->glyph);
  const double ppem = static_cast<double>(face->available_sizes[best].y_ppem) / 64.0;
  if (!img || ppem <= 0.0) {
    return std::nullopt;
  }
  const double scale = static_cast<double>(size) / ppem;
  if (std::abs(scale - 1.0) < 1e-6) {
    return img;
  }
  if (img->width * scale * img->height * scale > static_cast<double>(kMaxGlyphPixels)) {
    return std::nullopt;
  }
  if (img->content != GlyphContent::Color) {
    return std::nullopt;  // grey fixed-size strikes are skipped by the matcher
  }
  return scale_color(*img, scale);
}

const GlyphImage* GlyphCache::get_image(FontSystem& fonts, const GlyphKey& key) {
  if (const auto it = map_.find(key); it != map_.end()) {
    return it->second ? &*it->second : nullptr;
  }
  auto img = render_glyph(fonts, key);
  const std::size_t bytes = img ? img->data.size() : 0;
  if (map_.size() >= kMaxEntries || bytes_ + bytes > kMaxBytes) {
    map_.clear();
    bytes_ = 0;
  }
  bytes_ += bytes;
  const auto it = map_.emplace(key, std::move(img)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace velmora::text::detail
