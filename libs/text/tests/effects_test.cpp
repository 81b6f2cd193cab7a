#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "effects_internal.hpp"
#include "test_support.hpp"
#include "velmora/text/effects.hpp"

namespace velmora::text::effects {
namespace {

using testing::cluster;
using testing::pixel_at;
using testing::solid_image;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TextStyle plain(float size = 40.0F) {
  TextStyle s;
  s.size = size;
  s.color = kWhite;
  return s;
}

ShapedText block_of(std::vector<ClusterBox> clusters, std::uint32_t w, std::uint32_t h) {
  ShapedText t;
  t.clusters = std::move(clusters);
  t.width = w;
  t.height = h;
  return t;
}

TEST(EffectPadding, Table) {
  struct Case {
    const char* name;
    TextStyle style;
    std::uint32_t want;
  };
  const auto with = [](auto f) {
    TextStyle s = plain();
    f(s);
    return s;
  };
  const Case cases[] = {
      {"no treatment", plain(), 0},
      {"min padding", with([](TextStyle& s) { s.min_padding = 5; }), 5},
      {"min padding capped", with([](TextStyle& s) { s.min_padding = 100000; }), 4096},
      {"underline 40", with([](TextStyle& s) { s.underline = true; }), 8},
      {"underline at infinite size", with([](TextStyle& s) {
         s.underline = true;
         s.size = kInf;
       }),
       0},
      {"stroke 2", with([](TextStyle& s) {
         s.stroke = TextStroke{kBlack, 2.0F};
       }),
       3},
      {"stroke and underline", with([](TextStyle& s) {
         s.stroke = TextStroke{kBlack, 2.0F};
         s.underline = true;
       }),
       11},
      {"stroke NaN", with([](TextStyle& s) {
         s.stroke = TextStroke{kBlack, kNaN};
       }),
       0},
      {"stroke infinite", with([](TextStyle& s) {
         s.stroke = TextStroke{kBlack, kInf};
       }),
       0},
      {"stroke huge", with([](TextStyle& s) {
         s.stroke = TextStroke{kBlack, 1e9F};
       }),
       4096},
      {"shadow blurred", with([](TextStyle& s) {
         s.shadow = TextShadow{kBlack, 0.1F, 10.0F};
       }),
       17},
      {"shadow upward", with([](TextStyle& s) {
         s.shadow = TextShadow{kBlack, 0.1F, -10.0F};
       }),
       17},
      {"shadow sharp", with([](TextStyle& s) {
         s.shadow = TextShadow{kBlack, 0.01F, 0.0F};
       }),
       1},
      {"shadow NaN", with([](TextStyle& s) {
         s.shadow = TextShadow{kBlack, kNaN, kNaN};
       }),
       1},
      {"shadow with stroke and underline", with([](TextStyle& s) {
         s.shadow = TextShadow{kBlack, 0.1F, 10.0F};
         s.stroke = TextStroke{kBlack, 2.0F};
         s.underline = true;
       }),
       26},  // 7.2 + 2 + 8 + 7.07 + 1
      {"background 40", with([](TextStyle& s) {
         s.background = TextBackground{kBlack, 0.0F};
       }),
       8},
      {"background 5", with([](TextStyle& s) {
         s.background = TextBackground{kBlack, 0.0F};
         s.size = 5.0F;
       }),
       2},
      {"background 100", with([](TextStyle& s) {
         s.background = TextBackground{kBlack, 0.0F};
         s.size = 100.0F;
       }),
       18},
      {"background NaN size", with([](TextStyle& s) {
         s.background = TextBackground{kBlack, 0.0F};
         s.size = kNaN;
       }),
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(effect_padding(c.style), c.want) << c.name;
  }
}

TEST(Paint, WithoutTreatmentsTheCanvasIsTheBlock) {
  ClusterBox a = cluster(solid_image(2, 2, kRed), 0.0F, 0.0F);
  testing::set_pixel(a.image, 1, 1, {0, 0, 255, 128});
  ClusterBox b = cluster(solid_image(3, 2, {0, 255, 0, 255}), 2.6F, 1.5F);  // lands at (3, 2)
  ClusterBox space = cluster(core::RgbaImage{}, 1.0F, -5.0F);
  const ShapedText text = block_of({a, space, b}, 6, 4);
  const core::RgbaImage img = paint(text, plain());
  ASSERT_EQ(img.width, 6U);
  ASSERT_EQ(img.height, 4U);
  core::RgbaImage want = core::RgbaImage::transparent(6, 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      testing::set_pixel(want, x, y, pixel_at(a.image, x, y));
    }
  }
  for (int y = 2; y < 4; ++y) {
    for (int x = 3; x < 6; ++x) {
      testing::set_pixel(want, x, y, {0, 255, 0, 255});
    }
  }
  EXPECT_EQ(img, want);
}

TEST(Paint, ClusterPartlyOutsideTheCanvasKeepsItsInsidePixels) {
  core::RgbaImage img3 = solid_image(3, 1, kRed);
  testing::set_pixel(img3, 2, 0, {0, 0, 255, 255});
  const ShapedText text = block_of({cluster(img3, -2.0F, 0.0F), cluster(solid_image(2, 1, kWhite), 3.0F, 1.0F)}, 4, 2);
  const core::RgbaImage img = paint(text, plain());
  EXPECT_EQ(pixel_at(img, 0, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(img, 1, 0)[3], 0);
  EXPECT_EQ(pixel_at(img, 3, 1), kWhite);
  EXPECT_EQ(pixel_at(img, 2, 1)[3], 0);
}

TEST(Paint, OverflowingCanvasIsEmpty) {
  const ShapedText text = block_of({}, std::numeric_limits<std::uint32_t>::max(), 4);
  TextStyle s = plain();
  s.min_padding = 10;
  const core::RgbaImage img = paint(text, s);
  EXPECT_EQ(img.width, 0U);
  EXPECT_EQ(img.height, 0U);
  EXPECT_TRUE(img.pixels.empty());
}

TEST(UnderlineRects, BarsPerLineBelowTheBaseline) {
  // Size 40: offset 3.2 below the baseline, 2 pixels thick; padding 8.
  const std::vector<ClusterBox> clusters = {
      cluster(solid_image(10, 30, kWhite), 0.0F, 0.0F, 0, 28.0F),
      cluster(core::RgbaImage{}, 11.0F, -4.0F, 0, 28.0F),  // a space: no ink, not counted
      cluster(solid_image(9, 30, kWhite), 12.0F, 0.0F, 0, 28.0F),
      cluster(solid_image(5, 20, kWhite), 2.5F, 50.0F, 1, 70.0F),
      cluster(solid_image(5, 20, kWhite), 9.0F, 50.0F, 1, 70.5F),  // largest baseline wins
  };
  const auto rects = underline_rects(clusters, true, 8, 37, 40.0F, 86);
  ASSERT_EQ(rects.size(), 2U);
  EXPECT_EQ(rects[0], (UnderlineRect{8, 39, 29, 41}));   // round(28 + 3.2 + 8) = 39
  EXPECT_EQ(rects[1], (UnderlineRect{10, 82, 22, 84}));  // floor(10.5), round(81.7)

  EXPECT_TRUE(underline_rects(clusters, false, 8, 37, 40.0F, 86).empty());
  // Clamped to the canvas; a bar pushed past the bottom disappears.
  const auto clipped = underline_rects(clusters, true, 8, 20, 40.0F, 40);
  ASSERT_EQ(clipped.size(), 1U);
  EXPECT_EQ(clipped[0], (UnderlineRect{8, 39, 20, 40}));
  // Thickness at least 1, offset 0 when the size is not finite.
  const auto tiny = underline_rects(clusters, true, 0, 100, 1.0F, 100);
  EXPECT_EQ(tiny[0], (UnderlineRect{0, 28, 21, 29}));
  const auto nan = underline_rects(clusters, true, 0, 100, kNaN, 100);
  EXPECT_EQ(nan[0], (UnderlineRect{0, 28, 21, 29}));
}

TEST(Paint, UnderlineOnlyAtSize40) {
  TextStyle s = plain();
  s.underline = true;
  s.color = {10, 200, 30, 255};
  const ShapedText text = block_of({cluster(solid_image(20, 30, s.color), 0.0F, 0.0F, 0, 28.0F)}, 20, 30);
  const core::RgbaImage img = paint(text, s);
  ASSERT_EQ(img.width, 36U);  // padding 8
  ASSERT_EQ(img.height, 46U);
  for (int y = 38; y <= 41; ++y) {
    const bool bar = y == 39 || y == 40;
    EXPECT_EQ(pixel_at(img, 8, y)[3], bar ? 255 : 0) << y;
    EXPECT_EQ(pixel_at(img, 27, y)[3], bar ? 255 : 0) << y;
    EXPECT_EQ(pixel_at(img, 28, y)[3], 0) << y;
  }
}

TEST(Paint, TransparentTextWithUnderlineShapesTheMaskOnly) {
  TextStyle s = plain();
  s.underline = true;
  s.color = {255, 255, 255, 0};
  s.stroke = TextStroke{kRed, 1.0F};
  const ShapedText text = block_of({cluster(solid_image(20, 10, {0, 0, 0, 0}), 0.0F, 0.0F, 0, 28.0F)}, 20, 30);
  const core::RgbaImage img = paint(text, s);
  const std::uint32_t p = effect_padding(s);  // 7.2 + 1 + 1 -> 10
  ASSERT_EQ(p, 10U);
  // The bar sits at rows round(28 + 3.2 + 10) = 41, 42: the stroke fills it, no text colour shows.
  EXPECT_EQ(pixel_at(img, p + 5, 41), kRed);
  EXPECT_EQ(pixel_at(img, p + 5, 43), kRed);  // ring below the bar
  EXPECT_EQ(pixel_at(img, p + 5, 44)[3], 0);

  s.underline = false;
  const core::RgbaImage bare = paint(text, s);
  EXPECT_TRUE(testing::all_transparent(bare));
}

// Per-pixel reference of the box blur: explicit window sum with edge values repeated.
std::vector<std::uint8_t> reference_blur(const std::vector<std::uint8_t>& src, std::uint32_t w, std::uint32_t h,
                                         std::uint32_t r, bool horizontal) {
  std::vector<std::uint8_t> out(src.size());
  const std::int64_t n = horizontal ? w : h;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::int64_t i = horizontal ? x : y;
      std::uint64_t sum = 0;
      for (std::int64_t k = i - r; k <= i + static_cast<std::int64_t>(r); ++k) {
        const std::int64_t c = std::clamp<std::int64_t>(k, 0, n - 1);
        sum += horizontal ? src[y * w + static_cast<std::size_t>(c)] : src[static_cast<std::size_t>(c) * w + x];
      }
      out[y * w + x] = static_cast<std::uint8_t>((sum + r) / (2 * r + 1));
    }
  }
  return out;
}

TEST(BoxBlurPass, HandComputedRows) {
  struct Case {
    std::vector<std::uint8_t> src;
    std::uint32_t radius;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      {{0, 0, 255, 0, 0}, 1, {0, 85, 85, 85, 0}},
      {{255, 0, 0}, 1, {170, 85, 0}},          // edge value repeated
      {{10, 20}, 5, {15, 15}},                 // radius beyond the line
      {{7}, 3, {7}},
      {{0, 255, 255, 255, 0}, 0, {0, 255, 255, 255, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> dst(c.src.size(), 99);
    box_blur_pass(c.src, dst, static_cast<std::uint32_t>(c.src.size()), 1, c.radius, true);
    EXPECT_EQ(dst, c.want);
    // The same column vertically.
    std::vector<std::uint8_t> col(c.src.size(), 99);
    box_blur_pass(c.src, col, 1, static_cast<std::uint32_t>(c.src.size()), c.radius, false);
    EXPECT_EQ(col, c.want);
  }
}

TEST(BoxBlurPass, MatchesTheWindowSumOnRandomMasks) {
  std::mt19937 rng(7);
  for (const std::uint32_t r : {1U, 2U, 4U, 9U, 40U}) {
    const std::uint32_t w = 13;
    const std::uint32_t h = 11;
    std::vector<std::uint8_t> src(w * h);
    for (auto& v : src) {
      v = static_cast<std::uint8_t>(rng() % 256);
    }
    for (const bool horizontal : {true, false}) {
      std::vector<std::uint8_t> dst(w * h);
      box_blur_pass(src, dst, w, h, r, horizontal);
      EXPECT_EQ(dst, reference_blur(src, w, h, r, horizontal)) << r << horizontal;
    }
  }
}

TEST(BoxBlurPass, HugeRadiusStaysExact) {
  const std::vector<std::uint8_t> src = {255, 0, 7, 255, 3, 90};
  const std::uint32_t r = (1U << 22U) + 3U;  // sums beyond 32 bits
  for (const bool horizontal : {true, false}) {
    std::vector<std::uint8_t> dst(src.size());
    box_blur_pass(src, dst, 3, 2, r, horizontal);
    EXPECT_EQ(dst, reference_blur(src, 3, 2, r, horizontal));
  }
}

TEST(BoxBlurPass, TooSmallBuffersAreLeftAlone) {
  const std::vector<std::uint8_t> src(5, 200);
  std::vector<std::uint8_t> dst(5, 1);
  box_blur_pass(src, dst, 3, 2, 1, true);
  EXPECT_EQ(dst, std::vector<std::uint8_t>(5, 1));
}

std::vector<std::uint8_t> reference_dilate(const std::vector<std::uint8_t>& m, std::int64_t w, std::int64_t h,
                                           float r) {
  std::vector<std::uint8_t> out(m.size(), 0);
  const auto reach = static_cast<std::int64_t>(std::ceil(r));
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint8_t best = 0;
      for (std::int64_t dy = -reach; dy <= reach; ++dy) {
        for (std::int64_t dx = -reach; dx <= reach; ++dx) {
          const auto fx = static_cast<float>(dx);
          const auto fy = static_cast<float>(dy);
          if (fx * fx + fy * fy > r * r) {
            continue;
          }
          const std::int64_t sx = x + dx;
          const std::int64_t sy = y + dy;
          if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
            best = std::max(best, m[static_cast<std::size_t>(sy * w + sx)]);
          }
        }
      }
      out[static_cast<std::size_t>(y * w + x)] = best;
    }
  }
  return out;
}

