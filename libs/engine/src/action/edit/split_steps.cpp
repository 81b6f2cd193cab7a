#include "split_steps.hpp"

#include <limits>
#include <memory>
#include <tuple>

#include <fmt/format.h>

#include "velmora/core/log.hpp"

namespace velmora::engine::edit::split_steps {

namespace {

EngineError unknown_clip(models::ClipId clip) { return models::ModelError(models::model_error::UnknownClip{clip}); }

}  // namespace

ActionResult RemoveClipAction::apply(EditContext& context) {
  models::Project& project = context.project;
  const std::optional<models::TrackId> track = project.timeline.track_of(clip_);
  if (!track) return std::unexpected(unknown_clip(clip_));
  std::optional<models::Clip> removed = project.remove_clip(clip_);
  if (!removed) return std::unexpected(unknown_clip(clip_));
  return std::make_unique<InsertClipAction>(std::move(*removed), *track);
}

ActionResult InsertClipAction::apply(EditContext& context) {
  auto added = context.project.timeline.add_clip(track_, std::move(clip_));
  if (!added) return std::unexpected(EngineError(std::move(added.error())));
  return std::make_unique<RemoveClipAction>(*added);
}

ActionResult ShiftClipsAction::apply(EditContext& context) { return shift_clips(context, track_, from_, delta_); }

ActionResult SetClipLinksAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  for (const auto& [clip, link] : links_) {
    if (timeline.clip(clip) == nullptr) return std::unexpected(unknown_clip(clip));
  }
  Links former;
  former.reserve(links_.size());
  for (auto& [clip, link] : links_) {
    models::Clip* c = timeline.clip_mut(clip);
    former.emplace_back(clip, c->link);
    c->link = link;
  }
  return std::make_unique<SetClipLinksAction>(std::move(former));
}

ActionResult shift_clips(EditContext& context, models::TrackId track, core::RationalTime from,
                         core::RationalTime delta) {
  // The inverse negates the delta; the one value without a negation never
  // passes the shift's own tests, but is refused here before anything moves.
  if (delta.value == std::numeric_limits<std::int64_t>::min()) {
    return std::unexpected(EngineError(models::ModelError::time_overflow()));
  }
  auto shifted = context.project.shift_clips(track, from, delta);
  if (!shifted) return std::unexpected(EngineError(std::move(shifted.error())));
  const core::RationalTime back_from = shifted->value_or(from);
  return std::make_unique<ShiftClipsAction>(back_from, core::RationalTime{-delta.value, delta.rate}, track);
}

std::optional<models::ClipId> other_linked(const models::Timeline& timeline, models::LinkId link,
                                           models::ClipId except) {
  for (const models::Track& track : timeline.tracks_ordered()) {
    const models::Clip* first = nullptr;
    for (const auto& [id, c] : track.clips) {
      if (id == except || c.link != link) continue;
      if (first == nullptr ||
          std::tie(c.timeline.start.value, id) < std::tie(first->timeline.start.value, first->id)) {
        first = &c;
      }
    }
    if (first != nullptr) return first->id;
  }
  return std::nullopt;
}

void roll_back(EditContext& context, std::vector<ActionPtr> inverses, const EngineError& error,
               std::string_view target, std::string_view edit) {
  for (auto it = inverses.rbegin(); it != inverses.rend(); ++it) {
    auto undone = apply_action(std::move(*it), context);
    if (!undone) {
      core::log::error(target,
                       fmt::format("{} rollback failed after {}: {}", edit, error.message(), undone.error().message()));
      return;
    }
  }
}

}  // namespace velmora::engine::edit::split_steps
