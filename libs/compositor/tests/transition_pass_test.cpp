// Transitions: each catalogue kind drawn as named (crossfade, dips, wipes in
// four directions, slide), clamped progress, and unknown kinds as crossfades.

#include <gtest/gtest.h>

#include <limits>

#include "effect_pass_fixture.hpp"
#include "transition_pass.hpp"

namespace velmora::compositor {
namespace {

using testing::Image;
using testing::must;
using testing::Px;
using testing::px_near;

constexpr Px kOut = {200, 40, 0, 255};
constexpr Px kIn = {0, 100, 128, 128};  // half-transparent, premultiplied
constexpr Px kRed = {255, 0, 0, 255};
constexpr Px kBlue = {0, 0, 255, 255};

class TransitionPassTest : public testing::PassTest {
 protected:
  Image transition(std::string_view kind, float progress, const Image& outgoing, const Image& incoming) {
    put(pool().a(), outgoing);
    put(pool().b(), incoming);
    put(pool().c(), Image::filled(kWidth, kHeight, {9, 9, 9, 9}));
    auto e = encoder();
    must(run_transition_pass(device(), e, registry(), pool().a(), pool().b(), pool().c(), kind, progress, kWidth,
                             kHeight));
    EXPECT_EQ(testing::recorded_passes(e),
              (std::vector<testing::RecordedPass>{{"velmora.transition.pass", "velmora.offscreen.c"}}));
    submit(e);
    return read(pool().c());
  }
  Image transition(std::string_view kind, float progress, Px outgoing = kOut, Px incoming = kIn) {
    return transition(kind, progress, Image::filled(kWidth, kHeight, outgoing),
                      Image::filled(kWidth, kHeight, incoming));
  }

  static Px mix(const Px& a, const Px& b, double t) {
    Px out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = testing::byte_of((a[i] + (b[i] - a[i]) * t) / 255.0);
    return out;
  }

  // Every pixel of `image` equals `expected(x, y)` within `tolerance`.
  template <typename F>
  static void expect_image(const Image& image, F expected, int tolerance, const std::string& what) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
      for (std::uint32_t x = 0; x < image.width; ++x) {
        ASSERT_TRUE(px_near(image.at(x, y), expected(x, y), tolerance)) << what << " at " << x << "," << y;
      }
    }
  }
};

TEST_F(TransitionPassTest, CrossfadeMixesAllFourChannelsWithClampedProgress) {
  struct Case {
    float progress;
    double t;
  };
  const Case cases[] = {{0.0F, 0.0},
                        {0.5F, 0.5},
                        {0.25F, 0.25},
                        {1.0F, 1.0},
                        {-2.0F, 0.0},
                        {7.0F, 1.0},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0}};
  for (const auto& c : cases) {
    const auto out = transition("crossfade", c.progress);
    expect_image(
        out, [&](auto, auto) { return mix(kOut, kIn, c.t); }, 1, fmt::format("progress {}", c.progress));
  }
}

TEST_F(TransitionPassTest, DipsFadeOutToTheColourThenInFromIt) {
  struct Case {
    const char* kind;
    float progress;
    Px outgoing, incoming, expected;
  };
  const Case cases[] = {
      // Red to blue: the midpoint is the dip colour alone, not purple.
      {"dip_to_black", 0.0F, kRed, kBlue, kRed},
      {"dip_to_black", 0.25F, kRed, kBlue, {128, 0, 0, 255}},
      {"dip_to_black", 0.5F, kRed, kBlue, {0, 0, 0, 255}},
      {"dip_to_black", 0.75F, kRed, kBlue, {0, 0, 128, 255}},
      {"dip_to_black", 1.0F, kRed, kBlue, kBlue},
      {"dip_to_white", 0.0F, kRed, kBlue, kRed},
      {"dip_to_white", 0.25F, kRed, kBlue, {255, 128, 128, 255}},
      {"dip_to_white", 0.5F, kRed, kBlue, {255, 255, 255, 255}},
      {"dip_to_white", 0.75F, kRed, kBlue, {128, 128, 255, 255}},
      {"dip_to_white", 1.0F, kRed, kBlue, kBlue},
      {"dip_to_white", -3.0F, kRed, kBlue, kRed},
      {"dip_to_white", 4.0F, kRed, kBlue, kBlue},
      {"dip_to_black", std::numeric_limits<float>::quiet_NaN(), kRed, kBlue, kRed},
      // A half-transparent side fades to and from the opaque colour:
      // (0, 100, 128, 128) halfway to black is (0, 50, 64, 191.5).
      {"dip_to_black", 0.75F, kOut, kIn, {0, 50, 64, 192}},
      {"dip_to_white", 0.25F, kIn, kOut, {128, 178, 192, 192}},
  };
  for (const auto& c : cases) {
    const auto out = transition(c.kind, c.progress, c.outgoing, c.incoming);
    expect_image(
        out, [&](auto, auto) { return c.expected; }, 1, fmt::format("{} at {}", c.kind, c.progress));
  }
}