TEST(Dilation, MaximumOverTheIntegerDisc) {
  std::mt19937 rng(11);
  for (const float r : {0.4F, 1.0F, 1.5F, 2.0F, 2.7F, 5.0F, 30.0F}) {
    const std::size_t w = 17;
    const std::size_t h = 12;
    std::vector<std::uint8_t> mask(w * h, 0);
    for (int k = 0; k < 6; ++k) {
      mask[rng() % mask.size()] = static_cast<std::uint8_t>(1 + rng() % 255);
    }
    EXPECT_EQ(detail::dilate_mask(mask, w, h, r), reference_dilate(mask, w, h, r)) << r;
  }
}

TEST(Paint, StrokeRingAroundOnePixel) {
  TextStyle s = plain();
  s.stroke = TextStroke{kRed, 2.0F};
  const core::RgbaImage img = paint(block_of({cluster(solid_image(1, 1, kWhite), 0, 0)}, 1, 1), s);
  ASSERT_EQ(img.width, 7U);  // padding 3
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const int dx = x - 3;
      const int dy = y - 3;
      Rgba want{0, 0, 0, 0};
      if (dx == 0 && dy == 0) {
        want = kWhite;
      } else if (dx * dx + dy * dy <= 4) {
        want = kRed;
      }
      EXPECT_EQ(pixel_at(img, x, y), want) << x << "," << y;
    }
  }
}

