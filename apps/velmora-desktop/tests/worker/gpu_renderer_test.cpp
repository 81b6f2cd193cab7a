// The product's GPU renderer on the machine's GPU (Mesa's software rasteriser
// will do); skipped only where no GPU adapter exists at all.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velmora/compositor/frame_sink.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/render/export.hpp"
#include "velmora/testing/temp_dir.hpp"
#include "worker/gpu_renderer.hpp"

namespace velmora::worker {
namespace {

namespace dt = decoder::testing;
using core::Rational;
using core::RationalTime;
using core::TimeRange;

constexpr Rational kFps{30, 1};

class GpuRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = make_gpu_renderer();
    if (!made) {
      const std::string message = made.error().message();
      if (message.find("no GPU adapter available") != std::string::npos) GTEST_SKIP() << message;
      FAIL() << message;
    }
    renderer.reset(dynamic_cast<GpuRenderer*>(made->release()));
    ASSERT_NE(renderer, nullptr);

    project.timeline = models::Timeline::make(kFps);
    project.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;
    project.timeline.canvas.background = {0, 0, 255};
    const models::TrackId lane =
        project.timeline.add_track(models::Track::make(models::TrackId{1}, models::TrackKind::Sticker, "lane"));
    ASSERT_TRUE(
        project.timeline
            .add_clip(lane, models::Clip(kClip,
                                         models::ClipSource::Generated{models::Generator::SolidColor{{255, 0, 0, 255}}},
                                         TimeRange{{0, kFps}, {3, kFps}}))
            .has_value());
  }

  static constexpr models::ClipId kClip{7};
  std::unique_ptr<GpuRenderer> renderer;
  models::Project project;
  velmora::test_support::TempDir temp{"velmora-gpu-renderer"};
  const std::filesystem::path dir = temp.path();
};

TEST_F(GpuRendererTest, FramesEqualTheRenderersOwnWithEachOverrideCarriedOver) {
  models::ClipTransform moved;
  moved.position = {0.25F, 0.0F};
  const models::Generator green = models::Generator::SolidColor{{0, 255, 0, 255}};
  models::ColorAdjustments darker;
  darker.brightness = models::Param<float>::constant(-0.5F);
  models::LayerStyles styles;

  struct Case {
    const char* name;
    std::function<void(RenderOverrides&)> set;
    bool visible;  // the override changes this frame
  };
  const Case cases[] = {
      {"none", [](RenderOverrides&) {}, false},
      {"transform",
       [&](RenderOverrides& o) {
         o.transform = RenderOverrides::Transform{kClip, moved};
       },
       true},
      {"generator",
       [&](RenderOverrides& o) {
         o.generator = RenderOverrides::Generator{kClip, &green};
       },
       true},
      {"look",
       [&](RenderOverrides& o) {
         o.look = RenderOverrides::Look{kClip, nullptr, &darker};
       },
       true},
      {"styles",
       [&](RenderOverrides& o) {
         o.styles = RenderOverrides::Styles{kClip, &styles};
       },
       false},
  };
  render::Renderer& own = renderer->inner();
  const RationalTime at{1, kFps};
  EXPECT_EQ(renderer->last_frame_cost(), FrameCost{});
  auto plain = own.render_frame_fit(project, at, 480, 270);
  ASSERT_TRUE(plain.has_value()) << plain.error().message();

  for (const Case& c : cases) {
    RenderOverrides overrides;
    c.set(overrides);
    auto expected = own.render_frame_fit_with(project, at, 480, 270, to_resolve_overrides(overrides));
    ASSERT_TRUE(expected.has_value()) << c.name << ": " << expected.error().message();
    EXPECT_EQ(expected->pixels != plain->pixels, c.visible) << c.name;

    auto image = renderer->render_frame_fit_with(project, at, 480, 270, overrides);
    ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error().message();
    EXPECT_EQ(*image, *expected) << c.name;

    compositor::ImageSink sink;
    ASSERT_TRUE(renderer->render_frame_fit_into_with(project, at, 480, 270, overrides, 0, sink).has_value()) << c.name;
    EXPECT_EQ(sink.take_image(), expected) << c.name;
    // The cost is the inner renderer's record of the frame just drawn.
    const FrameCost cost = renderer->last_frame_cost();
    EXPECT_EQ(cost, (FrameCost{own.raster_ms(), own.composite_ms()})) << c.name;
    EXPECT_GT(cost.composite_ms, 0.0) << c.name;
  }
}

