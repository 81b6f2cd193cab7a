#include <gtest/gtest.h>

#include "test_support.hpp"
#include "velmora/text/animated.hpp"
#include "velmora/text/effects.hpp"
#include "velmora/text/text_renderer.hpp"

namespace velmora::text {
namespace {

using testing::cluster;
using testing::pixel_at;
using testing::solid_image;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

TextStyle plain() {
  TextStyle s;
  s.size = 40.0F;
  s.line_height = 48.0F;
  s.color = kWhite;
  return s;
}

// "A b": two inked clusters around a space, one line, baseline at 28.
ShapedText sample() {
  ShapedText t;
  t.width = 30;
  t.height = 30;
  t.clusters = {cluster(solid_image(10, 30, kWhite), 0.0F, 0.0F, 0, 28.0F, 0, 1),
                cluster(core::RgbaImage{}, 11.5F, -6.0F, 0, 28.0F, 1, 2),
                cluster(solid_image(12, 20, kWhite), 18.0F, 10.0F, 0, 28.0F, 2, 3)};
  return t;
}

TEST(PaintAnimated, ZeroSizeTextIsEmpty) {
  ShapedText t = sample();
  t.width = 0;
  const AnimatedText a = paint_animated(t, plain());
  EXPECT_EQ(a, AnimatedText{});
}

TEST(PaintAnimated, PlainStyleCopiesClusters) {
  const ShapedText t = sample();
  const AnimatedText a = paint_animated(t, plain());
  EXPECT_EQ(a.clusters, t.clusters);
  EXPECT_FALSE(a.backdrop.has_value());
  EXPECT_EQ(a.width, 30U);
  EXPECT_EQ(a.height, 30U);
  EXPECT_EQ(a.backdrop_offset_x, 0.0F);
  EXPECT_EQ(a.backdrop_offset_y, 0.0F);
}

TEST(PaintAnimated, StrokeGrowsInkedClustersInPlace) {
  TextStyle s = plain();
  s.stroke = TextStroke{kBlack, 2.0F};
  s.background = TextBackground{{0, 0, 255, 255}, 0.5F};
  s.min_padding = 30;  // ignored for clusters
  const ShapedText t = sample();
  const AnimatedText a = paint_animated(t, s);
  ASSERT_EQ(a.clusters.size(), 3U);
  for (std::size_t i : {0U, 2U}) {
    const ClusterBox& in = t.clusters[i];
    const ClusterBox& out = a.clusters[i];
    EXPECT_EQ(out.image.width, in.image.width + 6);
    EXPECT_EQ(out.image.height, in.image.height + 6);
    EXPECT_EQ(out.x, in.x - 3.0F);
    EXPECT_EQ(out.y, in.y - 3.0F);
    EXPECT_EQ(out.start, in.start);
    EXPECT_EQ(out.end, in.end);
    EXPECT_EQ(out.baseline, in.baseline);
    EXPECT_EQ(pixel_at(out.image, 3, 3), kWhite);  // the glyph stays where it was
    EXPECT_EQ(pixel_at(out.image, 1, 3), kBlack);  // with its own stroke; no background inside
    EXPECT_EQ(pixel_at(out.image, 0, 0)[3], 0);
  }
  EXPECT_EQ(a.clusters[1], t.clusters[1]);  // no ink: untouched
}

TEST(PaintAnimated, BackgroundGoesToTheBackdrop) {
  TextStyle s = plain();
  s.background = TextBackground{{0, 0, 255, 200}, 0.3F};
  const ShapedText t = sample();
  const AnimatedText a = paint_animated(t, s);
  EXPECT_EQ(a.clusters, t.clusters);
  ASSERT_TRUE(a.backdrop.has_value());
  EXPECT_EQ(a.backdrop_offset_x, -8.0F);  // background padding 7.2, rounded up
  EXPECT_EQ(a.backdrop_offset_y, -8.0F);
  EXPECT_EQ(a.backdrop->width, 30U + 16U);
  EXPECT_EQ(a.backdrop->height, 30U + 16U);
  // The box without any glyph painted into it (the glyphs move with the clusters).
  EXPECT_EQ(pixel_at(*a.backdrop, 8 + 5, 8 + 5), (Rgba{0, 0, 255, 200}));
  ShapedText box_only = t;
  box_only.clusters.clear();
  EXPECT_EQ(*a.backdrop, effects::paint(box_only, s));

  // A fully transparent background leaves no backdrop.
  s.background->color[3] = 0;
  EXPECT_FALSE(paint_animated(t, s).backdrop.has_value());
}

TEST(PaintAnimated, EachClusterCarriesItsShadow) {
  TextStyle s = plain();
  s.shadow = TextShadow{kBlack, 0.0F, 10.0F};  // hard shadow, 7 right and down
  const ShapedText t = sample();
  const AnimatedText a = paint_animated(t, s);
  const std::uint32_t pad = effects::effect_padding(s);
  ASSERT_EQ(pad, 9U);
  const ClusterBox& c = a.clusters[0];
  EXPECT_EQ(c.x, -9.0F);
  EXPECT_EQ(pixel_at(c.image, 9, 9), kWhite);
  EXPECT_EQ(pixel_at(c.image, 9 + 10 + 6, 9 + 30 + 6), kBlack);  // bottom-right of the shadow
  EXPECT_EQ(pixel_at(c.image, 9 + 10 + 7, 9 + 30 + 7)[3], 0);
}

TEST(PaintAnimated, OneClusterMatchesTheStaticPainting) {
  TextStyle s = plain();
  s.stroke = TextStroke{{200, 0, 0, 255}, 2.5F};
  s.shadow = TextShadow{{0, 0, 0, 160}, 0.05F, 6.0F};
  s.underline = true;
  ShapedText t;
  core::RgbaImage glyph = solid_image(9, 14, s.color);
  testing::set_pixel(glyph, 0, 0, {255, 255, 255, 90});
  t.clusters = {cluster(glyph, 0.0F, 0.0F, 0, 12.5F)};
  t.width = 9;
  t.height = 14;
  const core::RgbaImage still = effects::paint(t, s);
  const AnimatedText a = paint_animated(t, s);
  const auto pad = static_cast<std::int64_t>(effects::effect_padding(s));
  core::RgbaImage composed = core::RgbaImage::transparent(still.width, still.height);
  testing::compose(composed, a.clusters, pad);
  EXPECT_EQ(composed, still);
}

TEST(PaintAnimated, UnderlineSegmentsTravelWithTheirClustersAndJoinAtRest) {
  TextStyle s = plain();
  s.underline = true;
  s.color = {250, 200, 0, 255};
  ShapedText t = sample();
  for (auto& c : t.clusters) {
    if (c.image.width != 0) {
      c.image = solid_image(c.image.width, c.image.height, s.color);
    }
  }
  const AnimatedText a = paint_animated(t, s);
  ASSERT_EQ(a.clusters.size(), 3U);
  // The first cluster's image now reaches to where the next inked cluster starts, and down to the bar.
  EXPECT_EQ(a.clusters[0].image.width, 18U);
  EXPECT_EQ(a.clusters[0].image.height, 33U);  // bar rows round(28 + 3.2) = 31, 32
  EXPECT_EQ(a.clusters[0].x, 0.0F);
  EXPECT_EQ(pixel_at(a.clusters[0].image, 15, 31), s.color);
  EXPECT_EQ(pixel_at(a.clusters[0].image, 15, 30)[3], 0);
  EXPECT_EQ(a.clusters[1], t.clusters[1]);
  // At rest the pieces give the still painting.
  const core::RgbaImage still = effects::paint(t, s);
  core::RgbaImage composed = core::RgbaImage::transparent(still.width, still.height);
  testing::compose(composed, a.clusters, effects::effect_padding(s));
  EXPECT_EQ(composed, still);
}

TEST(PaintAnimated, RealTextAtRestLooksLikeTheStillText) {
  TextRenderer r;
  TextStyle s = plain();
  s.underline = true;
  s.color = {255, 255, 255, 255};
  const ShapedText t = r.shape("Hi yo", s);
  const AnimatedText a = paint_animated(t, s);
  EXPECT_EQ(a.clusters.size(), t.clusters.size());
  const core::RgbaImage still = effects::paint(t, s);
  core::RgbaImage composed = core::RgbaImage::transparent(still.width, still.height);
  testing::compose(composed, a.clusters, effects::effect_padding(s));
  EXPECT_EQ(composed, still);
}

}  // namespace
}  // namespace velmora::text
