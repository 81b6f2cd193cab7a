#pragma once
// Clip placement edits: add media or generated clips, duplicate, move, trim,
// remove and shift. The document operations enforce the placement rules;
// these steps read what their undo needs first, call the operation, and
// return an inverse that holds only what changed: a removed clip and its
// track, a former start, a former range, a shift amount.

#include <expected>
#include <optional>
#include <vector>

#include "action/edit/tracks.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/generator.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::engine::edit {

// Takes a clip off its track; the inverse puts the very record back.
class RemoveClipAction final : public EditAction {
 public:
  explicit RemoveClipAction(models::ClipId clip) : clip_(clip) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::ClipId clip() const { return clip_; }

 private:
  models::ClipId clip_;
};

// Puts a clip record back on a track under its own id, through every test a
// new clip meets, so it fails cleanly when the spot was taken meanwhile.
class InsertClipAction final : public EditAction {
 public:
  InsertClipAction(models::Clip clip, models::TrackId track) : clip_(std::move(clip)), track_(track) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] const models::Clip& clip() const { return clip_; }
  [[nodiscard]] models::TrackId track() const { return track_; }

 private:
  models::Clip clip_;
  models::TrackId track_;
};

// Moves a clip to `start` on `track`; the inverse moves it back.
class MoveClipAction final : public EditAction {
 public:
  MoveClipAction(core::RationalTime start, models::ClipId clip, models::TrackId track)
      : start_(start), clip_(clip), track_(track) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] core::RationalTime start() const { return start_; }
  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] models::TrackId track() const { return track_; }

 private:
  core::RationalTime start_;
  models::ClipId clip_;
  models::TrackId track_;
};

// Shifts every clip of `track` starting at or after `from` by `delta`.
class ShiftClipsAction final : public EditAction {
 public:
  ShiftClipsAction(core::RationalTime from, core::RationalTime delta, models::TrackId track)
      : from_(from), delta_(delta), track_(track) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] core::RationalTime from() const { return from_; }
  [[nodiscard]] core::RationalTime delta() const { return delta_; }
  [[nodiscard]] models::TrackId track() const { return track_; }

 private:
  core::RationalTime from_;
  core::RationalTime delta_;
  models::TrackId track_;
};

// Moves each listed clip of `track` by its own delta; the inverse moves the
// same clips back by the opposite deltas.
class ShiftClipsByAction final : public EditAction {
 public:
  ShiftClipsByAction(models::TrackId track, std::vector<models::ClipShift> shifts)
      : track_(track), shifts_(std::move(shifts)) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::TrackId track() const { return track_; }
  [[nodiscard]] const std::vector<models::ClipShift>& shifts() const { return shifts_; }

 private:
  models::TrackId track_;
  std::vector<models::ClipShift> shifts_;
};

// Puts back a clip's timeline range and, for a media clip, its source range,
// as a trim found them. Nothing is tested: the undo history only applies it
// to the document the trim left.
class RestoreClipRangeAction final : public EditAction {
 public:
  RestoreClipRangeAction(models::ClipId clip, core::TimeRange timeline, std::optional<core::TimeRange> source)
      : clip_(clip), timeline_(timeline), source_(source) {}
  ActionResult apply(EditContext& context) override;
  [[nodiscard]] models::ClipId clip() const { return clip_; }
  [[nodiscard]] const core::TimeRange& timeline() const { return timeline_; }
  [[nodiscard]] const std::optional<core::TimeRange>& source() const { return source_; }

 private:
  models::ClipId clip_;
  core::TimeRange timeline_;
  std::optional<core::TimeRange> source_;
};

namespace add_clip {
// `source` of `media` (in the media's ticks) placed from `start`.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::TrackId track,
                                                            models::MediaId media, core::TimeRange source,
                                                            core::RationalTime start);
}  // namespace add_clip

namespace add_generated {
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::TrackId track,
                                                            models::Generator generator, core::TimeRange range);
}  // namespace add_generated

namespace duplicate_clip {
// A full copy with a fresh id and no link; transitions are not copied.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::ClipId clip,
                                                            models::TrackId to_track, core::RationalTime start);
}  // namespace duplicate_clip

namespace move_clip {
// Keeps the clip's length; the inverse holds its former start and track.
ActionResult execute(EditContext& context, models::ClipId clip, models::TrackId to_track, core::RationalTime start);
}  // namespace move_clip

namespace trim_clip {
// A new timeline range; a media clip's source range follows.
ActionResult execute(EditContext& context, models::ClipId clip, core::TimeRange range);
}  // namespace trim_clip

namespace shift_clips {
// Moves the clips of `track` starting at or after `from` by `delta`; the
// inverse shifts exactly those clips back.
ActionResult execute(EditContext& context, models::TrackId track, core::RationalTime from, core::RationalTime delta);
}  // namespace shift_clips

namespace shift_clips_by {
ActionResult execute(EditContext& context, models::TrackId track, std::vector<models::ClipShift> shifts);
}  // namespace shift_clips_by

}  // namespace velmora::engine::edit