TEST(Paint, SharpShadowIsTheOffsetSilhouette) {
  TextStyle s = plain();
  s.shadow = TextShadow{kBlack, 0.01F, 10.0F};  // B = 0.4: no blur; offset round(7.07) = 7
  const core::RgbaImage img = paint(block_of({cluster(solid_image(1, 1, kWhite), 0, 0)}, 1, 1), s);
  ASSERT_EQ(img.width, 19U);  // padding ceil(7.07 + 1) = 9
  std::size_t inked = 0;
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
    inked += img.pixels[i] != 0 ? 1 : 0;
  }
  EXPECT_EQ(inked, 2U);
  EXPECT_EQ(pixel_at(img, 9, 9), kWhite);
  EXPECT_EQ(pixel_at(img, 16, 16), kBlack);
}

TEST(Paint, BlurredShadowIsTwoBoxPassPairsThenTheGlyphs) {
  TextStyle s = plain();
  s.shadow = TextShadow{{0, 0, 80, 200}, 0.1F, 10.0F};  // B = 4: radius 4
  const ShapedText text = block_of({cluster(solid_image(3, 2, kWhite), 0, 0)}, 3, 2);
  const core::RgbaImage img = paint(text, s);
  const std::uint32_t p = 17;
  ASSERT_EQ(img.width, 3 + 2 * p);
  ASSERT_EQ(img.height, 2 + 2 * p);
  const std::uint32_t w = img.width;
  const std::uint32_t h = img.height;
  std::vector<std::uint8_t> mask(w * h, 0);
  for (std::uint32_t y = p; y < p + 2; ++y) {
    for (std::uint32_t x = p; x < p + 3; ++x) {
      mask[y * w + x] = 255;
    }
  }
  std::vector<std::uint8_t> tmp(w * h);
  for (int i = 0; i < 2; ++i) {
    tmp = reference_blur(mask, w, h, 4, true);
    mask = reference_blur(tmp, w, h, 4, false);
  }
  core::RgbaImage want = core::RgbaImage::transparent(w, h);
  blit_tinted(want.pixels, w, h, mask, 7, 7, s.shadow->color);
  for (std::uint32_t y = p; y < p + 2; ++y) {
    for (std::uint32_t x = p; x < p + 3; ++x) {
      testing::set_pixel(want, x, y, kWhite);
    }
  }
  EXPECT_EQ(img, want);
  // The softened shadow spreads 8 pixels (two passes of radius 4) around its offset place.
  EXPECT_NE(pixel_at(img, p + 7 - 7, p + 7)[3], 0);
  EXPECT_EQ(pixel_at(img, p + 7 - 9, p + 7)[3], 0);
}

