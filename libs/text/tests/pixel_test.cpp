#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pixel.hpp"
#include "test_support.hpp"
#include "velmora/text/shaped_text.hpp"

namespace velmora::text {
namespace {

using testing::pixel_at;

TEST(OverStraight, CompositesStraightAlpha) {
  struct Case {
    Rgba dst;
    Rgba color;
    Rgba want;
  };
  // Expected values follow the straight-alpha "over" in f32 with halves rounded away from zero.
  const Case cases[] = {
      {{1, 2, 3, 4}, {9, 8, 7, 255}, {9, 8, 7, 255}},            // opaque colour replaces
      {{0, 0, 0, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}},  // onto nothing: the colour itself
      {{255, 255, 255, 255}, {0, 0, 0, 128}, {127, 127, 127, 255}},
      {{0, 0, 255, 128}, {255, 0, 0, 128}, {170, 0, 85, 192}},
      {{10, 20, 30, 40}, {250, 240, 230, 1}, {16, 25, 35, 41}},
      {{100, 150, 200, 255}, {50, 60, 70, 254}, {50, 60, 71, 255}},
      {{0, 0, 0, 0}, {9, 8, 7, 1}, {9, 8, 7, 1}},
      {{12, 34, 56, 78}, {90, 12, 34, 200}, {84, 14, 36, 217}},
      {{12, 34, 56, 78}, {90, 12, 34, 0}, {12, 34, 56, 78}},  // nothing to add: unchanged
  };
  for (const Case& c : cases) {
    Rgba px = c.dst;
    over_straight(std::span<std::uint8_t, 4>(px), pack_rgba(c.color));
    EXPECT_EQ(px, c.want) << "dst " << int(c.dst[0]) << "," << int(c.dst[3]) << " colour alpha " << int(c.color[3]);
  }
}

// The formula written out plainly, as a reference for the optimised version.
Rgba reference_over(Rgba dst, Rgba c) {
  if (c[3] == 255) {
    return c;
  }
  const float sa = static_cast<float>(c[3]) / 255.0F;
  const float da = static_cast<float>(dst[3]) / 255.0F;
  const float out_a = sa + da * (1.0F - sa);
  Rgba out{};
  for (std::size_t k = 0; k < 3; ++k) {
    const float v = (static_cast<float>(c[k]) / 255.0F * sa + static_cast<float>(dst[k]) / 255.0F * da * (1.0F - sa)) /
                    out_a * 255.0F;
    out[k] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0F, 255.0F));
  }
  out[3] = static_cast<std::uint8_t>(std::clamp(std::round(out_a * 255.0F), 0.0F, 255.0F));
  return out;
}

TEST(OverStraight, MatchesTheFormulaEverywhere) {
  // Onto a transparent pixel: every channel value with every partial alpha.
  for (unsigned a = 1; a < 255; ++a) {
    for (unsigned v = 0; v < 256; ++v) {
      const Rgba c{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2),
                   static_cast<std::uint8_t>(a)};
      for (const Rgba dst : {Rgba{0, 0, 0, 0}, Rgba{77, 1, 200, 0}}) {
        Rgba px = dst;
        over_straight(std::span<std::uint8_t, 4>(px), pack_rgba(c));
        ASSERT_EQ(px, reference_over(dst, c)) << v << " alpha " << a;
      }
    }
  }
  // Anything onto anything, sampled.
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525U + 1013904223U;
    return static_cast<std::uint8_t>(state >> 24U);
  };
  for (int i = 0; i < 1000000; ++i) {
    const Rgba dst{next(), next(), next(), next()};
    Rgba c{next(), next(), next(), next()};
    if (c[3] == 0) {
      continue;
    }
    Rgba px = dst;
    over_straight(std::span<std::uint8_t, 4>(px), pack_rgba(c));
    ASSERT_EQ(px, reference_over(dst, c)) << i;
  }
}

TEST(OverStraight, PacksRedLowest) {
  EXPECT_EQ(pack_rgba({0x11, 0x22, 0x33, 0x44}), 0x44332211U);
  EXPECT_EQ(unpack_rgba(0x44332211U), (Rgba{0x11, 0x22, 0x33, 0x44}));
}

TEST(GlyphPixelRule, CoverageTimesAlphaWithFaintPixelsSkipped) {
  using detail::GlyphContent;
  using detail::GlyphImage;
  struct Case {
    const char* name;
    GlyphContent content;
    std::vector<std::uint8_t> data;
    Rgba color;
    Rgba want;
  };
  const Case cases[] = {
      {"full mask", GlyphContent::Mask, {255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {"half mask", GlyphContent::Mask, {128}, {10, 20, 30, 255}, {10, 20, 30, 128}},
      {"product 127 skipped", GlyphContent::Mask, {1}, {10, 20, 30, 127}, {0, 0, 0, 0}},
      {"product 128 kept", GlyphContent::Mask, {1}, {10, 20, 30, 128}, {10, 20, 30, 1}},
      {"zero coverage", GlyphContent::Mask, {0}, {10, 20, 30, 255}, {0, 0, 0, 0}},
      {"subpixel mean", GlyphContent::SubpixelMask, {30, 60, 90, 7}, {1, 2, 3, 255}, {1, 2, 3, 60}},
      {"colour keeps its rgb", GlyphContent::Color, {10, 20, 30, 200}, {255, 255, 255, 128}, {10, 20, 30, 100}},
      {"colour at full alpha", GlyphContent::Color, {10, 20, 30, 255}, {0, 0, 0, 255}, {10, 20, 30, 255}},
  };
  for (const Case& c : cases) {
    GlyphImage g;
    g.width = 1;
    g.height = 1;
    g.content = c.content;
    g.data = c.data;
    core::RgbaImage dst = core::RgbaImage::transparent(1, 1);
    detail::composite_glyph(dst, 0, 0, g, c.color);
    EXPECT_EQ(pixel_at(dst, 0, 0), c.want) << c.name;
  }
}

TEST(GlyphPixelRule, ClipsToTheTargetAndRejectsShortData) {
  detail::GlyphImage g;
  g.width = 2;
  g.height = 2;
  g.data = {255, 255, 255, 255};
  core::RgbaImage dst = core::RgbaImage::transparent(2, 2);
  detail::composite_glyph(dst, 1, -1, g, {9, 9, 9, 255});
  EXPECT_EQ(pixel_at(dst, 1, 0)[3], 255);
  EXPECT_EQ(pixel_at(dst, 0, 0)[3], 0);
  EXPECT_EQ(pixel_at(dst, 1, 1)[3], 0);

  g.data.resize(3);  // fewer bytes than the size says: nothing is read
  core::RgbaImage untouched = core::RgbaImage::transparent(2, 2);
  detail::composite_glyph(untouched, 0, 0, g, {9, 9, 9, 255});
  EXPECT_TRUE(testing::all_transparent(untouched));
}

}  // namespace
}  // namespace velmora::text
