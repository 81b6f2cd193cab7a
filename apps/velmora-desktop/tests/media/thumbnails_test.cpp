#include "media/thumbnails.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "strip_rig.hpp"
#include "velmora/decoder/testing.hpp"

namespace velmora::media {
namespace {

using testing::pixel_at;
using testing::PostedForget;
using testing::PostedThumb;
using worker::ThumbRequest;
namespace dt = decoder::testing;

TEST(Thumbnails, SoundsShowOneCentredBarPerPeak) {
  constexpr std::array<std::uint8_t, 4> kBlue{0x2A, 0x46, 0xC8, 0xFF};
  constexpr std::array<std::uint8_t, 4> kLight{0xA9, 0xC0, 0xFF, 0xFF};
  std::vector<float> peaks(40, 0.0F);
  peaks[1] = 0.5F;
  peaks[2] = 3.0F;
  const core::RgbaImage image = audio_thumbnail(peaks);
  ASSERT_EQ(image.width, 200U);
  ASSERT_EQ(image.height, 200U);
  // Bars 3 wide every 5 pixels from x = 1; silence still 8 rows tall.
  EXPECT_EQ(pixel_at(image, 0, 100), kBlue);
  EXPECT_EQ(pixel_at(image, 1, 96), kLight);
  EXPECT_EQ(pixel_at(image, 3, 103), kLight);
  EXPECT_EQ(pixel_at(image, 4, 100), kBlue);
  EXPECT_EQ(pixel_at(image, 1, 95), kBlue);
  EXPECT_EQ(pixel_at(image, 1, 104), kBlue);
  EXPECT_EQ(pixel_at(image, 6, 60), kLight);  // 0.5: half height 40
  EXPECT_EQ(pixel_at(image, 6, 59), kBlue);
  EXPECT_EQ(pixel_at(image, 6, 139), kLight);
  EXPECT_EQ(pixel_at(image, 11, 20), kLight);  // clamped to 80
  EXPECT_EQ(pixel_at(image, 11, 19), kBlue);
  EXPECT_EQ(pixel_at(image, 198, 100), kLight) << "the last bar covers x = 196..198";
  EXPECT_EQ(pixel_at(image, 199, 100), kBlue);

  const core::RgbaImage plain = audio_thumbnail({});
  EXPECT_EQ(pixel_at(plain, 100, 100), kBlue);
}

TEST(Thumbnails, TheFrameShownIsThreeSecondsInATenthOrTheLast) {
  struct Case {
    core::Rational rate;
    std::int64_t length;
    std::int64_t frame;
  };
  const Case cases[] = {
      {{25, 1}, 250, 25},   // a tenth of 10 s
      {{25, 1}, 3000, 75},  // two minutes: three seconds
      {{25, 1}, 1, 0},      // one frame
      {{1000, 1}, 5000, 500}, {{0, 1}, 100, 0}, {{30000, 1001}, 100000, 89},
  };
  for (const Case& c : cases) EXPECT_EQ(thumbnail_frame(c.rate, c.length), c.frame) << c.length;
}

TEST(Thumbnails, TheCacheMeasuresRemovesAndClears) {
  ThumbnailCache cache;
  auto image = std::make_shared<core::RgbaImage>(core::RgbaImage::transparent(10, 5));
  cache.insert(1, image);
  cache.insert(2, std::make_shared<core::RgbaImage>(core::RgbaImage::transparent(2, 2)));
  cache.insert(1, image);  // replaces
  EXPECT_EQ(cache.thumbnail_for(1), image);
  EXPECT_EQ(cache.thumbnail_for(3), nullptr);
  EXPECT_EQ(cache.stats(), (ThumbnailCacheStats{2, 200 + 16}));
  cache.remove(2);
  EXPECT_EQ(cache.stats(), (ThumbnailCacheStats{1, 200}));
  EXPECT_EQ(cache.clear_all(), (ThumbnailCacheStats{1, 200}));
  EXPECT_EQ(cache.thumbnail_for(1), nullptr);
  EXPECT_EQ(cache.stats(), (ThumbnailCacheStats{}));
}

struct ThumbRig {
  std::shared_ptr<testing::RecordingPort> port = std::make_shared<testing::RecordingPort>();
  std::shared_ptr<dt::TestCodecBackend> backend = std::make_shared<dt::TestCodecBackend>();
  dt::ScopedCodecBackend installed{backend};
};

TEST(Thumbnails, AFailedThumbnailRemovesTheOldPicture) {
  ThumbRig rig;
  rig.backend->add_peaks("/media/song.wav", decoder::AudioPeaks{std::vector<float>(40, 0.25F)});
  ThumbWorkerCore thumbs(rig.port, {});
  thumbs.enqueue(ThumbRequest{"/media/song.wav", models::MediaId(4), ThumbRequest::Kind::AudioOnly});
  thumbs.enqueue(ThumbRequest{"/media/other.wav", models::MediaId(4), ThumbRequest::Kind::AudioOnly});
  thumbs.enqueue(ThumbRequest{"/media/film.mp4", models::MediaId(5), ThumbRequest::Kind::Visual});
  while (thumbs.has_requests()) thumbs.run_next();
  const auto posts = rig.port->take();
  ASSERT_EQ(posts.size(), 3U);
  EXPECT_EQ(std::get<PostedThumb>(posts[0]).media, 4U);
  EXPECT_EQ(std::get<PostedThumb>(posts[0]).image.width, 200U);
  EXPECT_EQ(std::get<PostedForget>(posts[1]).media, 4U);
  EXPECT_EQ(std::get<PostedForget>(posts[2]).media, 5U);
}

TEST(Thumbnails, StillsAndVideosRenderAndReleaseTheirDecodedPicture) {
  if (!testing::gpu_available()) GTEST_SKIP() << "no GPU adapter";
  test_support::TempDir dir;
  ThumbRig rig;
  std::optional<render::Renderer> renderer;
  const PictureRendererFactory factory = [] { return make_picture_renderer(kThumbBox, kThumbBox); };

  const auto still = testing::write_flat_png(dir, "green.png", 800, 600, 10, 220, 30);
  auto image = generate_thumbnail(ThumbRequest{still.string(), models::MediaId(1), ThumbRequest::Kind::StillImage},
                                  renderer, factory);
  ASSERT_TRUE(image) << image.error();
  EXPECT_LE(image->width, 256U);
  EXPECT_LE(image->height, 256U);
  EXPECT_GT(testing::centre_pixel(*image)[1], 200);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->caches().stills.size(), 0U) << "the decoded still is released after the thumbnail";
  EXPECT_EQ(renderer->caches().stills.budget(), kPictureWorkerStillBudget);

