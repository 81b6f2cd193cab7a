#include "action/edit/split.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "action/edit/placement.hpp"
#include "action/edit/refusals.hpp"
#include "velmora/core/log.hpp"

namespace velmora::engine::edit {

namespace {

using models::Clip;
using models::ClipId;
using models::TrackId;

constexpr const char* kRippleInsertTarget = "velmora_engine::action::edit::ripple_insert";

__extension__ typedef __int128 Wide;

// After a cut is made or closed, the transition on the far edge of the clip
// belongs to the part that now ends there: it moves from `from` to `to`. A
// transition leaving `to` sat on the cut being closed and goes.
void hand_over_far_edge(models::Timeline& timeline, TrackId track, ClipId from, ClipId to) {
  if (timeline.track_of(from) != track || timeline.track_of(to) != track) return;
  models::Track* t = timeline.track_mut(track);
  if (t == nullptr) return;
  std::erase_if(t->transitions, [to](const models::Transition& tr) { return tr.left == to; });
  if (models::Transition* tr = t->transition_at_mut(from)) tr->left = to;
}

}  // namespace

ActionResult MergeSplitAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  const std::optional<TrackId> track = timeline.track_of(right_);
  if (!track) return std::unexpected(unknown_clip(right_));
  // Both parts are looked up before either changes, so a failure loses neither.
  if (timeline.clip(left_) == nullptr) return std::unexpected(unknown_clip(left_));
  hand_over_far_edge(timeline, *track, right_, left_);
  std::optional<Clip> removed = context.project.remove_clip(right_);
  if (!removed) return std::unexpected(unknown_clip(right_));
  Clip* left = timeline.clip_mut(left_);
  Clip left_after = std::exchange(*left, std::move(before_));
  return std::make_unique<ReapplySplitAction>(std::move(left_after), std::move(*removed), left_, *track, right_);
}

ActionResult ReapplySplitAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  Clip* left = timeline.clip_mut(left_);
  if (left == nullptr) return std::unexpected(unknown_clip(left_));
  Clip whole = std::exchange(*left, std::move(left_after_));
  auto added = timeline.add_clip(track_, std::move(right_clip_));
  if (!added) {
    // The clip stays whole rather than losing its right part.
    *timeline.clip_mut(left_) = std::move(whole);
    return std::unexpected(EngineError(std::move(added.error())));
  }
  hand_over_far_edge(timeline, track_, left_, right_);
  return std::make_unique<MergeSplitAction>(std::move(whole), left_, right_);
}

ActionResult RestoreRippleAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  models::Track* track = timeline.track_mut(track_);
  if (track == nullptr) return std::unexpected(unknown_track(track_));
  const std::int64_t start = clip_.timeline.start.value;
  const std::int64_t gap = clip_.timeline.duration.value;
  const core::Rational rate = clip_.timeline.duration.rate;

  std::vector<ClipId> later;
  for (const auto& [id, c] : track->clips) {
    if (c.timeline.start.value < start) continue;
    if (c.timeline.start.rate != rate) {
      return std::unexpected(EngineError(core::TimeError::rate_mismatch(rate, c.timeline.start.rate)));
    }
    const Wide moved = static_cast<Wide>(c.timeline.start.value) + gap;
    if (moved > std::numeric_limits<std::int64_t>::max() || moved < std::numeric_limits<std::int64_t>::min()) {
      return std::unexpected(EngineError(core::TimeError::overflow()));
    }
    later.push_back(id);
  }
  std::vector<core::RationalTime> former;
  former.reserve(later.size());
  for (const ClipId id : later) {
    core::RationalTime& s = track->clips.at(id).timeline.start;
    former.push_back(s);
    s = core::RationalTime{s.value + gap, rate};
  }

  const ClipId id = clip_.id;
  auto added = timeline.add_clip(track_, std::move(clip_));
  if (!added) {
    // The gap closes again: the track stays as the ripple delete left it.
    models::Track* t = timeline.track_mut(track_);
    for (std::size_t i = 0; i < later.size(); ++i) t->clips.at(later[i]).timeline.start = former[i];
    return std::unexpected(EngineError(std::move(added.error())));
  }
  return std::make_unique<RippleDeleteAction>(id);
}

ActionResult RippleDeleteAction::apply(EditContext& context) { return ripple_delete::execute(context, clip_); }

namespace split_clip {

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, ClipId clip, core::RationalTime at) {
  models::Project& project = context.project;
  const Clip* whole = project.clip(clip);
  if (whole == nullptr) return std::unexpected(unknown_clip(clip));
  Clip before = *whole;
  auto right = project.split_clip(clip, at);
  if (!right) return std::unexpected(EngineError(std::move(right.error())));
  if (const std::optional<TrackId> track = project.timeline.track_of(*right)) {
    hand_over_far_edge(project.timeline, *track, clip, *right);
  }
  return Created<ClipId>{*right, std::make_unique<MergeSplitAction>(std::move(before), clip, *right)};
}

}  // namespace split_clip

namespace ripple_delete {

ActionResult execute(EditContext& context, ClipId clip) {
  const std::optional<TrackId> track = context.project.timeline.track_of(clip);
  if (!track) return std::unexpected(unknown_clip(clip));
  auto removed = context.project.ripple_delete(clip);
  if (!removed) return std::unexpected(EngineError(std::move(removed.error())));
  return std::make_unique<RestoreRippleAction>(std::move(*removed), *track);
}

}  // namespace ripple_delete

namespace ripple_insert {

std::expected<Created<ClipId>, EngineError> execute(EditContext& context, TrackId track, models::MediaId media,
                                                    core::TimeRange source, core::RationalTime at) {
  models::Project& project = context.project;
  const core::Rational rate = project.timeline.frame_rate;
  const std::int64_t length = std::max<std::int64_t>(core::resample(source.duration, rate).value, 1);

  auto shift_back = shift_clips::execute(context, track, at, core::RationalTime{length, rate});
  if (!shift_back) return std::unexpected(std::move(shift_back.error()));

  auto added = project.add_clip(track, media, source, at);
  if (!added) {
    if (!apply_action(std::move(*shift_back), context)) {
      core::log::error(kRippleInsertTarget, "ripple-insert rollback failed; hole left open",
                       {{"track", track.display()}});
    }
    return std::unexpected(EngineError(std::move(added.error())));
  }
  std::vector<ActionPtr> undo;
  undo.push_back(std::move(*shift_back));
  undo.push_back(std::make_unique<RemoveClipAction>(*added));
  return Created<ClipId>{*added, std::make_unique<CompoundAction>(std::move(undo))};
}

}  // namespace ripple_insert

}  // namespace velmora::engine::edit
