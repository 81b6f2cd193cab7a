// Frames per second of the whole renderer on a 1080p project: a still with a
// crossfade into a second still, a stroked shape and a title, 300 frames
// rendered and read back one after another as export does; and the export
// loop itself at 720p into an encoder that drops what it gets; and PNG
// encoding of one 1080p frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <utility>

#include <unistd.h>

#include "velmora/core/image.hpp"
#include "velmora/models/project.hpp"
#include "velmora/models/sticker.hpp"
#include "velmora/render/export.hpp"
#include "velmora/render/renderer.hpp"

namespace {

using namespace velmora;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ClipSource;
using models::Generator;
using models::MediaId;
using models::Param;
using models::TrackId;
using models::TrackKind;

constexpr Rational kFps{30, 1};
constexpr std::int64_t kFrames = 300;

TimeRange range(std::int64_t start, std::int64_t duration, Rational rate = kFps) {
  return TimeRange{RationalTime{start, rate}, RationalTime{duration, rate}};
}

// A real PNG on disk: the built-in heart sticker's bytes.
std::filesystem::path write_still() {
  const models::StickerSpec* heart = models::sticker_spec("heart");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("velmora-render-bench-" + std::to_string(::getpid()) + ".png");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(heart->bytes.data()), static_cast<std::streamsize>(heart->bytes.size()));
  return path;
}

models::Project make_project(const std::filesystem::path& still) {
  models::Project p;
  p.timeline = models::Timeline::make(kFps);
  p.timeline.canvas.aspect = models::CanvasAspect::Ratio16x9;

  models::MediaSource m;
  m.id = MediaId{1};
  m.path = still.string();
  m.width = 256;
  m.height = 256;
  m.frame_rate = Rational{1000, 1};
  m.duration = RationalTime{5000, m.frame_rate};
  m.is_image = true;
  p.add_media(m);

  const TrackId main = p.timeline.add_track(models::Track::make(TrackId{1}, TrackKind::Video, "main"));
  const TrackId shapes = p.timeline.add_track(models::Track::make(TrackId{2}, TrackKind::Sticker, "shapes"));
  const TrackId titles = p.timeline.add_track(models::Track::make(TrackId{3}, TrackKind::Text, "titles"));

  const TimeRange source = range(0, 5000, Rational{1000, 1});
  Clip a(ClipId{10}, ClipSource::Media{MediaId{1}, source}, range(0, 150));
  Clip b(ClipId{11}, ClipSource::Media{MediaId{1}, source}, range(150, 150));
  b.transform.scale = Param<models::Scale2>::constant(models::Scale2{0.6F, 0.6F});
  (void)p.timeline.add_clip(main, std::move(a));
  (void)p.timeline.add_clip(main, std::move(b));
  p.timeline.track_mut(main)->transitions.push_back(models::Transition::make(ClipId{10}, ClipId{11}, "crossfade", 30));

  Generator::Shape star{models::Shape::Star{5, Param<float>::constant(0.5F)}};
  star.stroke = models::ShapeStroke{Param<models::Rgba>::constant({0, 0, 0, 255}), Param<float>::constant(6.0F)};
  (void)p.timeline.add_clip(shapes, Clip(ClipId{20}, ClipSource::Generated{star}, range(0, kFrames)));

  Generator::Text title;
  title.content = "Summer in the city";
  (void)p.timeline.add_clip(titles, Clip(ClipId{30}, ClipSource::Generated{title}, range(0, kFrames)));
  return p;
}

// The project with its still written to disk, removed again when done.
struct StillProject {
  std::filesystem::path still = write_still();
  models::Project project = make_project(still);
  StillProject() = default;
  StillProject(const StillProject&) = delete;
  StillProject& operator=(const StillProject&) = delete;
  ~StillProject() {
    std::error_code ignored;
    std::filesystem::remove(still, ignored);
  }
};

void BM_Render300Frames1080p(benchmark::State& state) {
  auto renderer = render::Renderer::new_headless();
  if (!renderer) {
    state.SkipWithError(renderer.error().message().c_str());
    return;
  }
  const StillProject fixture;
  const models::Project& project = fixture.project;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (std::int64_t tick = 0; tick < kFrames; ++tick) {
      auto image = renderer->render_frame(project, RationalTime{tick, kFps});
      if (!image) {
        state.SkipWithError(image.error().message().c_str());
        break;
      }
      benchmark::DoNotOptimize(image->pixels.data());
      ++frames;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Render300Frames1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stands in for a codec, which this machine does not have.
class DroppingEncoder final : public velmora::decoder::VideoEncoder {
 public:
  std::expected<void, velmora::core::EncodeError> encode_video_frame(const velmora::core::VideoFrame& frame) override {
    benchmark::DoNotOptimize(&frame);
    return {};
  }
  std::expected<void, velmora::core::EncodeError> encode_audio(std::span<const float> samples,
                                                               velmora::core::RationalTime) override {
    benchmark::DoNotOptimize(samples.data());
    return {};
  }
  std::expected<void, velmora::core::EncodeError> finish() override { return {}; }
};

void BM_Export300Frames720p(benchmark::State& state) {
  auto renderer = render::Renderer::new_headless();
  if (!renderer) {
    state.SkipWithError(renderer.error().message().c_str());
    return;
  }
  const StillProject fixture;
  const models::Project& project = fixture.project;
  const render::ExportSettings settings{1280, 720, kFps};
  std::uint64_t frames = 0;
  for (auto _ : state) {
    DroppingEncoder encoder;
    auto written = render::export_observed(*renderer, project, encoder, settings,
                                           [](std::uint64_t, std::uint64_t) { return true; });
    if (!written) {
      state.SkipWithError(written.error().message().c_str());
      break;
    }
    frames += written->frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Export300Frames720p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1080p frame with smooth gradients, a band of fine detail and flat areas,
// as a rendered frame with a photograph, a title and a colour has.
core::RgbaImage encode_sample_frame() {
  core::RgbaImage image = core::RgbaImage::transparent(1920, 1080);
  std::uint32_t noise = 7;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      noise = noise * 1664525U + 1013904223U;
      std::uint8_t* px = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
      const bool flat = x > 1400;
      const bool detailed = y > 300 && y < 700 && !flat;
      px[0] = flat ? 40 : static_cast<std::uint8_t>(x * 255 / 1400);
      px[1] = flat ? 90 : static_cast<std::uint8_t>(y * 255 / image.height);
      px[2] = flat ? 160 : static_cast<std::uint8_t>(detailed ? (x ^ y) + (noise >> 27) : 128);
      px[3] = 255;
    }
  }
  return image;
}

void BM_EncodePng1080p(benchmark::State& state) {
  const core::RgbaImage frame = encode_sample_frame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = render::encode_png(frame);
    if (!png) {
      state.SkipWithError(png.error().message().c_str());
      break;
    }
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.counters["png_kib"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_EncodePng1080p)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
