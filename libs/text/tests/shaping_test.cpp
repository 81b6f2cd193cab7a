#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "test_support.hpp"
#include "velmora/text/effects.hpp"
#include "velmora/text/text_renderer.hpp"

namespace velmora::text {
namespace {

class Shaping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { renderer_ = new TextRenderer(); }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }

  static TextStyle style(std::uint8_t align = kAlignLeft) {
    TextStyle s;
    s.size = 40.0F;
    s.line_height = 48.0F;
    s.color = {255, 255, 255, 255};
    s.align = align;
    return s;
  }

  static ShapedText shape(std::string_view text, const TextStyle& s) { return renderer_->shape(text, s); }

  static const ClusterBox& at_start(const ShapedText& t, std::size_t start) {
    const auto it =
        std::find_if(t.clusters.begin(), t.clusters.end(), [&](const ClusterBox& c) { return c.start == start; });
    EXPECT_NE(it, t.clusters.end()) << "no cluster starts at " << start;
    return *it;
  }

  static TextRenderer* renderer_;
};

TextRenderer* Shaping::renderer_ = nullptr;

// The block is tight: ink starts at (0, 0) and ends at (width, height).
void expect_tight(const ShapedText& t) {
  float min_x = std::numeric_limits<float>::max();
  float min_y = std::numeric_limits<float>::max();
  float max_x = 0.0F;
  float max_y = 0.0F;
  for (const ClusterBox& c : t.clusters) {
    if (c.image.width == 0) {
      continue;
    }
    min_x = std::min(min_x, c.x);
    min_y = std::min(min_y, c.y);
    max_x = std::max(max_x, c.x + static_cast<float>(c.image.width));
    max_y = std::max(max_y, c.y + static_cast<float>(c.image.height));
  }
  EXPECT_EQ(min_x, 0.0F);
  EXPECT_EQ(min_y, 0.0F);
  EXPECT_EQ(max_x, static_cast<float>(t.width));
  EXPECT_EQ(max_y, static_cast<float>(t.height));
}

// A title cannot cost more than a capped raster: what lies past the cap is
// neither kept nor painted, however long the line or however many lines.
TEST_F(Shaping, OverlongTextIsCutToTheCappedRaster) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one long line", std::string(4000, 'W')},
      {"many lines",
       [] {
         std::string t;
         for (int i = 0; i < 400; ++i) t += "line\n";
         return t;
       }()},
      {"a whole mebibyte on one line", std::string(std::size_t{1} << 20U, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShapedText t = shape(c.text, style());
    EXPECT_GT(t.width, 0U);
    EXPECT_LE(t.width, kMaxTextSide);
    EXPECT_LE(t.height, kMaxTextSide);
    // Only clusters that can be seen are kept.
    EXPECT_LT(t.clusters.size(), std::size_t{kMaxTextSide} * 2);
    for (const ClusterBox& box : t.clusters) {
      EXPECT_LT(box.x, static_cast<float>(kMaxTextSide));
      EXPECT_LT(box.y, static_cast<float>(kMaxTextSide));
    }
    const core::RgbaImage image = renderer_->rasterize(c.text, style());
    EXPECT_LE(image.width, kMaxTextSide + 2 * effects::effect_padding(style()));
    EXPECT_LE(image.height, kMaxTextSide + 2 * effects::effect_padding(style()));
  }
  // The start of a long line is still laid out as in a short one.
  const ShapedText whole = shape("WWWW", style());
  const ShapedText cut = shape(std::string(4000, 'W'), style());
  ASSERT_GE(cut.clusters.size(), 4U);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cut.clusters[i].x, whole.clusters[i].x);
}

TEST_F(Shaping, EmptyTextHasNothing) {
  const ShapedText t = shape("", style());
  EXPECT_TRUE(t.clusters.empty());
  EXPECT_EQ(t.width, 0U);
  EXPECT_EQ(t.height, 0U);
  const core::RgbaImage img = renderer_->rasterize("", style());
  EXPECT_EQ(img.width, 0U);
  EXPECT_EQ(img.height, 0U);
  EXPECT_TRUE(img.pixels.empty());
}

TEST_F(Shaping, SpaceOnlyTextHasClustersButNoBlock) {
  const ShapedText t = shape("  ", style());
  EXPECT_EQ(t.clusters.size(), 2U);
  EXPECT_EQ(t.width, 0U);
  EXPECT_EQ(renderer_->rasterize("  ", style()).width, 0U);
}

