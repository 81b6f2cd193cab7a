// Glyph atlas packing and its cache.

#include <gtest/gtest.h>

#include "compositor_fixture.hpp"
#include "velmora/compositor/glyph_atlas.hpp"

namespace velmora::compositor::testing {
namespace {

core::RgbaImage filled(std::uint32_t w, std::uint32_t h, Rgba8 c) { return *solid_image(w, h, c); }

AtlasRect rect_px(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t side) {
  const float s = static_cast<float>(side);
  return {static_cast<float>(x) / s, static_cast<float>(y) / s, static_cast<float>(x + w) / s,
          static_cast<float>(y + h) / s};
}

TEST(GlyphAtlasPacking, GlyphsGoOnShelvesWithTransparentRings) {
  const std::vector<core::RgbaImage> bitmaps = {filled(10, 12, {255, 0, 0, 255}), filled(10, 12, {0, 255, 0, 255}),
                                                core::RgbaImage{}, filled(3, 20, {0, 0, 255, 255})};
  const auto atlas = pack_atlas_pixels(bitmaps, 16384);
  ASSERT_TRUE(atlas) << atlas.error().message();
  EXPECT_EQ(atlas->side, 1024U);
  ASSERT_EQ(atlas->rects.size(), 4U);
  EXPECT_EQ(atlas->rects[0], rect_px(2, 2, 10, 12, 1024));
  EXPECT_EQ(atlas->rects[1], rect_px(14, 2, 10, 12, 1024));
  EXPECT_EQ(atlas->rects[2], (AtlasRect{0, 0, 0, 0}));
  EXPECT_EQ(atlas->rects[3], rect_px(26, 2, 3, 20, 1024));
  auto at = [&](std::uint32_t x, std::uint32_t y) { return pixel_at(atlas->pixels, 1024, x, y); };
  EXPECT_EQ(at(2, 2), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(11, 13), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(14, 2), (Px{0, 255, 0, 255}));
  for (const auto& [x, y] : {std::pair{1U, 1U}, {12U, 5U}, {13U, 5U}, {5U, 14U}, {24U, 2U}, {25U, 21U}}) {
    EXPECT_EQ(at(x, y), (Px{0, 0, 0, 0})) << x << "," << y;
  }
}

TEST(GlyphAtlasPacking, FullShelvesOpenNewOnesBelowTheTallestGlyph) {
  // 100 px wide glyphs: (1024 - 1) / 102 of them fit on a shelf.
  std::vector<core::RgbaImage> bitmaps;
  for (int i = 0; i < 11; ++i) bitmaps.push_back(filled(100, i == 3 ? 30 : 20, {255, 255, 255, 255}));
  const auto atlas = pack_atlas_pixels(bitmaps, 16384);
  ASSERT_TRUE(atlas);
  // Ten fit (x ends at 1021 + 3 = 1024); the eleventh opens a shelf at y = 1 + 32.
  EXPECT_EQ(atlas->rects[9], rect_px(2 + 9 * 102, 2, 100, 20, 1024));
  EXPECT_EQ(atlas->rects[10], rect_px(2, 34, 100, 20, 1024));
}

TEST(GlyphAtlasPacking, PartialAlphaIsPremultipliedRoundingHalfAway) {
  const std::vector<core::RgbaImage> bitmaps = {core::RgbaImage{{200, 101, 3, 128, 250, 250, 250, 0}, 2, 1}};
  const auto atlas = pack_atlas_pixels(bitmaps, 16384);
  ASSERT_TRUE(atlas);
  auto scaled = [](int c, int a) { return static_cast<int>(std::lround(c * (a / 255.0))); };
  EXPECT_EQ(pixel_at(atlas->pixels, 1024, 2, 2), (Px{scaled(200, 128), scaled(101, 128), scaled(3, 128), 128}));
  EXPECT_EQ(pixel_at(atlas->pixels, 1024, 3, 2), (Px{0, 0, 0, 0}));
}

TEST(GlyphAtlasPacking, GrowsByDoublingUpTo4096) {
  const auto wide = pack_atlas_pixels(std::vector<core::RgbaImage>{filled(1022, 4, {1, 1, 1, 255})}, 16384);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->side, 2048U);
  EXPECT_EQ(wide->rects[0], rect_px(2, 2, 1022, 4, 2048));
  EXPECT_EQ(pack_atlas_pixels(std::vector<core::RgbaImage>{filled(1021, 4, {1, 1, 1, 255})}, 16384)->side, 1024U);
  EXPECT_EQ(pack_atlas_pixels(std::vector<core::RgbaImage>{filled(3000, 4, {1, 1, 1, 255})}, 16384)->side, 4096U);

