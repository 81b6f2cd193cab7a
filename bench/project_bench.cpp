// Lookups on a full timeline: every edit command, the preview and the UI
// projection find clips by id and ask which track holds them, so these must
// not grow with the number of clips on the timeline. Single-clip edits may
// walk the clips of their own track but must not grow with the clips of the
// other tracks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "velmora/models/project.hpp"
#include "velmora/models/timeline.hpp"

namespace {

using velmora::core::Rational;
using velmora::core::RationalTime;
using velmora::core::TimeRange;
using velmora::models::Clip;
using velmora::models::ClipId;
using velmora::models::ClipSource;
using velmora::models::MediaId;
using velmora::models::MediaSource;
using velmora::models::Project;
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
    t.add_track(Track::make(TrackId(static_cast<std::uint64_t>(i + 1)),
                            i % 2 == 0 ? TrackKind::Video : TrackKind::Audio, "track"));
  }
  for (std::int64_t i = 0; i < clips; ++i) {
    const auto track = TrackId(static_cast<std::uint64_t>(i % kTracks + 1));
    const std::int64_t start = (i / kTracks) * kClipLength;
    const TimeRange source{{0, kRate}, {kClipLength, kRate}};
    const TimeRange placed{{start, kRate}, {kClipLength, kRate}};
    auto added = t.add_clip(
        track, Clip(ClipId(static_cast<std::uint64_t>(i + 1)), ClipSource::Media{MediaId(1), source}, placed));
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

// ---- single-clip edits ----

constexpr std::int64_t kEditedTrackClips = 50;
constexpr std::int64_t kOtherTracks = 9;

// A project whose first video track holds kEditedTrackClips clips end to end
// and whose other tracks share `other_clips` clips.
struct EditBed {
  Project project;
  TrackId edited;
  MediaId media;
  std::vector<ClipId> edited_clips;
};

EditBed make_edit_bed(std::int64_t other_clips) {
  EditBed bed;
  auto created = Project::create("bench", kRate);
  if (!created) std::abort();
  bed.project = std::move(*created);
  Project& p = bed.project;
  bed.media = MediaId(1);
  p.add_media(MediaSource{bed.media, "/bench/a.mp4", 1920, 1080, kRate, {kClipLength, kRate}, true, false});
  std::vector<TrackId> others;
  bed.edited = p.timeline.add_track(Track::make(TrackId(1), TrackKind::Video, "edited"));
  for (std::int64_t i = 0; i < kOtherTracks; ++i) {
    others.push_back(p.timeline.add_track(Track::make(TrackId(static_cast<std::uint64_t>(i + 2)),
                                                      i % 2 == 0 ? TrackKind::Video : TrackKind::Audio, "other")));
  }
  const TimeRange source{{0, kRate}, {kClipLength, kRate}};
  for (std::int64_t i = 0; i < kEditedTrackClips; ++i) {
    auto id = p.add_clip(bed.edited, bed.media, source, {i * kClipLength, kRate});
    if (!id) std::abort();
    bed.edited_clips.push_back(*id);
  }
  for (std::int64_t i = 0; i < other_clips; ++i) {
    const TrackId t = others[static_cast<std::size_t>(i % kOtherTracks)];
    if (!p.add_clip(t, bed.media, source, {(i / kOtherTracks) * kClipLength, kRate})) std::abort();
  }
  return bed;
}

// Adding a clip after the last one of the edited track, then removing it.
void BM_AddClip(benchmark::State& state) {
  EditBed bed = make_edit_bed(state.range(0));
  const TimeRange source{{0, kRate}, {kClipLength, kRate}};
  const RationalTime end{kEditedTrackClips * kClipLength, kRate};
  for (auto _ : state) {
    auto id = bed.project.add_clip(bed.edited, bed.media, source, end);
    if (!id) std::abort();
    benchmark::DoNotOptimize(bed.project.remove_clip(*id));
  }
  state.counters["other_clips"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AddClip)->Arg(500)->Arg(5000);

// Removing a clip of the edited track, then putting it back.
void BM_RemoveClip(benchmark::State& state) {
  EditBed bed = make_edit_bed(state.range(0));
  const ClipId middle = bed.edited_clips[kEditedTrackClips / 2];
  for (auto _ : state) {
    std::optional<Clip> removed = bed.project.remove_clip(middle);
    if (!removed) std::abort();
    if (!bed.project.timeline.add_clip(bed.edited, std::move(*removed))) std::abort();
  }
  state.counters["other_clips"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RemoveClip)->Arg(500)->Arg(5000);

// Ripple-deleting a clip in the middle of the edited track, then undoing it
// as the engine does: shift the later clips back and restore the clip.
void BM_RippleDelete(benchmark::State& state) {
  EditBed bed = make_edit_bed(state.range(0));
  const ClipId middle = bed.edited_clips[kEditedTrackClips / 2];
  const RationalTime start{(kEditedTrackClips / 2) * kClipLength, kRate};
  const RationalTime length{kClipLength, kRate};
  for (auto _ : state) {
    auto removed = bed.project.ripple_delete(middle);
    if (!removed) std::abort();
    if (!bed.project.shift_clips(bed.edited, start, length)) std::abort();
    if (!bed.project.timeline.add_clip(bed.edited, std::move(*removed))) std::abort();
  }
  state.counters["other_clips"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RippleDelete)->Arg(500)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
