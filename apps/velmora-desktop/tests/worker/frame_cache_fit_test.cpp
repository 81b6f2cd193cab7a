#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "worker/frame_cache.hpp"
#include "worker/frame_fit.hpp"

namespace velmora::worker {
namespace {

PreviewFrame frame_of(std::uint32_t w, std::uint32_t h) {
  return PreviewFrame{w, h, std::make_shared<const PixelBytes>(std::size_t{w} * h * 4, std::uint8_t{7})};
}
FrameKey key(std::int64_t tick, std::uint64_t revision = 1) { return FrameKey{tick, revision, std::pair{1440U, 816U}}; }

TEST(FrameCache, EvictsLeastRecentlyUsedWithinTheBudget) {
  FrameCache cache;
  constexpr std::uint64_t kFrame = 1440ULL * 816 * 4;
  for (int i = 0; i < 60; ++i) {
    cache.insert(key(i), frame_of(1440, 816));
    if (i == 30) {
      ASSERT_TRUE(cache.lookup(key(0)));  // frame 0 used again: survives longer
    }
  }
  const auto stats = cache.stats();
  EXPECT_LE(stats.bytes, FrameCache::kBudgetBytes);
  EXPECT_EQ(stats.bytes, stats.entries * kFrame);
  EXPECT_EQ(stats.entries, FrameCache::kBudgetBytes / kFrame);
  EXPECT_TRUE(cache.lookup(key(0)));
  EXPECT_FALSE(cache.lookup(key(1)));
  EXPECT_TRUE(cache.lookup(key(59)));
}

TEST(FrameCache, HitsShareTheBufferAndKeysSeparateRevisions) {
  FrameCache cache;
  PreviewFrame f = frame_of(4, 4);
  cache.insert(key(3), f);
  auto hit = cache.lookup(key(3));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->pixels.get(), f.pixels.get());
  EXPECT_FALSE(cache.lookup(key(3, 2)));  // an edit makes the old frame unreachable
  EXPECT_FALSE(cache.lookup(FrameKey{3, 1, std::pair{4U, 5U}}));
  cache.insert(key(3), frame_of(2, 2));  // replaced: the byte total follows
  EXPECT_EQ(cache.stats(), (PreviewCacheStats{1, 16}));
}

TEST(FrameCache, OversizedFrameIsKeptAloneAndClearReportsWhatWasHeld) {
  FrameCache cache;
  cache.insert(key(1), frame_of(8, 8));
  cache.insert(key(2), frame_of(9000, 8000));  // 288 MB
  EXPECT_EQ(cache.stats().entries, 1U);
  EXPECT_TRUE(cache.lookup(key(2)));
  EXPECT_EQ(cache.clear(), (PreviewCacheStats{1, 9000ULL * 8000 * 4}));
  EXPECT_EQ(cache.stats(), (PreviewCacheStats{0, 0}));
}

TEST(FrameFit, RenderSizeFollowsViewportTierAndCap) {
  struct Case {
    std::uint32_t vw, vh;
    std::uint64_t tier;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {0, 0, 0, 64, 64},          {1, 1, 1, 45, 45},          {3840, 2160, 0, 1440, 816}, {3840, 2160, 3, 1344, 762},
      {1280, 720, 0, 1280, 768},  {1280, 720, 1, 896, 538},   {1280, 720, 2, 640, 384},   {1280, 720, 3, 448, 269},
      {1920, 1080, 0, 1440, 816}, {1920, 1080, 1, 1344, 762}, {64, 64, 3, 22, 22},
  };
  for (const Case& c : cases) {
    FrameFit fit(Instant{});
    fit.set_viewport(c.vw, c.vh);
    // Drive the tier down with slow frames (each over 45 ms steps one tier).
    for (std::uint64_t t = 0; t < c.tier; ++t) fit.note_render_cost(50.0, Instant{});
    ASSERT_EQ(fit.tier(), c.tier);
    EXPECT_EQ(fit.render_size(), (std::pair{c.w, c.h})) << c.vw << "x" << c.vh << " tier " << c.tier;
  }
  FrameFit fresh(Instant{});
  EXPECT_EQ(fresh.render_size(), (std::pair{1280U, 720U}));
  EXPECT_TRUE(fresh.set_viewport(1920, 1080));
  EXPECT_EQ(fresh.viewport_height(), 1088U);
  EXPECT_FALSE(fresh.set_viewport(1900, 1050));  // same rounded size
}

TEST(FrameFit, TiersDropAtOnceAndClimbOnlyAfterStableFastFrames) {
  const Instant t0{};
  FrameFit fit(t0);
  fit.note_render_cost(400.0, t0);
  EXPECT_EQ(fit.tier(), 3U);
  EXPECT_EQ(fit.average_ms(), 0.0);
  fit.note_render_cost(50.0, t0);  // already at the floor
  EXPECT_EQ(fit.tier(), 3U);

  FrameFit two(t0);
  two.note_render_cost(50.0, t0);
  two.note_render_cost(50.0, t0);
  ASSERT_EQ(two.tier(), 2U);
  for (int i = 0; i < 10; ++i) two.note_render_cost(10.0, t0 + std::chrono::seconds(2));
  EXPECT_EQ(two.tier(), 2U);  // fast, but within 3 s of the last change
  two.note_render_cost(10.0, t0 + std::chrono::seconds(3));
  EXPECT_EQ(two.tier(), 1U);
}

TEST(FrameFit, WindowRestartsAfter32Samples) {
  FrameFit fit(Instant{});
  for (int i = 0; i < 32; ++i) fit.note_render_cost(i == 0 ? 40.0 : 1.0, Instant{});
  EXPECT_EQ(fit.window_count(), 32U);
  EXPECT_EQ(fit.window_max_ms(), 40.0);
  fit.note_render_cost(2.0, Instant{});
  EXPECT_EQ(fit.window_count(), 1U);
  EXPECT_EQ(fit.window_max_ms(), 2.0);
}

TEST(FrameFit, BrokenCostsDoNotPoisonTheAverage) {
  FrameFit fit(Instant{});
  fit.note_render_cost(10.0, Instant{});
  for (double bad : {std::nan(""), -5.0, std::numeric_limits<double>::infinity()}) fit.note_render_cost(bad, Instant{});
  EXPECT_EQ(fit.average_ms(), 10.0);
  EXPECT_EQ(fit.window_count(), 1U);
  fit.note_render_cost(30.0, Instant{});
  EXPECT_EQ(fit.average_ms(), 15.0);
}

}  // namespace
}  // namespace velmora::worker