TEST(Paint, TransparentStrokeStillCastsTheShadow) {
  TextStyle s = plain();
  s.stroke = TextStroke{{255, 0, 0, 0}, 2.0F};
  s.shadow = TextShadow{kBlack, 0.0F, 10.0F};
  const core::RgbaImage img = paint(block_of({cluster(solid_image(1, 1, kWhite), 0, 0)}, 1, 1), s);
  const std::int64_t p = effect_padding(s);  // 2 + 7.07 + 1 -> 11
  ASSERT_EQ(p, 11);
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const bool in_disc = dx * dx + dy * dy <= 4;
      EXPECT_EQ(pixel_at(img, p + 7 + dx, p + 7 + dy)[3], in_disc ? 255 : 0) << dx << "," << dy;
    }
  }
  EXPECT_EQ(pixel_at(img, p - 1, p)[3], 0);  // no visible stroke ring
}

TEST(BlitTinted, ThresholdOffsetAndGuards) {
  const std::vector<std::uint8_t> mask = {1, 0, 0, 0, 200, 0};  // 3 x 2
  core::RgbaImage canvas = core::RgbaImage::transparent(3, 2);
  blit_tinted(canvas.pixels, 3, 2, mask, 0, 0, {9, 9, 9, 127});  // 1 x 127 <= 127: skipped
  EXPECT_EQ(pixel_at(canvas, 0, 0)[3], 0);
  EXPECT_EQ(pixel_at(canvas, 1, 1), (Rgba{9, 9, 9, 100}));  // (200 x 127 + 127) / 255

  core::RgbaImage moved = core::RgbaImage::transparent(3, 2);
  blit_tinted(moved.pixels, 3, 2, mask, 1, -1, {9, 9, 9, 255});
  EXPECT_EQ(pixel_at(moved, 2, 0), (Rgba{9, 9, 9, 200}));  // from (1, 1)
  EXPECT_EQ(pixel_at(moved, 1, 1)[3], 0);

  core::RgbaImage untouched = core::RgbaImage::transparent(3, 2);
  blit_tinted(untouched.pixels, 3, 2, mask, 0, 0, {9, 9, 9, 0});
  blit_tinted(untouched.pixels, 3, 3, mask, 0, 0, {9, 9, 9, 255});  // canvas too small for 3 x 3
  EXPECT_TRUE(testing::all_transparent(untouched));
}

