#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "action/edit/freeze.hpp"
#include "action/edit/links.hpp"
#include "action/edit/placement.hpp"
#include "action/edit/split.hpp"
#include "velmora/core/log.hpp"

namespace velmora::engine::edit::freeze_frame {

namespace {

using core::RationalTime;
using core::TimeRange;
using models::Clip;
using models::ClipId;
using models::ModelError;
using models::Track;
using models::TrackId;

constexpr const char* kTarget = "velmora_engine::action::edit::freeze_frame";

__extension__ typedef __int128 Wide;

struct Plan {
  Clip still;
  ClipId clip;
  TrackId track;
  RationalTime at;
  RationalTime duration;
  bool split = false;       // `at` lies strictly inside the clip
  bool clear_link = false;  // the clip's link (shared with no other clip) goes first
};

std::unexpected<EngineError> refuse(ModelError error) { return std::unexpected(EngineError(std::move(error))); }

std::unexpected<EngineError> refuse(core::TimeError error) { return std::unexpected(EngineError(std::move(error))); }

std::unexpected<EngineError> refuse(std::string text) { return refuse(ModelError::invalid_parameter(std::move(text))); }

bool fits_i64(Wide v) {
  return v >= static_cast<Wide>(std::numeric_limits<std::int64_t>::min()) &&
         v <= static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
}

// The track's clips, tested as the shift will need them: timeline rate,
// positive length, a computable end, no overlap.
std::expected<std::vector<const Clip*>, EngineError> well_formed_clips(const Track& track, core::Rational rate) {
  std::vector<const Clip*> clips = track.clips_ordered();
  std::optional<std::int64_t> previous_end;
  for (const Clip* c : clips) {
    if (c->timeline.start.rate != rate) return refuse(ModelError::rate_mismatch(rate, c->timeline.start.rate));
    if (c->timeline.duration.rate != rate) return refuse(ModelError::rate_mismatch(rate, c->timeline.duration.rate));
    if (c->timeline.duration.value < 1) return refuse(ModelError::invalid_time_range());
    const auto end = c->timeline.end();
    if (!end) return refuse(end.error());
    if (previous_end && c->timeline.start.value < *previous_end) return refuse(models::model_error::Overlap{track.id});
    previous_end = end->value;
  }
  return clips;
}

// Every later clip of the track that is linked must take its whole group
// along: each member on this track, at or after `at`.
std::expected<void, EngineError> check_later_links(const models::Timeline& timeline, TrackId track,
                                                   const std::vector<const Clip*>& clips, std::int64_t at) {
  std::unordered_map<models::LinkId, bool> left_behind;
  for (const Clip* c : clips) {
    if (c->timeline.start.value >= at && c->link) left_behind.emplace(*c->link, false);
  }
  if (left_behind.empty()) return {};
  for (const auto& [track_id, t] : timeline.tracks) {
    for (const auto& [clip_id, c] : t.clips) {
      if (!c.link) continue;
      const auto it = left_behind.find(*c.link);
      if (it == left_behind.end()) continue;
      if (track_id != track || c.timeline.start.value < at) it->second = true;
    }
  }
  for (const Clip* c : clips) {
    if (c->timeline.start.value >= at && c->link && left_behind.at(*c->link)) {
      return refuse(
          fmt::format("freezing would desynchronize linked clip {}; unlink the group first", c->id.display()));
    }
  }
  return {};
}

std::expected<Plan, EngineError> build_plan(const models::Project& project, ClipId clip, RationalTime at,
                                            RationalTime duration) {
  const models::Timeline& timeline = project.timeline;
  const core::Rational rate = timeline.frame_rate;
  if (at.rate != rate) return refuse(ModelError::rate_mismatch(rate, at.rate));
  if (duration.rate != rate) return refuse(ModelError::rate_mismatch(rate, duration.rate));
  if (rate.num <= 0 || rate.den <= 0 || duration.value <= 0) return refuse(ModelError::invalid_time_range());

  const std::optional<TrackId> home = timeline.track_of(clip);
  if (!home) return refuse(models::model_error::UnknownClip{clip});
  const Track* track = timeline.track(*home);
  if (track == nullptr) return refuse(models::model_error::UnknownTrack{*home});
  if (track->kind != models::TrackKind::Video) {
    return refuse(fmt::format("freeze frame requires a clip on a video track (clip {} is on {})", clip.display(),
                              home->display()));
  }
  if (track->locked) return refuse(fmt::format("source video track {} is locked", home->display()));
  auto clips = well_formed_clips(*track, rate);
  if (!clips) return std::unexpected(std::move(clips.error()));

  const Clip* c = timeline.clip(clip);
  if (c == nullptr) return refuse(models::model_error::UnknownClip{clip});
  const models::ClipSource::Media* media = c->content.media();
  if (media == nullptr) return refuse(std::string("freeze frame requires a media-backed clip"));
  if (c->freeze_frame) return refuse(fmt::format("clip {} is already a freeze frame", clip.display()));
  const models::MediaSource* record = project.media_source(media->media);
  if (record == nullptr) return refuse(models::model_error::UnknownMedia{media->media});
  if (record->is_image || (record->width == 0 && record->has_audio)) {
    return refuse(fmt::format("clip {} does not reference video media", clip.display()));
  }

  const std::int64_t start = c->timeline.start.value;
  const auto end_time = c->timeline.end();
  if (!end_time) return refuse(end_time.error());
  const std::int64_t end = end_time->value;
  const std::int64_t a = at.value;
  if (a < start || a > end) return refuse(ModelError::invalid_time_range());
  if (a == start && (c->animation_in || c->animation_combo)) {
    return refuse(std::string("cannot freeze at a clip start with an active entrance/combo animation"));
  }
  if (a == end && (c->animation_out || c->animation_combo)) {
    return refuse(std::string("cannot freeze at a clip end with an active exit/combo animation"));
  }

  if (c->link) {
    if (const auto other = other_linked(timeline, *c->link, clip)) {
      return refuse(fmt::format("clip {} is linked to {}; unlink the group before freezing a frame", clip.display(),
                                other->display()));
    }
  }
  if (auto ok = check_later_links(timeline, *home, *clips, a); !ok) return std::unexpected(std::move(ok.error()));

  // At the clip's end the still holds its last frame.
  if (a == end && a == std::numeric_limits<std::int64_t>::min()) return refuse(ModelError::time_overflow());
  const auto shown = c->source_time_at(RationalTime{a == end ? a - 1 : a, rate});
  if (!shown) return refuse(shown.error());
  if (!*shown) return refuse(ModelError::invalid_time_range());

  const TimeRange span{{a, rate}, {duration.value, rate}};
  if (auto span_end = span.end(); !span_end) return refuse(span_end.error());
  const bool split = start < a && a < end;
  const Wide d = duration.value;
  for (const Clip* later : *clips) {
    const Wide s = later->timeline.start.value;
    if (s < a) continue;
    if (!fits_i64(s + d) || !fits_i64(s + later->timeline.duration.value + d)) {
      return refuse(ModelError::time_overflow());
    }
  }
  if (split && !fits_i64(static_cast<Wide>(end) + d)) return refuse(ModelError::time_overflow());

  auto still = c->frozen_frame(**shown, span);
  while (still && timeline.clip_index.contains(still->id)) still = c->frozen_frame(**shown, span);
  if (!still) return refuse(std::move(still.error()));

  return Plan{std::move(*still), clip, *home, at, duration, split, c->link.has_value()};
}

}  // namespace

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, ClipId clip, RationalTime at,
                                                    RationalTime duration) {
  auto planned = build_plan(context.project, clip, at, duration);
  if (!planned) return std::unexpected(std::move(planned.error()));
  Plan& plan = *planned;

  std::vector<ActionPtr> inverses;
  const auto fail = [&](EngineError error) -> std::unexpected<EngineError> {
    roll_back(context, std::move(inverses), error, kTarget, "freeze-frame");
    return std::unexpected(std::move(error));
  };

  if (plan.clear_link) {
    SetClipLinksAction::Links unlinked{{plan.clip, std::nullopt}};
    auto inverse = apply_action(std::make_unique<SetClipLinksAction>(std::move(unlinked)), context);
    if (!inverse) return fail(std::move(inverse.error()));
    inverses.push_back(std::move(*inverse));
  }
  if (plan.split) {
    // The cut's own rules (fades, animations, speed ramp, source frames) are
    // tested here, not in the plan.
    auto split = split_clip::execute(context, plan.clip, plan.at);
    if (!split) return fail(std::move(split.error()));
    inverses.push_back(std::move(split->inverse));
  }
  {
    auto inverse = shift_clips::execute(context, plan.track, plan.at, plan.duration);
    if (!inverse) return fail(std::move(inverse.error()));
    inverses.push_back(std::move(*inverse));
  }
  const ClipId still = plan.still.id;
  {
    auto inverse = apply_action(std::make_unique<InsertClipAction>(std::move(plan.still), plan.track), context);
    if (!inverse) return fail(std::move(inverse.error()));
    inverses.push_back(std::move(*inverse));
  }
  return Created<ClipId>{still, std::make_unique<CompoundAction>(std::move(inverses))};
}

}  // namespace velmora::engine::edit::freeze_frame

namespace velmora::engine::edit {

void roll_back(EditContext& context, std::vector<ActionPtr> inverses, const EngineError& error, std::string_view target,
               std::string_view edit) {
  for (auto it = inverses.rbegin(); it != inverses.rend(); ++it) {
    auto undone = apply_action(std::move(*it), context);
    if (!undone) {
      core::log::error(target,
                       fmt::format("{} rollback failed after {}: {}", edit, error.message(), undone.error().message()));
      return;
    }
  }
}

}  // namespace velmora::engine::edit
