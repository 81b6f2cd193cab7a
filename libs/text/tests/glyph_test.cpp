#include <gtest/gtest.h>

#include <bit>

#include "font_system.hpp"
#include "glyph_cache.hpp"

namespace velmora::text::detail {
namespace {

class Glyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& list = fonts_.candidates(FontFamily{}, false, false);
    ASSERT_FALSE(list.empty());
    regular_ = list.front();
    ASSERT_TRUE(fonts_.has_char(regular_.face, 'l'));
    FT_Face face = fonts_.ft_face(regular_.face);
    ASSERT_NE(face, nullptr);
    glyph_l_ = FT_Get_Char_Index(face, 'l');
    ASSERT_NE(glyph_l_, 0U);
  }

  GlyphKey key(FontRef font, float size, std::uint8_t bin_x = 0) const {
    GlyphKey k;
    k.font = font;
    k.glyph_id = glyph_l_;
    k.size_bits = std::bit_cast<std::uint32_t>(size);
    k.bin_x = bin_x;
    return k;
  }

  FontSystem fonts_;
  FontRef regular_;
  std::uint32_t glyph_l_ = 0;
};

TEST_F(Glyphs, CoverageMaskFollowsTheSize) {
  const auto small = render_glyph(fonts_, key(regular_, 20.0F));
  const auto large = render_glyph(fonts_, key(regular_, 80.0F));
  ASSERT_TRUE(small && large);
  EXPECT_EQ(small->content, GlyphContent::Mask);
  EXPECT_EQ(small->data.size(), std::size_t{small->width} * small->height);
  EXPECT_GT(large->height, 3 * small->height);
  EXPECT_GT(large->top, 3 * small->top);  // 'l' stands on the baseline
}

TEST_F(Glyphs, SyntheticObliqueAndBold) {
  FontRef oblique = regular_;
  oblique.oblique = true;
  FontRef bold = regular_;
  bold.embolden = true;
  const auto upright = render_glyph(fonts_, key(regular_, 60.0F));
  const auto slanted = render_glyph(fonts_, key(oblique, 60.0F));
  const auto heavy = render_glyph(fonts_, key(bold, 60.0F));
  ASSERT_TRUE(upright && slanted && heavy);
  EXPECT_GT(slanted->width, upright->width + 5);  // the stem leans right over its height
  EXPECT_GT(heavy->width, upright->width);
}

TEST_F(Glyphs, SubpixelBinsShiftTheInk) {
  const auto at0 = render_glyph(fonts_, key(regular_, 40.0F, 0));
  const auto at2 = render_glyph(fonts_, key(regular_, 40.0F, 2));
  ASSERT_TRUE(at0 && at2);
  EXPECT_NE(at0->data, at2->data);
}

TEST_F(Glyphs, DegenerateSizesHaveNoImage) {
  EXPECT_FALSE(render_glyph(fonts_, key(regular_, 0.0F)));
  EXPECT_FALSE(render_glyph(fonts_, key(regular_, std::numeric_limits<float>::infinity())));
}

TEST_F(Glyphs, CacheAnswersRepeatedKeysFromMemory) {
  GlyphCache cache;
  const GlyphImage* first = cache.get_image(fonts_, key(regular_, 30.0F));
  ASSERT_NE(first, nullptr);
  const GlyphImage* again = cache.get_image(fonts_, key(regular_, 30.0F));
  EXPECT_EQ(first, again);
  EXPECT_EQ(cache.len(), 1U);
  GlyphKey space = key(regular_, 30.0F);
  space.glyph_id = FT_Get_Char_Index(fonts_.ft_face(regular_.face), ' ');
  EXPECT_EQ(cache.get_image(fonts_, space), nullptr);  // no ink: remembered as such
  EXPECT_EQ(cache.len(), 2U);
}

}  // namespace
}  // namespace velmora::text::detail
