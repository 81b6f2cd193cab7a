// Putting clips on the timeline, taking them off and moving them. Each edit
// makes every check before its first change, so a refusal leaves the project
// exactly as it was; each touches only the tracks it names.

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "velmora/models/project.hpp"

namespace velmora::models {

namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

__extension__ typedef __int128 Wide;

constexpr Wide kMaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr Wide kMinI64 = std::numeric_limits<std::int64_t>::min();

bool fits_i64(Wide v) { return v >= kMinI64 && v <= kMaxI64; }

Wide placed_end_of(const TimeRange& range) {
  return static_cast<Wide>(range.start.value) + static_cast<Wide>(range.duration.value);
}

std::unexpected<ModelError> fail(ModelError e) { return std::unexpected(std::move(e)); }

// The source range must start at 0 or later and, except for a still image,
// end within the file.
std::expected<void, ModelError> check_source_bounds(const MediaSource& media, const TimeRange& source) {
  if (source.start.value < 0) return fail(model_error::SourceOutOfBounds{});
  if (!media.is_image && placed_end_of(source) > static_cast<Wide>(media.duration.value)) {
    return fail(model_error::SourceOutOfBounds{});
  }
  return {};
}

// A source duration in timeline ticks, to the nearest tick with halves going
// up, at least one tick. `d` is positive. Nothing when it exceeds 64 bits.
std::optional<std::int64_t> source_length_in_ticks(std::int64_t d, Rational source_rate, Rational timeline_rate) {
  if (!source_rate.is_valid_rate() || !timeline_rate.is_valid_rate()) return 1;
  if (source_rate == timeline_rate) return d;
  __extension__ typedef unsigned __int128 UWide;
  const UWide divisor = static_cast<UWide>(source_rate.num) * static_cast<UWide>(timeline_rate.den);
  const UWide scaled =
      static_cast<UWide>(d) * static_cast<UWide>(timeline_rate.num) * static_cast<UWide>(source_rate.den);
  const UWide ticks = (scaled + divisor / 2) / divisor;
  if (ticks > static_cast<UWide>(kMaxI64)) return std::nullopt;
  return ticks < 1 ? 1 : static_cast<std::int64_t>(ticks);
}

}  // namespace

const Clip* Project::clip(ClipId clip_id) const { return timeline.clip(clip_id); }

std::expected<ClipId, ModelError> Project::add_clip(TrackId track, MediaId media_id, TimeRange source,
                                                    RationalTime start) {
  const MediaSource* m = media_source(media_id);
  if (m == nullptr) return fail(model_error::UnknownMedia{media_id});
  if (source.start.rate != m->frame_rate) return fail(ModelError::rate_mismatch(m->frame_rate, source.start.rate));
  const Rational rate = timeline.frame_rate;
  if (start.rate != rate) return fail(ModelError::rate_mismatch(rate, start.rate));
  // Like move and duplicate: nothing is placed before the timeline's start.
  if (start.value < 0) return fail(ModelError::invalid_time_range());
  if (source.duration.value <= 0) return fail(ModelError::invalid_time_range());
  if (auto ok = check_source_bounds(*m, source); !ok) return fail(std::move(ok.error()));
  const std::optional<std::int64_t> length = source_length_in_ticks(source.duration.value, source.duration.rate, rate);
  if (!length) return fail(ModelError::time_overflow());

  auto made = Clip::new_media(media_id, source, TimeRange{{start.value, rate}, {*length, rate}});
  if (!made) return fail(std::move(made.error()));
  return timeline.add_clip(track, std::move(*made));
}

std::optional<Clip> Project::remove_clip(ClipId clip_id) { return timeline.remove_clip(clip_id); }

std::expected<void, ModelError> Project::move_clip(ClipId clip_id, TrackId track, RationalTime start) {
  const Rational rate = timeline.frame_rate;
  if (start.rate != rate) return fail(ModelError::rate_mismatch(rate, start.rate));
  if (start.value < 0) return fail(ModelError::invalid_time_range());
  const std::optional<TrackId> from = timeline.track_of(clip_id);
  if (!from) return fail(model_error::UnknownClip{clip_id});
  Clip* c = timeline.clip_mut(clip_id);
  if (c == nullptr) return fail(model_error::UnknownClip{clip_id});
  Track* target = timeline.track_mut(track);
  if (target == nullptr) return fail(model_error::UnknownTrack{track});
  if (!accepts_content(target->kind, c->content)) return fail(model_error::TrackKindMismatch{track, target->kind});

  const TimeRange placed{{start.value, rate}, {c->timeline.duration.value, rate}};
  const bool same_track = *from == track;
  const auto overlap = target->has_overlap(placed, same_track ? std::optional<ClipId>(clip_id) : std::nullopt);
  if (!overlap) return fail(overlap.error());
  if (*overlap) return fail(model_error::Overlap{track});

  if (same_track) {
    c->timeline = placed;
    return {};
  }
  // The checks above are those of Timeline::add_clip for this clip, so the
  // clip cannot be lost between its removal and its placement.
  std::optional<Clip> taken = timeline.remove_clip(clip_id);
  if (!taken) return fail(model_error::UnknownClip{clip_id});
  taken->timeline = placed;
  auto added = timeline.add_clip(track, std::move(*taken));
  if (!added) return fail(std::move(added.error()));
  return {};
}