TEST_F(Shaping, TwoWordsOneLine) {
  const ShapedText t = shape("a b", style());
  ASSERT_EQ(t.clusters.size(), 3U);
  const ClusterBox& a = t.clusters[0];
  const ClusterBox& sp = t.clusters[1];
  const ClusterBox& b = t.clusters[2];
  EXPECT_EQ(a.start, 0U);
  EXPECT_EQ(a.end, 1U);
  EXPECT_EQ(sp.start, 1U);
  EXPECT_EQ(sp.end, 2U);
  EXPECT_EQ(b.start, 2U);
  EXPECT_EQ(b.end, 3U);
  EXPECT_EQ(sp.image.width, 0U);
  EXPECT_EQ(sp.image.height, 0U);
  EXPECT_GT(a.image.width, 0U);
  // The space sits at its pen position between the letters and at the top of the line box,
  // which lies above the tallest ink ('b' ascends less than the line box).
  EXPECT_GT(sp.x, a.x);
  EXPECT_LT(sp.x, b.x);
  EXPECT_LT(sp.y, 0.0F);
  const float line_top_to_baseline = sp.baseline - sp.y;
  EXPECT_GT(line_top_to_baseline, 20.0F);
  EXPECT_LT(line_top_to_baseline, 48.0F);
  EXPECT_EQ(a.baseline, b.baseline);
  EXPECT_EQ(a.x, 0.0F);
  EXPECT_EQ(static_cast<float>(t.width), b.x + static_cast<float>(b.image.width));
  expect_tight(t);
  for (const ClusterBox& c : t.clusters) {
    EXPECT_EQ(c.line, 0U);
  }
}

TEST_F(Shaping, ParagraphLinesAndBaselines) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> start_line;  // inked clusters
  };
  const Case cases[] = {
      {"ab\ncd", {{0, 0}, {1, 0}, {3, 1}, {4, 1}}},
      {"ab\r\ncd", {{0, 0}, {1, 0}, {4, 1}, {5, 1}}},
      {"a\n\nb", {{0, 0}, {3, 2}}},  // an empty line still counts
      {"a\xE2\x80\xA8"
       "b",
       {{0, 0}, {4, 1}}},
  };
  for (const Case& c : cases) {
    const ShapedText t = shape(c.text, style());
    ASSERT_EQ(t.clusters.size(), c.start_line.size()) << c.text;
    for (std::size_t i = 0; i < c.start_line.size(); ++i) {
      EXPECT_EQ(t.clusters[i].start, c.start_line[i].first) << c.text;
      EXPECT_EQ(t.clusters[i].line, c.start_line[i].second) << c.text;
    }
    const ClusterBox& first = t.clusters.front();
    const ClusterBox& last = t.clusters.back();
    EXPECT_FLOAT_EQ(last.baseline - first.baseline, 48.0F * static_cast<float>(last.line)) << c.text;
    expect_tight(t);
  }
}

TEST_F(Shaping, WrapsAtWordsAndKeepsWholeTextOffsets) {
  TextStyle s = style();
  s.wrap_width = 200.0F;  // "aaa bbb" is about 160 px at size 40, "aaa bbb ccc" about 240
  const ShapedText t = shape("aaa bbb ccc", s);
  ASSERT_EQ(t.clusters.size(), 11U);
  for (const ClusterBox& c : t.clusters) {
    EXPECT_EQ(c.line, c.start >= 8 ? 1U : 0U) << c.start;
  }
  EXPECT_EQ(at_start(t, 8).x, 0.0F);  // "ccc" starts the second line at the left

  s.wrap_width = 100.0F;
  const ShapedText w = shape("x\naaa bbb ccc", s);
  // Visual lines: "x", "aaa", "bbb", "ccc"; offsets count from the start of the whole text.
  for (const ClusterBox& c : w.clusters) {
    std::size_t want = 0;
    if (c.start >= 2 && c.start < 6) {
      want = 1;
    } else if (c.start >= 6 && c.start < 10) {
      want = 2;
    } else if (c.start >= 10) {
      want = 3;
    }
    EXPECT_EQ(c.line, want) << c.start;
  }
  EXPECT_EQ(at_start(w, 10).end, 11U);
}

TEST_F(Shaping, OverlongWordBreaksBetweenLetters) {
  TextStyle s = style();
  s.wrap_width = 60.0F;
  const ShapedText t = shape("abcdefghij", s);
  ASSERT_EQ(t.clusters.size(), 10U);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < t.clusters.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(t.clusters[i].line, t.clusters[i - 1].line);
      EXPECT_LE(t.clusters[i].line, t.clusters[i - 1].line + 1);
    }
    lines = t.clusters[i].line + 1;
  }
  EXPECT_GE(lines, 4U);
  for (const ClusterBox& c : t.clusters) {
    EXPECT_LE(c.x + static_cast<float>(c.image.width), 62.0F);
  }
}

