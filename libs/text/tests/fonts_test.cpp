#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "velmora/text/text_renderer.hpp"

namespace velmora::text {
namespace {

TEST(SystemFontFamilies, SortedUniqueAndHasTheBaseFont) {
  const std::vector<std::string> names = system_font_families();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans Mono"), names.end());
}

TEST(SystemFontFamilies, CallsOnSeveralThreadsAgree) {
  const std::vector<std::string> want = system_font_families();
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = system_font_families(); });
  }
  for (auto& t : threads) {
    t.join();
  }
  for (const auto& g : got) {
    EXPECT_EQ(g, want);
  }
}

// Whether an installed colour font has this character (fonts-noto-color-emoji, say).
bool colour_font_has(FcChar32 cp) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  const bool found = set != nullptr && set->nfont > 0;
  if (set != nullptr) {
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

TEST(ColourGlyphs, EmojiKeepsItsColoursAndTakesTheTextAlpha) {
  if (!colour_font_has(0x1F600)) {
    GTEST_SKIP() << "no colour emoji font installed";
  }
  TextRenderer r;
  TextStyle s;
  s.size = 40.0F;
  s.line_height = 48.0F;
  s.color = {255, 255, 255, 255};
  const auto colours = [](const core::RgbaImage& img) {
    bool coloured = false;
    std::uint8_t max_alpha = 0;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
      if (img.pixels[i + 3] > 200 && (img.pixels[i] != img.pixels[i + 1] || img.pixels[i + 1] != img.pixels[i + 2])) {
        coloured = true;
      }
      max_alpha = std::max(max_alpha, img.pixels[i + 3]);
    }
    return std::make_pair(coloured, max_alpha);
  };
  const ShapedText opaque = r.shape("a\xF0\x9F\x98\x80", s);  // a, grinning face
  ASSERT_EQ(opaque.clusters.size(), 2U);
  const auto [coloured, alpha] = colours(opaque.clusters[1].image);
  EXPECT_TRUE(coloured);
  EXPECT_EQ(alpha, 255);
  // Roughly a letter's size, not the emoji font's bitmap strike size.
  EXPECT_LT(opaque.clusters[1].image.width, 60U);
  EXPECT_GT(opaque.clusters[1].image.width, 20U);

  s.color = {0, 0, 0, 128};  // black text: the emoji keeps its own colours
  const ShapedText half = r.shape("a\xF0\x9F\x98\x80", s);
  const auto [coloured_half, alpha_half] = colours(half.clusters[1].image);
  EXPECT_EQ(alpha_half, 128);
  (void)coloured_half;
  bool any_bright = false;
  for (std::size_t i = 0; i < half.clusters[1].image.pixels.size(); i += 4) {
    any_bright = any_bright || half.clusters[1].image.pixels[i] > 100;
  }
  EXPECT_TRUE(any_bright);
}

}  // namespace
}  // namespace velmora::text