TEST_F(GpuRendererTest, PolicyIsTheDecodersExactness) {
  auto backend = std::make_shared<dt::TestCodecBackend>();
  const dt::ScopedCodecBackend installed(backend);
  auto log = std::make_shared<dt::VideoStreamLog>();
  const std::string path = (dir / "clip.mp4").string();
  backend->add_video(
      path, [log] { return std::make_unique<dt::SyntheticVideoStream>(dt::SyntheticVideoStream::Options{}, log); });
  models::MediaSource video;
  video.id = models::MediaId{3};
  video.path = path;
  video.width = 64;
  video.height = 36;
  video.frame_rate = kFps;
  video.duration = RationalTime{30, kFps};
  const models::MediaId media = project.add_media(video);
  const models::TrackId main =
      project.timeline.add_track(models::Track::make(models::TrackId{2}, models::TrackKind::Video, "main"));
  const TimeRange span{{0, kFps}, {30, kFps}};
  ASSERT_TRUE(
      project.timeline.add_clip(main, models::Clip(models::ClipId{8}, models::ClipSource::Media{media, span}, span))
          .has_value());

  using Kind = dt::VideoRequest::Kind;
  for (const auto& [policy, kind] : {std::pair{0U, Kind::Frame}, std::pair{1U, Kind::Exact}}) {
    log->requests.clear();
    compositor::ImageSink sink;
    auto done = renderer->render_frame_into_with(project, RationalTime{4, kFps}, {}, policy, sink);
    ASSERT_TRUE(done.has_value()) << done.error().message();
    ASSERT_FALSE(log->requests.empty());
    EXPECT_EQ(log->requests.front().kind, kind) << "policy " << policy;
    EXPECT_EQ(sink.width(), 1920U);
  }
}

TEST_F(GpuRendererTest, ProbesStillsByTheirBytesAndOtherFilesThroughTheCodecs) {
  auto png = render::encode_png(core::RgbaImage::transparent(40, 30));
  ASSERT_TRUE(png.has_value());
  const auto still = dir / "still.bin";  // recognised by content, not by name
  std::ofstream(still, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  EXPECT_EQ(renderer->probe(still), (MediaProbe{{1000, 1}, 0, 40, 30, false, true}));

  const auto movie = dir / "movie.mp4";
  std::ofstream(movie) << "not a picture";
  EXPECT_EQ(renderer->probe(movie).error(),
            core::DecodeError::unsupported("no native video decoder for this platform"));
}

TEST_F(GpuRendererTest, ExportsThroughThePipeline) {
  auto backend = std::make_shared<dt::TestCodecBackend>();
  const dt::ScopedCodecBackend installed(backend);
  const auto destination = dir / "cut.mp4";
  auto frames = renderer->export_to_file(project, destination);
  ASSERT_TRUE(frames.has_value()) << frames.error().message();
  EXPECT_EQ(*frames, (render::ExportSummary{3, false}));
  ASSERT_EQ(backend->recordings().size(), 1U);
  const dt::EncoderRecording& r = *backend->recordings().front();
  EXPECT_EQ(r.video.size(), 3U);
  EXPECT_EQ(r.config.video, (decoder::VideoOutputConfig{1920, 1080, kFps}));
  EXPECT_TRUE(std::filesystem::is_regular_file(destination));
  EXPECT_EQ(renderer->canvas_size(project), (PixelSize{1920, 1080}));
}

}  // namespace
}  // namespace velmora::worker
