// Cost of mixing one minute of a project's audio the way export asks for it:
// one block per video frame at 30/1, eight overlapping clips on their own
// tracks (unity, volume and pan keyframes with fades, constant speed, a speed
// ramp), optionally with one clip denoised. Sources are tones played from a
// table so that decoding costs nothing and the numbers are the mixer's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tone_reader.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/models/project.hpp"
#include "velmora/render/export_audio.hpp"

namespace {

using namespace velmora;
using bench::ToneReader;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::Param;

constexpr Rational kFps{30, 1};
constexpr std::int64_t kMinute = 30 * 60;  // ticks

TimeRange range(std::int64_t start, std::int64_t duration) {
  return TimeRange{RationalTime{start, kFps}, RationalTime{duration, kFps}};
}

Param<float> linear(std::int64_t t0, float v0, std::int64_t t1, float v1) {
  return Param<float>::keyframed({{t0, v0, {}, std::nullopt}, {t1, v1, {}, std::nullopt}});
}

models::Project eight_clips(decoder::testing::TestCodecBackend& backend, bool denoise) {
  models::Project project;
  project.timeline = models::Timeline::make(kFps);
  for (std::uint64_t i = 0; i < 8; ++i) {
    const std::string path = "/bench/source" + std::to_string(i) + ".wav";
    backend.add_audio(path, [i](std::uint32_t, std::uint16_t) {
      return std::make_unique<ToneReader>(110.0 * static_cast<double>(i + 1));
    });
    models::MediaSource media;
    media.id = models::MediaId(100 + i);
    media.path = path;
    media.frame_rate = kFps;
    media.duration = {kMinute * 4, kFps};
    media.has_audio = true;
    project.add_media(media);

    const auto track =
        project.timeline.add_track(models::Track::make(models::TrackId(200 + i), models::TrackKind::Audio, "music"));
    // Staggered so that most blocks mix several clips.
    const std::int64_t start = static_cast<std::int64_t>(i) * 30;
    const std::int64_t length = kMinute - start;
    Clip clip(models::ClipId(300 + i), models::ClipSource::Media{media.id, range(0, length * 2)}, range(start, length));
    switch (i % 4) {
      case 0: break;  // unity: the plain adding path
      case 1:
        clip.volume = linear(0, 0.2F, length, 1.0F);
        clip.pan = linear(0, -1.0F, length, 1.0F);
        clip.fade_in = 30;
        clip.fade_out = 30;
        break;
      case 2: clip.speed = {3, 2}; break;
      default: clip.speed_curve = linear(0, 0.5F, 1000, 2.0F); break;
    }
    clip.denoise = denoise && i == 0;
    (void)project.timeline.add_clip(track, std::move(clip));
  }
  return project;
}

void mix_minute(benchmark::State& state, bool denoise) {
  auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
  const decoder::testing::ScopedCodecBackend installed(backend);
  const models::Project project = eight_clips(*backend, denoise);
  std::vector<float> block;
  for (auto _ : state) {
    auto mixer = render::ExportAudioMixer::for_project(project);
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(kMinute); ++i) {
      const render::AudioBlock b = render::audio_block_for_frame(i, kFps);
      block.resize(static_cast<std::size_t>(b.frames) * 2);
      if (!mixer->mix_into(b.start, block)) state.SkipWithError("mix failed");
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * render::ticks_to_sample_frames(kMinute, kFps));
}

void BM_MixMinuteEightClips(benchmark::State& state) { mix_minute(state, false); }
void BM_MixMinuteEightClipsOneDenoised(benchmark::State& state) { mix_minute(state, true); }

BENCHMARK(BM_MixMinuteEightClips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixMinuteEightClipsOneDenoised)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
