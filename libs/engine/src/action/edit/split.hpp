#pragma once
// Cutting a clip in two and closing or opening a gap on a track. Undo and
// redo of a cut exchange whole clip records and never cut again, so both
// parts keep their ids through any number of undo and redo steps.

#include <expected>
#include <utility>

#include "action/edit/tracks.hpp"
#include "velmora/core/time.hpp"
#include "velmora/engine/action.hpp"
#include "velmora/engine/error.hpp"
#include "velmora/models/clip.hpp"
#include "velmora/models/ids.hpp"

namespace velmora::engine::edit {

// Undo of a cut: takes the right part off and gives the left part back the
// record of the whole clip.
class MergeSplitAction final : public EditAction {
 public:
  MergeSplitAction(models::Clip before, models::ClipId left, models::ClipId right)
      : before_(std::move(before)), left_(left), right_(right) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] const models::Clip& before() const { return before_; }
  [[nodiscard]] models::ClipId left() const { return left_; }
  [[nodiscard]] models::ClipId right() const { return right_; }

 private:
  models::Clip before_;
  models::ClipId left_;
  models::ClipId right_;
};

// Redo of a cut: gives the left part its record after the cut back and puts
// the right part on `track` under its old id.
class ReapplySplitAction final : public EditAction {
 public:
  ReapplySplitAction(models::Clip left_after, models::Clip right_clip, models::ClipId left, models::TrackId track,
                     models::ClipId right)
      : left_after_(std::move(left_after)),
        right_clip_(std::move(right_clip)),
        left_(left),
        track_(track),
        right_(right) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::Clip left_after_;
  models::Clip right_clip_;
  models::ClipId left_;
  models::TrackId track_;
  models::ClipId right_;
};

// Undo of a ripple delete: opens the gap again and puts the record back.
// Rate and overflow failures are time errors; nothing moves when it fails.
class RestoreRippleAction final : public EditAction {
 public:
  RestoreRippleAction(models::Clip clip, models::TrackId track) : clip_(std::move(clip)), track_(track) {}
  ActionResult apply(EditContext& context) override;

  [[nodiscard]] const models::Clip& clip() const { return clip_; }
  [[nodiscard]] models::TrackId track() const { return track_; }

 private:
  models::Clip clip_;
  models::TrackId track_;
};

// Redo of a ripple delete: deletes the clip again.
class RippleDeleteAction final : public EditAction {
 public:
  explicit RippleDeleteAction(models::ClipId clip) : clip_(clip) {}
  ActionResult apply(EditContext& context) override;

 private:
  models::ClipId clip_;
};

namespace split_clip {
// Cuts the clip at timeline time `at`; the clip keeps the left part and the
// right part is new. A transition on the clip's far edge moves to the right
// part, which now owns that edge. Returns the right part's id and the merge.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::ClipId clip,
                                                            core::RationalTime at);
}  // namespace split_clip

namespace ripple_delete {
// Removes the clip and pulls the later clips of its track left by its length.
ActionResult execute(EditContext& context, models::ClipId clip);
}  // namespace ripple_delete

namespace ripple_insert {
// Pushes the clips of `track` starting at or after `at` right by the length
// of `source` on the timeline and places that range of `media` at `at`. When
// the placement is refused the clips move back and its error is returned.
std::expected<Created<models::ClipId>, EngineError> execute(EditContext& context, models::TrackId track,
                                                            models::MediaId media, core::TimeRange source,
                                                            core::RationalTime at);
}  // namespace ripple_insert

}  // namespace velmora::engine::edit