TEST_F(Shaping, NonFiniteWrapWidthDoesNotWrap) {
  TextStyle s = style();
  s.wrap_width = std::numeric_limits<float>::quiet_NaN();
  const ShapedText t = shape("aaa bbb ccc", s);
  for (const ClusterBox& c : t.clusters) {
    EXPECT_EQ(c.line, 0U);
  }
}

TEST_F(Shaping, AlignmentAgainstTheWidestLine) {
  // Line 0 "ab" is one "ab" advance shorter than line 1 "abab".
  const ShapedText left = shape("ab\nabab", style(kAlignLeft));
  const float ab_advance = at_start(left, 5).x - at_start(left, 3).x;
  ASSERT_GT(ab_advance, 30.0F);
  EXPECT_NEAR(at_start(left, 0).x, at_start(left, 3).x, 1.0F);

  const ShapedText center = shape("ab\nabab", style(kAlignCenter));
  EXPECT_NEAR(at_start(center, 0).x - at_start(center, 3).x, ab_advance / 2.0F, 1.0F);

  const ShapedText right = shape("ab\nabab", style(kAlignRight));
  EXPECT_NEAR(at_start(right, 1).x, at_start(right, 6).x, 1.0F);  // right edges align
  EXPECT_NEAR(at_start(right, 0).x - at_start(right, 3).x, ab_advance, 1.0F);

  // A single line is laid out without a width: alignment changes nothing.
  EXPECT_EQ(shape("abc", style(kAlignCenter)), shape("abc", style(kAlignLeft)));
  EXPECT_EQ(shape("abc", style(kAlignRight)), shape("abc", style(kAlignLeft)));
}

TEST_F(Shaping, AlignmentWithinTheWrapWidth) {
  TextStyle s = style(kAlignRight);
  s.wrap_width = 300.0F;
  const ShapedText one = shape("ab", s);
  const ShapedText two = shape("ab\nabab", s);
  // Right-aligned lines share the right edge; trailing spaces hang beyond it.
  EXPECT_NEAR(at_start(two, 1).x, at_start(two, 6).x, 1.0F);
  const ShapedText spaced = shape("ab  \nabab", s);
  EXPECT_NEAR(at_start(spaced, 1).x, at_start(spaced, 8).x, 1.0F);
  EXPECT_EQ(one.clusters.size(), 2U);
}

TEST_F(Shaping, TransparentTextKeepsGeometry) {
  TextStyle clear = style();
  clear.color = {255, 255, 255, 0};
  const ShapedText opaque = shape("Wave", style());
  const ShapedText t = shape("Wave", clear);
  EXPECT_EQ(t.width, opaque.width);
  EXPECT_EQ(t.height, opaque.height);
  ASSERT_EQ(t.clusters.size(), opaque.clusters.size());
  for (std::size_t i = 0; i < t.clusters.size(); ++i) {
    EXPECT_EQ(t.clusters[i].x, opaque.clusters[i].x);
    EXPECT_EQ(t.clusters[i].y, opaque.clusters[i].y);
    EXPECT_EQ(t.clusters[i].image.width, opaque.clusters[i].image.width);
    EXPECT_EQ(t.clusters[i].image.height, opaque.clusters[i].image.height);
    EXPECT_TRUE(testing::all_transparent(t.clusters[i].image));
    EXPECT_FALSE(testing::all_transparent(opaque.clusters[i].image));
  }
}

TEST_F(Shaping, GlyphColourAndAlpha) {
  TextStyle s = style();
  s.color = {200, 100, 50, 128};
  const ShapedText t = shape("I", s);
  ASSERT_EQ(t.clusters.size(), 1U);
  std::uint8_t max_alpha = 0;
  const core::RgbaImage& img = t.clusters[0].image;
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    if (img.pixels[i + 3] != 0) {
      EXPECT_EQ(img.pixels[i], 200);
      EXPECT_EQ(img.pixels[i + 1], 100);
      EXPECT_EQ(img.pixels[i + 2], 50);
      max_alpha = std::max(max_alpha, img.pixels[i + 3]);
    }
  }
  EXPECT_EQ(max_alpha, 128);  // full coverage of the stem times the colour's alpha
}

