// Cost of mapping timeline ticks to source times: the renderer does this for
// every clip it resolves on every frame, so it sits on the frame path. With a
// speed ramp each call integrates the curve twice.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "velmora/models/retiming.hpp"

namespace {

using velmora::core::Rational;
using velmora::core::RationalTime;
using velmora::core::TimeRange;
using velmora::models::ClipRetiming;
using velmora::models::Easing;
using velmora::models::Keyframe;
using velmora::models::Param;

constexpr Rational kTimelineRate{30, 1};
constexpr Rational kSourceRate{24000, 1001};
constexpr std::int64_t kClipTicks = 9000;  // five minutes at 30/1

ClipRetiming clip(Rational speed) {
  return ClipRetiming{TimeRange{{1000, kTimelineRate}, {kClipTicks, kTimelineRate}},
                      TimeRange{{500, kSourceRate}, {12000, kSourceRate}}, speed, false, false};
}

// A ramp with `keyframes` keyframes spread over the clip, alternating fast and
// slow with mixed easings.
Param<float> ramp(std::int64_t keyframes) {
  const Easing easings[] = {Easing::ease_in_out(), Easing::linear(), Easing::ease_in(), Easing::ease_out()};
  std::vector<Keyframe<float>> ks;
  for (std::int64_t i = 0; i < keyframes; ++i) {
    const std::int64_t tick = keyframes == 1 ? 0 : i * 1000 / (keyframes - 1);
    ks.push_back({tick, i % 2 == 0 ? 2.5F : 0.4F, easings[i % 4], std::nullopt});
  }
  return Param<float>::keyframed(std::move(ks));
}

void map_every_tick(benchmark::State& state, const ClipRetiming& c, const Param<float>& curve) {
  for (auto _ : state) {
    for (std::int64_t t = 1000; t < 1000 + kClipTicks; ++t) {
      benchmark::DoNotOptimize(velmora::models::source_time_at(c, curve, RationalTime{t, kTimelineRate}));
    }
  }
  state.SetItemsProcessed(state.iterations() * kClipTicks);
}

void BM_SourceTimeConstantSpeed(benchmark::State& state) {
  map_every_tick(state, clip(Rational{3, 2}), Param<float>::constant(1.0F));
}
BENCHMARK(BM_SourceTimeConstantSpeed);

void BM_SourceTimeRamped(benchmark::State& state) {
  map_every_tick(state, clip(Rational{1, 1}), ramp(state.range(0)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SourceTimeRamped)->Arg(3)->Arg(5)->Arg(8)->Arg(16)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
