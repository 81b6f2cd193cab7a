// Cost of the clip-level operations on hot paths: the renderer maps every
// visible clip's playhead to a source time on every frame, and the editor
// copies whole clips on split, paste and every undo snapshot.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "velmora/models/clip.hpp"

namespace {

using velmora::core::Rational;
using velmora::core::RationalTime;
using velmora::core::TimeRange;
using namespace velmora::models;

constexpr Rational kTimelineRate{30, 1};
constexpr Rational kSourceRate{24000, 1001};
constexpr std::int64_t kClipTicks = 9000;  // five minutes at 30/1

Clip media_clip() {
  return Clip(ClipId(1), ClipSource::Media{MediaId(1), TimeRange{{500, kSourceRate}, {12000, kSourceRate}}},
              TimeRange{{1000, kTimelineRate}, {kClipTicks, kTimelineRate}});
}

template <typename T>
Param<T> keyed(std::int64_t count, T a, T b) {
  std::vector<Keyframe<T>> ks;
  for (std::int64_t i = 0; i < count; ++i) {
    ks.push_back({i * 30, i % 2 == 0 ? a : b, i % 3 == 0 ? Easing::ease_in_out() : Easing::linear(), std::nullopt});
  }
  return Param<T>::keyframed(std::move(ks));
}

void map_every_tick(benchmark::State& state, const Clip& clip) {
  for (auto _ : state) {
    for (std::int64_t t = 1000; t < 1000 + kClipTicks; ++t) {
      benchmark::DoNotOptimize(clip.source_time_at(RationalTime{t, kTimelineRate}));
    }
  }
  state.SetItemsProcessed(state.iterations() * kClipTicks);
}

void BM_ClipSourceTimeConstantSpeed(benchmark::State& state) {
  Clip clip = media_clip();
  clip.speed = Rational{3, 2};
  map_every_tick(state, clip);
}
BENCHMARK(BM_ClipSourceTimeConstantSpeed);

void BM_ClipSourceTimeRamped(benchmark::State& state) {
  Clip clip = media_clip();
  clip.speed_curve = Param<float>::keyframed({{0, 1.5F, Easing::ease_in_out(), std::nullopt},
                                              {400, 0.25F, Easing::ease_in_out(), std::nullopt},
                                              {600, 0.25F, Easing::ease_in_out(), std::nullopt},
                                              {1000, 3.0F, Easing::linear(), std::nullopt}});
  map_every_tick(state, clip);
}
BENCHMARK(BM_ClipSourceTimeRamped);

// A clip animated everywhere: `n` keyframes on each transform property, the
// audio, the crop, three effects, every colour channel, the mask and styles.
Clip rich_clip(std::int64_t n) {
  Clip c = media_clip();
  c.transform.position = keyed<Vec2>(n, {0.0F, 0.0F}, {0.2F, -0.1F});
  c.transform.anchor_point = keyed<Vec2>(n, {0.5F, 0.5F}, {0.4F, 0.6F});
  c.transform.scale = keyed<Scale2>(n, {1.0F, 1.0F}, {1.5F, 1.5F});
  c.transform.rotation = keyed<float>(n, 0.0F, 45.0F);
  c.transform.opacity = keyed<float>(n, 1.0F, 0.5F);
  c.volume = keyed<float>(n, 1.0F, 0.2F);
  c.pan = keyed<float>(n, -0.5F, 0.5F);
  c.crop = keyed<CropRect>(n, {0.0F, 0.0F, 1.0F, 1.0F}, {0.1F, 0.1F, 0.8F, 0.8F});
  for (const char* id : {"gaussian_blur", "color_overlay", "glow"}) {
    EffectInstance e = EffectInstance::make(id);
    e.params["amount"] = keyed<float>(n, 0.0F, 1.0F);
    e.color_params["color"] = keyed<Rgba>(n, {255, 0, 0, 255}, {0, 0, 255, 255});
    c.effects.push_back(std::move(e));
  }
  for (Param<float>* channel : {&c.adjust.brightness, &c.adjust.contrast, &c.adjust.saturation, &c.adjust.exposure,
                                &c.adjust.temperature, &c.adjust.tint, &c.adjust.hue, &c.adjust.highlights,
                                &c.adjust.shadows, &c.adjust.sharpness, &c.adjust.vignette}) {
    *channel = keyed<float>(n, -0.5F, 0.5F);
  }
  c.mask = Mask(MaskKind::Rectangle);
  c.mask->feather = keyed<float>(n, 0.0F, 0.5F);
  c.mask->center = keyed<Vec2>(n, {0.0F, 0.0F}, {0.1F, 0.1F});
  c.styles.shadow = LayerShadow{keyed<Rgba>(n, {0, 0, 0, 128}, {0, 0, 0, 255}),
                                keyed<Vec2>(n, {4.0F, 4.0F}, {8.0F, 8.0F}), keyed<float>(n, 2.0F, 6.0F)};
  c.filter = Filter{"vivid", keyed<float>(n, 0.5F, 1.0F)};
  c.beats.assign(static_cast<std::size_t>(n), 600);
  return c;
}

void BM_ClipDeepCopy(benchmark::State& state) {
  const Clip clip = rich_clip(state.range(0));
  for (auto _ : state) {
    Clip copy = clip;
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClipDeepCopy)->Arg(2)->Arg(16)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
