#include "media/strip_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "strip_rig.hpp"
#include "velmora/core/log.hpp"
#include "velmora/decoder/testing.hpp"

namespace velmora::media {
namespace {

using testing::Posted;
using testing::PostedForget;
using testing::PostedFrames;
using testing::PostedWaves;
using worker::StripMsg;
namespace dt = decoder::testing;

StripMsg strip_register(std::uint64_t id, std::string path) {
  return StripMsg{StripMsg::RegisterMedia{std::move(path), models::MediaId(id)}};
}
StripMsg strip_frames(std::uint64_t id, std::vector<std::int64_t> times) {
  return StripMsg{StripMsg::Frames{models::MediaId(id), std::move(times)}};
}
StripMsg strip_waves(std::uint64_t id, std::vector<std::int64_t> starts, std::int32_t level) {
  return StripMsg{StripMsg::Waves{models::MediaId(id), std::move(starts), level}};
}

struct StripRig {
  std::shared_ptr<testing::RecordingPort> port = std::make_shared<testing::RecordingPort>();
  std::shared_ptr<dt::TestCodecBackend> backend = std::make_shared<dt::TestCodecBackend>();
  dt::ScopedCodecBackend installed{backend};
  StripWorkerCore strips{port, {}};

  std::vector<Posted> run(StripMsg message) {
    strips.triage(std::move(message));
    while (strips.has_jobs()) strips.run_next_job();
    return port->take();
  }
};

// Shared by the strip, thumbnail and proxy workers: stopping must not
// depend on every UI handler having let go of its sender.
TEST(ChannelWorker, ShutdownEndsTheLoopWhileASenderIsStillHeld) {
  std::atomic<int> served{0};
  auto worker = ChannelWorker<int>::start("velmora-test", [&](core::Receiver<int>& rx) {
    while (rx.recv()) ++served;
  });
  ASSERT_TRUE(worker);
  core::Sender<int> held = worker->handle();
  ASSERT_TRUE(held.send(1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(worker->shutdown(std::chrono::seconds(2)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(served.load(), 1);  // what was queued is still served
  EXPECT_FALSE(held.send(2));
}

TEST(StripWorker, UnregisteredMediaIsAnsweredEmptyAndNotProbedAgain) {
  core::log::Capture capture;
  StripRig rig;
  const auto posts = rig.run(strip_frames(5, {3'000'000, 1'000'000}));
  ASSERT_EQ(posts.size(), 1U);
  const auto& frames = std::get<PostedFrames>(posts[0]);
  EXPECT_EQ(frames.media, 5U);
  ASSERT_EQ(frames.results.size(), 2U);
  EXPECT_EQ(frames.results[0].time, 1'000'000) << "frames of a job run in ascending time";
  EXPECT_FALSE(frames.results[0].image);
  EXPECT_FALSE(frames.results[1].image);
  EXPECT_TRUE(rig.strips.frames_failed(models::MediaId(5)));

  (void)rig.run(strip_frames(5, {0}));
  EXPECT_EQ(
      capture.find([](const core::log::Event& e) { return e.message == "filmstrip request for unregistered media"; })
          .size(),
      1U);
  const auto waves = rig.run(strip_waves(5, {0}, 0));
  ASSERT_EQ(waves.size(), 1U);
  EXPECT_FALSE(std::get<PostedWaves>(waves[0]).results[0].image);
  EXPECT_TRUE(rig.strips.peaks_failed(models::MediaId(5)));
}

TEST(StripWorker, ProbeFailureIsRememberedUntilTheSourceChanges) {
  StripRig rig;
  rig.strips.triage(strip_register(3, "/media/broken.mp4"));  // no decoder answers for it
  (void)rig.run(strip_frames(3, {0}));
  EXPECT_TRUE(rig.strips.frames_failed(models::MediaId(3)));
  rig.strips.triage(StripMsg{StripMsg::UseProxy{"/proxies/3.mp4", models::MediaId(3)}});
  EXPECT_FALSE(rig.strips.frames_failed(models::MediaId(3))) << "a new proxy is tried";
  (void)rig.run(strip_frames(3, {0}));
  EXPECT_TRUE(rig.strips.frames_failed(models::MediaId(3)));
  rig.strips.triage(StripMsg{StripMsg::UseProxy{"/proxies/3.mp4", models::MediaId(3)}});
  EXPECT_TRUE(rig.strips.frames_failed(models::MediaId(3))) << "the same proxy changes nothing";
  rig.strips.triage(StripMsg{StripMsg::ForgetProxies{}});
  EXPECT_FALSE(rig.strips.frames_failed(models::MediaId(3)));
}

// Ids repeat across projects: another file under a known id, or a retry of a
// failed one, resets the worker's state and tells the UI caches, in order
// with the deliveries.
TEST(StripWorker, RegistrationsResetStateAndForgetUiImagesWhenTheFileChanges) {
  StripRig rig;
  rig.backend->add_peaks("/media/a.wav", decoder::AudioPeaks{std::vector<float>(500, 0.5F)});
  rig.backend->add_peaks("/media/b.wav", decoder::AudioPeaks{std::vector<float>(500, 1.0F)});
  const models::MediaId id(9);

  struct Step {
    const char* name;
    std::string path;
    bool forget_posted;
  };
  EXPECT_TRUE(rig.run(strip_register(9, "/media/a.wav")).empty()) << "a first registration has nothing to forget";
  (void)rig.run(strip_waves(9, {0}, 0));
  ASSERT_TRUE(rig.strips.has_peaks(id));

  const Step steps[] = {
      {"same file, written differently", "/media//a.wav", false},
      {"another file", "/media/b.wav", true},
      {"a file that cannot be decoded", "/media/c.wav", true},
  };
  for (const Step& step : steps) {
    const auto posts = rig.run(strip_register(9, step.path));
    ASSERT_EQ(posts.size(), step.forget_posted ? 1U : 0U) << step.name;
    if (step.forget_posted) {
      EXPECT_EQ(std::get<PostedForget>(posts[0]).media, 9U) << step.name;
    }
    EXPECT_EQ(rig.strips.has_peaks(id), !step.forget_posted) << step.name;
    (void)rig.run(strip_waves(9, {0}, 0));
  }
  ASSERT_TRUE(rig.strips.peaks_failed(id));
  // The same path again after a failure is a retry: state and UI entries go.
  const auto retry = rig.run(strip_register(9, "/media/c.wav"));
  ASSERT_EQ(retry.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<PostedForget>(retry[0]));
  EXPECT_FALSE(rig.strips.peaks_failed(id));
}

TEST(StripWorker, WaveTilesComeFromThePeaksOfTheRegisteredFile) {
  StripRig rig;
  std::vector<float> values(1000, 0.0F);
  std::fill(values.begin() + 200, values.begin() + 300, 1.0F);  // loud from 2 s to 3 s
  rig.backend->add_peaks("/media/v.wav", decoder::AudioPeaks{values});
  rig.strips.triage(strip_register(4, "/media/v.wav"));
  rig.strips.triage(StripMsg{StripMsg::UseProxy{"/proxies/v.mp4", models::MediaId(4)}});
  const auto posts = rig.run(strip_waves(4, {2'000'000, 0, 20'000'000}, 0));
  ASSERT_EQ(posts.size(), 1U);
  const auto& waves = std::get<PostedWaves>(posts[0]);
  EXPECT_EQ(waves.level, 0);
  ASSERT_EQ(waves.results.size(), 3U);
  EXPECT_EQ(waves.results[0].time, 2'000'000) << "tiles keep the order asked";
  for (const auto& result : waves.results) {
    ASSERT_TRUE(result.image);
    EXPECT_EQ(result.image->width, 256U);
    EXPECT_EQ(result.image->height, 112U);
  }
  const auto alpha_at = [](const core::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    return testing::pixel_at(image, x, y)[3];
  };
  EXPECT_EQ(alpha_at(*waves.results[0].image, 0, 2), 216) << "loud second: full bars";
  EXPECT_EQ(alpha_at(*waves.results[1].image, 0, 2), 0) << "quiet second: minimum bars";
  EXPECT_EQ(alpha_at(*waves.results[1].image, 0, 55), 216);
  EXPECT_EQ(alpha_at(*waves.results[2].image, 0, 55), 0) << "past the end of the audio";
}

TEST(StripWorker, FrameIndicesClampToTheClip) {
  ScratchClip clip;
  clip.rate = {25, 1};
  clip.frames = 250;
  struct Case {
    std::int64_t time_us;
    std::int64_t frame;
  };
  const Case cases[] = {{0, 0},          {-5'000'000, 0},   {2'000'000, 50},
                        {1'999'999, 49}, {10'000'000, 249}, {std::numeric_limits<std::int64_t>::max(), 249}};
  for (const Case& c : cases) EXPECT_EQ(strip_frame_index(clip, c.time_us), c.frame) << c.time_us;
  clip.frames = 1;
  EXPECT_EQ(strip_frame_index(clip, 9'000'000), 0);
}

TEST(StripWorker, ARendererThatCannotStartFailsTheMediaAndIsTriedAgainForTheNext) {
  core::log::Capture capture;
  StripRig rig;
  int attempts = 0;
  StripWorkerCore strips(rig.port, [&]() -> std::expected<render::Renderer, render::RenderError> {
    ++attempts;
    return std::unexpected(render::RenderError::compositor("no GPU adapter available: test"));
  });
  rig.backend->add_media("/media/one.mp4", core::MediaInfo{{25, 1}, 50, 64, 36, false, false});
  rig.backend->add_media("/media/two.mp4", core::MediaInfo{{25, 1}, 50, 64, 36, false, false});
  strips.triage(strip_register(1, "/media/one.mp4"));
  strips.triage(strip_register(2, "/media/two.mp4"));
  strips.triage(strip_frames(1, {0, 1'000'000}));
  strips.triage(strip_frames(2, {0}));
  while (strips.has_jobs()) strips.run_next_job();
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(strips.frames_failed(models::MediaId(1)));
  EXPECT_TRUE(strips.frames_failed(models::MediaId(2)));
  const auto failed = capture.find([](const core::log::Event& e) {
    return e.message.starts_with("strip renderer init failed: ") &&
           e.message.ends_with("no GPU adapter available: test");
  });
  EXPECT_EQ(failed.size(), 2U);
}

TEST(StripWorker, StillAndVideoFilmstripsRender) {
  if (!testing::gpu_available()) GTEST_SKIP() << "no GPU adapter";
  test_support::TempDir dir;
  StripRig rig;
  const auto still = testing::write_flat_png(dir, "red.png", 320, 200, 230, 20, 20);
  rig.strips.triage(strip_register(1, still.string()));
  const auto posts = rig.run(strip_frames(1, {-5, 0, 1'000'000'000'000}));
  ASSERT_EQ(posts.size(), 1U);
  for (const auto& result : std::get<PostedFrames>(posts[0]).results) {
    ASSERT_TRUE(result.image) << result.time;
    EXPECT_LE(result.image->width, 256U);
    EXPECT_LE(result.image->height, 128U);
    const auto c = testing::centre_pixel(*result.image);
    EXPECT_GT(c[0], 200);
    EXPECT_LT(c[1], 50);
  }
  EXPECT_TRUE(rig.strips.has_scratch(models::MediaId(1)));
  EXPECT_TRUE(rig.strips.has_renderer());

  // A video through the codec test backend: its luma tells the frame.
  const std::string video = "/media/clip.mp4";
  rig.backend->add_media(video, core::MediaInfo{{25, 1}, 250, 64, 36, false, false});
  rig.backend->add_video(video, [] {
    dt::SyntheticVideoStream::Options options;
    options.frame_rate = {25, 1};
    options.frame_count = 250;
    return std::make_unique<dt::SyntheticVideoStream>(options);
  });
  rig.strips.triage(strip_register(2, video));
  const auto video_posts = rig.run(strip_frames(2, {0, 2'000'000}));
  ASSERT_EQ(video_posts.size(), 1U);
  const auto& frames = std::get<PostedFrames>(video_posts[0]).results;
  ASSERT_TRUE(frames[0].image && frames[1].image);
  EXPECT_LT(testing::centre_pixel(*frames[0].image)[1], testing::centre_pixel(*frames[1].image)[1])
      << "frame 50 is brighter than frame 0";

  rig.strips.triage(StripMsg{StripMsg::ForgetProxies{}});
  EXPECT_FALSE(rig.strips.has_renderer());
  EXPECT_FALSE(rig.strips.has_scratch(models::MediaId(1)));
}

TEST(StripWorker, HeldBackItRunsNothingThenTheNewestJobFirst) {
  auto port = std::make_shared<testing::RecordingPort>();
  std::atomic<bool> held{true};
  auto [tx, rx] = core::channel<StripMsg>();
  std::thread loop([&, rx = std::move(rx)]() mutable {
    StripWorkerCore strips(port, {});
    run_strip_loop(rx, strips, [&] { return held.load(); });
  });
  (void)tx.send(strip_frames(1, {0}));
  (void)tx.send(strip_frames(2, {0}));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(port->count(), 0U) << "nothing runs while held back";
  held = false;
  for (int i = 0; i < 200 && port->count() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto posts = port->take();
  ASSERT_EQ(posts.size(), 2U);
  EXPECT_EQ(std::get<PostedFrames>(posts[0]).media, 2U);
  EXPECT_EQ(std::get<PostedFrames>(posts[1]).media, 1U);

  // Disconnected while held back: the queued job is dropped.
  held = true;
  (void)tx.send(strip_frames(3, {0}));
  tx = core::channel<StripMsg>().first;
  loop.join();
  EXPECT_EQ(port->count(), 0U);
}

}  // namespace
}  // namespace velmora::media