TEST_F(Shaping, LetterSpacingIsClampedAndSanitised) {
  TextStyle s = style();
  s.letter_spacing = 20.0F;
  const ShapedText spaced = shape("ii", s);
  const ShapedText tight = shape("ii", style());
  EXPECT_NEAR((spaced.clusters[1].x - spaced.clusters[0].x) - (tight.clusters[1].x - tight.clusters[0].x), 20.0F, 1.0F);

  TextStyle huge = style();
  huge.letter_spacing = 10000.0F;
  TextStyle capped = style();
  capped.letter_spacing = 4096.0F;
  EXPECT_EQ(shape("ab", huge), shape("ab", capped));
  EXPECT_NEAR(shape("ab", huge).clusters[1].x - shape("ab", huge).clusters[0].x, 4096.0F + 25.0F, 5.0F);

  TextStyle nan = style();
  nan.letter_spacing = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(shape("ab", nan), shape("ab", style()));
}

TEST_F(Shaping, DegenerateSizesCountAsOne) {
  TextStyle s = style();
  s.size = std::numeric_limits<float>::quiet_NaN();
  s.line_height = -5.0F;
  TextStyle one = style();
  one.size = 1.0F;
  one.line_height = 1.0F;
  EXPECT_EQ(shape("ab\ncd", s), shape("ab\ncd", one));
  s.size = 0.0F;
  EXPECT_EQ(shape("ab\ncd", s), shape("ab\ncd", one));
}

TEST_F(Shaping, TabSpacesLikeASpace) {
  const ShapedText tab = shape("a\tb", style());
  const ShapedText space = shape("a b", style());
  ASSERT_EQ(tab.clusters.size(), 3U);
  EXPECT_EQ(tab.clusters[2].x, space.clusters[2].x);
  EXPECT_EQ(tab.clusters[1].image.width, 0U);
}

TEST_F(Shaping, CombiningMarkStaysWithItsBase) {
  const ShapedText t = shape("e\xCC\x81x", style());  // e + combining acute, x
  ASSERT_EQ(t.clusters.size(), 2U);
  EXPECT_EQ(t.clusters[0].start, 0U);
  EXPECT_EQ(t.clusters[0].end, 3U);
  EXPECT_EQ(t.clusters[1].start, 3U);
}

TEST_F(Shaping, InvalidUtf8IsShapedSafely) {
  const std::string text =
      "a\xFF"
      "b\xE2\x82";
  const ShapedText t = shape(text, style());
  std::size_t covered = 0;
  for (const ClusterBox& c : t.clusters) {
    EXPECT_LE(c.end, text.size());
    EXPECT_LT(c.start, c.end);
    covered += c.end - c.start;
  }
  EXPECT_EQ(covered, text.size());
}

TEST_F(Shaping, RightToLeftRunsAreReversed) {
  // Hebrew alef, bet, gimel: the first character is drawn rightmost.
  const ShapedText hebrew = shape("\xD7\x90\xD7\x91\xD7\x92", style());
  ASSERT_EQ(hebrew.clusters.size(), 3U);
  EXPECT_GT(hebrew.clusters[0].x, hebrew.clusters[1].x);
  EXPECT_GT(hebrew.clusters[1].x, hebrew.clusters[2].x);

  const ShapedText mixed = shape("ab \xD7\x90\xD7\x91", style());
  EXPECT_LT(at_start(mixed, 0).x, at_start(mixed, 1).x);
  EXPECT_GT(at_start(mixed, 3).x, at_start(mixed, 5).x);
  EXPECT_GT(at_start(mixed, 5).x, at_start(mixed, 1).x);
}

TEST_F(Shaping, ArabicLettersJoin) {
  // Seen alone and at the start of a word, the same letter takes different forms.
  const ShapedText alone = shape("\xD8\xB3", style());
  const ShapedText joined = shape("\xD8\xB3\xD9\x84", style());
  ASSERT_EQ(alone.clusters.size(), 1U);
  ASSERT_EQ(joined.clusters.size(), 2U);
  EXPECT_NE(at_start(joined, 0).image, alone.clusters[0].image);
  EXPECT_GT(at_start(joined, 0).x, at_start(joined, 2).x);
}

TEST_F(Shaping, BoldAndItalicChangeTheInk) {
  TextStyle bold = style();
  bold.bold = true;
  EXPECT_GT(shape("l", bold).width, shape("l", style()).width);
  TextStyle italic = style();
  italic.italic = true;
  EXPECT_GT(shape("l", italic).width, shape("l", style()).width);  // slanted (real or synthetic)
}

