#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "velmora/decoder/lottie.hpp"
#include "velmora/render/media_cache.hpp"

namespace velmora::render::media_cache {
namespace {

StickerSequence sequence(std::vector<std::uint32_t> delays) {
  StickerSequence s;
  for (std::uint32_t d : delays) {
    s.frames.push_back(std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(1, 1)));
    s.delays.push_back(d);
    s.total_ms += d;
  }
  return s;
}

TEST(StickerSequence, FrameAtLoopsOverTheDelays) {
  const StickerSequence three = sequence({100, 100, 100});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    std::size_t index;
  };
  for (const Case& c : std::vector<Case>{{0.0, 0},
                                         {0.099, 0},
                                         {0.1, 1},
                                         {0.299, 2},
                                         {0.3, 0},
                                         {0.45, 1},
                                         {-5.0, 0},
                                         {nan, 0},
                                         {inf, (std::numeric_limits<std::uint64_t>::max() % 300) / 100}}) {
    EXPECT_EQ(three.frame_at(c.seconds), c.index) << c.seconds;
  }
  EXPECT_EQ(sequence({100}).frame_at(0.5), 0U) << "a single frame";
  EXPECT_EQ(sequence({0, 0, 0}).frame_at(0.5), 0U) << "delays summing to 0";
  EXPECT_EQ(sequence({0, 50}).frame_at(0.0), 1U) << "a zero delay is never shown";
}

// A 2 x 2 animation of ten frames; its rendered frames are 16 bytes each.
decoder::LottieAnimation tiny_animation() {
  auto parsed = decoder::LottieAnimation::parse(R"({"v":"5.7.0","fr":10,"ip":0,"op":10,"w":2,"h":2,"layers":[]})");
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
  return std::move(*parsed);
}

TEST(LottieState, EvictsLeastRecentlyUsedFramesButNeverTheCurrentOnes) {
  LottieState state(tiny_animation());
  auto put = [&state](std::size_t index, std::uint64_t stamp) {
    state.frames[index] = {std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(2, 2)), stamp};
  };
  put(0, 3);
  put(1, 1);
  put(2, 2);
  put(3, 4);
  put(4, 4);
  EXPECT_EQ(state.cached_bytes(), 80U);

  state.evict_to_budget(48, 4);  // drops stamps 1 and 2, the oldest
  EXPECT_EQ(state.cached_bytes(), 48U);
  EXPECT_TRUE(state.frames.contains(0) && state.frames.contains(3) && state.frames.contains(4));

  state.evict_to_budget(0, 4);  // only the current render's frames are left
  EXPECT_EQ(state.frames.size(), 2U);
  EXPECT_TRUE(state.frames.contains(3) && state.frames.contains(4));
}

// A w x 1 still: 4 w bytes of pixels.
ImagePtr still(std::uint32_t w) { return std::make_shared<const core::RgbaImage>(core::RgbaImage::transparent(w, 1)); }

TEST(DrawnBitmaps, AnEqualBitmapOfTheLastRenderIsHandedOutAsThatSameImage) {
  const auto image = [](std::uint32_t w, std::uint32_t h, std::uint8_t first) {
    core::RgbaImage made = core::RgbaImage::transparent(w, h);
    made.pixels[0] = first;
    return std::make_shared<const core::RgbaImage>(std::move(made));
  };
  DrawnBitmaps drawn;
  const ImagePtr title = drawn.share(image(4, 2, 7), 1);
  // Same pixels again, in this render and in the next: the first image.
  EXPECT_EQ(drawn.share(image(4, 2, 7), 1), title);
  EXPECT_EQ(drawn.share(image(4, 2, 7), 2), title);
  // One byte apart, or the same bytes in another shape: a bitmap of its own.
  for (const ImagePtr& other : {image(4, 2, 8), image(2, 4, 7)}) {
    EXPECT_EQ(drawn.share(other, 2), other);
  }
  EXPECT_EQ(drawn.size(), 3U);
  // Kept while the render before used it; let go once a render passed
  // without it.
  EXPECT_EQ(drawn.share(image(4, 2, 7), 3), title);
  EXPECT_EQ(drawn.share(image(1, 1, 0), 4), drawn.share(image(1, 1, 0), 4));
  EXPECT_EQ(drawn.size(), 2U) << "render 2's own bitmaps went";
  EXPECT_NE(drawn.share(image(4, 2, 7), 5), title) << "render 4 did not use it";
}

TEST(StillCache, EvictsLeastRecentlyDrawnStillsButNeverTheCurrentRenders) {
  StillCache cache(100);
  const models::MediaId a{1}, b{2}, c{3}, d{4};
  cache.insert(a, still(10), 1);  // 40 bytes
  cache.insert(b, still(10), 2);
  EXPECT_EQ(cache.bytes(), 80U);
  EXPECT_NE(cache.touch(a, 3), nullptr);  // a is now newer than b

  cache.insert(c, still(10), 3);  // 120 bytes: b, the least recently drawn, goes
  EXPECT_FALSE(cache.contains(b));
  EXPECT_TRUE(cache.contains(a) && cache.contains(c));
  EXPECT_EQ(cache.bytes(), 80U);
  EXPECT_EQ(cache.touch(b, 3), nullptr);

  // Render 4 draws d and a together: both stay, c goes, and the frame may
  // pass the budget while it is drawn.
  EXPECT_NE(cache.touch(a, 4), nullptr);
  cache.insert(d, still(20), 4);
  EXPECT_FALSE(cache.contains(c));
  EXPECT_EQ(cache.size(), 2U);
  EXPECT_EQ(cache.bytes(), 120U);

  // The next render's first still pushes out as many older ones as it takes.
  cache.insert(c, still(20), 5);
  EXPECT_EQ(cache.size(), 1U);
  EXPECT_EQ(cache.bytes(), 80U);

  cache.insert(c, still(10), 5);  // replacing a still counts its new size only
  EXPECT_EQ(cache.bytes(), 40U);
  cache.insert(a, still(10), 5);
  cache.set_budget(40, 6);  // a lower budget evicts at once, oldest first
  EXPECT_EQ(cache.size(), 1U);
  EXPECT_EQ(cache.bytes(), 40U);
  cache.erase(cache.contains(a) ? a : c);
  EXPECT_EQ(cache.bytes(), 0U);
  cache.insert(a, still(1), 7);
  cache.clear();
  EXPECT_EQ(cache.size(), 0U);
  EXPECT_EQ(cache.bytes(), 0U);
}

}  // namespace
}  // namespace velmora::render::media_cache
