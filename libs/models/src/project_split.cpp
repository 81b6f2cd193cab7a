// Cutting a clip in two and trimming its edges. A cut leaves the timeline
// playing exactly as before; one that could not (a fade, an animation's
// timing, an animated sticker or Lottie, two ticks on one source frame) is
// refused. Every refusal comes before the first change.

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"
#include "velmora/models/sticker.hpp"

namespace velmora::models {

namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

__extension__ typedef __int128 Wide;

constexpr std::int64_t kSplitMaxI64 = std::numeric_limits<std::int64_t>::max();

bool split_fits_i64(Wide v) {
  return v >= static_cast<Wide>(std::numeric_limits<std::int64_t>::min()) && v <= static_cast<Wide>(kSplitMaxI64);
}

std::unexpected<ModelError> split_fail(ModelError e) { return std::unexpected(std::move(e)); }

// Half a second in ticks, rounded up, at least one: the longest an entrance
// or exit animation runs.
std::int64_t animation_limit(std::int32_t num, std::int32_t den) {
  const double half_second = 0.5 * static_cast<double>(num) / static_cast<double>(den);
  return std::max<std::int64_t>(core::round_to_i64(std::ceil(half_second)), 1);
}

// How long an entrance or exit animation runs on a clip `length` ticks long.
std::int64_t animation_window(std::int64_t length, std::int32_t num, std::int64_t limit) {
  const std::int64_t half = std::max<std::int64_t>(length / 2, 1);
  return num == 0 ? half : std::min(half, limit);
}

// One second in ticks, at least one: the period of a combo animation.
std::int64_t combo_phase(std::int32_t num, std::int32_t den) {
  if (num == 0) return kSplitMaxI64;
  return std::max<std::int64_t>(core::round_to_i64(static_cast<double>(num) / static_cast<double>(den)), 1);
}

// The source ranges of the two parts of a media clip cut at `at`: the left
// part keeps the frames played before the cut, the right part the rest.
std::expected<std::pair<TimeRange, TimeRange>, ModelError> divide_source(const Clip& c, const ClipSource::Media& m,
                                                                         const MediaSource* media, RationalTime at) {
  if (media == nullptr) return split_fail(model_error::UnknownMedia{m.media});
  const Rational rate = media->frame_rate;
  const std::int64_t s = m.source.start.value;
  const std::int64_t d = m.source.duration.value;
  if (c.freeze_frame) {
    const TimeRange frame{{s, rate}, {1, rate}};
    return std::pair{frame, frame};
  }
  if (d < 2) return split_fail(ModelError::invalid_time_range());

  const auto a = c.source_time_at(at);
  if (!a) return split_fail(a.error());
  const auto b = c.source_time_at(RationalTime{at.value - 1, at.rate});
  if (!b) return split_fail(b.error());
  if (!*a || !*b) return split_fail(ModelError::invalid_time_range());
  const std::int64_t av = (*a)->value;
  const std::int64_t bv = (*b)->value;

  // A slowed clip may show one source frame on both sides of the cut; the
  // cut would then show it twice.
  Wide left_length = 0;
  if (c.reversed) {
    if (!(bv > av)) return split_fail(ModelError::invalid_time_range());
    left_length = static_cast<Wide>(s) + d - 1 - av;
  } else {
    if (!(bv < av)) return split_fail(ModelError::invalid_time_range());
    left_length = static_cast<Wide>(av) - s;
  }
  const Wide right_length = static_cast<Wide>(d) - left_length;
  if (left_length <= 0 || right_length <= 0) return split_fail(ModelError::invalid_time_range());
  const auto ls = static_cast<std::int64_t>(left_length);
  const auto rs = static_cast<std::int64_t>(right_length);
  if (c.reversed) {
    // The left part plays the end of the source backwards, the right part
    // its beginning.
    return std::pair{TimeRange{{s + d - ls, rate}, {ls, rate}}, TimeRange{{s, rate}, {rs, rate}}};
  }
  return std::pair{TimeRange{{s, rate}, {ls, rate}}, TimeRange{{av, rate}, {rs, rate}}};
}

// The source range of a media clip trimmed to `range`.
std::expected<TimeRange, ModelError> trimmed_source(const Clip& c, const ClipSource::Media& m, const MediaSource* media,
                                                    const TimeRange& range, Rational timeline_rate) {
  const std::int64_t s = m.source.start.value;
  const std::int64_t d = m.source.duration.value;
  if (c.freeze_frame) return TimeRange{m.source.start, {1, m.source.start.rate}};
  if (media == nullptr) return split_fail(model_error::UnknownMedia{m.media});
  const Rational rate = media->frame_rate;

  const Wide moved = static_cast<Wide>(range.start.value) - c.timeline.start.value;
  const Wide moved_end = moved + range.duration.value;
  if (!split_fits_i64(moved) || !split_fits_i64(moved_end)) return split_fail(ModelError::time_overflow());
  // Both edges are converted, not the start and the length: rounding each on
  // its own could push the end a frame past the media (a start trimmed by
  // half a source frame).
  const std::int64_t off = core::resample({static_cast<std::int64_t>(moved), timeline_rate}, rate).value;
  const std::int64_t end = core::resample({static_cast<std::int64_t>(moved_end), timeline_rate}, rate).value;

  // A speed read from a file may hold a zero; it would divide by zero here.
  if (c.speed.num <= 0 || c.speed.den <= 0) return split_fail(ModelError::invalid_parameter("speed must be positive"));
  const Wide off_src = static_cast<Wide>(off) * c.speed.num / c.speed.den;
  const Wide end_src = static_cast<Wide>(end) * c.speed.num / c.speed.den;
  Wide len_src = end_src - off_src;
  if (!split_fits_i64(off_src) || !split_fits_i64(end_src) || !split_fits_i64(len_src))
    return split_fail(ModelError::time_overflow());
  if (len_src < 1) len_src = 1;

  Wide start = c.reversed ? static_cast<Wide>(s) + d - off_src - len_src : static_cast<Wide>(s) + off_src;
  if (media->is_image) {
    if (start < 0) start = 0;
    if (!split_fits_i64(start)) return split_fail(ModelError::time_overflow());
  } else if (start < 0 || start + len_src > media->duration.value) {
    return split_fail(model_error::SourceOutOfBounds{});
  }
  return TimeRange{{static_cast<std::int64_t>(start), rate}, {static_cast<std::int64_t>(len_src), rate}};
}

}  // namespace

