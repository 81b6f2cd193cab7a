#include <gtest/gtest.h>

#include <limits>

#include "velmora/text/text_renderer.hpp"

namespace velmora::text {
namespace {

TextStyle base() {
  TextStyle s;
  s.size = 40.0F;
  s.line_height = 48.0F;
  return s;
}

TEST(TextStyle, WithFamilyReplacesOnlyTheFamily) {
  TextStyle s = base();
  s.family = FontFamily::named("Old Name");
  s.bold = true;
  s.stroke = TextStroke{{1, 2, 3, 4}, 2.0F};
  const TextStyle t = s.with_family(FontFamily::Serif{});
  EXPECT_EQ(t.family, FontFamily(FontFamily::Serif{}));
  TextStyle expected = s;
  expected.family = FontFamily::Serif{};
  EXPECT_EQ(t, expected);
}

TEST(ShapeKey, EqualityFollowsTheFieldsShapingReads) {
  const ShapeKey k = ShapeKey::from("text", base());
  const auto differs = [&](auto change) {
    TextStyle s = base();
    std::string text = "text";
    change(s, text);
    const ShapeKey other = ShapeKey::from(text, s);
    return !(other == k);
  };
  EXPECT_TRUE(differs([](TextStyle&, std::string& t) { t = "Text"; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.family = FontFamily::Serif{}; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.wrap_width = 100.0F; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.size = 41.0F; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.line_height = 49.0F; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.color[3] = 1; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.letter_spacing = -0.0F; }));  // bit patterns
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.bold = true; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.italic = true; }));
  EXPECT_TRUE(differs([](TextStyle& s, std::string&) { s.align = kAlignRight; }));
  // Painting-only fields and align_v leave the shape key alone.
  EXPECT_FALSE(differs([](TextStyle& s, std::string&) { s.align_v = kAlignBottom; }));
  EXPECT_FALSE(differs([](TextStyle& s, std::string&) { s.underline = true; }));
  EXPECT_FALSE(differs([](TextStyle& s, std::string&) { s.min_padding = 4; }));
  EXPECT_FALSE(differs([](TextStyle& s, std::string&) { s.shadow = TextShadow{}; }));

  // Named families compare by their names; NaN equals itself bit for bit.
  TextStyle named = base();
  named.family = FontFamily::named("A");
  TextStyle named_b = base();
  named_b.family = FontFamily::named("B");
  EXPECT_FALSE(ShapeKey::from("x", named) == ShapeKey::from("x", named_b));
  TextStyle nan = base();
  nan.size = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(ShapeKey::from("x", nan) == ShapeKey::from("x", nan));
  EXPECT_EQ(ShapeKeyHash{}(ShapeKey::from("x", nan)), ShapeKeyHash{}(ShapeKey::from("x", nan)));
}

TEST(RasterKey, AddsWhatPaintingReads) {
  const RasterKey k = RasterKey::from("t", base());
  const auto differs = [&](auto change) {
    TextStyle s = base();
    change(s);
    return !(RasterKey::from("t", s) == k);
  };
  EXPECT_TRUE(differs([](TextStyle& s) { s.underline = true; }));
  EXPECT_TRUE(differs([](TextStyle& s) { s.min_padding = 1; }));
  EXPECT_TRUE(differs([](TextStyle& s) { s.shadow = TextShadow{}; }));
  EXPECT_TRUE(differs([](TextStyle& s) { s.stroke = TextStroke{}; }));
  EXPECT_TRUE(differs([](TextStyle& s) { s.background = TextBackground{}; }));
  EXPECT_TRUE(differs([](TextStyle& s) { s.size = 39.0F; }));
  EXPECT_FALSE(differs([](TextStyle& s) { s.align_v = kAlignMiddle; }));

  TextStyle a = base();
  a.stroke = TextStroke{{0, 0, 0, 255}, 0.0F};
  TextStyle b = base();
  b.stroke = TextStroke{{0, 0, 0, 255}, -0.0F};
  EXPECT_FALSE(RasterKey::from("t", a) == RasterKey::from("t", b));
  b.stroke->width = 0.0F;
  EXPECT_TRUE(RasterKey::from("t", a) == RasterKey::from("t", b));
  EXPECT_EQ(RasterKeyHash{}(RasterKey::from("t", a)), RasterKeyHash{}(RasterKey::from("t", b)));
}

}  // namespace
}  // namespace velmora::text
