#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "velmora/render/text_layer.hpp"

namespace velmora::render {
namespace {

using text_anim::ClusterDelta;

constexpr ClusterDelta kIdentity{};

TextAnimation anim(std::string id, AnimationPhase phase, float progress, float stagger = 1.0F, float intensity = 1.0F) {
  return TextAnimation{std::move(id), progress, intensity, stagger, phase};
}

void expect_delta_near(const ClusterDelta& got, const ClusterDelta& want, const std::string& what) {
  constexpr float eps = 1e-4F;
  EXPECT_NEAR(got.offset.x, want.offset.x, eps) << what;
  EXPECT_NEAR(got.offset.y, want.offset.y, eps) << what;
  EXPECT_NEAR(got.scale, want.scale, eps) << what;
  EXPECT_NEAR(got.rotation, want.rotation, eps) << what;
  EXPECT_NEAR(got.opacity, want.opacity, eps) << what;
}

// ---- per-cluster deltas ----

TEST(SampleCluster, PresetTable) {
  using P = AnimationPhase;
  struct Case {
    TextAnimation a;
    float x;
    ClusterDelta want;
  };
  const std::vector<Case> cases = {
      // Entrances: each cluster takes w = 0.55 x stagger of the run, starting in turn.
      {anim("char_fade_in", P::In, 0.5F), 0.0F, {{}, 1.0F, 0.0F, 0.90909F}},
      {anim("char_fade_in", P::In, 0.5F), 0.9F, {{}, 1.0F, 0.0F, 0.17273F}},
      {anim("char_fade_in", P::In, 0.5F, 0.1F), 0.0F, {{}, 1.0F, 0.0F, 1.0F}},
      {anim("char_fade_in", P::In, 0.5F, 0.1F), 0.9F, {{}, 1.0F, 0.0F, 0.0F}},
      {anim("char_pop_in", P::In, 0.5F), 0.0F, {{}, 0.92727F, 0.0F, 0.90909F}},
      {anim("char_slide_in", P::In, 0.0F), 0.0F, {{24.0F, 0.0F}, 1.0F, 0.0F, 0.0F}},
      {anim("char_bounce_in", P::In, 0.275F), 0.0F, {{0.0F, 9.0F}, 0.859375F, 0.0F, 0.5F}},
      {anim("char_bounce_in", P::In, 1.0F), 0.0F, kIdentity},
      {anim("char_typewriter", P::In, 0.0F), 0.0F, {{}, 1.0F, 0.0F, 0.0F}},
      {anim("char_typewriter", P::In, 0.01F), 0.0F, kIdentity},
      {anim("typewriter", P::In, 0.01F), 0.5F, {{}, 1.0F, 0.0F, 0.0F}},
      // Exits: the last cluster leaves first.
      {anim("char_typewriter_out", P::Out, 0.99F), 0.0F, kIdentity},
      {anim("char_typewriter_out", P::Out, 1.0F), 0.0F, {{}, 1.0F, 0.0F, 0.0F}},
      {anim("char_fade_out", P::Out, 0.5F), 1.0F, {{}, 1.0F, 0.0F, 0.090909F}},
      {anim("char_fade_out", P::Out, 0.5F), 0.0F, {{}, 1.0F, 0.0F, 0.90909F}},
      {anim("char_fall_away", P::Out, 1.0F), 0.0F, {{0.0F, 28.0F}, 0.65F, 0.0F, 0.0F}},
      // Loops: g = sin(2 pi (x + u)).
      {anim("wave", P::Combo, 0.25F), 0.0F, {{0.0F, 8.0F}, 1.0F, 0.12F, 1.0F}},
      {anim("text_bounce", P::Combo, 0.25F), 0.0F, {{0.0F, 6.0F}, 1.08F, 0.0F, 1.0F}},
      {anim("text_slide", P::Combo, 0.25F), 0.0F, {{5.0F, 0.0F}, 1.0F, 0.0F, 1.0F}},
      {anim("pop", P::Combo, 0.5F), 0.0F, {{}, 1.18F, 0.0F, 1.0F}},
      {anim("pop", P::Combo, 0.5F), 0.75F, kIdentity},  // negative sine is cut off
      {anim("char_pulse", P::Combo, 0.25F), 0.0F, {{}, 1.12F, 0.0F, 1.0F}},
      {anim("text_fade", P::Combo, 0.5F), 0.0F, {{}, 1.0F, 0.0F, 1.0F}},
      {anim("text_fade", P::Combo, 0.0F), 0.0F, {{}, 1.0F, 0.0F, 0.775F}},
      {anim("text_fade", P::Combo, 1.0F), 0.0F, {{}, 1.0F, 0.0F, 0.775F}},  // a loop's end is its start
      {anim("typewriter", P::Combo, 0.0F), 0.0F, {{}, 1.0F, 0.0F, 0.0F}},
      {anim("typewriter", P::Combo, 0.425F), 0.0F, kIdentity},
      {anim("typewriter", P::Combo, 0.425F), 0.5F, kIdentity},
      {anim("typewriter", P::Combo, 0.425F), 0.9F, {{}, 1.0F, 0.0F, 0.0F}},
      // Ids a phase does not know change nothing.
      {anim("char_fade_in", P::Out, 0.5F), 0.5F, kIdentity},
      {anim("wave", P::In, 0.5F), 0.5F, kIdentity},
      {anim("no_such_preset", P::Combo, 0.3F), 0.2F, kIdentity},
  };
  for (const Case& c : cases) {
    expect_delta_near(text_anim::sample_cluster(c.a, 0, c.x), c.want,
                      c.a.id + " p=" + std::to_string(c.a.progress) + " x=" + std::to_string(c.x));
  }
}

TEST(SampleCluster, IntensityScalesTheDeltaUpToTwice) {
  const TextAnimation wave = anim("wave", AnimationPhase::Combo, 0.25F);
  const std::vector<std::pair<float, ClusterDelta>> cases = {
      {0.0F, kIdentity},
      {0.5F, {{0.0F, 4.0F}, 1.0F, 0.06F, 1.0F}},
      {2.0F, {{0.0F, 16.0F}, 1.0F, 0.24F, 1.0F}},
      {3.0F, {{0.0F, 16.0F}, 1.0F, 0.24F, 1.0F}},
      {-1.0F, kIdentity},
      {std::numeric_limits<float>::quiet_NaN(), kIdentity},
  };
  for (const auto& [k, want] : cases) {
    TextAnimation a = wave;
    a.intensity = k;
    expect_delta_near(text_anim::sample_cluster(a, 0, 0.0F), want, "k=" + std::to_string(k));
  }
  // Scale and opacity are scaled about 1.
  TextAnimation pop = anim("char_pop_in", AnimationPhase::In, 0.0F, 1.0F, 0.5F);
  expect_delta_near(text_anim::sample_cluster(pop, 0, 0.0F), {{}, 0.6F, 0.0F, 0.5F}, "pop at half intensity");
}

TEST(SampleCluster, IntensityZeroMakesEveryPresetANoOp) {
  for (const char* id : {"char_typewriter", "char_fade_in", "char_pop_in", "char_slide_in", "char_bounce_in"}) {
    expect_delta_near(text_anim::sample_cluster(anim(id, AnimationPhase::In, 0.1F, 1.0F, 0.0F), 3, 0.3F), kIdentity,
                      id);
  }
  for (const char* id : {"char_typewriter_out", "char_fade_out", "char_fall_away"}) {
    expect_delta_near(text_anim::sample_cluster(anim(id, AnimationPhase::Out, 0.9F, 1.0F, 0.0F), 3, 0.3F), kIdentity,
                      id);
  }
  for (const char* id :
       {"pop", "wave", "text_fade", "text_slide", "char_pulse", "text_bounce", "typewriter", "char_jitter"}) {
    expect_delta_near(text_anim::sample_cluster(anim(id, AnimationPhase::Combo, 0.4F, 1.0F, 0.0F), 3, 0.3F), kIdentity,
                      id);
  }
}

TEST(SampleCluster, JitterHoldsForATwelfthOfTheLoopAndDiffersPerCluster) {
  const auto at = [](float u, std::size_t i) {
    return text_anim::sample_cluster(anim("char_jitter", AnimationPhase::Combo, u), i, 0.0F);
  };
  EXPECT_EQ(at(0.01F, 0), at(0.08F, 0));
  EXPECT_NE(at(0.01F, 0), at(0.09F, 0));
  EXPECT_NE(at(0.01F, 0), at(0.01F, 1));
  for (std::size_t i = 0; i < 20; ++i) {
    for (const float u : {0.0F, 0.2F, 0.5F, 0.9F}) {
      const ClusterDelta d = at(u, i);
      // The fraction keeps the hash's sign, so nudges lean left and up: g in (-3, 1].
      EXPECT_GT(d.offset.x, -7.5F);
      EXPECT_LE(d.offset.x, 2.5F);
      EXPECT_GT(d.offset.y, -7.5F);
      EXPECT_LE(d.offset.y, 2.5F);
      EXPECT_NEAR(d.rotation, 0.02F * d.offset.x, 1e-6F);
    }
  }
}

TEST(ClusterDeltas, AtTheEndOfAnEntranceEveryClusterHasArrived) {
  for (const float stagger : {0.0F, 0.05F, 0.1F, 0.5F, 1.0F, 2.0F}) {
    for (std::size_t n = 1; n <= 40; ++n) {
      const std::vector<text::ClusterBox> clusters(n);
      const std::vector<ClusterDelta> d =
          text_anim::cluster_deltas(clusters, anim("char_pop_in", AnimationPhase::In, 1.0F, stagger));
      ASSERT_EQ(d.size(), n);
      for (const ClusterDelta& delta : d) EXPECT_EQ(delta, kIdentity) << "stagger " << stagger << " n " << n;
    }
  }
}

TEST(ClusterDeltas, ClustersArePositionedByIndexOverCount) {
  const std::vector<text::ClusterBox> clusters(10);
  const std::vector<ClusterDelta> d =
      text_anim::cluster_deltas(clusters, anim("char_fade_in", AnimationPhase::In, 0.5F));
  ASSERT_EQ(d.size(), 10U);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(d[i], text_anim::sample_cluster(anim("char_fade_in", AnimationPhase::In, 0.5F), i,
                                              static_cast<float>(i) / 10.0F));
  }
  EXPECT_NEAR(d[9].opacity, 0.17273F, 1e-4F);
  EXPECT_TRUE(text_anim::cluster_deltas({}, anim("wave", AnimationPhase::Combo, 0.1F)).empty());
}

// ---- placing the clusters ----

text::ClusterBox cluster(std::uint32_t w, std::uint32_t h, float x, float y, float baseline) {
  text::ClusterBox c;
  c.image = core::RgbaImage::transparent(w, h);
  c.x = x;
  c.y = y;
  c.baseline = baseline;
  return c;
}

TEST(PlaceClusters, ScalesAboutTheBaselineUnderEachCentre) {
  const std::vector<text::ClusterBox> clusters = {cluster(4, 6, 5.0F, 3.0F, 8.0F), cluster(0, 0, 9.0F, 0.0F, 8.0F),
                                                  cluster(2, 2, 12.0F, 4.0F, 8.0F), cluster(3, 3, 20.0F, 0.0F, 8.0F)};
  const std::vector<ClusterDelta> deltas = {{{1.0F, 2.0F}, 0.5F, 0.2F, 1.5F}, kIdentity, {{}, 1.0F, 0.0F, 0.5F}};
  const std::vector<compositor::GlyphInstance> out =
      text_anim::place_clusters(clusters, deltas, {10.0F, 20.0F}, {2.0F, 1.0F}, 0.1F, 0.8F);
  // The empty second cluster (a space) gets nothing; the fourth has no delta.
  ASSERT_EQ(out.size(), 2U);
  // S = (8, 6), P = (20, 23), C = (24, 26), pivot J = (24, 28).
  EXPECT_EQ(out[0], (compositor::GlyphInstance{26.0F, 29.0F, 4.0F, 3.0F, 0, 0.1F + 0.2F, 1.0F}));
  // S = (4, 2), top-left (34, 24), centre (36, 25); no motion.
  EXPECT_EQ(out[1], (compositor::GlyphInstance{36.0F, 25.0F, 4.0F, 2.0F, 2, 0.1F, 0.4F}));
}

// ---- atlas key ----

TEST(Siphash, MatchesPublishedVectors) {
  std::vector<std::uint8_t> fifteen(15);
  for (std::uint8_t i = 0; i < 15; ++i) fifteen[i] = i;
  constexpr std::uint64_t k0 = 0x0706050403020100ULL;
  constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
  // SipHash-2-4 with the reference key.
  EXPECT_EQ(text_anim::detail::siphash({}, k0, k1, 2, 4), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(text_anim::detail::siphash(fifteen, k0, k1, 2, 4), 0xa129ca6149be45e5ULL);
  // SipHash-1-3 with zero keys, as another implementation computes it.
  const std::string a = "a";
  const std::string eight = "abcdefgh";
  std::vector<std::uint8_t> sixty_four(64);
  for (std::uint8_t i = 0; i < 64; ++i) sixty_four[i] = i;
  const auto bytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(text_anim::detail::siphash(bytes(a), 0, 0, 1, 3), 0x407448d2b89b1813ULL);
  EXPECT_EQ(text_anim::detail::siphash(bytes(eight), 0, 0, 1, 3), 0x3f7b849c0b8e35eaULL);
  EXPECT_EQ(text_anim::detail::siphash(fifteen, 0, 0, 1, 3), 0xf30eb725bb91c9eaULL);
  EXPECT_EQ(text_anim::detail::siphash(sixty_four, 0, 0, 1, 3), 0x75e05fd5bbc870c6ULL);
}

TEST(AtlasKey, ChangesWithWhatTheGlyphsLookLikeOnly) {
  const text::TextStyle base;
  const std::uint64_t key = text_anim::atlas_key("Title", base);
  EXPECT_EQ(key, text_anim::atlas_key("Title", base));

  using Edit = std::function<void(text::TextStyle&)>;
  const std::vector<std::pair<std::string, Edit>> changing = {
      {"size", [](text::TextStyle& s) { s.size = 49.0F; }},
      {"line height", [](text::TextStyle& s) { s.line_height = 60.0F; }},
      {"colour", [](text::TextStyle& s) { s.color[3] = 254; }},
      {"serif", [](text::TextStyle& s) { s.family = text::FontFamily::Serif{}; }},
      {"named", [](text::TextStyle& s) { s.family = text::FontFamily::named("DejaVu Sans"); }},
      {"bold", [](text::TextStyle& s) { s.bold = true; }},
      {"italic", [](text::TextStyle& s) { s.italic = true; }},
      {"letter spacing", [](text::TextStyle& s) { s.letter_spacing = 1.0F; }},
      {"align", [](text::TextStyle& s) { s.align = text::kAlignRight; }},
      {"wrap", [](text::TextStyle& s) { s.wrap_width = 500.0F; }},
      {"underline", [](text::TextStyle& s) { s.underline = true; }},
      {"stroke", [](text::TextStyle& s) { s.stroke = text::TextStroke{}; }},
      {"shadow", [](text::TextStyle& s) { s.shadow = text::TextShadow{}; }},
  };
  for (const auto& [what, edit] : changing) {
    text::TextStyle s = base;
    edit(s);
    EXPECT_NE(text_anim::atlas_key("Title", s), key) << what;
  }
  text::TextStyle stroked = base;
  stroked.stroke = text::TextStroke{{0, 0, 0, 255}, 2.0F};
  text::TextStyle wider = stroked;
  wider.stroke->width = 3.0F;
  EXPECT_NE(text_anim::atlas_key("Title", stroked), text_anim::atlas_key("Title", wider));
  EXPECT_NE(text_anim::atlas_key("Title", base.with_family(text::FontFamily::named("A"))),
            text_anim::atlas_key("Title", base.with_family(text::FontFamily::named("B"))));
  EXPECT_NE(text_anim::atlas_key("Titles", base), key);

  const std::vector<std::pair<std::string, Edit>> ignored = {
      {"background", [](text::TextStyle& s) { s.background = text::TextBackground{}; }},
      {"vertical alignment", [](text::TextStyle& s) { s.align_v = text::kAlignBottom; }},
      {"padding", [](text::TextStyle& s) { s.min_padding = 12; }},
  };
  for (const auto& [what, edit] : ignored) {
    text::TextStyle s = base;
    edit(s);
    EXPECT_EQ(text_anim::atlas_key("Title", s), key) << what;
  }
}

// ---- block placement ----

SceneLayer centred_text_layer() {
  SceneLayer l;
  l.source = LayerSource::Text{};
  l.position = {960.0F, 540.0F};
  l.size_mode = SizeMode::ContentScale;
  l.size = {1.0F, 1.0F};
  return l;
}

TEST(TextBlockCenter, AlignmentShiftsAgainstACanvasSizedBox) {
  struct Case {
    std::uint8_t align, align_v;
    Vec2 centre;
  };
  const std::vector<Case> cases = {
      {text::kAlignLeft, text::kAlignTop, {200.0F, 50.0F}},  // spans 0..400 and 0..100
      {text::kAlignCenter, text::kAlignMiddle, {960.0F, 540.0F}},
      {text::kAlignRight, text::kAlignBottom, {1720.0F, 1030.0F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        realize::text_block_center(centred_text_layer(), {400.0F, 100.0F}, c.align, c.align_v, {1920.0F, 1080.0F}),
        c.centre)
        << int{c.align};
  }
}

TEST(TextBlockCenter, RotationTurnsAboutTheAnchorBeforeTheUnrotatedShift) {
  SceneLayer l = centred_text_layer();
  l.anchor = {0.0F, 0.0F};
  l.rotation = std::numbers::pi_v<float> / 2.0F;
  const Vec2 c =
      realize::text_block_center(l, {400.0F, 100.0F}, text::kAlignLeft, text::kAlignMiddle, {1920.0F, 1080.0F});
  // Quad centre 960 + (-50, 200), then 760 px to the left.
  EXPECT_NEAR(c.x, 150.0F, 1e-3F);
  EXPECT_NEAR(c.y, 740.0F, 1e-3F);
}

// ---- realising text layers ----

class RealizeText : public ::testing::Test {
 protected:
  static text::TextRenderer& renderer() {
    static text::TextRenderer r;
    return r;
  }

  static text::TextStyle style() {
    text::TextStyle s;
    s.size = 40.0F;
    s.line_height = 48.0F;
    s.align = text::kAlignLeft;
    s.align_v = text::kAlignTop;
    return s;
  }

  static constexpr Vec2 kBox{1920.0F, 1080.0F};
};

TEST_F(RealizeText, StillTextIsOneBitmapPlacedByItsAlignment) {
  SceneLayer layer = centred_text_layer();
  layer.size = {2.0F, 0.5F};
  layer.rotation = 0.3F;
  layer.opacity = 0.8F;
  layer.uv_rect = UvRect{1.0F, 0.0F, 0.0F, 1.0F};
  const std::optional<realize::TextContent> got =
      realize::realize_text_layer(renderer(), layer, "Hello", style(), std::nullopt, kBox);
  ASSERT_TRUE(got.has_value());
  const auto* bitmap = std::get_if<realize::TextBitmap>(&*got);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->image, renderer().rasterize("Hello", style()));
  const Vec2 drawn{static_cast<float>(bitmap->image.width) * 2.0F, static_cast<float>(bitmap->image.height) * 0.5F};
  const Vec2 centre = realize::text_block_center(layer, drawn, text::kAlignLeft, text::kAlignTop, kBox);
  EXPECT_EQ(bitmap->placement, (compositor::LayerPlacement{centre.x, centre.y, drawn.x, drawn.y, 0.3F, 0.8F}));
  EXPECT_EQ(bitmap->uv_rect, layer.uv_rect);

  // The side of a transition gets the same bitmap.
  const auto side = realize::realize_text_bitmap(renderer(), layer, "Hello", style(), kBox);
  ASSERT_TRUE(side.has_value());
  EXPECT_EQ(*side, *bitmap);
}

TEST_F(RealizeText, AnimatedTextIsOneGlyphPerInkedCluster) {
  text::TextStyle s = style();
  s.background = text::TextBackground{{0, 0, 0, 200}, 0.2F};
  SceneLayer layer = centred_text_layer();
  layer.rotation = 0.2F;
  layer.opacity = 0.5F;
  const TextAnimation arrived = anim("char_fade_in", AnimationPhase::In, 1.0F);
  const std::optional<realize::TextContent> got =
      realize::realize_text_layer(renderer(), layer, "A b", s, arrived, kBox);
  ASSERT_TRUE(got.has_value());
  const auto* glyphs = std::get_if<realize::TextGlyphs>(&*got);
  ASSERT_NE(glyphs, nullptr);

  const text::ShapedText shaped = renderer().shape("A b", s);
  ASSERT_EQ(glyphs->bitmaps.size(), shaped.clusters.size());
  std::vector<std::uint32_t> indices;
  for (const compositor::GlyphInstance& g : glyphs->instances) {
    indices.push_back(g.glyph_index);
    EXPECT_EQ(g.rotation, 0.2F);
    EXPECT_EQ(g.opacity, 0.5F);
    const core::RgbaImage& img = glyphs->bitmaps.at(g.glyph_index);
    EXPECT_EQ(g.width, static_cast<float>(img.width));
    EXPECT_EQ(g.height, static_cast<float>(img.height));
  }
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 2})) << "the space has no glyph and keeps its number";
  EXPECT_EQ(glyphs->atlas_key, text_anim::atlas_key("A b", s));
  const Vec2 drawn{static_cast<float>(shaped.width), static_cast<float>(shaped.height)};
  const Vec2 centre = realize::text_block_center(layer, drawn, s.align, s.align_v, kBox);
  EXPECT_EQ(glyphs->placement, (compositor::LayerPlacement{centre.x, centre.y, drawn.x, drawn.y, 0.0F, 1.0F}));
  ASSERT_TRUE(glyphs->backdrop.has_value());
  EXPECT_EQ(glyphs->backdrop->placement.rotation, 0.2F);
  EXPECT_EQ(glyphs->backdrop->placement.opacity, 0.5F);
  EXPECT_EQ(glyphs->backdrop->placement.width, static_cast<float>(glyphs->backdrop->image.width));
}

TEST_F(RealizeText, TextWithoutInkDrawsNothingButFailsATransitionSide) {
  const SceneLayer layer = centred_text_layer();
  EXPECT_FALSE(realize::realize_text_layer(renderer(), layer, "   ", style(), std::nullopt, kBox).has_value());
  EXPECT_FALSE(
      realize::realize_text_layer(renderer(), layer, "   ", style(), anim("wave", AnimationPhase::Combo, 0.2F), kBox)
          .has_value());
  const auto side = realize::realize_text_bitmap(renderer(), layer, "   ", style(), kBox);
  ASSERT_FALSE(side.has_value());
  EXPECT_EQ(side.error().message(), "unsupported: empty text layer");
}

}  // namespace
}  // namespace velmora::render
