#pragma once
// The large project several benchmarks share: 5,000 clips over ten tracks,
// every clip with keyframed transform and volume, an effect with parameters,
// a LUT and a slot mark, every third one a styled text clip.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "velmora/models/project.hpp"

namespace velmora::bench_fixture {

using namespace velmora::models;  // NOLINT: a fixture over the whole model
using velmora::core::Rational;
using velmora::core::TimeRange;

constexpr Rational kRate{30, 1};
constexpr std::int64_t kTracks = 10;
constexpr std::int64_t kLength = 90;

template <typename T>
inline T must(std::expected<T, ModelError> r) {
  if (!r) std::abort();
  return std::move(*r);
}

inline Clip media_clip(std::uint64_t id, MediaId media, TimeRange placed) {
  Clip c(ClipId(id), ClipSource::Media{media, {{0, kRate}, {kLength, kRate}}}, placed);
  c.transform.position = Param<Vec2>::keyframed(
      {{0, {-0.5F, 0.0F}, Easing::bezier(0.42F, 0.0F, 0.58F, 1.0F), SpatialTangents{{0.1F, 0.0F}, {-0.1F, 0.0F}}},
       {30, {0.0F, 0.1F}, Easing::ease_out(), std::nullopt},
       {89, {0.5F, 0.0F}, Easing::linear(), std::nullopt}});
  c.transform.scale = Param<Scale2>::keyframed({{0, {1.0F, 1.0F}, {}, {}}, {89, {1.25F, 1.2F}, {}, {}}});
  c.transform.opacity = Param<float>::keyframed({{0, 0.0F, {}, {}}, {10, 1.0F, {}, {}}, {80, 1.0F, {}, {}}});
  c.volume = Param<float>::keyframed({{0, 1.0F, {}, {}}, {89, 0.25F, Easing::ease_in(), {}}});
  EffectInstance blur = EffectInstance::make("blur");
  blur.params.emplace("radius", Param<float>::keyframed({{0, 0.0F, {}, {}}, {45, 8.5F, {}, {}}}));
  blur.color_params.emplace("tint", Param<Rgba>::constant(Rgba{255, 200, 120, 255}));
  blur.vec2_params.emplace("center", Param<Vec2>::constant(Vec2{0.5F, 0.45F}));
  c.effects.push_back(std::move(blur));
  c.lut = Lut{"looks/warm.cube", Param<float>::constant(0.75F)};
  c.replaceable = Replaceable{static_cast<std::uint32_t>(id % 7), SlotMedia::Any, "Shot"};
  return c;
}

inline Clip text_clip(std::uint64_t id, TimeRange placed) {
  Generator::Text text;
  text.content = "Chapter " + std::to_string(id) + " — on the road";
  text.style.font = "DejaVu Sans";
  text.style.size = Param<float>::keyframed({{0, 60.0F, {}, {}}, {20, 90.0F, Easing::ease_in_out(), {}}});
  Clip c(ClipId(id), ClipSource::Generated{Generator(std::move(text))}, placed);
  c.transform.rotation = Param<float>::keyframed({{0, -5.0F, {}, {}}, {60, 5.0F, {}, {}}});
  c.text_editable = true;
  return c;
}

inline Project make_project(std::int64_t clips) {
  Project p = must(Project::create("Benchmark", kRate));
  const MediaId media =
      p.add_media(MediaSource{MediaId(1), "media/drive.mp4", 1920, 1080, kRate, {kLength, kRate}, true, false});
  for (std::int64_t i = 0; i < kTracks; ++i) {
    const TrackKind kind = i % 3 == 2 ? TrackKind::Text : TrackKind::Video;
    p.timeline.add_track(Track::make(TrackId(static_cast<std::uint64_t>(i + 1)), kind, "track"));
  }
  for (std::int64_t i = 0; i < clips; ++i) {
    const std::int64_t lane = i % kTracks;
    const TimeRange placed{{(i / kTracks) * kLength, kRate}, {kLength, kRate}};
    const auto id = static_cast<std::uint64_t>(i + 1);
    Clip c = lane % 3 == 2 ? text_clip(id, placed) : media_clip(id, media, placed);
    if (!p.timeline.add_clip(TrackId(static_cast<std::uint64_t>(lane + 1)), std::move(c))) std::abort();
  }
  // The records above are numbered here, not by the counters: records made
  // later (a paste, a split, a new track) must not take these numbers again.
  MediaId::observe(media);
  TrackId::observe(TrackId(static_cast<std::uint64_t>(kTracks)));
  if (clips > 0) ClipId::observe(ClipId(static_cast<std::uint64_t>(clips)));
  return p;
}

}  // namespace velmora::bench_fixture
