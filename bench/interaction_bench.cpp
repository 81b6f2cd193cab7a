// The timeline's drag and selection logic, asked on every pointer move:
// snapping, clip drags and trims, library drops, junctions, group drags and
// selection updates over a 5,000-clip timeline (10 rows, 8,000 beat ticks,
// 100 markers). Each benchmark reports the 50th and 99th percentile of single
// calls besides the mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "interaction_fixture.hpp"
#include "projection/group_drag.hpp"
#include "projection/selection.hpp"
#include "projection/snap.hpp"
#include "projection/timeline_index.hpp"

namespace {

namespace vp = velmora::projection;

using velmora::bench_fixture::fixture;
using velmora::bench_fixture::kPerRow;
using velmora::bench_fixture::two_rows;

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Times every call and reports p50 and p99 in microseconds, of wall time and
// of the thread's CPU time (which a busy machine's preemptions do not inflate).
template <typename Call>
void timed(benchmark::State& state, Call&& call) {
  std::vector<double> us;
  std::vector<double> cpu;
  us.reserve(1 << 16);
  cpu.reserve(1 << 16);
  std::uint64_t n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_us();
    call(n++);
    const double c1 = thread_cpu_us();
    const auto t1 = std::chrono::steady_clock::now();
    if (us.size() < us.capacity()) {
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      cpu.push_back(c1 - c0);
    }
  }
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_p99_us"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
}

void BM_ComputeDragSnap(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto start = static_cast<std::int32_t>(n * 37 % 50000);
    benchmark::DoNotOptimize(vp::compute_drag_snap(s, "t3", "1600", start, 90, 10, 2500));
  });
}
BENCHMARK(BM_ComputeDragSnap);

void BM_ResolveClipDrag(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto delta = static_cast<std::int32_t>(n * 37 % 5000);
    benchmark::DoNotOptimize(vp::resolve_clip_drag(s, "t3", "1600", delta, 4, 2500, 10, false));
  });
}
BENCHMARK(BM_ResolveClipDrag);

void BM_ResolveClipDragMagnet(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto delta = static_cast<std::int32_t>(n * 37 % 5000);
    benchmark::DoNotOptimize(vp::resolve_clip_drag(s, "t3", "1600", delta, 1, 2500, 10, true));
  });
}
BENCHMARK(BM_ResolveClipDragMagnet);

void BM_ResolveClipTrimLinked(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto delta = static_cast<std::int32_t>(n % 30) - 15;
    benchmark::DoNotOptimize(vp::resolve_clip_trim(s, "t0", "250", (n & 1) != 0, delta, 2500, 10, true, true));
  });
}
BENCHMARK(BM_ResolveClipTrimLinked);

void BM_ResolveLibraryDrop(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto start = static_cast<std::int32_t>(n * 37 % 50000);
    benchmark::DoNotOptimize(vp::resolve_library_drop(s, vp::TrackKind::Video, 120, start,
                                                      1 + static_cast<std::int32_t>(n % 2), 2500, 10, true));
  });
}
BENCHMARK(BM_ResolveLibraryDrop);

void BM_ResolveTransitionJunction(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto tick = static_cast<std::int32_t>(n * 37 % 50000);
    benchmark::DoNotOptimize(vp::resolve_transition_junction(s, tick, static_cast<std::int32_t>(n % 9), 10));
  });
}
BENCHMARK(BM_ResolveTransitionJunction);

void BM_ResolveGroupDrag1000(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  const vp::List<vp::Text> selected = two_rows(2);
  timed(state, [&](std::uint64_t n) {
    const auto delta = static_cast<std::int32_t>(n * 7 % 400) - 200;
    benchmark::DoNotOptimize(vp::resolve_group_drag(s, selected, "t2", "1001", delta, 4, 2500, 10));
  });
}
BENCHMARK(BM_ResolveGroupDrag1000);

void BM_GroupFloaters1000(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  const vp::List<vp::Text> selected = two_rows(2);
  timed(state, [&](std::uint64_t) { benchmark::DoNotOptimize(vp::group_floaters(s, selected)); });
}
BENCHMARK(BM_GroupFloaters1000);

void BM_ResolveMarquee1000(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t n) {
    const auto right = 24990 + static_cast<std::int32_t>(n % 10);
    benchmark::DoNotOptimize(vp::resolve_marquee(s, 0, right, -0.5F, 3.5F, true));
  });
}
BENCHMARK(BM_ResolveMarquee1000);

void BM_ToggleClip1000(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  const vp::List<vp::Text> selected = two_rows(0);
  timed(state, [&](std::uint64_t n) {
    const bool off = (n & 1) != 0;
    benchmark::DoNotOptimize(vp::toggle_clip(s, selected, off ? "t0" : "t5", off ? "17" : "2517", true));
  });
}
BENCHMARK(BM_ToggleClip1000);

void BM_PruneSelection1000(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  std::vector<vp::Text> ids = two_rows(4).items();
  ids.emplace_back("999999");
  const vp::List<vp::Text> selected = std::move(ids);
  timed(state, [&](std::uint64_t) { benchmark::DoNotOptimize(vp::prune_selection(s, selected, "999999")); });
}
BENCHMARK(BM_PruneSelection1000);

// What the first question after a publication pays once: the index of the
// clip rows.
void BM_TimelineIndexBuild(benchmark::State& state) {
  const vp::Sequence& s = fixture();
  timed(state, [&](std::uint64_t) { benchmark::DoNotOptimize(vp::TimelineIndex(s)); });
}
BENCHMARK(BM_TimelineIndexBuild);

}  // namespace

BENCHMARK_MAIN();
