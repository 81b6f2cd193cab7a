#include "action/edit/tracks.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "action/edit/refusals.hpp"

namespace velmora::engine::edit {

namespace {

using models::TrackId;

// The track's place in the display order, bottom first.
std::optional<std::size_t> position_of(const models::Timeline& timeline, TrackId track) {
  const auto it = std::find(timeline.order.begin(), timeline.order.end(), track);
  if (it == timeline.order.end()) return std::nullopt;
  return static_cast<std::size_t>(it - timeline.order.begin());
}

std::size_t to_position(std::uint64_t position) {
  // Positions past the end mean the top; on a narrower size_t keep that meaning.
  return static_cast<std::size_t>(std::min<std::uint64_t>(position, SIZE_MAX));
}

}  // namespace

ActionResult RemoveTrackAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  const auto position = position_of(timeline, track_);
  if (!position) return std::unexpected(unknown_track(track_));
  std::vector<TrackId> order = timeline.order;
  std::optional<models::Track> removed = timeline.remove_track(track_);
  if (!removed) return std::unexpected(unknown_track(track_));
  return std::make_unique<InsertTrackAction>(std::move(*removed), *position, std::move(order));
}

ActionResult InsertTrackAction::apply(EditContext& context) {
  models::Timeline& timeline = context.project.timeline;
  auto restored = timeline.restore_track(std::move(track_), position_);
  if (!restored) return std::unexpected(EngineError(std::move(restored.error())));
  if (std::is_permutation(order_.begin(), order_.end(), timeline.order.begin(), timeline.order.end())) {
    timeline.order = std::move(order_);
    timeline.designate_main();
    timeline.enforce_lane_zones();
  }
  return std::make_unique<RemoveTrackAction>(*restored);
}

ActionResult MoveTrackAction::apply(EditContext& context) {
  if (auto moved = context.project.timeline.move_track(track_, to_); !moved) {
    return std::unexpected(EngineError(std::move(moved.error())));
  }
  return std::make_unique<MoveTrackAction>(track_, back_, to_);
}

ActionResult RestoreTrackNameAction::apply(EditContext& context) {
  return set_track_name::set_track_name(context, track_, std::move(name_));
}

ActionResult SetTrackFlagsAction::apply(EditContext& context) {
  return set_track_flags::execute(context, track_, enabled_, muted_, locked_, duck_source_);
}

namespace add_track {

std::expected<Created<TrackId>, EngineError> execute(EditContext& context, models::TrackKind kind, std::string name,
                                                     std::optional<std::uint64_t> position, bool pinned) {
  auto track = models::Track::create(kind, std::move(name));
  if (!track) return std::unexpected(EngineError(std::move(track.error())));
  track->pinned = pinned;
  models::Timeline& timeline = context.project.timeline;
  const TrackId id = position ? timeline.insert_track(std::move(*track), to_position(*position))
                              : timeline.add_track(std::move(*track));
  return Created<TrackId>{id, std::make_unique<RemoveTrackAction>(id)};
}

}  // namespace add_track

namespace move_track {

ActionResult execute(EditContext& context, TrackId track, std::uint64_t to) {
  models::Timeline& timeline = context.project.timeline;
  const auto from = position_of(timeline, track);
  if (!from) return std::unexpected(unknown_track(track));
  const std::size_t target = to_position(to);
  if (auto moved = timeline.move_track(track, target); !moved) {
    return std::unexpected(EngineError(std::move(moved.error())));
  }
  return std::make_unique<MoveTrackAction>(track, *from, target);
}

}  // namespace move_track

namespace set_track_name {

ActionResult set_track_name(EditContext& context, TrackId track, std::string name) {
  models::Track* t = context.project.timeline.track_mut(track);
  if (t == nullptr) return std::unexpected(unknown_track(track));
  std::swap(t->name, name);
  return std::make_unique<RestoreTrackNameAction>(std::move(name), track);
}

}  // namespace set_track_name

namespace set_track_flags {

ActionResult execute(EditContext& context, TrackId track, std::optional<bool> enabled, std::optional<bool> muted,
                     std::optional<bool> locked, std::optional<bool> duck_source) {
  models::Track* t = context.project.timeline.track_mut(track);
  if (t == nullptr) return std::unexpected(unknown_track(track));
  auto inverse = std::make_unique<SetTrackFlagsAction>(track, t->enabled, t->muted, t->locked, t->duck_source);
  if (enabled) t->enabled = *enabled;
  if (muted) t->muted = *muted;
  if (locked) t->locked = *locked;
  if (duck_source) t->duck_source = *duck_source;
  return inverse;
}

}  // namespace set_track_flags

}  // namespace velmora::engine::edit