std::expected<std::optional<RationalTime>, ModelError> Project::shift_clips(TrackId track, RationalTime at,
                                                                            RationalTime delta) {
  const Rational rate = timeline.frame_rate;
  if (at.rate != rate) return fail(ModelError::rate_mismatch(rate, at.rate));
  if (delta.rate != rate) return fail(ModelError::rate_mismatch(rate, delta.rate));
  if (delta.value == 0) return fail(ModelError::invalid_time_range());
  Track* t = timeline.track_mut(track);
  if (t == nullptr) return fail(model_error::UnknownTrack{track});

  // One pass for the bounds: F, the first start among the moved clips, and
  // E, the last end among the clips before `at`.
  bool any_moved = false;
  std::int64_t first = 0;
  Wide end_before = 0;
  for (const auto& [key, c] : t->clips) {
    const std::int64_t s = c.timeline.start.value;
    if (s >= at.value) {
      first = any_moved ? std::min(first, s) : s;
      any_moved = true;
    } else {
      end_before = std::max(end_before, placed_end_of(c.timeline));
    }
  }
  if (!any_moved) return std::nullopt;
  const Wide new_first = static_cast<Wide>(first) + delta.value;
  if (new_first < 0) return fail(ModelError::invalid_time_range());
  if (delta.value < 0 && new_first < end_before) return fail(model_error::Overlap{track});

  // Every clip is tested before any moves, so a refusal moves nothing.
  for (const auto& [key, c] : t->clips) {
    if (c.timeline.start.value < at.value) continue;
    if (c.timeline.start.rate != rate) return fail(ModelError::rate_mismatch(rate, c.timeline.start.rate));
    if (!fits_i64(static_cast<Wide>(c.timeline.start.value) + delta.value)) return fail(ModelError::time_overflow());
  }
  for (auto& [key, c] : t->clips) {
    if (c.timeline.start.value < at.value) continue;
    c.timeline.start = RationalTime{c.timeline.start.value + delta.value, rate};
  }
  return RationalTime{static_cast<std::int64_t>(new_first), rate};
}

std::expected<void, ModelError> Project::shift_clips_by(TrackId track, std::span<const ClipShift> shifts) {
  const Rational rate = timeline.frame_rate;
  Track* t = timeline.track_mut(track);
  if (t == nullptr) return fail(model_error::UnknownTrack{track});
  if (shifts.empty()) return fail(ModelError::invalid_time_range());

  std::unordered_map<ClipId, std::int64_t> new_starts;
  new_starts.reserve(shifts.size());
  for (const ClipShift& s : shifts) {
    if (s.delta.rate != rate) return fail(ModelError::rate_mismatch(rate, s.delta.rate));
    const Clip* c = t->clip(s.clip);
    if (c == nullptr) return fail(model_error::UnknownClip{s.clip});
    if (c->timeline.start.rate != rate) return fail(ModelError::rate_mismatch(rate, c->timeline.start.rate));
    const Wide start = static_cast<Wide>(c->timeline.start.value) + s.delta.value;
    if (start < 0) return fail(ModelError::invalid_time_range());
    if (!fits_i64(start)) return fail(ModelError::time_overflow());
    if (!new_starts.emplace(s.clip, static_cast<std::int64_t>(start)).second) {
      return fail(ModelError::invalid_parameter(fmt::format("clip {} is listed twice", s.clip)));
    }
  }

  // The whole track as it would be, sorted once: any overlap shows between
  // a clip and the furthest end before it. Empty clips overlap nothing.
  std::vector<std::pair<std::int64_t, Wide>> spans;
  spans.reserve(t->clips.size());
  for (const auto& [key, c] : t->clips) {
    if (c.timeline.duration.value <= 0) continue;
    const auto moved = new_starts.find(key);
    const std::int64_t start = moved == new_starts.end() ? c.timeline.start.value : moved->second;
    spans.emplace_back(start, static_cast<Wide>(start) + c.timeline.duration.value);
  }
  std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Wide furthest = kMinI64;
  for (const auto& [start, end] : spans) {
    if (start < furthest) return fail(model_error::Overlap{track});
    furthest = std::max(furthest, end);
  }

  for (const auto& [key, start] : new_starts) t->clip_mut(key)->timeline.start = RationalTime{start, rate};
  return {};
}