  const std::string video = "/media/ten-seconds.mp4";
  rig.backend->add_media(video, core::MediaInfo{{25, 1}, 250, 64, 36, false, false});
  auto log = std::make_shared<dt::VideoStreamLog>();
  rig.backend->add_video(video, [log] {
    dt::SyntheticVideoStream::Options options;
    options.frame_rate = {25, 1};
    options.frame_count = 250;
    return std::make_unique<dt::SyntheticVideoStream>(options, log);
  });
  auto frame =
      generate_thumbnail(ThumbRequest{video, models::MediaId(2), ThumbRequest::Kind::Visual}, renderer, factory);
  ASSERT_TRUE(frame) << frame.error();
  ASSERT_FALSE(log->requests.empty());
  EXPECT_EQ(log->requests.back().time, (core::RationalTime{25, {25, 1}})) << "a tenth of the way in";
  EXPECT_TRUE(log->destroyed) << "the decoder is released after the thumbnail";

  EXPECT_FALSE(generate_thumbnail(
      ThumbRequest{(dir.path() / "gone.png").string(), models::MediaId(3), ThumbRequest::Kind::StillImage}, renderer,
      factory));
}

TEST(Thumbnails, RequestsWaitWhileHeldBackThenRunInArrivalOrder) {
  ThumbRig rig;
  for (std::uint64_t id = 1; id <= 3; ++id) {
    rig.backend->add_peaks("/media/" + std::to_string(id) + ".wav", decoder::AudioPeaks{{0.5F}});
  }
  std::atomic<bool> held{true};
  auto [tx, rx] = core::channel<ThumbRequest>();
  std::thread loop([&, rx = std::move(rx)]() mutable {
    ThumbWorkerCore thumbs(rig.port, {});
    run_thumb_loop(rx, thumbs, [&] { return held.load(); });
  });
  for (std::uint64_t id = 1; id <= 3; ++id) {
    (void)tx.send(
        ThumbRequest{"/media/" + std::to_string(id) + ".wav", models::MediaId(id), ThumbRequest::Kind::AudioOnly});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(rig.port->count(), 0U);
  held = false;
  for (int i = 0; i < 200 && rig.port->count() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto posts = rig.port->take();
  ASSERT_EQ(posts.size(), 3U);
  for (std::uint64_t id = 1; id <= 3; ++id) EXPECT_EQ(std::get<PostedThumb>(posts[id - 1]).media, id);
  tx = core::channel<ThumbRequest>().first;
  loop.join();
}

}  // namespace
}  // namespace velmora::media
