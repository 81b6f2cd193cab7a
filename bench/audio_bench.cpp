// Live playback's mixer: the cost of one 1024-frame block with 32 audible
// clips on their own tracks (tones from a table, so decoding costs nothing
// and the figure is the mixer's own), and what the mixer thread costs while
// nothing plays (it wakes every 4 ms), underruns over a long play, and how
// soon an edit published during playback reaches the device.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "media/block_ring.hpp"
#include "media/output.hpp"
#include "media/playback.hpp"
#include "paced_fake.hpp"
#include "tone_reader.hpp"
#include "velmora/decoder/testing.hpp"
#include "velmora/models/project.hpp"

namespace {

using namespace velmora;

constexpr core::Rational kFps{30, 1};

models::Project clips_on_tracks(decoder::testing::TestCodecBackend& backend, std::uint64_t count) {
  models::Project project;
  project.timeline = models::Timeline::make(kFps);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string path = "/bench/tone" + std::to_string(i) + ".wav";
    const double hz = 110.0 + 37.0 * static_cast<double>(i);
    backend.add_audio(path,
                      [hz](std::uint32_t, std::uint16_t) { return std::make_unique<bench::ToneReader>(hz, 0.05); });
    models::MediaSource media;
    media.id = models::MediaId(1000 + i);
    media.path = path;
    media.frame_rate = kFps;
    media.duration = {30 * 600, kFps};
    media.has_audio = true;
    const models::MediaId id = project.add_media(media);
    const models::TrackId track =
        project.timeline.add_track(models::Track::make(models::TrackId(2000 + i), models::TrackKind::Audio, "lane"));
    const auto start = static_cast<std::int64_t>(i);  // staggered, all overlapping
    models::Clip clip(models::ClipId(3000 + i), models::ClipSource::Media{id, {{0, kFps}, {30 * 300, kFps}}},
                      {{start, kFps}, {30 * 300, kFps}});
    (void)project.timeline.add_clip(track, std::move(clip));
  }
  return project;
}

void BM_MixerBlock32Clips(benchmark::State& state) {
  auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
  const decoder::testing::ScopedCodecBackend installed(backend);
  media::Mixer mixer;
  mixer.apply(media::AudioMsg{
      media::AudioMsg::Snapshot{std::make_shared<const models::Project>(clips_on_tracks(*backend, 32))}});
  mixer.apply(media::AudioMsg{media::AudioMsg::Play{60, 1}});
  mixer.settle();
  media::MixedBlock block;
  mixer.mix_next(block);  // readers open on the first block
  std::vector<double> us;
  us.reserve(1 << 16);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    mixer.mix_next(block);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(block.samples.data());
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (mixer.position() > 48000 * 200) {  // stay inside the clips
      state.PauseTiming();
      mixer.apply(media::AudioMsg{media::AudioMsg::Play{60, 1}});
      mixer.settle();
      mixer.mix_next(block);
      state.ResumeTiming();
    }
  }
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_MixerBlock32Clips)->Unit(benchmark::kMicrosecond);

double process_cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The mixer thread with nothing to play, for `range(0)` ms of wall time; the
// benchmark thread sleeps meanwhile, so the process's CPU time is the mixer's.
void BM_IdleMixerThread(benchmark::State& state) {
  const auto window = std::chrono::milliseconds(state.range(0));
  double core_share = 0.0;
  for (auto _ : state) {
    auto ring = std::make_shared<media::BlockRing>();
    auto [tx, rx] = core::channel<media::AudioMsg>();
    std::thread loop([rx = std::move(rx), ring]() mutable { media::mixer_loop(std::move(rx), ring); });
    const double cpu0 = process_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const double cpu = process_cpu_seconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    { auto gone = std::move(tx); }
    loop.join();
    core_share = 100.0 * cpu / wall;
  }
  state.counters["core_percent"] = core_share;
}
BENCHMARK(BM_IdleMixerThread)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Playback of the 32 clips through the whole road (mixer thread, ring, output
// thread) into a fake card that takes 48000 frames per second: underruns
// after the first frame was played. VELMORA_AUDIO_BENCH_SECONDS sets the
// length (default 3 s).
void BM_PlaybackUnderruns(benchmark::State& state) {
  const char* env = std::getenv("VELMORA_AUDIO_BENCH_SECONDS");
  const int seconds = env != nullptr ? std::max(1, std::atoi(env)) : 3;
  auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
  const decoder::testing::ScopedCodecBackend installed(backend);
  double underruns = 0.0;
  double played_s = 0.0;
  for (auto _ : state) {
    auto control = std::make_shared<media::testing::FakeControl>();
    auto system = media::AudioSystem::start_on(std::make_unique<media::testing::PacedFakeDevice>(control, 2));
    if (!system) {
      state.SkipWithError(system.error().c_str());
      return;
    }
    media::AudioHandle audio = system->handle();
    audio.publish_snapshot(clips_on_tracks(*backend, 32));
    media::transport_play(audio, 30, 1, 1);
    while (audio.shared().played.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t before = audio.shared().underruns.load();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    underruns = static_cast<double>(audio.shared().underruns.load() - before);
    played_s = static_cast<double>(audio.shared().played.load()) / 48000.0;
  }
  state.counters["underruns"] = underruns;
  state.counters["played_s"] = played_s;
}
BENCHMARK(BM_PlaybackUnderruns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// An edit published while the 32 clips play: the time from the snapshot to
// the first device write that carries it, muting every track and then
// unmuting them again, ten times each; underruns counted over the whole run.
void BM_EditHeardDuringPlayback(benchmark::State& state) {
  auto backend = std::make_shared<decoder::testing::TestCodecBackend>();
  const decoder::testing::ScopedCodecBackend installed(backend);
  std::vector<double> ms;
  double underruns = 0.0;
  for (auto _ : state) {
    auto control = std::make_shared<media::testing::FakeControl>();
    auto system = media::AudioSystem::start_on(std::make_unique<media::testing::PacedFakeDevice>(control, 2));
    if (!system) {
      state.SkipWithError(system.error().c_str());
      return;
    }
    media::AudioHandle audio = system->handle();
    const models::Project loud = clips_on_tracks(*backend, 32);
    models::Project quiet = loud;
    for (auto& [id, track] : quiet.timeline.tracks) track.muted = true;
    audio.publish_snapshot(loud);
    media::transport_play(audio, 30, 1, 1);
    while (control->last_peak.load() == 0.0F) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t before = audio.shared().underruns.load();
    for (int i = 0; i < 20; ++i) {
      const bool mute = i % 2 == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto t0 = std::chrono::steady_clock::now();
      audio.publish_snapshot(mute ? quiet : loud);
      while ((control->last_peak.load() == 0.0F) != mute) std::this_thread::sleep_for(std::chrono::microseconds(200));
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    underruns = static_cast<double>(audio.shared().underruns.load() - before);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
  state.counters["underruns"] = underruns;
}
BENCHMARK(BM_EditHeardDuringPlayback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
