#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "worker/frame_cache.hpp"
#include "worker/pixel_pool.hpp"
#include "worker/render.hpp"

namespace velmora::worker {
namespace {

constexpr std::uint32_t kW = 64;
constexpr std::uint32_t kH = 36;

// A frame read back through the sink, every byte `value`.
PreviewFrame read_back(PixelPool& pool, std::uint8_t value) {
  UiFrameSink sink(pool);
  auto bytes = sink.pixels(kW, kH);
  std::fill(bytes.begin(), bytes.end(), value);
  return *sink.take();
}

bool all_bytes(const PreviewFrame& frame, std::uint8_t value) {
  return std::all_of(frame.pixels->begin(), frame.pixels->end(), [value](std::uint8_t b) { return b == value; });
}

// The frame cache and the UI each hold the frame; only when both let go may
// its storage carry a new frame.
TEST(PixelPool, BufferComesBackOnlyAfterItsLastHolder) {
  PixelPool pool;
  FrameCache cache;
  const FrameKey key{1, 1, std::pair{kW, kH}};
  PreviewFrame shown = read_back(pool, 0xAB);
  const PixelBytes* first = shown.pixels.get();
  cache.insert(key, shown);

  PreviewFrame next = read_back(pool, 0xCD);
  EXPECT_NE(next.pixels.get(), first) << "handed out while the cache and the UI hold it";
  shown = next;  // the UI moves on; the cache still holds the first frame
  next = read_back(pool, 0xEF);
  EXPECT_NE(next.pixels.get(), first) << "handed out while the cache holds it";
  auto hit = cache.lookup(key);
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(all_bytes(*hit, 0xAB)) << "a held frame was written";

  cache.clear();
  next = read_back(pool, 0x11);
  EXPECT_NE(next.pixels.get(), first) << "the looked-up copy still holds it";
  hit.reset();
  next = read_back(pool, 0x22);
  EXPECT_EQ(next.pixels.get(), first) << "released storage was not reused";
  EXPECT_TRUE(all_bytes(next, 0x22));
}

TEST(PixelPool, SinkAskedAgainReusesItsOwnBuffer) {
  PixelPool pool;
  UiFrameSink sink(pool);
  const std::uint8_t* first = sink.pixels(kW, kH).data();
  const auto again = sink.pixels(kW, kH);
  EXPECT_EQ(again.data(), first);
  EXPECT_EQ(again.size(), std::size_t{kW} * kH * 4);
  EXPECT_EQ(sink.take()->pixels.use_count(), 1);
}

TEST(PixelPool, IdleBuffersStayBoundedAndOtherSizesAreDropped) {
  PixelPool pool(3);
  std::vector<std::shared_ptr<PixelBytes>> held;
  std::set<const PixelBytes*> distinct;
  for (int i = 0; i < 10; ++i) {
    held.push_back(pool.acquire(1024));
    distinct.insert(held.back().get());
  }
  EXPECT_EQ(distinct.size(), 10U);
  EXPECT_EQ(pool.idle(), 0U);
  held.clear();
  EXPECT_EQ(pool.idle(), 3U);

  const auto resized = pool.acquire(2048);
  EXPECT_EQ(resized->size(), 2048U);
  EXPECT_EQ(pool.idle(), 0U) << "buffers of the old size kept";
}

// The UI thread drops its image; the worker's next frame reuses the storage.
TEST(PixelPool, BufferReleasedOnAnotherThreadIsReused) {
  PixelPool pool;
  PreviewFrame frame = read_back(pool, 1);
  const PixelBytes* storage = frame.pixels.get();
  std::thread ui([held = std::move(frame)]() mutable { held.pixels.reset(); });
  ui.join();
  EXPECT_EQ(pool.idle(), 1U);
  EXPECT_EQ(pool.acquire(std::size_t{kW} * kH * 4).get(), storage);
}

TEST(PixelPool, BufferOutlivingThePoolIsFreed) {
  std::shared_ptr<PixelBytes> kept;
  {
    PixelPool pool;
    kept = pool.acquire(64);
  }
  EXPECT_EQ(kept->size(), 64U);
  kept.reset();  // no pool to return to: freed (the sanitizer build checks)
}

}  // namespace
}  // namespace velmora::worker