TEST_F(Shaping, FamiliesAndFallback) {
  // An unknown family falls back to the default sans-serif face.
  EXPECT_EQ(shape("Hag", style().with_family(FontFamily::named("No Such Family 7d1f"))), shape("Hag", style()));
  EXPECT_NE(shape("Hag", style().with_family(FontFamily::Serif{})), shape("Hag", style()));

  // Monospace: every letter advances the same.
  const TextStyle mono = style().with_family(FontFamily::Monospace{});
  const ShapedText ii = shape("i i", mono);
  const ShapedText mm = shape("m m", mono);
  EXPECT_NEAR(ii.clusters[2].x - ii.clusters[0].x, mm.clusters[2].x - mm.clusters[0].x, 1.0F);
  const ShapedText ii_sans = shape("i i", style());
  const ShapedText mm_sans = shape("m m", style());
  EXPECT_GT(std::abs((ii_sans.clusters[2].x - ii_sans.clusters[0].x) - (mm_sans.clusters[2].x - mm_sans.clusters[0].x)),
            5.0F);

  // Hebrew is missing from the monospace face; it comes from the sans-serif face instead
  // of a missing-glyph box.
  const ShapedText fallback = shape("\xD7\x90", mono);
  const ShapedText sans = shape("\xD7\x90", style());
  ASSERT_EQ(fallback.clusters.size(), 1U);
  EXPECT_EQ(fallback.clusters[0].image, sans.clusters[0].image);

  // A character no font has still yields a cluster (the missing-glyph box), without failing.
  const ShapedText none = shape("\xF3\xB0\x80\x80", style());  // U+F0000, private use
  ASSERT_EQ(none.clusters.size(), 1U);
  EXPECT_EQ(none.clusters[0].end, 4U);
}

TEST_F(Shaping, CacheHitsAreDeepCopies) {
  TextRenderer r;
  ShapedText first = r.shape("copy", style());
  first.clusters[0].image.pixels.assign(first.clusters[0].image.pixels.size(), 7);
  first.clusters[0].x = 99.0F;
  EXPECT_NE(r.shape("copy", style()), first);
  EXPECT_EQ(r.shape_cache_len(), 1U);
}

TEST_F(Shaping, CachesEmptyWholeWhenFull) {
  TextRenderer r;
  for (int i = 0; i < 64; ++i) {
    r.shape(std::to_string(i), style());
  }
  EXPECT_EQ(r.shape_cache_len(), 64U);
  TextStyle other_v = style();
  other_v.align_v = kAlignBottom;
  r.shape("5", other_v);  // align_v is not in the key: a hit
  EXPECT_EQ(r.shape_cache_len(), 64U);
  r.shape("64", style());
  EXPECT_EQ(r.shape_cache_len(), 1U);

  for (int i = 0; i < 64; ++i) {
    r.rasterize(std::to_string(i), style());
  }
  EXPECT_EQ(r.raster_cache_len(), 64U);
  TextStyle underlined = style();
  underlined.underline = true;
  r.rasterize("0", underlined);  // painting reads underline: a new entry
  EXPECT_EQ(r.raster_cache_len(), 1U);
}

TEST_F(Shaping, RasterizeIsThePaintedShape) {
  TextStyle s = style();
  s.stroke = TextStroke{{0, 0, 0, 255}, 3.0F};
  s.underline = true;
  const core::RgbaImage img = renderer_->rasterize("Velmora", s);
  const ShapedText t = renderer_->shape("Velmora", s);
  EXPECT_EQ(img, effects::paint(t, s));
  const std::uint32_t p = effects::effect_padding(s);
  EXPECT_EQ(img.width, t.width + 2 * p);
  EXPECT_EQ(img.height, t.height + 2 * p);
  // And the cached copy is the same.
  EXPECT_EQ(renderer_->rasterize("Velmora", s), img);
}

TEST_F(Shaping, RenderersOnSeveralThreadsAgree) {
  const std::vector<std::string> texts = {"Hello", "a b c", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Wrap me please"};
  std::vector<ShapedText> want;
  for (const auto& t : texts) {
    want.push_back(shape(t, style()));
  }
  std::vector<std::vector<ShapedText>> got(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < got.size(); ++k) {
    threads.emplace_back([&, k] {
      TextRenderer own;
      for (const auto& t : texts) {
        got[k].push_back(own.shape(t, style()));
      }
    });
  }
  for (auto& th : threads) {
    th.join();
  }
  for (const auto& g : got) {
    EXPECT_EQ(g, want);
  }
}

}  // namespace
}  // namespace velmora::text
