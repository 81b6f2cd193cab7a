// The preview worker's hot paths: a frame cache hit, a burst of frame
// requests coalesced by the loop, a request/reply round trip to an idle
// worker, publishing a projection of the 5,000-clip project (generator sizes
// measured by the headless GPU renderer, cached across publishes), and the
// side-by-side composition rendered as preview frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "large_project.hpp"
#include "null_renderer.hpp"
#include "peer/composition.hpp"
#include "worker/frame_cache.hpp"
#include "worker/gpu_renderer.hpp"
#include "worker/handle.hpp"
#include "worker/publish.hpp"
#include "worker/render.hpp"
#include "worker/worker_loop.hpp"

namespace {
using namespace velmora;  // NOLINT: a benchmark over the worker
using namespace velmora::worker;  // NOLINT
using Steady = std::chrono::steady_clock;
using bench_fixture::NullRenderer;

// Drops every post, as a UI that is not watching.
class NullUi final : public UiPort {
 public:
  PostResult post_projection(Projection) override { return {}; }
  PostResult post_session_epoch() override { return {}; }
  PostResult post_session_error(std::string) override { return {}; }
  PostResult post_preview_frame(PreviewFrame) override { return {}; }
  PostResult post_gesture_frames(GestureImages) override { return {}; }
  PostResult post_gesture_ready_cleared() override { return {}; }
  PostResult post_exit_frame(PreviewFrame, bool) override { return {}; }
  PostResult post_export_state(ExportState) override { return {}; }
  PostResult post_keyframe_commit_epoch() override { return {}; }
};

void report_percentiles(benchmark::State& state, std::vector<double>& ns) {
  std::sort(ns.begin(), ns.end());
  state.counters["p50_ns"] = ns[ns.size() / 2];
  state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
}

void BM_FrameCacheHit(benchmark::State& state) {
  FrameCache cache;
  for (std::int64_t t = 0; t < 50; ++t) {
    cache.insert(FrameKey{t, 1, std::pair{1440U, 816U}},
                 PreviewFrame{1440, 816, std::make_shared<const PixelBytes>(16)});
  }
  std::vector<double> ns;
  ns.reserve(1 << 20);
  std::int64_t t = 0;
  for (auto _ : state) {
    const auto start = Steady::now();
    auto hit = cache.lookup(FrameKey{t, 1, std::pair{1440U, 816U}});
    benchmark::DoNotOptimize(hit);
    const auto end = Steady::now();
    if (ns.size() < ns.capacity()) ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    t = (t + 1) % 50;
  }
  report_percentiles(state, ns);
}
BENCHMARK(BM_FrameCacheHit);

void BM_CoalesceHundredFrameRequests(benchmark::State& state) {
  auto renderer_owned = std::make_unique<NullRenderer>();
  NullRenderer* renderer = renderer_owned.get();
  auto made = engine::Engine::create(100, std::move(renderer_owned));
  if (!made) std::abort();
  auto now = std::make_shared<Instant>(Steady::now());
  NowFn clock = [now] { return *now; };
  UiSink sink;
  sink.ui = std::make_shared<NullUi>();
  auto [tx, rx] = core::channel<WorkerMsg>();
  MessageQueue queue(std::move(rx));
  WorkerCore core(WorkerState(std::move(*made), std::move(sink), {}, nullptr, nullptr, clock));
  std::int64_t base = 0;
  for (auto _ : state) {
    const int before = renderer->renders;
    for (std::int64_t i = 0; i < 100; ++i) (void)tx.send(msg::RenderFrame{base + i});
    while (core.step(queue) != WorkerCore::Turn::Idle) {
    }
    *now += std::chrono::milliseconds(250);  // the follow-up render
    while (core.step(queue) != WorkerCore::Turn::Idle) {
    }
    state.counters["renders"] = renderer->renders - before;
    base += 1000;
  }
}
BENCHMARK(BM_CoalesceHundredFrameRequests)->Unit(benchmark::kMicrosecond);

void BM_HandleRoundTrip(benchmark::State& state) {
  WorkerStart start;
  start.make_renderer = []() -> engine::RendererResult { return std::make_unique<NullRenderer>(); };
  start.sink.ui = std::make_shared<NullUi>();
  auto worker = PreviewWorker::spawn(std::move(start));
  if (!worker) std::abort();
  auto handle = (*worker)->handle();
  std::atomic<bool> cancel{false};
  std::vector<double> ns;
  for (auto _ : state) {
    const auto t0 = Steady::now();
    auto stats = handle.preview_cache_stats_with_cancel(cancel);
    benchmark::DoNotOptimize(stats);
    ns.push_back(std::chrono::duration<double, std::nano>(Steady::now() - t0).count());
  }
  report_percentiles(state, ns);
}
BENCHMARK(BM_HandleRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PublishProjection(benchmark::State& state) {
  auto renderer = velmora::worker::make_gpu_renderer();
  if (!renderer) {
    state.SkipWithError("no GPU adapter");
    return;
  }
  auto made = engine::Engine::with_project(100, bench_fixture::make_project(state.range(0)), std::move(renderer));
  if (!made) std::abort();
  UiSink sink;
  sink.ui = std::make_shared<NullUi>();
  // The first publish measures every title once; the loop measures the
  // steady state of an edit followed by its publish.
  const auto first = Steady::now();
  publish_projection(*made, sink);
  state.counters["first_ms"] = std::chrono::duration<double, std::milli>(Steady::now() - first).count();
  for (auto _ : state) publish_projection(*made, sink);
}
BENCHMARK(BM_PublishProjection)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fills the cache to its budget with frames of an earlier revision, as after
// a while of watching: each new frame then evicts one and reuses its buffer.
void fill_cache_with_older_frames(FrameCache& cache, PixelPool& pool, std::uint64_t revision,
                                  std::pair<std::uint32_t, std::uint32_t> bound) {
  const std::uint64_t bytes = std::uint64_t{bound.first} * bound.second * 4;
  for (std::int64_t tick = 0; cache.stats().bytes + bytes <= FrameCache::kBudgetBytes; ++tick) {
    cache.insert(FrameKey{tick, revision, bound}, PreviewFrame{bound.first, bound.second, pool.acquire(bytes)});
  }
}

// The side-by-side composition (bench/peer: a 1080p still, a dissolve into a
// colour still, a title) at the preview's bound, 300 frames. Args 0 and 2 go
// the preview worker's way (engine, fit, frame cache, a pooled shared buffer
// per frame), 0 with the cache empty at the start (its first 256 MiB are new
// memory), 2 with the cache already full (the steady state); arg 1 has the
// renderer fill one sink at the same bound. 1 and 2 should match: the preview
// pays for nothing the plain render does not.
void BM_PreviewComposition(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora-worker-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto still = dir / "still.png";
  const auto colour = dir / "colour.png";
  if (!bench_peer::write_png(still, bench_peer::pattern_still()) ||
      !bench_peer::write_png(colour, bench_peer::colour_still())) {
    state.SkipWithError("cannot write the stills");
    return;
  }
  constexpr std::int64_t kFrames = 300;
  auto renderer = velmora::worker::make_gpu_renderer();
  if (!renderer) {
    state.SkipWithError("no GPU adapter");
    return;
  }
  auto made = engine::Engine::with_project(100, bench_peer::composition(still.string(), colour.string(), kFrames),
                                           std::move(renderer));
  if (!made) std::abort();
  const NowFn now = [] { return Clock::now(); };
  FrameFit fit(now());
  FrameCache cache;
  PixelPool pool;
  RenderContext ctx{*made, nullptr, fit, cache, pool, now};
  const auto [width, height] = fit.render_size();
  if (state.range(0) == 2) {
    // Another revision than the one rendered, so none of them is a hit.
    fill_cache_with_older_frames(cache, pool, made->revision() + 1, fit.render_size());
  }
  core::ImageSink reused;
  // Arg 3: the renderer fills as many sinks in turn as the full cache holds
  // frames, so each frame is written to memory the caches have let go, as
  // every frame kept by the preview's cache is.
  std::vector<core::ImageSink> ring(state.range(0) == 3 ? FrameCache::kBudgetBytes / (std::uint64_t{width} * height * 4)
                                                        : 0);
  std::int64_t frames = 0;
  Steady::duration rendering{};
  auto start = Steady::now();
  for (auto _ : state) {
    for (std::int64_t tick = 0; tick < kFrames; ++tick) {
      core::ImageSink& sink = ring.empty() ? reused : ring[static_cast<std::size_t>(tick) % ring.size()];
      if (state.range(0) == 0 || state.range(0) == 2) {
        benchmark::DoNotOptimize(render_frame_buffer(ctx, tick, false));
      } else if (!made->get_frame_fit_into(core::RationalTime{tick, bench_peer::kFps}, width, height, 0, sink)) {
        state.SkipWithError("frame failed");
        break;
      }
      ++frames;
    }
    // Emptying the cache (unmapping up to 256 MiB) is no frame's cost.
    state.PauseTiming();
    rendering += Steady::now() - start;
    cache.clear();
    start = Steady::now();
    state.ResumeTiming();
  }
  state.counters["ms_per_frame"] =
      std::chrono::duration<double, std::milli>(rendering).count() / static_cast<double>(frames);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_PreviewComposition)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
