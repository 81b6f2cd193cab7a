// Transitions: crossfade mixing, the wipe's edge, and the kinds that fall
// back to a crossfade.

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

class TransitionPassTest : public testing::PassTest {
 protected:
  Image transition(std::string_view kind, float progress) {
    put(pool().a(), Image::filled(kWidth, kHeight, kOut));
    put(pool().b(), Image::filled(kWidth, kHeight, kIn));
    put(pool().c(), Image::filled(kWidth, kHeight, {9, 9, 9, 9}));
    auto e = encoder();
    must(run_transition_pass(device(), e, registry(), pool().a(), pool().b(), pool().c(), kind, progress, kWidth,
                             kHeight));
    EXPECT_EQ(testing::recorded_passes(e),
              (std::vector<testing::RecordedPass>{{"velmora.transition.pass", "velmora.offscreen.c"}}));
    submit(e);
    return read(pool().c());
  }

  static Px mix(const Px& a, const Px& b, double t) {
    Px out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = testing::byte_of((a[i] + (b[i] - a[i]) * t) / 255.0);
    return out;
  }
};

TEST_F(TransitionPassTest, CrossfadeMixesAllFourChannelsWithClampedProgress) {
  struct Case {
    float progress;
    double t;
  };
  const Case cases[] = {{0.0F, 0.0}, {0.5F, 0.5}, {0.25F, 0.25}, {1.0F, 1.0}, {-2.0F, 0.0}, {7.0F, 1.0},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0}};
  for (const auto& c : cases) {
    const auto out = transition("crossfade", c.progress);
    for (std::uint32_t y = 0; y < kHeight; y += 3) {
      for (std::uint32_t x = 0; x < kWidth; x += 5) {
        EXPECT_TRUE(px_near(out.at(x, y), mix(kOut, kIn, c.t), 1)) << "progress " << c.progress << " at " << x;
      }
    }
  }
}

TEST_F(TransitionPassTest, WipeLeftRevealsTheIncomingImageFromTheLeftEdge) {
  struct Case {
    float progress;
    std::uint32_t incoming_columns;  // uv.x = (x + 0.5) / 16 <= progress
  };
  const Case cases[] = {{0.0F, 0}, {0.25F, 4}, {0.5F, 8}, {0.53F, 8}, {0.95F, 15}, {0.97F, 16}, {1.0F, 16}, {3.0F, 16}};
  for (const auto& c : cases) {
    const auto out = transition("wipe_left", c.progress);
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const Px expected = x < c.incoming_columns ? kIn : kOut;
      EXPECT_TRUE(px_near(out.at(x, 5), expected, 0)) << "progress " << c.progress << " column " << x;
    }
  }
}

TEST_F(TransitionPassTest, EveryOtherKindIsACrossfade) {
  for (const char* kind : {"dip_to_black", "dip_to_white", "wipe_right", "wipe_up", "wipe_down", "slide", "unknown",
                           "Wipe_Left", ""}) {
    EXPECT_EQ(transition_pipeline(registry(), kind).label(), "velmora.crossfade") << kind;
    const auto out = transition(kind, 0.5F);
    EXPECT_TRUE(px_near(out.at(0, 0), mix(kOut, kIn, 0.5), 1)) << kind;
    EXPECT_TRUE(px_near(out.at(15, 7), mix(kOut, kIn, 0.5), 1)) << kind;
  }
  EXPECT_EQ(transition_pipeline(registry(), "wipe_left").label(), "velmora.wipe");
  EXPECT_EQ(transition_pipeline(registry(), "crossfade").label(), "velmora.crossfade");
}

TEST(TransitionUniformsTest, TexelSizeAndProgress) {
  const auto u = TransitionUniforms::make(0.75F, 0, 4);
  EXPECT_EQ(u.texel_size, (std::array<float, 4>{1.0F, 0.25F, 0.0F, 0.0F}));
  EXPECT_EQ(u.params, (std::array<float, 4>{0.75F, 0.0F, 0.0F, 0.0F}));
  EXPECT_EQ(TransitionUniforms::make(std::numeric_limits<float>::quiet_NaN(), 1, 1).params[0], 0.0F);
  EXPECT_EQ(TransitionUniforms::make(-1.5F, 1, 1).params[0], -1.5F);  // the shader clamps
}

}  // namespace
}  // namespace velmora::compositor
