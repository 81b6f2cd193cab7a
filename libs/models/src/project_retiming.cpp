// Speed and speed ramps of media clips: the clip keeps its start and its whole
// source range, and its length on the timeline follows the speed.

#include <cstdint>
#include <limits>
#include <numeric>

#include "velmora/models/project.hpp"
#include "velmora/models/retiming.hpp"

namespace velmora::models {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

std::unexpected<ModelError> invalid_retiming_edit(const char* message) {
  return std::unexpected(ModelError::invalid_parameter(message));
}

struct Located {
  Track* track;
  Clip* clip;
};

// Through the clip index; a stale entry reads as an unknown clip.
std::expected<Located, ModelError> locate(Timeline& timeline, ClipId id) {
  const auto it = timeline.clip_index.find(id);
  if (it == timeline.clip_index.end()) return std::unexpected(model_error::UnknownClip{id});
  Track* track = timeline.track_mut(it->second);
  Clip* clip = track != nullptr ? track->clip_mut(id) : nullptr;
  if (clip == nullptr) return std::unexpected(model_error::UnknownClip{id});
  return Located{track, clip};
}

// The timeline length that plays the whole `source` at `speed` under `curve`.
// The speed may come from a file, so a part <= 0 is refused here rather than
// divided by.
std::expected<std::int64_t, ModelError> retimed_duration(const core::TimeRange& source, core::Rational timeline_rate,
                                                         core::Rational speed, const Param<float>& curve) {
  if (speed.num <= 0 || speed.den <= 0) return invalid_retiming_edit("speed must be positive");
  // resample gives 0 when either rate has a part <= 0 and saturates.
  const std::int64_t n = core::resample(source.duration, timeline_rate).value;

  std::int64_t duration = 0;
  if (!has_speed_ramp(curve)) {
    const Wide scaled = static_cast<Wide>(n) * speed.den / speed.num;  // truncates toward zero
    duration = scaled > kI64Max ? kI64Max : (scaled < kI64Min ? kI64Min : static_cast<std::int64_t>(scaled));
  } else {
    const double mean = speed_curve_integral(curve, 1.0);
    const double f = (static_cast<double>(speed.num) / static_cast<double>(speed.den)) * mean;
    // A stored curve may integrate to 0 or NaN: play the source at its own pace.
    duration = f > 0.0 ? core::round_to_i64(static_cast<double>(n) / f) : n;
  }
  return duration < 1 ? 1 : duration;
}

// Checks the clip's new length against its neighbours and gives the new range.
std::expected<core::TimeRange, ModelError> fitted_range(const Timeline& timeline, const Located& at,
                                                        std::int64_t duration) {
  const std::int64_t start = at.clip->timeline.start.value;
  // The end must stay a tick: a start read from a file can sit near the top.
  std::int64_t end = 0;
  if (__builtin_add_overflow(start, duration, &end)) return std::unexpected(ModelError::time_overflow());
  const core::TimeRange range{{start, timeline.frame_rate}, {duration, timeline.frame_rate}};
  auto overlap = at.track->has_overlap(range, at.clip->id);
  if (!overlap) return std::unexpected(std::move(overlap.error()));
  if (*overlap) return std::unexpected(model_error::Overlap{at.track->id});
  return range;
}

}  // namespace

std::expected<void, ModelError> Project::set_clip_speed(ClipId clip, std::int32_t num, std::int32_t den,
                                                        bool reversed) {
  if (num < 1 || den < 1) return invalid_retiming_edit("speed must be positive");
  auto at = locate(timeline, clip);
  if (!at) return std::unexpected(std::move(at.error()));
  if (at->clip->freeze_frame) return invalid_retiming_edit("freeze-frame clips cannot be retimed");
  const ClipSource::Media* played = at->clip->content.media();
  if (played == nullptr) return invalid_retiming_edit("speed requires a media-backed clip");

  // Lowest terms: n/n must be 1/1, which the file leaves out, so a saved
  // speed reloads equal.
  const std::int32_t common = std::gcd(num, den);
  const core::Rational speed{num / common, den / common};
  auto duration = retimed_duration(played->source, timeline.frame_rate, speed, at->clip->speed_curve);
  if (!duration) return std::unexpected(std::move(duration.error()));
  auto range = fitted_range(timeline, *at, *duration);
  if (!range) return std::unexpected(std::move(range.error()));

  at->clip->speed = speed;
  at->clip->reversed = reversed;
  at->clip->timeline = *range;
  return {};
}

std::expected<void, ModelError> Project::set_clip_speed_curve(ClipId clip, std::optional<Param<float>> curve) {
  if (curve) {
    if (auto ok = validate_speed_curve(*curve); !ok) return ok;
  }
  auto at = locate(timeline, clip);
  if (!at) return std::unexpected(std::move(at.error()));
  if (at->clip->freeze_frame) return invalid_retiming_edit("freeze-frame clips cannot use speed curves");
  const ClipSource::Media* played = at->clip->content.media();
  if (played == nullptr) return invalid_retiming_edit("speed ramps require a media-backed clip");

  Param<float> next = curve ? std::move(*curve) : Param<float>::constant(1.0F);
  auto duration = retimed_duration(played->source, timeline.frame_rate, at->clip->speed, next);
  if (!duration) return std::unexpected(std::move(duration.error()));
  auto range = fitted_range(timeline, *at, *duration);
  if (!range) return std::unexpected(std::move(range.error()));

  at->clip->speed_curve = std::move(next);
  at->clip->timeline = *range;
  return {};
}

}  // namespace velmora::models