TEST(Paint, PillBackground) {
  // Size 5: background padding 2; a 16 x 96 block gives a 20 x 100 box, corner radius 10.
  TextStyle s = plain(5.0F);
  s.background = TextBackground{{0, 0, 255, 255}, 1.0F};
  const core::RgbaImage img = paint(block_of({}, 16, 96), s);
  ASSERT_EQ(img.width, 20U);
  ASSERT_EQ(img.height, 100U);
  EXPECT_EQ(pixel_at(img, 0, 0)[3], 0);
  EXPECT_EQ(pixel_at(img, 19, 99)[3], 0);
  EXPECT_EQ(pixel_at(img, 0, 50), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(img, 10, 50), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(img, 10, 0)[3], 252);  // d = sqrt(90.5) - 10: coverage 0.987
  EXPECT_EQ(pixel_at(img, 10, 99)[3], 252);
  // Along the left side the arc starts 10 pixels down, mirroring the top.
  EXPECT_EQ(pixel_at(img, 0, 9)[3], 252);
  EXPECT_EQ(pixel_at(img, 0, 3)[3], 0);
}

TEST(Paint, SquareBackgroundHasHalfPixelEdges) {
  TextStyle s = plain(40.0F);  // padding 7.2: the box edges fall inside pixels
  s.background = TextBackground{{0, 128, 0, 255}, 0.0F};
  const core::RgbaImage img = paint(block_of({}, 10, 10), s);
  ASSERT_EQ(img.width, 26U);  // padding 8
  // Box from 0.8 to 25.2 on both axes.
  EXPECT_EQ(pixel_at(img, 0, 13)[3], 51);  // coverage 0.2
  EXPECT_EQ(pixel_at(img, 1, 13)[3], 255);
  EXPECT_EQ(pixel_at(img, 25, 13)[3], 51);
  EXPECT_EQ(pixel_at(img, 0, 0)[3], 19);  // corner: coverage 0.5 - sqrt(0.18)
  EXPECT_EQ(pixel_at(img, 13, 13), (Rgba{0, 128, 0, 255}));
}

