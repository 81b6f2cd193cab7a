// Lookups on a full timeline: every edit command, the preview and the UI
// projection find clips by id and ask which track holds them, so these must
// not grow with the number of clips on the timeline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "velmora/models/timeline.hpp"

namespace {

using velmora::core::Rational;
using velmora::core::TimeRange;
using velmora::models::Clip;
using velmora::models::ClipId;
using velmora::models::ClipSource;
using velmora::models::MediaId;
using velmora::models::Timeline;
using velmora::models::Track;
using velmora::models::TrackId;
using velmora::models::TrackKind;

constexpr Rational kRate{30, 1};
constexpr std::int64_t kTracks = 10;
constexpr std::int64_t kClipLength = 48;

// `clips` clips spread evenly over ten tracks, video and audio alternating,
// laid end to end on each track.
Timeline make_timeline(std::int64_t clips) {
  Timeline t = Timeline::make(kRate);
  for (std::int64_t i = 0; i < kTracks; ++i) {
    t.add_track(Track::make(TrackId(static_cast<std::uint64_t>(i + 1)), i % 2 == 0 ? TrackKind::Video : TrackKind::Audio,
                            "track"));
  }
  for (std::int64_t i = 0; i < clips; ++i) {
    const auto track = TrackId(static_cast<std::uint64_t>(i % kTracks + 1));
    const std::int64_t start = (i / kTracks) * kClipLength;
    const TimeRange source{{0, kRate}, {kClipLength, kRate}};
    const TimeRange placed{{start, kRate}, {kClipLength, kRate}};
    auto added = t.add_clip(track, Clip(ClipId(static_cast<std::uint64_t>(i + 1)), ClipSource::Media{MediaId(1), source},
                                        placed));
    if (!added) std::abort();
  }
  return t;
}

// Ids in a shuffled order so the lookups do not walk memory in insertion order.
std::vector<ClipId> shuffled_ids(std::int64_t clips) {
  std::vector<ClipId> ids;
  for (std::int64_t i = 0; i < clips; ++i) ids.emplace_back(static_cast<std::uint64_t>(i + 1));
  std::mt19937_64 rng(42);
  std::shuffle(ids.begin(), ids.end(), rng);
  return ids;
}

void BM_ClipLookup(benchmark::State& state) {
  const Timeline t = make_timeline(state.range(0));
  const std::vector<ClipId> ids = shuffled_ids(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.clip(ids[i]));
    i = (i + 1) % ids.size();
  }
}
BENCHMARK(BM_ClipLookup)->Arg(500)->Arg(5000);

void BM_TrackOfClip(benchmark::State& state) {
  const Timeline t = make_timeline(state.range(0));
  const std::vector<ClipId> ids = shuffled_ids(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.track_of(ids[i]));
    i = (i + 1) % ids.size();
  }
}
BENCHMARK(BM_TrackOfClip)->Arg(500)->Arg(5000);

// The clip under the playhead on one track: linear in that track's clips only.
void BM_ClipAtOnOneTrack(benchmark::State& state) {
  const Timeline t = make_timeline(state.range(0));
  const Track& track = *t.track(TrackId(1));
  const std::int64_t end = track.content_end();
  std::int64_t tick = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(track.clip_at({tick, kRate}));
    tick = (tick + 997) % end;
  }
}
BENCHMARK(BM_ClipAtOnOneTrack)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
