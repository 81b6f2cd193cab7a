// Sampling cost of animatable parameters: the renderer samples every animated
// parameter of every clip once per frame, so this is on the frame path.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmora/models/param.hpp"

namespace {

using velmora::models::Easing;
using velmora::models::Keyframe;
using velmora::models::Param;
using velmora::models::SpatialTangents;
using velmora::models::Vec2;

constexpr std::int64_t kSpacing = 12;  // ticks between keyframes

Easing easing_for(std::size_t i) {
  switch (i % 4) {
    case 0: return Easing::linear();
    case 1: return Easing::ease_in_out();
    case 2: return Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F);
    default: return Easing::ease_out();
  }
}

Param<float> scalar_param(std::int64_t keyframes) {
  std::vector<Keyframe<float>> ks;
  for (std::int64_t i = 0; i < keyframes; ++i) {
    ks.push_back({i * kSpacing, static_cast<float>(i % 7) * 0.25F, easing_for(static_cast<std::size_t>(i)), {}});
  }
  return Param<float>::keyframed(std::move(ks));
}

// Every segment curved, so each sample builds the 17-entry arc-length table.
Param<Vec2> curved_param(std::int64_t keyframes) {
  std::vector<Keyframe<Vec2>> ks;
  for (std::int64_t i = 0; i < keyframes; ++i) {
    const auto f = static_cast<float>(i % 5);
    ks.push_back({i * kSpacing, Vec2{f * 0.1F, 0.3F - f * 0.05F}, easing_for(static_cast<std::size_t>(i)),
                  SpatialTangents{Vec2{0.2F, -0.1F}, Vec2{-0.15F, 0.25F}}});
  }
  return Param<Vec2>::keyframed(std::move(ks));
}

// Fractional ticks scattered over the whole parameter (a fixed LCG, so runs
// compare), as a scrubbing playhead or many clips at different offsets see it.
std::vector<double> scattered_ticks(std::int64_t keyframes) {
  std::vector<double> ticks(4096);
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  const auto range = static_cast<double>(keyframes * kSpacing);
  for (double& t : ticks) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    t = static_cast<double>(x >> 11) * 0x1.0p-53 * range;
  }
  return ticks;
}

template <typename MakeParam>
void sample_scattered(benchmark::State& state, MakeParam make) {
  const std::int64_t n = state.range(0);
  const auto param = make(n);
  const std::vector<double> ticks = scattered_ticks(n);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(param.sample_at(ticks[i]));
    i = (i + 1) & (ticks.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetComplexityN(n);
}

void BM_SampleScalarScattered(benchmark::State& state) { sample_scattered(state, scalar_param); }
void BM_SampleCurvedVec2Scattered(benchmark::State& state) { sample_scattered(state, curved_param); }

BENCHMARK(BM_SampleScalarScattered)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oLogN);
BENCHMARK(BM_SampleCurvedVec2Scattered)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oLogN);

// Playback: every frame tick of a 1,000-keyframe parameter, in order.
template <typename MakeParam>
void sample_playback(benchmark::State& state, MakeParam make) {
  constexpr std::int64_t kKeyframes = 1000;
  const auto param = make(kKeyframes);
  for (auto _ : state) {
    for (std::int64_t t = 0; t < kKeyframes * kSpacing; ++t) benchmark::DoNotOptimize(param.sample(t));
  }
  state.SetItemsProcessed(state.iterations() * kKeyframes * kSpacing);
}

void BM_SampleScalarPlayback1000(benchmark::State& state) { sample_playback(state, scalar_param); }
void BM_SampleCurvedVec2Playback1000(benchmark::State& state) { sample_playback(state, curved_param); }

BENCHMARK(BM_SampleScalarPlayback1000);
BENCHMARK(BM_SampleCurvedVec2Playback1000);

}  // namespace

BENCHMARK_MAIN();
