// The UI projection: a whole project after every published edit, and the
// timecode and ruler texts the timeline draws on every repaint.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "large_project.hpp"
#include "projection/project_projection.hpp"
#include "projection/timecode.hpp"

namespace {

using velmora::projection::project_to_ui;

// The 5,000-clip project of the persistence benchmark.
void BM_ProjectToUi(benchmark::State& state) {
  const velmora::models::Project project = velmora::bench_fixture::make_project(state.range(0));
  for (auto _ : state) {
    velmora::projection::Project ui = project_to_ui(project, {}, {});
    benchmark::DoNotOptimize(ui);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectToUi)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same without freeing the previous records (the UI thread drops those
// when it swaps in the new ones).
void BM_ProjectToUiBuildOnly(benchmark::State& state) {
  const velmora::models::Project project = velmora::bench_fixture::make_project(state.range(0));
  for (auto _ : state) {
    velmora::projection::Project ui = project_to_ui(project, {}, {});
    benchmark::DoNotOptimize(ui);
    state.PauseTiming();
    { const velmora::projection::Project dropped = std::move(ui); }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProjectToUiBuildOnly)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_FormatTimecodeDropFrame(benchmark::State& state) {
  std::int64_t frame = 0;
  for (auto _ : state) {
    std::string text = velmora::projection::format_timecode(frame, 30000, 1001, true);
    benchmark::DoNotOptimize(text);
    frame = (frame + 9973) % 10'000'000;
  }
}
BENCHMARK(BM_FormatTimecodeDropFrame);

// A 1920 px ruler: frames at 24/1 (labels every few frames) and zoomed out to
// seconds and minutes.
void BM_RulerTicks1920(benchmark::State& state) {
  const float pixels_per_frame = static_cast<float>(state.range(0)) / 100.0F;
  std::size_t count = 0;
  for (auto _ : state) {
    velmora::projection::List<velmora::projection::RulerTick> ticks =
        velmora::projection::ticks_model(-250.0F, 1920.0F, pixels_per_frame, 24, 1);
    count = ticks.size();
    benchmark::DoNotOptimize(ticks);
  }
  state.counters["ticks"] = static_cast<double>(count);
}
BENCHMARK(BM_RulerTicks1920)->Arg(2000)->Arg(300)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