TEST(Paint, LayerOrderBackgroundShadowStrokeGlyphUnderline) {
  TextStyle s = plain(40.0F);
  s.color = {0, 255, 0, 255};
  s.background = TextBackground{{0, 0, 255, 255}, 0.0F};
  s.stroke = TextStroke{kRed, 1.0F};
  s.shadow = TextShadow{kBlack, 0.0F, 4.0F};  // offset 3
  s.underline = true;
  const ShapedText text = block_of({cluster(solid_image(4, 4, s.color), 0, 0, 0, 3.0F)}, 4, 4);
  const core::RgbaImage img = paint(text, s);
  const std::int64_t p = effect_padding(s);
  EXPECT_EQ(pixel_at(img, p + 1, p + 1), s.color);   // glyph over stroke and shadow
  EXPECT_EQ(pixel_at(img, p - 1, p + 1), kRed);      // stroke ring over the background
  EXPECT_EQ(pixel_at(img, p + 5, p + 5), kBlack);    // shadow beyond the stroke
  EXPECT_EQ(pixel_at(img, p - 3, p - 3), (Rgba{0, 0, 255, 255}));  // background elsewhere
  // The bar (rows round(3 + 3.2) = 6, 7 below the block top) is painted over the stroke.
  EXPECT_EQ(pixel_at(img, p + 1, p + 6), s.color);
}

}  // namespace
}  // namespace velmora::text::effects