std::expected<Clip, ModelError> Project::ripple_delete(ClipId clip_id) {
  const std::optional<TrackId> track = timeline.track_of(clip_id);
  if (!track) return fail(model_error::UnknownClip{clip_id});
  Track* t = timeline.track_mut(*track);
  const Clip* c = t == nullptr ? nullptr : t->clip(clip_id);
  if (c == nullptr) return fail(model_error::UnknownClip{clip_id});

  const std::int64_t start = c->timeline.start.value;
  const std::int64_t gap = c->timeline.duration.value;
  const Rational rate = c->timeline.duration.rate;
  // Test every clip that must move before anything is removed: a refusal
  // half-way would otherwise lose the clip or leave the track half-closed.
  for (const auto& [key, other] : t->clips) {
    if (key == clip_id || other.timeline.start.value < start) continue;
    if (other.timeline.start.rate != rate) return fail(ModelError::rate_mismatch(rate, other.timeline.start.rate));
    if (!fits_i64(static_cast<Wide>(other.timeline.start.value) - gap)) return fail(ModelError::time_overflow());
  }

  std::optional<Clip> removed = timeline.remove_clip(clip_id);
  if (!removed) return fail(model_error::UnknownClip{clip_id});
  for (auto& [key, other] : t->clips) {
    if (other.timeline.start.value < start) continue;
    other.timeline.start = RationalTime{other.timeline.start.value - gap, rate};
  }
  return std::move(*removed);
}

std::expected<ClipId, ModelError> Project::duplicate_clip(ClipId clip_id, TrackId track, RationalTime start) {
  const Rational rate = timeline.frame_rate;
  if (start.rate != rate) return fail(ModelError::rate_mismatch(rate, start.rate));
  if (start.value < 0) return fail(ModelError::invalid_time_range());
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return fail(model_error::UnknownClip{clip_id});
  const Track* target = timeline.track(track);
  if (target == nullptr) return fail(model_error::UnknownTrack{track});
  if (!accepts_content(target->kind, c->content)) return fail(model_error::TrackKindMismatch{track, target->kind});

  const TimeRange placed{start, c->timeline.duration};
  const auto overlap = target->has_overlap(placed);
  if (!overlap) return fail(overlap.error());
  if (*overlap) return fail(model_error::Overlap{track});

  auto fresh = ClipId::next();
  if (!fresh) return fail(std::move(fresh.error()));
  Clip copy = *c;
  copy.id = *fresh;
  copy.timeline = placed;
  copy.link.reset();
  return timeline.add_clip(track, std::move(copy));
}

std::expected<void, ModelError> Project::set_clip_media(ClipId clip_id, MediaId media_id, TimeRange source) {
  const std::optional<TrackId> track = timeline.track_of(clip_id);
  if (!track) return fail(model_error::UnknownClip{clip_id});
  Track* t = timeline.track_mut(*track);
  if (t == nullptr) return fail(model_error::UnknownTrack{*track});
  Clip* c = t->clip_mut(clip_id);
  if (c == nullptr) return fail(model_error::UnknownClip{clip_id});
  if (c->freeze_frame) return fail(ModelError::invalid_parameter("cannot replace the media of a freeze-frame clip"));
  const MediaSource* m = media_source(media_id);
  if (m == nullptr) return fail(model_error::UnknownMedia{media_id});
  if (source.start.rate != m->frame_rate) return fail(ModelError::rate_mismatch(m->frame_rate, source.start.rate));
  if (source.duration.value <= 0) return fail(ModelError::invalid_time_range());
  if (auto ok = check_source_bounds(*m, source); !ok) return fail(std::move(ok.error()));
  if (t->kind != TrackKind::Video && t->kind != TrackKind::Audio) {
    return fail(model_error::TrackKindMismatch{*track, t->kind});
  }
  c->content = ClipSource::Media{media_id, source};
  return {};
}

}  // namespace velmora::models