TEST_F(TransitionPassTest, WipesRevealTheIncomingImageFromTheSideTheyAreNamedAfter) {
  // The image is 16 x 8; uv = ((x + 0.5) / 16, (y + 0.5) / 8), v down. The
  // incoming image covers columns (or rows) [lo, hi).
  struct Case {
    const char* kind;
    float progress;
    bool rows;
    std::uint32_t lo, hi;
  };
  const Case cases[] = {
      {"wipe_left", 0.0F, false, 0, 0},    {"wipe_left", 0.25F, false, 0, 4},    {"wipe_left", 0.5F, false, 0, 8},
      {"wipe_left", 0.53F, false, 0, 8},   {"wipe_left", 0.97F, false, 0, 16},   {"wipe_left", 3.0F, false, 0, 16},
      {"wipe_right", 0.0F, false, 16, 16}, {"wipe_right", 0.25F, false, 12, 16}, {"wipe_right", 0.5F, false, 8, 16},
      {"wipe_right", 0.6F, false, 6, 16},  {"wipe_right", 1.0F, false, 0, 16},   {"wipe_right", -1.0F, false, 16, 16},
      {"wipe_up", 0.0F, true, 0, 0},       {"wipe_up", 0.25F, true, 0, 2},       {"wipe_up", 0.5F, true, 0, 4},
      {"wipe_up", 0.7F, true, 0, 6},       {"wipe_up", 1.0F, true, 0, 8},        {"wipe_down", 0.0F, true, 8, 8},
      {"wipe_down", 0.25F, true, 6, 8},    {"wipe_down", 0.5F, true, 4, 8},      {"wipe_down", 0.7F, true, 2, 8},
      {"wipe_down", 1.0F, true, 0, 8},     {"wipe_down", 9.0F, true, 0, 8},
  };
  for (const auto& c : cases) {
    const auto out = transition(c.kind, c.progress);
    expect_image(
        out,
        [&](std::uint32_t x, std::uint32_t y) {
          const std::uint32_t at = c.rows ? y : x;
          return at >= c.lo && at < c.hi ? kIn : kOut;  // a hard cut: no blended texel
        },
        0, fmt::format("{} at {}", c.kind, c.progress));
  }
}

TEST_F(TransitionPassTest, SlideMovesTheIncomingImageInFromTheRightOverTheStillOutgoing) {
  // Distinct texels on both sides, so a shifted or moved image shows.
  const auto pattern = [](int r, int b) {
    return Image::generated(kWidth, kHeight, [=](std::uint32_t x, std::uint32_t y) {
      return Px{r, static_cast<int>(x * 15), static_cast<int>(y * 30 + b), 255};
    });
  };
  const Image outgoing = pattern(255, 0);
  const Image incoming = pattern(0, 20);
  struct Case {
    float progress;
    std::uint32_t still;  // columns still showing the outgoing image
  };
  // The incoming image's left edge sits at (1 - t) * 16, the first column
  // whose centre it covers shows its column 0.
  const Case cases[] = {{0.0F, 16}, {0.25F, 12}, {0.3F, 11}, {0.5F, 8}, {0.75F, 4}, {1.0F, 0}, {-1.0F, 16}, {2.0F, 0}};
  for (const auto& c : cases) {
    const auto out = transition("slide", c.progress, outgoing, incoming);
    expect_image(
        out,
        [&](std::uint32_t x, std::uint32_t y) { return x < c.still ? outgoing.at(x, y) : incoming.at(x - c.still, y); },
        0, fmt::format("slide at {}", c.progress));
  }
}

TEST_F(TransitionPassTest, CatalogueKindsHaveTheirPipelinesAndUnknownOnesCrossfade) {
  const std::pair<const char*, const char*> pipelines[] = {
      {"crossfade", "velmora.crossfade"}, {"dip_to_black", "velmora.dip"}, {"dip_to_white", "velmora.dip"},
      {"wipe_left", "velmora.wipe"},      {"wipe_right", "velmora.wipe"},  {"wipe_up", "velmora.wipe"},
      {"wipe_down", "velmora.wipe"},      {"slide", "velmora.slide"},      {"unknown", "velmora.crossfade"},
      {"Wipe_Left", "velmora.crossfade"}, {"", "velmora.crossfade"},       {"slide ", "velmora.crossfade"},
  };
  for (const auto& [kind, label] : pipelines) {
    EXPECT_EQ(transition_pipeline(registry(), transition_kind(kind)).label(), label) << kind;
  }
  for (const char* kind : {"unknown", "DIP_TO_BLACK", ""}) {
    const auto out = transition(kind, 0.25F, kRed, kBlue);
    expect_image(
        out, [&](auto, auto) { return mix(kRed, kBlue, 0.25); }, 1, kind);
  }
}

TEST(TransitionUniformsTest, TexelSizeAndProgress) {
  const auto u = TransitionUniforms::make(TransitionKind::Crossfade, 0.75F, 0, 4);
  EXPECT_EQ(u.texel_size, (std::array<float, 4>{1.0F, 0.25F, 0.0F, 0.0F}));
  EXPECT_EQ(u.params, (std::array<float, 4>{0.75F, 0.0F, 0.0F, 0.0F}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(TransitionUniforms::make(TransitionKind::WipeDown, nan, 1, 1).params[0], 0.0F);
  EXPECT_EQ(TransitionUniforms::make(TransitionKind::Slide, -1.5F, 1, 1).params[0], -1.5F);  // the shader clamps
}

}  // namespace
}  // namespace velmora::compositor
