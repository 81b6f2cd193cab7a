#include "action/edit/placement.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "action/edit/refusals.hpp"

namespace velmora::engine::edit {

namespace {

using core::RationalTime;
using core::TimeRange;
using models::ClipId;
using models::TrackId;

std::expected<Created<ClipId>, EngineError> created(std::expected<ClipId, models::ModelError> added) {
  if (!added) return std::unexpected(EngineError(std::move(added.error())));
  return Created<ClipId>{*added, std::make_unique<RemoveClipAction>(*added)};
}

}  // namespace

ActionResult RemoveClipAction::apply(EditContext& context) {
  const std::optional<TrackId> track = context.project.timeline.track_of(clip_);
  if (!track) return std::unexpected(unknown_clip(clip_));
  std::optional<models::Clip> removed = context.project.remove_clip(clip_);
  if (!removed) return std::unexpected(unknown_clip(clip_));
  return std::make_unique<InsertClipAction>(std::move(*removed), *track);
}

ActionResult InsertClipAction::apply(EditContext& context) {
  auto added = context.project.timeline.add_clip(track_, std::move(clip_));
  if (!added) return std::unexpected(EngineError(std::move(added.error())));
  return std::make_unique<RemoveClipAction>(*added);
}

ActionResult MoveClipAction::apply(EditContext& context) { return move_clip::execute(context, clip_, track_, start_); }

ActionResult ShiftClipsAction::apply(EditContext& context) {
  return shift_clips::execute(context, track_, from_, delta_);
}

ActionResult ShiftClipsByAction::apply(EditContext& context) {
  return shift_clips_by::execute(context, track_, std::move(shifts_));
}

ActionResult RestoreClipRangeAction::apply(EditContext& context) {
  models::Clip* clip = context.project.timeline.clip_mut(clip_);
  if (clip == nullptr) return std::unexpected(unknown_clip(clip_));
  models::ClipSource::Media* media = clip->content.media();
  std::optional<TimeRange> source;
  if (media != nullptr && source_) {
    source = media->source;
    media->source = *source_;
  }
  const TimeRange timeline = clip->timeline;
  clip->timeline = timeline_;
  return std::make_unique<RestoreClipRangeAction>(clip_, timeline, source);
}

namespace add_clip {

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, TrackId track, models::MediaId media,
                                                    TimeRange source, RationalTime start) {
  return created(context.project.add_clip(track, media, source, start));
}

}  // namespace add_clip

namespace add_generated {

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, TrackId track, models::Generator generator,
                                                    TimeRange range) {
  return created(context.project.add_generated(track, std::move(generator), range));
}

}  // namespace add_generated

namespace duplicate_clip {

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, ClipId clip, TrackId to_track,
                                                    RationalTime start) {
  return created(context.project.duplicate_clip(clip, to_track, start));
}

}  // namespace duplicate_clip

namespace move_clip {

ActionResult execute(EditContext& context, ClipId clip, TrackId to_track, RationalTime start) {
  const std::optional<TrackId> from = context.project.timeline.track_of(clip);
  if (!from) return std::unexpected(unknown_clip(clip));
  const models::Clip* c = context.project.clip(clip);
  if (c == nullptr) return std::unexpected(unknown_clip(clip));
  const RationalTime back = c->timeline.start;
  if (auto moved = context.project.move_clip(clip, to_track, start); !moved) {
    return std::unexpected(EngineError(std::move(moved.error())));
  }
  return std::make_unique<MoveClipAction>(back, clip, *from);
}

}  // namespace move_clip

namespace trim_clip {

ActionResult execute(EditContext& context, ClipId clip, TimeRange range) {
  const models::Clip* c = context.project.clip(clip);
  if (c == nullptr) return std::unexpected(unknown_clip(clip));
  // The trim changes the two ranges and nothing else, so they are all the
  // undo needs.
  const TimeRange timeline = c->timeline;
  std::optional<TimeRange> source;
  if (const models::ClipSource::Media* media = c->content.media()) source = media->source;
  if (auto trimmed = context.project.trim_clip(clip, range); !trimmed) {
    return std::unexpected(EngineError(std::move(trimmed.error())));
  }
  return std::make_unique<RestoreClipRangeAction>(clip, timeline, source);
}

}  // namespace trim_clip

namespace shift_clips {

ActionResult execute(EditContext& context, TrackId track, RationalTime from, RationalTime delta) {
  auto shifted = context.project.shift_clips(track, from, delta);
  if (!shifted) return std::unexpected(EngineError(std::move(shifted.error())));
  // The document refuses this delta whenever a clip would move, so only a
  // shift that moved nothing gets here; its inverse cannot be written.
  if (delta.value == std::numeric_limits<std::int64_t>::min()) {
    return std::unexpected(EngineError(models::ModelError::time_overflow()));
  }
  // The moved clips now start at or after the first one's new start and the
  // others end at or before it, so shifting back from there moves exactly them.
  const RationalTime back_from = shifted->value_or(from);
  return std::make_unique<ShiftClipsAction>(back_from, RationalTime{-delta.value, delta.rate}, track);
}

}  // namespace shift_clips

namespace shift_clips_by {

ActionResult execute(EditContext& context, TrackId track, std::vector<models::ClipShift> shifts) {
  if (auto shifted = context.project.shift_clips_by(track, shifts); !shifted) {
    return std::unexpected(EngineError(std::move(shifted.error())));
  }
  // Every new start is at least 0, so no delta is the one value without an
  // opposite.
  for (models::ClipShift& s : shifts) s.delta.value = -s.delta.value;
  return std::make_unique<ShiftClipsByAction>(track, std::move(shifts));
}

}  // namespace shift_clips_by

}  // namespace velmora::engine::edit
