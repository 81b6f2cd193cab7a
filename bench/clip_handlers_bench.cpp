// The clip edit handlers on the 5,000-clip project (500 clips on the main
// track): delete with the magnet, ripple delete, packing a main track with
// ten gaps or a gap before every clip, a linked split, speed, clip audio, unlink, a
// keyframe retime, a filter and an effect, timed without their publish.
// The handlers' calls of publish_projection are linked to a wrapper here
// (ld --wrap) that counts them and skips the projection; BM_PublishAfterEdit
// times the real publish of an edited project for comparison. Undo restores
// the project between iterations, untimed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "large_project.hpp"
#include "null_renderer.hpp"
#include "worker/handlers_clip.hpp"
#include "worker/publish.hpp"

// The link-time seam: every undefined reference to publish_projection in the
// worker library reaches __wrap_..., the real one stays __real_....
extern "C" {
void __real__ZN7velmora6worker18publish_projectionERNS_6engine6EngineERNS0_6UiSinkE(velmora::engine::Engine& engine,
                                                                                    velmora::worker::UiSink& ui);
int g_publishes = 0;
bool g_publish_for_real = false;
void __wrap__ZN7velmora6worker18publish_projectionERNS_6engine6EngineERNS0_6UiSinkE(velmora::engine::Engine& engine,
                                                                                    velmora::worker::UiSink& ui) {
  ++g_publishes;
  if (g_publish_for_real) __real__ZN7velmora6worker18publish_projectionERNS_6engine6EngineERNS0_6UiSinkE(engine, ui);
}
}

namespace {
using namespace velmora;          // NOLINT: a benchmark over the worker
using namespace velmora::worker;  // NOLINT
using Steady = std::chrono::steady_clock;

constexpr std::int64_t kClips = 5000;
// Clip ids of make_project: clip i + 1 sits on lane i % 10 at (i / 10) * 90.
constexpr std::uint64_t kFirst = 1;          // main track, tick 0
constexpr std::uint64_t kFirstOverlay = 2;   // second video track, tick 0
constexpr std::uint64_t kMiddleMain = 2501;  // main track, 250th clip
constexpr std::uint64_t kLastMain = 4991;    // main track, last clip

struct Bench {
  engine::Engine engine;
  UiSink ui;
};

// `gap_every`: a 10-tick gap before every n-th main-track clip (0: none).
Bench make_bench(std::int64_t gap_every) {
  models::Project p = bench_fixture::make_project(kClips);
  // A linked pair over the same range, for the group edits.
  const models::LinkId link = *models::LinkId::next();
  p.timeline.clip_mut(models::ClipId(kFirst))->link = link;
  p.timeline.clip_mut(models::ClipId(kFirstOverlay))->link = link;
  if (gap_every > 0) {
    const models::TrackId main = *p.timeline.main_track();
    std::int64_t n = 0;
    std::int64_t shift = 0;
    for (const models::Clip* c : p.timeline.track(main)->clips_ordered()) {
      if (n++ % gap_every == 0) shift += 10;
      p.timeline.clip_mut(c->id)->timeline.start.value += shift;
    }
  }
  auto made = engine::Engine::with_project(100, std::move(p), std::make_unique<bench_fixture::NullRenderer>());
  if (!made) std::abort();
  // No UI port: a publish builds its projection and posts nothing.
  return Bench{std::move(*made), UiSink{}};
}

void run_handler(benchmark::State& state, std::int64_t gapped, const std::function<void(Bench&)>& handler) {
  Bench b = make_bench(gapped);
  std::vector<double> own;
  for (auto _ : state) {
    g_publishes = 0;
    const auto t0 = Steady::now();
    handler(b);
    const auto t1 = Steady::now();
    own.push_back(std::chrono::duration<double>(t1 - t0).count());
    state.SetIterationTime(own.back());
    if (g_publishes != 1 || !b.engine.undo()) {
      state.SkipWithError("the handler did not publish one edit");
      return;
    }
  }
  std::sort(own.begin(), own.end());
  state.counters["p50_us"] = own[own.size() / 2] * 1e6;
  state.counters["max_us"] = own.back() * 1e6;
}

std::string id(std::uint64_t value) { return std::to_string(value); }

#define CLIP_BENCH(name, gap_every, body)                                                   \
  void name(benchmark::State& state) { run_handler(state, gap_every, [](Bench & b) body); } \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40)

CLIP_BENCH(BM_DeleteWithMagnet, 0, { remove_clips_and_publish(b.engine, b.ui, {id(kMiddleMain)}, true); });
CLIP_BENCH(BM_RippleDelete, 0, { ripple_delete_clips_and_publish(b.engine, b.ui, {id(kMiddleMain)}); });
CLIP_BENCH(BM_PackMainTrackTenGaps, 50, { pack_main_track_and_publish(b.engine, b.ui); });
CLIP_BENCH(BM_PackMainTrackGapBeforeEveryClip, 1, { pack_main_track_and_publish(b.engine, b.ui); });
CLIP_BENCH(BM_SplitLinked, 0, { split_clip_and_publish(b.engine, b.ui, id(kFirst), 45, true); });
CLIP_BENCH(BM_SetSpeed, 0, { set_clip_speed_and_publish(b.engine, b.ui, id(kLastMain), 2, 1, false, true); });
CLIP_BENCH(BM_SetClipAudio, 0, { set_clip_audio_and_publish(b.engine, b.ui, id(kLastMain), 0.5F, 0.5F, 0.5F); });
CLIP_BENCH(BM_Unlink, 0, { unlink_clips_and_publish(b.engine, b.ui, {id(kFirst)}); });
CLIP_BENCH(BM_RetimeKeyframes, 0, {
  retime_keyframes_and_publish(b.engine, b.ui, msg::RetimeKeyframes{id(kFirst), 30, 31});
});
CLIP_BENCH(BM_SetFilter, 0, {
  set_clip_filter_and_publish(b.engine, b.ui, msg::SetClipFilter{id(kFirst), "vivid", 0.5F});
});
CLIP_BENCH(BM_AddEffect, 0, { add_effect_and_publish(b.engine, b.ui, msg::AddEffect{id(kFirst), "gaussian_blur"}); });

// The publish the handlers above leave out: the first one after an edit.
void BM_PublishAfterEdit(benchmark::State& state) {
  Bench b = make_bench(0);
  g_publish_for_real = true;
  publish_projection(b.engine, b.ui);  // generator sizes measured once
  for (auto _ : state) {
    state.PauseTiming();
    (void)b.engine.apply(commands::EditCommand::SetClipFilter{models::ClipId(kFirst), std::nullopt});
    state.ResumeTiming();
    publish_projection(b.engine, b.ui);
    state.PauseTiming();
    b.engine.undo();
    state.ResumeTiming();
  }
  g_publish_for_real = false;
}
BENCHMARK(BM_PublishAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