std::expected<void, ModelError> Project::validate_split_render_continuity(const Clip& clip, std::int64_t left,
                                                                          std::int64_t right, std::int32_t rate_num,
                                                                          std::int32_t rate_den) {
  if (clip.fade_in > left) return split_fail(ModelError::invalid_parameter("cannot split inside a clip's fade-in"));
  if (clip.fade_out > right) return split_fail(ModelError::invalid_parameter("cannot split inside a clip's fade-out"));
  if (clip.animation_combo) {
    const std::int64_t phase = combo_phase(rate_num, rate_den);
    if (left % phase != 0) {
      return split_fail(ModelError::invalid_parameter(
          fmt::format("cannot split a combo-animated clip away from its {}-tick phase boundary", phase)));
    }
  } else {
    const std::int64_t limit = animation_limit(rate_num, rate_den);
    const std::int64_t whole = animation_window(clip.timeline.duration.value, rate_num, limit);
    if (clip.animation_in && animation_window(left, rate_num, limit) != whole) {
      return split_fail(ModelError::invalid_parameter("split would retime the clip's entrance animation"));
    }
    if (clip.animation_out && animation_window(right, rate_num, limit) != whole) {
      return split_fail(ModelError::invalid_parameter("split would retime the clip's exit animation"));
    }
  }
  if (const Generator* g = clip.content.generator()) {
    if (const auto* sticker = g->get_if<Generator::Sticker>()) {
      const StickerSpec* entry = sticker_spec(sticker->asset);
      if (entry != nullptr && entry->animated) {
        return split_fail(
            ModelError::invalid_parameter("cannot split an animated sticker without an animation-time offset"));
      }
    }
    if (g->get_if<Generator::Lottie>() != nullptr) {
      return split_fail(ModelError::invalid_parameter("cannot split a Lottie clip without an animation-time offset"));
    }
  }
  return {};
}