  const auto none = pack_atlas_pixels({}, 16384);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->side, 1024U);
  EXPECT_TRUE(none->rects.empty());

  const auto huge = pack_atlas_pixels(std::vector<core::RgbaImage>{filled(4094, 4, {1, 1, 1, 255})}, 16384);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "malformed frame: glyph atlas does not fit in 4096×4096");
  // A device allowing less stops there.
  const auto small = pack_atlas_pixels(std::vector<core::RgbaImage>{filled(2100, 4, {1, 1, 1, 255})}, 2048);
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message(), "malformed frame: glyph atlas does not fit in 2048×2048");
}

TEST(GlyphAtlasPacking, ShortBitmapsAreRefused) {
  const auto result =
      pack_atlas_pixels(std::vector<core::RgbaImage>{core::RgbaImage{std::vector<std::uint8_t>(30), 2, 4}}, 4096);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "malformed frame: glyph bitmap: 30 bytes < 2×4×4");
}

CompositeLayer glyph_layer(std::uint64_t key, std::size_t count) {
  std::vector<core::RgbaImage> bitmaps;
  for (std::size_t i = 0; i < count; ++i) bitmaps.push_back(filled(4, 4, {255, 255, 255, 255}));
  CompositeLayer layer;
  layer.content = content::Glyphs{std::make_shared<const std::vector<core::RgbaImage>>(std::move(bitmaps)),
                                  {GlyphInstance{4, 4, 4, 4, 0, 0, 1}},
                                  key};
  layer.placement = {4, 4, 8, 8, 0, 1};
  return layer;
}

TEST_F(CompositorTest, AtlasesAreCachedByKeyAndBitmapCount) {
  ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyph_layer(1, 2)));
  const auto* first = compositor().cached_atlas(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->texture.label(), "velmora.glyphs.atlas");
  EXPECT_EQ(first->texture.width(), 1024U);
  EXPECT_EQ(first->bitmap_count, 2U);
  const auto texture = first->texture;
  ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyph_layer(1, 2)));
  EXPECT_TRUE(compositor().cached_atlas(1)->texture == texture);
  // Same key, another count: packed again and replaced.
  ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyph_layer(1, 3)));
  EXPECT_FALSE(compositor().cached_atlas(1)->texture == texture);
  EXPECT_EQ(compositor().cached_atlas(1)->bitmap_count, 3U);
  EXPECT_EQ(compositor().glyph_atlas_cache_len(), 1U);
}

TEST_F(CompositorTest, The33rdKeyEmptiesTheAtlasCacheButDrawnLayersKeepTheirAtlas) {
  auto first = compositor().build_layer(ctx(), 8, 8, glyph_layer(100, 1));
  ASSERT_TRUE(first);
  const auto first_atlas = compositor().cached_atlas(100)->texture;
  for (std::uint64_t key = 101; key < 132; ++key)
    ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyph_layer(key, 1)));
  EXPECT_EQ(compositor().glyph_atlas_cache_len(), 32U);
  ASSERT_TRUE(compositor().build_layer(ctx(), 8, 8, glyph_layer(132, 1)));
  EXPECT_EQ(compositor().glyph_atlas_cache_len(), 1U);
  EXPECT_EQ(compositor().cached_atlas(100), nullptr);
  // The layer built before the eviction still holds its atlas.
  ASSERT_FALSE(first->textures.empty());
  EXPECT_TRUE(first->textures[0] == first_atlas);

  // Within one frame: 40 distinct texts, each drawn where it belongs.
  std::vector<CompositeLayer> layers;
  for (std::uint64_t i = 0; i < 40; ++i) {
    auto layer = glyph_layer(1000 + i, 1);
    std::get<content::Glyphs>(layer.content).instances = {
        GlyphInstance{static_cast<float>(i % 8) * 8 + 4, static_cast<float>(i / 8) * 8 + 4, 4, 4, 0, 0, 1}};
    layer.placement = {32, 32, 64, 64, 0, 1};
    layers.push_back(std::move(layer));
  }
  std::vector<CompositorLayer> frame;
  for (const auto& l : layers) frame.emplace_back(std::in_place_type<compositor_layer::Layer>, std::cref(l));
  const auto image = must_render({64, 64, {0, 0, 0, 255}}, frame);
  for (std::uint32_t i = 0; i < 40; ++i) {
    EXPECT_EQ(pixel_at(image, (i % 8) * 8 + 4, (i / 8) * 8 + 4), (Px{255, 255, 255, 255})) << i;
  }
  EXPECT_LE(compositor().glyph_atlas_cache_len(), 32U);
}

}  // namespace
}  // namespace velmora::compositor::testing