std::expected<ClipId, ModelError> Project::split_clip(ClipId clip_id, RationalTime at) {
  const Clip* c = timeline.clip(clip_id);
  if (c == nullptr) return split_fail(model_error::UnknownClip{clip_id});
  const Rational rate = timeline.frame_rate;
  if (at.rate != rate) return split_fail(ModelError::rate_mismatch(rate, at.rate));
  const std::int64_t start = c->timeline.start.value;
  const std::int64_t duration = c->timeline.duration.value;
  const Wide end = static_cast<Wide>(start) + duration;
  if (!(start < at.value && at.value < end)) return split_fail(ModelError::invalid_time_range());
  // Both lie strictly between 0 and the duration.
  const auto left = static_cast<std::int64_t>(static_cast<Wide>(at.value) - start);
  const auto right = static_cast<std::int64_t>(end - at.value);

  if (auto ok = validate_split_render_continuity(*c, left, right, rate.num, rate.den); !ok) {
    return split_fail(std::move(ok.error()));
  }
  auto curves = split_speed_curve(c->speed_curve, static_cast<double>(left) / static_cast<double>(duration));
  if (!curves) return split_fail(std::move(curves.error()));
  std::optional<std::pair<TimeRange, TimeRange>> sources;
  if (const ClipSource::Media* m = c->content.media()) {
    auto divided = divide_source(*c, *m, media_source(m->media), at);
    if (!divided) return split_fail(std::move(divided.error()));
    sources = *divided;
  }

  auto fresh = ClipId::next();
  if (!fresh) return split_fail(std::move(fresh.error()));
  Clip after = *c;
  after.id = *fresh;
  after.timeline = TimeRange{{at.value, rate}, {right, rate}};
  after.link.reset();
  ClipSource::Media* after_media = after.content.media();
  if (sources && after_media != nullptr) after_media->source = sources->second;
  // Every clip-relative keyframe moves with the cut, so the right part
  // samples each parameter exactly as the whole clip did.
  if (auto ok = after.shift_timeline_params(-left); !ok) return split_fail(std::move(ok.error()));
  after.speed_curve = std::move(curves->second);
  after.fade_in = 0;
  if (!after.animation_combo) after.animation_in.reset();

  const std::optional<TrackId> track = timeline.track_of(clip_id);
  if (!track) return split_fail(model_error::UnknownClip{clip_id});
  // The checks Timeline::add_clip makes, done here before the clip changes:
  // the right part lies where the clip lay, so only a stale id, a foreign
  // rate or an overlap already on the track can refuse it.
  const Track* t = timeline.track(*track);
  if (t == nullptr) return split_fail(model_error::UnknownTrack{*track});
  if (timeline.clip_index.contains(after.id)) return split_fail(model_error::DuplicateClip{after.id});
  if (!accepts_content(t->kind, after.content)) return split_fail(model_error::TrackKindMismatch{*track, t->kind});
  const auto overlap = t->has_overlap(after.timeline, clip_id);
  if (!overlap) return split_fail(overlap.error());
  if (*overlap) return split_fail(model_error::Overlap{*track});

  Clip* before = timeline.clip_mut(clip_id);
  before->timeline = TimeRange{{start, rate}, {left, rate}};
  before->fade_out = 0;
  if (!before->animation_combo) before->animation_out.reset();
  ClipSource::Media* before_media = before->content.media();
  if (sources && before_media != nullptr) before_media->source = sources->first;
  before->speed_curve = std::move(curves->first);
  return timeline.add_clip(*track, std::move(after));
}

std::expected<void, ModelError> Project::trim_clip(ClipId clip_id, TimeRange range) {
  if (range.duration.value <= 0) return split_fail(ModelError::invalid_time_range());
  const std::optional<TrackId> track = timeline.track_of(clip_id);
  if (!track) return split_fail(model_error::UnknownClip{clip_id});
  Track* t = timeline.track_mut(*track);
  Clip* c = t == nullptr ? nullptr : t->clip_mut(clip_id);
  if (c == nullptr) return split_fail(model_error::UnknownClip{clip_id});
  const Rational rate = timeline.frame_rate;
  if (range.start.rate != rate) return split_fail(ModelError::rate_mismatch(rate, range.start.rate));
  if (range.duration.rate != rate) return split_fail(ModelError::rate_mismatch(rate, range.duration.rate));
  // Like add and move: nothing is placed before the timeline's start.
  if (range.start.value < 0) return split_fail(ModelError::invalid_time_range());
  const auto overlap = t->has_overlap(range, clip_id);
  if (!overlap) return split_fail(overlap.error());
  if (*overlap) return split_fail(model_error::Overlap{*track});

  std::optional<TimeRange> source;
  if (const ClipSource::Media* m = c->content.media()) {
    auto trimmed = trimmed_source(*c, *m, media_source(m->media), range, rate);
    if (!trimmed) return split_fail(std::move(trimmed.error()));
    source = *trimmed;
  }
  c->timeline = range;
  ClipSource::Media* m = c->content.media();
  if (source && m != nullptr) m->source = *source;
  return {};
}

}  // namespace velmora::models
